// The line grid on the ground plane with its axis marks, and the box drawn around a selection.
#pragma once

#include <array>
#include <vector>

#include "vantolin-ui/view3d/frame.h"

namespace vantolin::ui {

// 21 lines each way across ±5 × scale on y = 0, then the X, Y and Z marks: 90 vertices.
std::vector<LineVertex> grid_lines(double scale);

// The 12 edges of the box, 24 vertices in the selection blue.
std::vector<LineVertex> selection_box_lines(const std::array<double, 3>& min, const std::array<double, 3>& max);

// A byte of sRGB in linear light.
double srgb_byte_to_linear(int value);

}  // namespace vantolin::ui
