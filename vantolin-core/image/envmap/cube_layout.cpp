// The cube-map sheet geometry of the five layouts and the rule for changing a layout.
#include <algorithm>

#include "vantolin-core/image/envmap/settings.h"

namespace vantolin::core {
namespace {

// Holds where the six slots sit in a sheet, as (column, row) cells, and rebuilds a CubeLayout when
// its arrangement changes. Slots are positions, not faces: the layout's order says which face
// fills one.
constexpr std::array<CubeSheetGeometry, 5> kGeometry{{
    {"6×1 row", 6, 1, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}}},
    {"1×6 column", 1, 6, {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}}},
    {"4×3 cross", 4, 3, {{{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}}}},
    {"3×4 cross", 3, 4, {{{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {1, 3}}}},
    {"3×2 grid", 3, 2, {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}}},
}};

}  // namespace

const CubeSheetGeometry& cube_sheet_geometry(FaceLayout layout) {
  const auto index = static_cast<std::size_t>(layout);
  // Rows follow the enum's values; a value outside the table falls back to the first.
  return kGeometry[index < kGeometry.size() ? index : 0];
}

CubeLayout cube_face_layout(const CubeLayout& cube, FaceLayout layout) {
  CubeLayout out = cube;
  out.layout = layout;
  out.turns = {};
  if (layout == FaceLayout::CrossV) {
    const auto nz = std::find(out.order.begin(), out.order.end(), Face::Nz);
    // The half turn follows Nz to whichever slot holds it; other slots end unturned, losing
    // earlier turns.
    if (nz != out.order.end()) out.turns[static_cast<std::size_t>(nz - out.order.begin())] = 2;
  }
  return out;
}

}  // namespace vantolin::core
