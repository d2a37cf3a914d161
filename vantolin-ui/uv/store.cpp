// The whole UV edits inside undo steps, the same for every store.
#include "vantolin-ui/uv/store.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace vantolin::ui {

namespace {

// Wraps snapping, mirroring, turning and unused-texel painting in one undo step each, using
// nothing but the UvStore interface. The common order is to look up a session, begin the step,
// look the session up again, edit through the second one's pointers and end the step. The first
// lookup keeps a step from being opened when there is nothing to edit. An error from end_step
// replaces the result, so a returned count or report means that the step was closed without one.
std::vector<std::uint64_t> every_vertex(const core::UvMap& map) {
  std::vector<std::uint64_t> all(map.vertex_count);
  std::iota(all.begin(), all.end(), std::uint64_t{0});
  return all;
}

core::UvBounds selection_bounds(const core::UvMap& map, Selection selection) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inside out so that the first number replaces both ends. An empty selection leaves it
  // that way, which transform_in_step avoids by returning early.
  core::UvBounds b{inf, inf, -inf, -inf};
  for (std::uint64_t id : selection) {
    // UVs are stored as u, v pairs, so vertex 3 is at 6 and 7. NaN is skipped for each axis alone:
    // a vertex with a NaN u still counts for v.
    const double u = map.vertex_uvs[2 * id], v = map.vertex_uvs[2 * id + 1];
    if (!std::isnan(u)) b.u_min = std::min(b.u_min, u), b.u_max = std::max(b.u_max, u);
    if (!std::isnan(v)) b.v_min = std::min(b.v_min, v), b.v_max = std::max(b.v_max, v);
  }
  return b;
}

// A texel size the lattice can be made of; anything else leaves the UVs as they are.
bool usable_size(double width, double height) {
  return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

}  // namespace

// A slot past the end falls back to the first, not the last: slot 5 of 3 becomes 0. With no slots
// the result is 0 as well, so it need not be a valid index.
std::uint64_t clamp_slot(std::uint64_t slot, std::size_t slot_count) { return slot < slot_count ? slot : 0; }

// Compares with a negated ==, so a NaN counts as a difference even against the same NaN, while 0
// and -0 are equal.
bool uvs_differ(std::span<const float> copy, std::span<const float> now) {
  if (copy.size() != now.size()) return true;
  for (std::size_t i = 0; i < copy.size(); ++i)
    if (!(copy[i] == now[i])) return true;
  return false;
}

// A missing selection means the whole map, while an empty one is passed on as empty. Without a
// session the count is 0 and no step is opened.
core::Result<std::uint64_t> snap_in_step(UvStore& store, double limit, std::string_view mesh_key,
                                         std::optional<Selection> selection, core::SnapMode mode, double texel_width,
                                         double texel_height) {
  if (!store.session(mesh_key, std::nullopt)) return std::uint64_t{0};
  store.begin_step(mesh_key, std::nullopt);
  const std::optional<UvSession> live = store.session(mesh_key, std::nullopt);
  std::uint64_t count = 0;
  if (live) {
    const std::vector<std::uint64_t> all = selection ? std::vector<std::uint64_t>() : every_vertex(*live->map);
    std::optional<std::array<double, 2>> size;
    // Left empty for a zero, negative, infinite or NaN size, and the snap is called without one.
    if (usable_size(texel_width, texel_height)) size = std::array<double, 2>{texel_width, texel_height};
    count = core::snap_to_texels(*live->map, selection ? *selection : Selection(all), mode, size, limit);
  }
  if (core::Result<void> ended = store.end_step(mesh_key, std::nullopt); !ended) return core::fail(ended.error());
  return count;
}

// Has three outcomes: nullopt when there is no session to edit, a failed result when the mirror or
// the end of the step fails, and otherwise the report. The first two leave through cancel_step if
// the step is open and has not yet reached end_step.
std::optional<core::Result<core::MirrorReport>> mirror_in_step(UvStore& store, double limit, std::string_view mesh_key,
                                                               Selection selection,
                                                               const core::MirrorOptions& options) {
  if (!store.session(mesh_key, std::nullopt)) return std::nullopt;
  store.begin_step(mesh_key, std::nullopt);
  const std::optional<UvSession> live = store.session(mesh_key, std::nullopt);
  if (!live) {
    store.cancel_step(mesh_key);
    return std::nullopt;
  }
  core::Result<core::MirrorReport> report = core::mirror_uvs(*live->map, selection, options, limit);
  if (!report) {
    store.cancel_step(mesh_key);
    return report;
  }
  if (core::Result<void> ended = store.end_step(mesh_key, std::nullopt); !ended) return core::fail(ended.error());
  return report;
}

