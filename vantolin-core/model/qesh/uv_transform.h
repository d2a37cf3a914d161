// Turning and flipping UV selections on the texel grid: the integer transforms of a texel
// box, their texel-index form, and UVs moved by them within a range.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/model/qesh/uv_texture.h"

namespace vantolin::core {

struct UvBounds {
  double u_min = 0;
  double v_min = 0;
  double u_max = 0;
  double v_max = 0;
  bool operator==(const UvBounds&) const = default;
};

// Grid point (x, y) → (a·x + b·y + tx, c·x + d·y + ty); y runs downwards, one unit per texel.
struct TexelTransform {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;
  bool operator==(const TexelTransform&) const = default;
};

enum class TurnKind : std::uint8_t {
  Clockwise = 0,
  Anticlockwise = 1,
  HalfTurn = 2,
  FlipLeftRight = 3,
  FlipTopBottom = 4,
};

// The transform turning or flipping the selection's texel box in place; quarter turns keep
// the centre up to a whole texel so that corners stay on corners.
TexelTransform turn_transform(const UvBounds& bounds, TurnKind kind, const TexelGrid& grid);

// The transform of texel indices (top-left corners) for one of points: a mirrored axis
// moves the result back by one texel.
TexelTransform texel_index_form(const TexelTransform& transform);

// The selected vertices' UVs under the transform, two per vertex in selection order; a
// message when one would not be finite or would leave ±limit. The map is not changed.
Result<std::vector<float>> apply_uv_transform(const UvMap& map, std::span<const std::uint64_t> selection,
                                              const TexelTransform& transform, const TexelGrid& grid,
                                              double limit = UV_LIMIT);

}  // namespace vantolin::core
