// Octahedral unit-vector coding (Meyer et al., "On floating-point normal vectors", 2010;
// Cigolle et al., "A survey of efficient representations for independent unit vectors",
// 2014): the sphere folded onto the square |u| + |v| <= 1 and its two triangles outside.
#include <cmath>

#include "hubo/detail/octahedral.h"
#include "hubo/helpers.h"

namespace hubo {

namespace {

double sign_of(double x) { return x < 0 ? -1.0 : 1.0; }

}  // namespace

namespace detail {

std::array<float, 2> octahedral_encode(const std::array<float, 3>& n) {
  const double x = n[0], y = n[1], z = n[2];
  const double s = std::fabs(x) + std::fabs(y) + std::fabs(z);
  if (s == 0) return {0, 0};
  double u = x / s, v = y / s;
  if (z < 0) {
    const double fu = (1 - std::fabs(v)) * sign_of(u);
    const double fv = (1 - std::fabs(u)) * sign_of(v);
    u = fu;
    v = fv;
  }
  return {static_cast<float>(u), static_cast<float>(v)};
}

}  // namespace detail

std::array<double, 3> decode_octahedral_normal(uint32_t u, uint32_t v, uint8_t bits) {
  const int container = bits > 8 ? 16 : 8;
  const double factor = 2 / (std::ldexp(1.0, container - bits) * (std::ldexp(1.0, bits) - 1));
  double x = u * factor - 1, y = v * factor - 1;
  const double z = 1 - std::fabs(x) - std::fabs(y);
  if (z < 0) {
    const double fx = (1 - std::fabs(y)) * sign_of(x);
    const double fy = (1 - std::fabs(x)) * sign_of(y);
    x = fx;
    y = fy;
  }
  const double length = std::sqrt(x * x + y * y + z * z);
  return {x / length, y / length, z / length};
}

}  // namespace hubo
