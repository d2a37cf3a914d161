// Quarter turns, half turns and flips of a texel box, and UVs carried through them.
#include "vantolin-core/model/qesh/uv_transform.h"

#include <cmath>
#include <string>

#include "foundation/number_text.h"

namespace vantolin::core {

// The box is widened to whole texels first, so every offset below is a whole number. A 4×2 box at
// (0, 0) gives r = 1 and a clockwise turn to (3 − y, x − 1): it lands on x 1 to 3 and y −1 to 3,
// still centred on (2, 1).
TexelTransform turn_transform(const UvBounds& bounds, TurnKind kind, const TexelGrid& grid) {
  const double w = static_cast<double>(grid.texture_width);
  const double h = static_cast<double>(grid.texture_height);
  const double ox = static_cast<double>(grid.origin_x);
  const double oy = static_cast<double>(grid.origin_y);
  const double x0 = std::floor(bounds.u_min * w + ox);
  // v runs upwards and y downwards, so v_max gives the top edge.
  const double y0 = std::floor((1 - bounds.v_max) * h + oy);
  const double x1 = std::ceil(bounds.u_max * w + ox);
  const double y1 = std::ceil((1 - bounds.v_min) * h + oy);
  // Truncating towards zero makes r change only its sign when the sides swap, so turning a 5×2 box
  // clockwise and the result anticlockwise (r = 1, then −1) restores it.
  const double r = std::trunc(((x1 - x0) - (y1 - y0)) * 0.5);
  switch (kind) {
    case TurnKind::Clockwise: return {0, -1, 1, 0, y1 + x0 + r, y0 - r - x0};
    case TurnKind::Anticlockwise: return {0, 1, -1, 0, x0 + r - y0, x1 + y0 - r};
    case TurnKind::HalfTurn: return {-1, 0, 0, -1, x0 + x1, y0 + y1};
    case TurnKind::FlipLeftRight: return {-1, 0, 0, 1, x0 + x1, 0};
    case TurnKind::FlipTopBottom: return {1, 0, 0, -1, 0, y0 + y1};
  }
  return {};
}

// A mirror x → 8 − x sends texel 2, which spans 2 to 3, onto 5 to 6, so its index becomes 5 and
// not 6.
TexelTransform texel_index_form(const TexelTransform& t) {
  TexelTransform out = t;
  if (t.a < 0 || t.b < 0) out.tx -= 1;
  if (t.c < 0 || t.d < 0) out.ty -= 1;
  return out;
}

namespace {

std::string coordinate_text(double x) {
  if (std::isfinite(x) && std::abs(x) < 1e21) return js_to_fixed(x, 3);
  return js_number_to_string(x);
}

}  // namespace

Result<std::vector<float>> apply_uv_transform(const UvMap& map, std::span<const std::uint64_t> selection,
                                              const TexelTransform& t, const TexelGrid& grid, double limit) {
  const double w = static_cast<double>(grid.texture_width);
  const double h = static_cast<double>(grid.texture_height);
  const double ox = static_cast<double>(grid.origin_x);
  const double oy = static_cast<double>(grid.origin_y);
  std::vector<float> out;
  out.reserve(2 * selection.size());
  for (std::uint64_t vertex : selection) {
    const double x = map.vertex_uvs[2 * vertex] * w + ox;
    const double y = (1 - static_cast<double>(map.vertex_uvs[2 * vertex + 1])) * h + oy;
    const double u = (t.a * x + t.b * y + t.tx - ox) / w;
    const double v = 1 - (t.c * x + t.d * y + t.ty - oy) / h;
    // Tested as doubles, before narrowing to float. The isfinite test also catches NaN, which the
    // comparison would let through, and the result of dividing by a zero texture size. Exactly
    // ±limit passes.
    const auto outside = [limit](double c) { return !std::isfinite(c) || std::abs(c) > limit; };
    if (outside(u) || outside(v)) {
      return fail("the transform would put a UV at (" + coordinate_text(u) + ", " + coordinate_text(v) +
                  "), outside the +/-" + js_number_to_string(limit) + " the format holds");
    }
    out.push_back(static_cast<float>(u));
    out.push_back(static_cast<float>(v));
  }
  return out;
}

}  // namespace vantolin::core
