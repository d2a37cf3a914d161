// OKLab: linear sRGB to OKLab, OKLab back to packed 8-bit sRGB, and its cube root.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantolin::core {

struct Oklab {
  double L = 0;
  double a = 0;
  double b = 0;
};

Oklab linear_srgb_to_oklab(double r, double g, double b);
// OKLab of straight sRGB bytes, through the sRGB-to-linear table.
Oklab srgb8_to_oklab(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The OKLab of `count` colours of four bytes each (r, g, b and an unused alpha), each exactly
// as srgb8_to_oklab gives it.
void srgb8_to_oklab_many(const std::uint8_t* colours, std::size_t count, Oklab* out);
// Packed sRGB8: red in bits 0-7, green 8-15, blue 16-23; each channel clamped.
std::uint32_t oklab_to_srgb8(double L, double a, double b);
// Math.cbrt as JavaScript engines compute it.
double js_cbrt(double x);

}  // namespace vantolin::core
