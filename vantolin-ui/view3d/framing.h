// The one rule every 3D view frames by: a box fitted to a perspective view's field of view and
// aspect, seen along the direction the camera looks.
#pragma once

#include <array>

#include "vantolin-ui/view3d/bounds.h"

namespace vantolin::ui {

// The share of the picture's half-height and half-width the box may fill: a margin all round.
inline constexpr double kFrameFill = 0.85;

// How far from the box's middle an eye looking along `forward` (+Y up, 45° vertical field of view,
// width ÷ height `aspect`) must stand for every corner of the box to lie within kFrameFill of the
// picture and at least twice `near` in front of the eye. NaN for a box or direction that is not finite.
double fit_distance(const Bounds& box, const std::array<double, 3>& forward, double aspect, double near);

}  // namespace vantolin::ui
