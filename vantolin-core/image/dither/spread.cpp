// The palette spread: the typical step to the nearest other entry along each metric axis.
#include <cmath>
#include <limits>
#include <vector>

#include "vantolin-core/image/dither/dither.h"

namespace vantolin::core {

// Finds each entry's nearest other entry by brute force and averages the per-axis gaps; the
// ordered dither scales its thresholds by the result. Fewer than two entries give zeros, so no
// offset.
std::array<float, 4> palette_spread(std::span<const std::uint8_t> palette, PaletteSpace space, double alpha_weight) {
  const std::size_t n = palette.size() / 4;
  if (n < 2) return {0, 0, 0, 0};
  std::vector<MetricPoint> points(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* c = palette.data() + i * 4;
    points[i] = encode_metric_point(c[0], c[1], c[2], c[3], space);
  }
  std::array<double, 4> sums{};
  for (std::size_t i = 0; i < n; ++i) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t nearest = n;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      std::array<double, 4> d;
      for (int k = 0; k < 4; ++k)
        d[std::size_t(k)] = double(points[j][std::size_t(k)]) - double(points[i][std::size_t(k)]);
      // The alpha weight steers which neighbour wins; the sums below stay unweighted.
      const double dist = ((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]) + (d[3] * alpha_weight) * d[3];
      // Strict, so a tie keeps the lower index. A duplicate wins at distance 0 and pulls the mean
      // down.
      if (dist < best) {
        best = dist;
        nearest = j;
      }
    }
    // Happens when no distance compares below infinity, as with NaN.
    if (nearest == n) continue;
    for (int k = 0; k < 4; ++k) {
      sums[std::size_t(k)] += std::fabs(double(points[nearest][std::size_t(k)]) - double(points[i][std::size_t(k)]));
    }
  }
  std::array<float, 4> out;
  for (int k = 0; k < 4; ++k) out[std::size_t(k)] = float(sums[std::size_t(k)] / double(n));
  return out;
}

}  // namespace vantolin::core
