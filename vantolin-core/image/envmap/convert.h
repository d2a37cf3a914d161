// Environment-map conversion between equirectangular, cube-map sheets and angular maps.
#pragma once

#include <cstdint>

#include "foundation/result.h"
#include "vantolin-core/image/envmap/settings.h"
#include "vantolin-core/image/io/hdr_image.h"

namespace vantolin::core {

// The full-range map in the projection `settings.to` names, turned by the yaw and averaged over
// n × n sub-samples per pixel. Fails only for a malformed image, a cube sheet smaller than its
// layout's grid, or an output above 2^28 pixels.
Result<HdrImage> convert_envmap(const HdrImage& image, const EnvMapSettings& settings);

// The texels a bilinear read may touch: columns x0..x1−1, rows y0..y1−1.
struct SampleRegion {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Σ w·(a·R), Σ w·(a·G), Σ w·(a·B) and Σ w·a over the four texels around (x, y).
struct AlphaWeightedSums {
  double r = 0, g = 0, b = 0, a = 0;
};

// Texel centres sit at +0.5. Columns outside the region wrap round it when `wrap` is set and are
// clamped into it otherwise; rows are always clamped.
AlphaWeightedSums sample_region_bilinear(const HdrImage& image, double x, double y, const SampleRegion& region,
                                         bool wrap);

}  // namespace vantolin::core
