// Triangle, Mitchell-Netravali cubic and Lanczos kernels (Mitchell and Netravali, "Reconstruction
// Filters in Computer Graphics", SIGGRAPH 1988), and the edge modes of source indices.
#include "vantolin-core/image/resample/kernel.h"

#include <cmath>

#include "vantolin-core/common/jsmath/jsmath.h"

namespace vantolin::core {

namespace {

constexpr double kPi = 3.141592653589793;

double cubic_value(double x, double b, double c) {
  const double ax = std::fabs(x);
  const double x2 = x * x;
  const double x3 = x2 * ax;
  if (ax < 1) return ((6 - 2 * b) + (x2 * ((12 * b - 18) + 6 * c) + x3 * ((-9 * b + 12) - 6 * c))) / 6;
  if (ax < 2) return ((24 * c + 8 * b) + ((x3 * (-b - 6 * c) + x2 * (30 * c + 6 * b)) + ax * (-48 * c - 12 * b))) / 6;
  return 0;
}

// sin(x pi) / (x pi) windowed by the same of x / a, with the browser's sine.
double lanczos_value(double x, double a) {
  if (std::fabs(x) >= a) return 0;
  const double s = x == 0 ? 1.0 : js_sin(x * kPi) / (x * kPi);
  const double y = x / a;
  return y == 0 ? s : s * js_sin(y * kPi) / (y * kPi);
}

}  // namespace

double ResampleKernel::value(double x) const {
  switch (kind) {
    case KernelKind::Triangle: {
      const double ax = std::fabs(x);
      return ax < 1 ? 1 - ax : 0;
    }
    case KernelKind::Cubic: return cubic_value(x, p0, p1);
    case KernelKind::Lanczos: return lanczos_value(x, p0);
  }
  return 0;
}

double ResampleKernel::support() const {
  switch (kind) {
    case KernelKind::Triangle: return 1;
    case KernelKind::Cubic: return 2;
    case KernelKind::Lanczos: return p0;
  }
  return 1;
}

std::uint64_t edge_index(std::int64_t i, std::uint64_t size, bool wrap) {
  if (wrap) {
    // The remainder of a negative i, taken in unsigned arithmetic so INT64_MIN is safe.
    if (i >= 0) return std::uint64_t(i) % size;
    const std::uint64_t r = (std::uint64_t(-(i + 1)) + 1) % size;
    return r == 0 ? 0 : size - r;
  }
  if (i < 0) return 0;
  if (std::uint64_t(i) >= size) return size - 1;
  return std::uint64_t(i);
}

}  // namespace vantolin::core
