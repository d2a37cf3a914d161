// Bayer matrices of the ordered dither.
#pragma once

#include <cstdint>
#include <vector>

#include "vantolin-core/common/settings/dither_settings.h"

namespace vantolin::core {

// side × side indices 0..side²-1, row-major.
std::vector<std::uint16_t> bayer_index_matrix(BayerMatrix matrix);
// Each index v as (v + 0.5) / side² - 0.5: strictly inside -0.5..0.5, averaging 0.
std::vector<float> bayer_threshold_matrix(BayerMatrix matrix);

}  // namespace vantolin::core