std::optional<core::Result<TransformReport>> transform_in_step(UvStore& store, double limit, std::string_view mesh_key,
                                                               Selection selection, core::TurnKind kind,
                                                               std::optional<std::string_view> texture_key,
                                                               bool move_pixels, std::uint32_t fill) {
  const std::optional<UvSession> found = store.session(mesh_key, texture_key);
  // Moving pixels needs a texture grid, so its absence means nothing is done, not that the UVs
  // move alone.
  if (move_pixels && (!found || !found->grid)) return std::nullopt;
  if (!found || selection.empty()) return std::nullopt;
  const core::UvMap& map = *found->map;
  // Without a texture the turn is worked out on a 4096 by 4096 grid. With one, a pixel move takes
  // the paint grid's own texel grid, and a move of UVs alone takes a grid made from the texture's
  // size.
  core::TexelGrid grid = core::texture_grid(4096, 4096);
  if (found->grid)
    grid = move_pixels ? found->grid->grid
                       : core::texture_grid(found->grid->grid.texture_width, found->grid->grid.texture_height);
  // The turn, the new UVs and the pixel plan are all computed before the step begins, so a failure
  // here has nothing to cancel. The footprint must also be taken while the map still holds the old
  // UVs.
  const core::TexelTransform turn = core::turn_transform(selection_bounds(map, selection), kind, grid);
  core::Result<std::vector<float>> uvs = core::apply_uv_transform(map, selection, turn, grid, limit);
  if (!uvs) return core::Result<TransformReport>(core::fail(uvs.error()));
  std::optional<core::PixelMovePlan> plan;
  if (move_pixels) plan = core::selection_footprint(map, selection, grid, core::texel_index_form(turn), fill);

  // The step covers the texture only if pixels move, and the same key has to be used to begin it,
  // fetch the session and end it.
  const std::optional<std::string_view> step_texture = move_pixels ? texture_key : std::nullopt;
  store.begin_step(mesh_key, step_texture);
  const std::optional<UvSession> live = store.session(mesh_key, step_texture);
  if (!live || (move_pixels && !live->grid)) {
    store.cancel_step(mesh_key);
    return std::nullopt;
  }
  // The new UVs follow the order of the selection, not the vertex ids: for a selection of 7 and 3,
  // the first pair goes to vertex 7 and the second to vertex 3.
  for (std::size_t i = 0; i < selection.size(); ++i)
    live->map->set_vertex_uv(selection[i], (*uvs)[2 * i], (*uvs)[2 * i + 1]);
  TransformReport report{selection.size(), move_pixels, 0, 0};
  if (plan) {
    core::Result<core::PixelMoveCounts> moved = core::move_texture_pixels(*plan, *live->grid);
    // The UVs are already written at this point, so a failed pixel move has to cancel the step and
    // not end it.
    if (!moved) {
      store.cancel_step(mesh_key);
      return core::Result<TransformReport>(core::fail(moved.error()));
    }
    report.dropped = moved->dropped;
    report.overlap = moved->overlap;
  }
  if (core::Result<void> ended = store.end_step(mesh_key, step_texture); !ended)
    return core::Result<TransformReport>(core::fail(ended.error()));
  return core::Result<TransformReport>(report);
}

namespace {

// The shared frame of both texture edits: the edit receives the grid and map of the session
// fetched inside the step and returns its count. Without a grid the count is 0 and no step is
// opened.
template <class Edit>
core::Result<std::uint64_t> pixels_in_step(UvStore& store, std::string_view mesh_key, std::string_view texture_key,
                                           Edit edit) {
  const std::optional<UvSession> found = store.session(mesh_key, texture_key);
  if (!found || !found->grid) return std::uint64_t{0};
  store.begin_step(mesh_key, texture_key);
  const std::optional<UvSession> live = store.session(mesh_key, texture_key);
  std::uint64_t count = 0;
  if (live && live->grid) count = edit(*live->grid, *live->map);
  if (core::Result<void> ended = store.end_step(mesh_key, texture_key); !ended) return core::fail(ended.error());
  return count;
}

}  // namespace

core::Result<std::uint64_t> fill_unused_in_step(UvStore& store, std::string_view mesh_key, std::string_view texture_key,
                                                std::uint32_t colour) {
  // Capturing the colour by reference is fine because the edit runs before pixels_in_step returns.
  return pixels_in_step(store, mesh_key, texture_key, [&](core::PaintGrid& grid, const core::UvMap& map) {
    return core::fill_unused(grid, map, colour);
  });
}

core::Result<std::uint64_t> solidify_unused_in_step(UvStore& store, std::string_view mesh_key,
                                                    std::string_view texture_key) {
  return pixels_in_step(store, mesh_key, texture_key,
                        [](core::PaintGrid& grid, const core::UvMap& map) { return core::solidify_unused(grid, map); });
}

}  // namespace vantolin::ui
