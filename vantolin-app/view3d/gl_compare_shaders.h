// The compare view's GLSL 330 programs: the standard (metal/rough) look and the ground grid,
// both tone-mapped with ACES.
#pragma once

#include "foundation/result.h"

namespace vantolin::app {

inline constexpr unsigned kGridBinding = 3;

struct CompareShaderPrograms {
  unsigned standard = 0;
  unsigned grid = 0;
};

core::Result<CompareShaderPrograms> build_compare_shader_programs();

}  // namespace vantolin::app
