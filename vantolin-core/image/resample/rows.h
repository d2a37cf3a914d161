// A plane read one row at a time, so that the resizes need not hold their source as floats.
#pragma once

#include <cstdint>
#include <functional>

#include "vantolin-core/image/resample/plane.h"

namespace vantolin::core {

// Rows of width x height premultiplied RGBA floats, as RgbaPlane holds them. row(y, scratch)
// gives row y's width * 4 values: either values held already, or written into scratch (room for
// width * 4 floats) with scratch returned. A pointer given stays valid until the next call with
// the same scratch. The same row always gives the same values.
struct PlaneRows {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::function<const float*(std::uint64_t y, float* scratch)> row;
  // Optional, for callers that read only alpha: row y's width alpha values, as row() has them,
  // held or written into scratch (room for width floats).
  std::function<const float*(std::uint64_t y, float* scratch)> alpha;

  // The rows of a plane held whole; the plane must outlive the result.
  static PlaneRows of(const RgbaPlane& plane) {
    const float* base = plane.values.data();
    const std::uint64_t stride = plane.width * 4;
    return {plane.width, plane.height, [base, stride](std::uint64_t y, float*) { return base + y * stride; }, {}};
  }
};

}  // namespace vantolin::core
