// Alpha de-ringing: resampled coverage kept inside the source coverage under each output pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "vantolin-core/image/resample/plane.h"
#include "vantolin-core/image/resample/rows.h"

namespace vantolin::core {

// The least and greatest source alpha under each destination pixel's footprint.
struct AlphaBounds {
  std::vector<float> min;
  std::vector<float> max;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

AlphaBounds alpha_bounds(const RgbaPlane& source, std::uint64_t dst_w, std::uint64_t dst_h);
// The same, reading each source row once.
AlphaBounds alpha_bounds(const PlaneRows& source, std::uint64_t dst_w, std::uint64_t dst_h);

// Pixels of alpha at most 1e-6 become fully clear; other alpha outside its bounds is moved to the
// nearest bound with colour scaled along, so the straight colour stays. The bounds must have the
// plane's size; anything else stops the program.
void dering_coverage(RgbaPlane& plane, const AlphaBounds& bounds);

}  // namespace vantolin::core
