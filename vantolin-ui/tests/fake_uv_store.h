// A UvStore over one map and an optional paint grid made in code, answering its edits with
// set outcomes and keeping the calls it was given, for the UV editor's header tests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-ui/uv/store.h"

namespace vantolin::ui::testing {

// Each quad (u0, v0, u1, v1) is one face of its own island, of material `materials[i]` (0 without).
inline core::UvMap quads_map(const std::vector<std::array<float, 4>>& quads,
                             std::vector<std::uint16_t> materials = {}) {
  std::vector<float> corners;
  std::vector<std::uint32_t> offsets{0};
  for (const auto& q : quads) {
    // Four u, v pairs going round the quad: {0, 0, 0.5, 1} gives (0, 0), (0.5, 0), (0.5, 1), (0,
    // 1). Quads that touch still get corners of their own.
    corners.insert(corners.end(), {q[0], q[1], q[2], q[1], q[2], q[3], q[0], q[3]});
    // Offsets count corners, not floats, and have one entry more than there are faces: two quads
    // give {0, 4, 8} beside 16 floats.
    offsets.push_back(offsets.back() + 4);
  }
  // Faces without a given material get 0, and materials beyond the last quad are dropped.
  materials.resize(quads.size(), 0);
  return core::build_uv_map(std::move(corners), std::move(offsets), std::move(materials));
}

// One record shape serves every edit, and fields an edit does not use keep their defaults. The
// store fills `name`, `mesh` and `selection` by position, so their order must not change.
struct StoreCall {
  std::string name;
  std::string mesh;
  // Empty when the call had no selection to give, which differs from a selection holding no
  // elements.
  std::optional<std::vector<std::uint64_t>> selection;
  std::optional<std::string> texture;
  bool move_pixels = false;
  std::uint32_t value = 0;  // fill or colour
  double a = 0, b = 0;      // texel size, or mirror tolerance
  std::uint8_t kind = 0;    // snap mode, turn kind, mirror axis
  bool from_high = false;
};

// Edits never touch `map` or `grid`: each is recorded in `calls` and answered with the result set
// beforehand. A test that needs a changed map has to change it itself.
class FakeUvStore : public UvStore {
 public:
  core::UvMap map;
  std::optional<core::PaintGrid> grid;
  UvDescription description;
  std::vector<StoreCall> calls;
  // Shared by `snap`, `fill_unused` and `solidify_unused`, so setting an error here makes all
  // three fail.
  core::Result<std::uint64_t> count_result = std::uint64_t{0};
  // Two layers to script: no value at all, or a value holding either a report or an error.
  // `transform_result` works the same way.
  std::optional<core::Result<core::MirrorReport>> mirror_result = core::MirrorReport{};
  std::optional<core::Result<TransformReport>> transform_result = TransformReport{};
  bool undo_ok = true, redo_ok = true;
  bool has_session = true;
  core::Result<void> end_result = core::ok();

  UvDescription describe(std::uint64_t) override { return description; }
  std::optional<UvSession> session(std::string_view, std::optional<std::string_view> texture) override {
    ++session_calls;
    if (!has_session) return std::nullopt;
    // The session points into this store, so it must not outlive it. The grid is given only when a
    // texture is asked for and `grid` is set; the texture's name makes no difference.
    return UvSession{&map, texture && grid ? &*grid : nullptr, std::nullopt};
  }
  // Constant, so a caller that compares revisions sees no change even after `map` is replaced.
  std::uint64_t revision() override { return 1; }
  void begin_step(std::string_view, std::optional<std::string_view>) override {}
  core::Result<void> end_step(std::string_view, std::optional<std::string_view>) override { return end_result; }
  void cancel_step(std::string_view) override {}
  bool can_undo() override { return undo_ok; }
  bool can_redo() override { return redo_ok; }
  bool undo() override {
    // Recorded and reported as done whatever `undo_ok` says; that flag answers only `can_undo`.
    calls.push_back({"undo"});
    return true;
  }
  bool redo() override {
    calls.push_back({"redo"});
    return true;
  }
  core::Result<std::uint64_t> snap(std::string_view mesh, std::optional<Selection> selection, core::SnapMode mode,
                                   double tw, double th) override {
    StoreCall c{"snap", std::string(mesh)};
    // Copied element by element, so the record stays valid after the caller's selection is gone.
    if (selection) c.selection = std::vector<std::uint64_t>(selection->begin(), selection->end());
    c.kind = std::uint8_t(mode), c.a = tw, c.b = th;
    calls.push_back(c);
    return count_result;
  }
  std::optional<core::Result<core::MirrorReport>> mirror(std::string_view mesh, Selection selection,
                                                         const core::MirrorOptions& options) override {
    StoreCall c{"mirror", std::string(mesh), std::vector<std::uint64_t>(selection.begin(), selection.end())};
    c.a = options.tolerance, c.kind = std::uint8_t(options.axis), c.from_high = options.from_high;
    // Without a given line the record holds -1, so a test can tell that none was passed.
    c.b = options.line.value_or(-1);
    calls.push_back(c);
    return mirror_result;
  }
  std::optional<core::Result<TransformReport>> transform(std::string_view mesh, Selection selection,
                                                         core::TurnKind kind, std::optional<std::string_view> texture,
                                                         bool move_pixels, std::uint32_t fill) override {
    StoreCall c{"transform", std::string(mesh), std::vector<std::uint64_t>(selection.begin(), selection.end())};
    if (texture) c.texture = std::string(*texture);
    c.kind = std::uint8_t(kind), c.move_pixels = move_pixels, c.value = fill;
    calls.push_back(c);
    return transform_result;
  }
  core::Result<std::uint64_t> fill_unused(std::string_view mesh, std::string_view texture,
                                          std::uint32_t colour) override {
    StoreCall c{"fill_unused", std::string(mesh)};
    c.texture = std::string(texture), c.value = colour;
    calls.push_back(c);
    return count_result;
  }
  core::Result<std::uint64_t> solidify_unused(std::string_view mesh, std::string_view texture) override {
    StoreCall c{"solidify_unused", std::string(mesh)};
    c.texture = std::string(texture);
    calls.push_back(c);
    return count_result;
  }
  std::optional<std::uint32_t> background_colour(std::string_view, std::string_view) override { return 0; }
  std::string holder_name() override { return "the format"; }

  // Counted apart from `calls`, and also when `has_session` is false and no session is returned.
  int session_calls = 0;
};

// A description of the store's map for mesh "7", textured with key "tex" when `textured`.
inline UvDescription described(const core::UvMap& map, bool textured, std::uint64_t tw = 512, std::uint64_t th = 256) {
  UvDescription d;
  d.has_map = true;
  // The counts are taken at the time of the call, so a description made before the map is changed
  // has to be made again.
  d.corner_count = map.corner_count;
  d.vertex_count = map.vertex_count;
  d.edge_count = map.edge_count;
  d.island_count = map.island_count;
  d.mesh_key = "7";
  d.title = "Crate";
  d.subject = "7/0";
  // An empty palette rather than a null pointer, so it can be dereferenced.
  d.palette = std::make_shared<const std::vector<std::uint8_t>>();
  if (textured) {
    d.texture_key = "tex";
    d.texture_width = tw;
    d.texture_height = th;
    // One texel's share of the 0 to 1 range: the default 512 by 256 gives 0.001953125 across and
    // 0.00390625 down. A textured description needs sizes above zero.
    d.texel_width = 1.0 / double(tw);
    d.texel_height = 1.0 / double(th);
  }
  return d;
}

}  // namespace vantolin::ui::testing
