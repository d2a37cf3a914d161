// Snapping UV vertices to the texel lattice, constraining drags, and selection helpers.
#include "vantolin-core/model/qesh/uv_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantolin::core {

// Compares the fraction with 0.5 instead of taking floor(x + 0.5), whose addition would round
// 0.49999999999999994 up to 1. −2.5 has floor −3 and fraction 0.5, so it gives −2.
double js_round(double x) {
  if (!std::isfinite(x)) return x;
  double r = std::floor(x);
  if (x - r >= 0.5) r += 1;
  // Adding 1 to −1 gives +0, so the sign of x is put back: −0.3 returns −0.
  return r == 0 ? std::copysign(0.0, x) : r;
}

namespace {

// A texel coordinate onto the nearest corner (halves up) or into its texel's centre.
double snap_coordinate(double p, SnapMode mode) { return mode == SnapMode::Centre ? std::floor(p) + 0.5 : js_round(p); }

}  // namespace

// Each UV is scaled to texels, snapped and scaled back. At width 64, u = 0.3 is texel 19.2: Corner
// gives 19 / 64 = 0.296875 and Centre gives 19.5 / 64 = 0.3046875. Selected ids must be below the
// map's vertex count.
std::uint64_t snap_to_texels(UvMap& map, std::span<const std::uint64_t> selection, SnapMode mode,
                             std::optional<std::array<double, 2>> size, double limit) {
  if (mode == SnapMode::Free || !size) return 0;
  const auto [w, h] = *size;
  std::uint64_t moved = 0;
  for (std::uint64_t vertex : selection) {
    const float old_u = map.vertex_uvs[2 * vertex];
    const float old_v = map.vertex_uvs[2 * vertex + 1];
    const double px = snap_coordinate(old_u * w, mode);
    const double py = snap_coordinate(old_v * h, mode);
    // The clamp comes after the snap, so a vertex at the limit can end off the lattice: at width
    // 64, u = 7.999 snaps to 8 and is pulled back to UV_LIMIT.
    const double u = std::clamp(px / w, -limit, limit);
    const double v = std::clamp(py / h, -limit, limit);
    // Compared as stored, so a vertex already on the lattice of any texture size stays uncounted.
    const float new_u = static_cast<float>(u);
    const float new_v = static_cast<float>(v);
    // NaN never equals itself, so a vertex with a NaN coordinate counts as moved on each visit.
    if (!(new_u == old_u) || !(new_v == old_v)) {
      map.set_vertex_uv(vertex, u, v);
      ++moved;
    }
  }
  return moved;
}

// The order matters: rounding first, then the axis lock, then the clamp, which has the last word.
// Without a texture size there is no rounding, and whole_texels takes precedence over snap_mode.
std::array<double, 2> constrain_drag_offset(const DragConstraint& drag, double limit) {
  double du = drag.offset[0];
  double dv = drag.offset[1];
  if (drag.texture_size) {
    const auto [w, h] = *drag.texture_size;
    if (drag.whole_texels) {
      // Rounds the offset itself, wherever the anchor lies: 0.02 at width 64 is 1.28 texels, so it
      // becomes 1 / 64.
      du = js_round(du * w) / w;
      dv = js_round(dv * h) / h;
    } else if (drag.snap_mode != SnapMode::Free) {
      // Snaps the place where the grabbed point lands, then subtracts the anchor to get an offset
      // again. Anchor 0.1 plus 0.02 at width 64 is texel 7.68; Corner makes it 8, or 0.125, so du
      // is 0.025. Other dragged vertices take the same offset and need not land on the lattice.
      const double px = snap_coordinate((drag.anchor[0] + du) * w, drag.snap_mode);
      const double py = snap_coordinate((drag.anchor[1] + dv) * h, drag.snap_mode);
      du = px / w - drag.anchor[0];
      dv = py / h - drag.anchor[1];
    }
  }
  // Locked after snapping, since an anchor off the lattice would otherwise bring movement to the
  // locked axis.
  if (drag.axes == DragAxes::UOnly) dv = 0;
  if (drag.axes == DragAxes::VOnly) du = 0;
  if (drag.bounds) {
    // The lower limit is tested first, so a box wider than the range ends at the lower one.
    const auto clamp_low_first = [](double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); };
    // The range keeps both box edges within the limit: a box from 0.25 to 0.75 with limit 8 may
    // move by −8.25 to 7.25. A box already outside is pulled back even on a locked axis.
    du = clamp_low_first(du, -limit - drag.bounds->u_min, limit - drag.bounds->u_max);
    dv = clamp_low_first(dv, -limit - drag.bounds->v_min, limit - drag.bounds->v_max);
  }
  return {du, dv};
}

std::set<std::uint32_t> islands_of_vertices(std::span<const std::uint32_t> vertex_island,
                                            const std::set<std::uint64_t>& vertices) {
  std::set<std::uint32_t> out;
  // Vertices of the same island collapse into one entry of the set.
  for (std::uint64_t v : vertices) out.insert(vertex_island[v]);
  return out;
}

SelectionSnapshot selection_snapshot(std::span<const float> vertex_uvs, const std::set<std::uint64_t>& vertices) {
  SelectionSnapshot out;
  out.vertex_ids.reserve(vertices.size());
  out.uvs.reserve(2 * vertices.size());
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Inverted bounds, so the first number on each axis replaces both ends. An axis with nothing but
  // NaN keeps them inverted.
  UvBounds b{inf, inf, -inf, -inf};
  for (std::uint64_t v : vertices) {
    const float u = vertex_uvs[2 * v];
    const float w = vertex_uvs[2 * v + 1];
    out.vertex_ids.push_back(static_cast<std::uint32_t>(v));
    out.uvs.push_back(u);
    out.uvs.push_back(w);
    if (!std::isnan(u)) b.u_min = std::min<double>(b.u_min, u), b.u_max = std::max<double>(b.u_max, u);
    if (!std::isnan(w)) b.v_min = std::min<double>(b.v_min, w), b.v_max = std::max<double>(b.v_max, w);
  }
  if (!vertices.empty()) out.bounds = b;
  return out;
}

std::set<std::uint64_t> island_vertices(const UvMap& map, std::uint64_t vertex) {
  const std::uint32_t island = map.vertex_island[vertex];
  std::set<std::uint64_t> out;
  for (std::uint64_t v = 0; v < map.vertex_count; ++v) {
    // Ids arrive in ascending order, so the end() hint places each one without a search.
    if (map.vertex_island[v] == island) out.insert(out.end(), v);
  }
  return out;
}

}  // namespace vantolin::core
