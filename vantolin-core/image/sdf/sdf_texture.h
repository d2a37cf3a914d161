// The SDF texture of an image: its distance field as an 8- or 16-bit greyscale PNG.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sdf/sdf.h"
#include "foundation/result.h"
#include "vantolin-core/common/settings/sdf_settings.h"

namespace vantolin::core {

struct GeneratedSdf {
  std::vector<std::uint8_t> png;
  ::sdf::GreyField grey;       // the samples the PNG holds
  ::sdf::DistanceField field;  // its notes, size and upscale are what callers report
};

// The field of the settings' size and padding from `width` × `height` RGBA8 pixels. Fails on an
// empty or short buffer and on a field larger than the tool makes.
Result<GeneratedSdf> generate_sdf(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                  const SdfSettings& settings);

// Whether the field the settings ask of a `width` × `height` source, padding included, is one the
// tool makes.
Result<void> check_sdf_field_size(std::uint32_t width, std::uint32_t height, const SdfSettings& settings);

// A greyscale PNG (colour type 0) of the samples, 16 bits when the field has them, deflate level 6.
Result<std::vector<std::uint8_t>> encode_grey_png(const ::sdf::GreyField& grey);

}  // namespace vantolin::core
