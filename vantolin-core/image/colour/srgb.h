// The sRGB transfer curves and the shared sRGB-to-linear table.
#pragma once

#include <array>

namespace vantolin::core {

// Entry i is the linear-light value of the sRGB byte i; built once, read-only.
const std::array<float, 256>& srgb_to_linear_table();

// sRGB fraction (0..1) to linear light.
double srgb_decode(double x);
// Linear light to an sRGB fraction; at or below 0 gives 0, at or above 1 gives 1.
double srgb_encode(double v);

}  // namespace vantolin::core
