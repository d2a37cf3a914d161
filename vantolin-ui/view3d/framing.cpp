// Fitting a box to a perspective view: each corner's distance off the view axis against the
// frustum's slope at its depth, which is exact for the symmetric frustum both cameras use.
#include "vantolin-ui/view3d/framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vantolin-ui/view3d/vec_math.h"

namespace vantolin::ui {

double fit_distance(const Bounds& box, const std::array<double, 3>& forward, double aspect, double near) {
  using vec::Vec3;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double length = std::sqrt(vec::dot(forward, forward));
  if (!(length > 0) || !std::isfinite(length)) return kNaN;
  const Vec3 f{forward[0] / length, forward[1] / length, forward[2] / length};
  Vec3 s = vec::cross(f, Vec3{0, 1, 0});
  // Straight down or up: any side will do.
  s = vec::dot(s, s) > 1e-18 ? vec::normalize(s) : Vec3{1, 0, 0};
  const Vec3 u = vec::cross(s, f);
  const double slope_y = 0.41421356237309503 * kFrameFill;  // tan 22.5°
  const double slope_x = slope_y * (std::isfinite(aspect) && aspect > 0 ? aspect : 1.0);
  double d = 2 * near;
  for (int c = 0; c < 8; ++c) {
    Vec3 p;
    for (int a = 0; a < 3; ++a) {
      const double centre = (box.min[a] + box.max[a]) / 2, half = (box.max[a] - box.min[a]) / 2;
      p[a] = (c >> a) & 1 ? half : -half;
      if (!std::isfinite(centre) || !std::isfinite(half)) return kNaN;
    }
    // The corner's depth in front of an eye d back from the middle is d + p·f.
    const double depth_offset = vec::dot(p, f);
    d = std::max({d, std::abs(vec::dot(p, s)) / slope_x - depth_offset,
                  std::abs(vec::dot(p, u)) / slope_y - depth_offset, 2 * near - depth_offset});
  }
  return d;
}

}  // namespace vantolin::ui
