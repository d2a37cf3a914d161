// The cube root of JavaScript's Math.cbrt, bit for bit.
#include <bit>
#include <cstdint>

#include "vantolin-core/image/colour/oklab.h"

namespace vantolin::core {

namespace {

std::uint32_t high_word(double x) { return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32); }

double from_words(std::uint32_t high, std::uint32_t low) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(high) << 32 | low);
}

}  // namespace

// Estimates the root by dividing the exponent by 3, refines it with a polynomial, then takes one
// Newton-like step. cbrt4 repeats these steps and constants, so the two must change together.
double js_cbrt(double x) {
  constexpr double P0 = 1.87595182427177009643;
  constexpr double P1 = -1.88497979543377169875;
  constexpr double P2 = 1.621429720105354466140;
  constexpr double P3 = -0.758397934778766047437;
  constexpr double P4 = 0.145996192886612446982;
  const std::uint32_t full = high_word(x);
  const std::uint32_t sign = full & 0x80000000u;
  std::uint32_t hx = full & 0x7FFFFFFFu;
  // Infinities and NaN come back as themselves.
  if (hx >= 0x7FF00000u) return x + x;
  double t;
  if (hx < 0x00100000u) {
    if (x == 0) return x;
    // Subnormals carry no usable exponent, so they are scaled first; the smaller constant below
    // takes the root's factor 2^18 out again.
    t = x * 18014398509481984.0;  // 2^54
    hx = high_word(t) & 0x7FFFFFFFu;
    t = from_words(sign | (hx / 3 + 696219795u), 0);
  } else {
    t = from_words(sign | (hx / 3 + 715094163u), 0);
  }
  double r = (t * t) * (t / x);
  t = t * ((P0 + r * (P1 + r * P2)) + ((r * r) * r) * (P3 + r * P4));
  // Clearing the low 30 bits leaves t at most 23 significant bits, which makes t * t exact.
  t = std::bit_cast<double>((std::bit_cast<std::uint64_t>(t) + 0x80000000u) & 0xFFFFFFFFC0000000ull);
  const double s = t * t;
  r = x / s;
  const double w = t + t;
  r = (r - t) / (w + r);
  return t + t * r;
}

}  // namespace vantolin::core
