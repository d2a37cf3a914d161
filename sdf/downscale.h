// Bringing a fine distance grid down to one value per output texel.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sdf/sdf_settings.h"

namespace sdf::detail {

// `fine` is (width·n) × (height·n) values in fine texels; the result is width × height values in
// output texels.
std::vector<float> downscale_field(std::span<const float> fine, std::uint64_t width, std::uint64_t height,
                                   std::uint64_t n, SdfDownscale mode);

}  // namespace sdf::detail
