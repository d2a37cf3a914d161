// The contract between the UV editor and a host's documents: descriptions, live sessions, undo
// steps and the whole edits every store runs in the same order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/model/qesh/uv_edit.h"
#include "vantolin-core/model/qesh/uv_mirror.h"
#include "vantolin-core/model/qesh/uv_pixels.h"
#include "vantolin-core/model/qesh/uv_texture.h"
#include "vantolin-core/model/qesh/uv_transform.h"

namespace vantolin::ui {

using SharedPalette = std::shared_ptr<const std::vector<std::uint8_t>>;

struct UvSlotLabel {
  std::string name;
  std::string texture_label;
  bool operator==(const UvSlotLabel&) const = default;
};

// What the editor shows this frame; the counts mean something only with `has_map`.
struct UvDescription {
  bool has_map = false;
  std::uint64_t corner_count = 0;
  std::uint64_t vertex_count = 0;
  std::uint64_t edge_count = 0;
  std::uint64_t island_count = 0;
  std::uint64_t material_count = 0;
  std::string subject;  // a change makes the view start over
  std::vector<UvSlotLabel> slots;
  std::optional<std::string> mesh_key;
  std::optional<std::string> title;
  std::optional<std::string> texture_key;  // only for a paintable texture with its grid
  SharedPalette palette;                   // empty for RGBA textures
  std::uint64_t texture_width = 0;
  std::uint64_t texture_height = 0;
  double texel_width = 0;
  double texel_height = 0;
  std::optional<std::string> message;
  std::optional<std::string> slot_message;
  std::uint64_t slot = 0;
  double uv_limit = core::UV_LIMIT;  // the largest UV magnitude the holder stores
};

// The live data of one mesh; the editor changes map and grid in place only inside a step.
struct UvSession {
  core::UvMap* map = nullptr;
  core::PaintGrid* grid = nullptr;
  std::optional<core::TexelValues> base;  // the grid's pixels when the open step began
};

struct TransformReport {
  std::uint64_t vertices = 0;
  bool pixels_moved = false;
  std::uint64_t dropped = 0;
  std::uint64_t overlap = 0;
  bool operator==(const TransformReport&) const = default;
};

// A copy of a grid's pixel values, of either kind.
struct GridPixels {
  core::PaintKind kind = core::PaintKind::Rgba;
  std::vector<std::uint8_t> indices;
  std::vector<std::uint32_t> rgba;

  static GridPixels of(const core::PaintGrid& grid) { return {grid.kind, grid.indices, grid.rgba}; }
  // A copy into storage kept from an earlier step: a large grid costs no fresh pages.
  static GridPixels of(const core::PaintGrid& grid, GridPixels&& storage) {
    storage.kind = grid.kind;
    storage.indices.assign(grid.indices.begin(), grid.indices.end());
    storage.rgba.assign(grid.rgba.begin(), grid.rgba.end());
    return std::move(storage);
  }
  core::TexelValues view() const { return {kind, indices, rgba}; }
  void put_back(core::PaintGrid& grid) const {
    grid.kind = kind;
    grid.indices = indices;
    grid.rgba = rgba;
  }
};

using Selection = std::span<const std::uint64_t>;

// The operations a host implements over its own documents. A store is a view built for one
// editor call; keys come from its own description and resolve to nothing when they name nothing.
class UvStore {
 public:
  virtual ~UvStore() = default;

  virtual UvDescription describe(std::uint64_t slot) = 0;
  virtual std::optional<UvSession> session(std::string_view mesh_key, std::optional<std::string_view> texture_key) = 0;
  virtual std::uint64_t revision() = 0;
  virtual void begin_step(std::string_view mesh_key, std::optional<std::string_view> texture_key) = 0;
  virtual core::Result<void> end_step(std::string_view mesh_key, std::optional<std::string_view> texture_key) = 0;
  virtual void cancel_step(std::string_view mesh_key) = 0;
  virtual bool can_undo() = 0;
  virtual bool can_redo() = 0;
  virtual bool undo() = 0;
  virtual bool redo() = 0;
  virtual core::Result<std::uint64_t> snap(std::string_view mesh_key, std::optional<Selection> selection,
                                           core::SnapMode mode, double texel_width, double texel_height) = 0;
  virtual std::optional<core::Result<core::MirrorReport>> mirror(std::string_view mesh_key, Selection selection,
                                                                 const core::MirrorOptions& options) = 0;
  virtual std::optional<core::Result<TransformReport>> transform(std::string_view mesh_key, Selection selection,
                                                                 core::TurnKind kind,
                                                                 std::optional<std::string_view> texture_key,
                                                                 bool move_pixels, std::uint32_t fill) = 0;
  virtual core::Result<std::uint64_t> fill_unused(std::string_view mesh_key, std::string_view texture_key,
                                                  std::uint32_t colour) = 0;
  virtual core::Result<std::uint64_t> solidify_unused(std::string_view mesh_key, std::string_view texture_key) = 0;
  virtual std::optional<std::uint32_t> background_colour(std::string_view mesh_key, std::string_view texture_key) = 0;
  virtual std::string holder_name() = 0;
};

// The whole edits as every store carries them out, over the store's own session and steps;
// `limit` is the largest UV magnitude its documents hold.
core::Result<std::uint64_t> snap_in_step(UvStore& store, double limit, std::string_view mesh_key,
                                         std::optional<Selection> selection, core::SnapMode mode, double texel_width,
                                         double texel_height);
std::optional<core::Result<core::MirrorReport>> mirror_in_step(UvStore& store, double limit, std::string_view mesh_key,
                                                               Selection selection, const core::MirrorOptions& options);
std::optional<core::Result<TransformReport>> transform_in_step(UvStore& store, double limit, std::string_view mesh_key,
                                                               Selection selection, core::TurnKind kind,
                                                               std::optional<std::string_view> texture_key,
                                                               bool move_pixels, std::uint32_t fill);
core::Result<std::uint64_t> fill_unused_in_step(UvStore& store, std::string_view mesh_key, std::string_view texture_key,
                                                std::uint32_t colour);
core::Result<std::uint64_t> solidify_unused_in_step(UvStore& store, std::string_view mesh_key,
                                                    std::string_view texture_key);

// The slot index kept when it names a slot (or is 0 with none), else 0.
std::uint64_t clamp_slot(std::uint64_t slot, std::size_t slot_count);

// The map's UVs differ from the copy in length or in any value (a NaN always differs).
bool uvs_differ(std::span<const float> copy, std::span<const float> now);

}  // namespace vantolin::ui
