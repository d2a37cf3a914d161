// Mixing the separable and non-separable results of one resize.
#include <algorithm>

#include "vantolin-core/image/resample/detail.h"
#include "vantolin-core/image/resample/resample.h"

namespace vantolin::core {

// Mixes two planes of equal size value by value as b * t + a * (1 - t); at or beyond either end of
// 0..1 it returns the input plane itself, not a copy.
SharedPlane blend_planes(const SharedPlane& a, const SharedPlane& b, double t) {
  if (a->width != b->width || a->height != b->height) detail::resample_fault("blend_planes: planes differ in size");
  if (t <= 0) return a;
  if (t >= 1) return b;
  // The check above compares dimensions only, so the shorter value list bounds the loop.
  const std::size_t n = std::min(a->values.size(), b->values.size());
  auto out = std::make_shared<RgbaPlane>(RgbaPlane{std::vector<float>(n), a->width, a->height});
  for (std::size_t i = 0; i < n; ++i) {
    out->values[i] = float(double(b->values[i]) * t + double(a->values[i]) * (1 - t));
  }
  return out;
}

}  // namespace vantolin::core
