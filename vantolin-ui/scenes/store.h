// The open scene as the UV editor's store: UV maps and paint grids on first use, undo steps,
// UVs written back into the QESH meshes, and the textures the steps changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/uv/store.h"

namespace vantolin::ui {

const core::BundleMesh* find_scene_mesh(const OpenScene& scene, std::string_view mesh);
const core::BundleTexture* find_scene_texture(const OpenScene& scene, std::string_view texture);

// Builds the mesh's map once; a mesh without usable UVs keeps an explicit none.
core::UvMap* ensure_uv_map(OpenScene& scene, std::string_view mesh);
core::PaintGrid* ensure_paint_grid(OpenScene& scene, std::string_view mesh, std::string_view texture);

void mark_mesh_edited(OpenScene& scene, const std::string& mesh);
void scene_texels_changed(OpenScene& scene, const std::string& texture);

void begin_uv_step(OpenScene& scene, std::string_view mesh, std::optional<std::string_view> texture);
// None, or why the UVs could not be written back (the step is then undone).
std::optional<std::string> end_uv_step(OpenScene& scene, std::string_view mesh);
void cancel_uv_step(OpenScene& scene, std::string_view mesh);

// The palette index most frequent outside the islands (the lower on a tie), or the dominant
// colour of an RGBA grid's texture there; none without a map or anything counted.
std::optional<std::uint32_t> scene_background_colour(OpenScene& scene, std::string_view mesh, std::string_view texture);

// Why the pixels of the texture cannot be moved here; none when they can.
std::optional<std::string> texel_edit_blocker(const OpenScene& scene, std::optional<std::string_view> texture);

struct PaintedPixels {
  std::vector<std::uint8_t> rgba;
  std::uint64_t image = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
std::optional<PaintedPixels> take_painted_pixels(OpenScene& scene, const std::string& texture);
void mark_texture_synced(OpenScene& scene, const std::string& texture, std::uint64_t source_stamp);
std::vector<std::string> take_changed_textures(OpenScene& scene);

// Per unsaved mesh (in name order) the islands reaching outside 0..1; only non-zero counts.
std::vector<std::pair<std::string, std::uint64_t>> islands_outside_texture(OpenScene& scene);

// The node the editor shows: the selected one when it has a mesh, else the first with one.
std::optional<std::size_t> scene_uv_node(const OpenScene& scene, std::optional<std::size_t> selected);

// Made afresh for each editor call; holds no state of its own.
class SceneStore final : public UvStore {
 public:
  SceneStore(std::optional<std::size_t> selected_node, OpenScene& scene, std::uint64_t scene_key)
      : selected_node_(selected_node), scene_(scene), scene_key_(scene_key) {}

  UvDescription describe(std::uint64_t slot) override;
  std::optional<UvSession> session(std::string_view mesh_key, std::optional<std::string_view> texture_key) override;
  std::uint64_t revision() override { return scene_.revision; }
  void begin_step(std::string_view mesh_key, std::optional<std::string_view> texture_key) override;
  core::Result<void> end_step(std::string_view mesh_key, std::optional<std::string_view> texture_key) override;
  void cancel_step(std::string_view mesh_key) override { cancel_uv_step(scene_, mesh_key); }
  bool can_undo() override { return !scene_.edits.undo.empty(); }
  bool can_redo() override { return !scene_.edits.redo.empty(); }
  bool undo() override;
  bool redo() override;
  core::Result<std::uint64_t> snap(std::string_view mesh_key, std::optional<Selection> selection, core::SnapMode mode,
                                   double texel_width, double texel_height) override;
  std::optional<core::Result<core::MirrorReport>> mirror(std::string_view mesh_key, Selection selection,
                                                         const core::MirrorOptions& options) override;
  std::optional<core::Result<TransformReport>> transform(std::string_view mesh_key, Selection selection,
                                                         core::TurnKind kind,
                                                         std::optional<std::string_view> texture_key, bool move_pixels,
                                                         std::uint32_t fill) override;
  core::Result<std::uint64_t> fill_unused(std::string_view mesh_key, std::string_view texture_key,
                                          std::uint32_t colour) override;
  core::Result<std::uint64_t> solidify_unused(std::string_view mesh_key, std::string_view texture_key) override;
  std::optional<std::uint32_t> background_colour(std::string_view mesh_key, std::string_view texture_key) override {
    return scene_background_colour(scene_, mesh_key, texture_key);
  }
  std::string holder_name() override { return "the format"; }

 private:
  std::optional<std::size_t> selected_node_;
  OpenScene& scene_;
  std::uint64_t scene_key_;
};

}  // namespace vantolin::ui
