// The writer's half of the octahedral normal coding.
#pragma once

#include <array>

namespace hubo::detail {

// A normal to its octahedral pair in -1..1, rounded to f32; a zero vector gives (0, 0).
std::array<float, 2> octahedral_encode(const std::array<float, 3>& n);

}  // namespace hubo::detail
