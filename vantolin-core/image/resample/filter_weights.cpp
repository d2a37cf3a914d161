// The normalised taps of each output sample along one axis of a resize.
#include <cmath>

#include "vantolin-core/image/resample/detail.h"
#include "vantolin-core/image/resample/kernel.h"

namespace vantolin::core {

std::vector<WeightEntry> filter_weights(std::uint64_t src, std::uint64_t dst, const ResampleKernel& kernel) {
  const double scale = double(dst) / double(src);
  const double stretch = scale < 1 ? 1 / scale : 1;
  const double radius = kernel.support() * stretch;
  std::vector<WeightEntry> out(dst);
  for (std::uint64_t u = 0; u < dst; ++u) {
    const double c = (double(u) + 0.5) / scale - 0.5;
    const double left = std::ceil(c - radius);
    const double right = std::floor(c + radius);
    const double span = right - left + 1;
    const std::uint64_t n = span >= 1 ? detail::to_u64(span) : 1;  // NaN gives one tap
    WeightEntry& e = out[u];
    e.weights.resize(n);
    double sum = 0;
    for (std::uint64_t j = 0; j < n; ++j) {
      const double w = kernel.value(((double(j) + left) - c) / stretch);
      e.weights[j] = float(w);
      sum += w;
    }
    if (sum != 0) {  // a NaN sum divides too
      for (float& w : e.weights) w = float(double(w) / sum);
    } else {
      e.weights[n / 2] = 1;
    }
    e.start = detail::to_i64(left);
  }
  return out;
}

}  // namespace vantolin::core
