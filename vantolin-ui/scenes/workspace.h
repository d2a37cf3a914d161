// The Scenes workspace state: the open scene bundle with what is drawn of it, and the workspace around it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "vantolin-core/model/qesh/anim_reduce.h"
#include "vantolin-core/model/qesh/mesh.h"
#include "vantolin-core/model/qesh/uv.h"
#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-core/model/scene/combine.h"
#include "vantolin-core/model/scene/split_scene.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/scenes/scene_edit.h"
#include "vantolin-ui/scenes/texture_links.h"
#include "vantolin-ui/uv/view.h"
#include "vantolin-ui/view3d/camera.h"

namespace vantolin::ui {

// Where the Scenes workspace's request counter starts; its seam gives it.
inline constexpr std::uint64_t kScenesRequestStart = std::uint64_t{1} << 40;

// One drawn mesh and its draw id, shared as it is with every draw list made from it.
struct SceneDrawMesh {
  std::shared_ptr<const core::QeshTriangleMesh> mesh;
  std::uint64_t id = 0;
  std::size_t slot_count = 1;  // one more than the largest triangle slot; 1 without triangles
};

// The mesh with a new draw id and its slots counted once, so a draw list never walks the triangles.
std::shared_ptr<const SceneDrawMesh> make_scene_draw_mesh(core::QeshTriangleMesh mesh);

// One texture slot as RGBA8, shared with every draw list made from it.
struct SceneTextureDraw {
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
  std::uint64_t id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What changed since opening and since the last save.
struct SceneEdits {
  std::set<std::string> unsaved_meshes;
  std::set<std::string> unsaved_textures;
  std::set<std::string> edited_indexed_textures;
  std::set<std::string> edited_meshes;
  std::vector<SceneEdit> undo;  // newest last
  std::vector<SceneEdit> redo;
  // The scene's state as the history numbers it: each change recorded gives a new number, and a
  // step gives back its entry's. The state last saved or opened; none once a change the history
  // cannot take back has left it out of reach.
  std::uint64_t state = 0;
  std::uint64_t last_state = 0;
  std::optional<std::uint64_t> saved_state = 0;
};

struct OpenScene {
  core::LoadedBundle bundle;
  std::string folder;              // the folder (or .zip) it was opened from, or the lone QESH file's folder
  std::string name;                // the folder's last part, or the lone QESH file's stem
  std::vector<std::string> files;  // bundle-relative, "/"-separated
  std::map<std::string, core::BundleBytes> pending_files;                   // held in memory, not yet on disk
  std::map<std::string, std::shared_ptr<const SceneDrawMesh>> draw_meshes;  // by mesh name
  std::map<std::string, SceneTextureDraw> draw_textures;                    // by texture id
  SceneEdits edits;
  std::set<std::string> painted_textures;
  std::set<std::string> texel_changed_textures;
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> result_sizes;
  std::map<std::string, std::string> paint_notes;
  std::map<std::string, std::optional<core::UvMap>> uv_maps;  // by mesh name; none: no usable UVs
  std::map<std::string, core::PaintGrid> paint_grids;         // by texture id; stamp 0 for ZORB indices
  std::optional<StepSnapshot> step_snapshot;                  // only while a step is open
  GridPixels spare_pixels;                                    // the last step's copy, kept for its storage
  std::map<std::string, ImagePaintSource> paint_sources;
  std::map<std::string, std::optional<qesh::QeshAnimation>> animations_as_opened;
  bool unsaved_material_edits = false;
  bool material_edits = false;
  std::uint64_t edit_count = 0;
  std::uint64_t revision = 0;

  // The bundle moved in; the second part names each mesh that could not be triangulated ("{mesh}: {why}").
  static std::pair<OpenScene, std::vector<std::string>> from_bundle(core::LoadedBundle bundle, std::string folder,
                                                                    std::string name, std::vector<std::string> files);
};

bool has_unsaved_changes(const OpenScene& scene);
bool edited_since_opening(const OpenScene& scene);
// The manifest's sceneName when it is not empty, else the name.
std::string scene_display_name(const OpenScene& scene);
// The settings group of the scene's textures in Images: "scene:" and the folder it was opened from.
std::string scene_group_key(const OpenScene& scene);

void mark_scene_saved(OpenScene& scene);
// A change undo does not take back: stepping no longer leads to the scene as last saved.
void mark_change_outside_history(OpenScene& scene);
// Takes new ZORB bytes for a texture whose file the scene already holds in memory.
bool adopt_texture_bytes(OpenScene& scene, const std::string& texture_id, core::BundleBytes bytes);

// The one clip playback of the Scenes view.
struct ScenePlayback {
  std::string mesh;
  std::optional<std::size_t> clip;  // none: the whole timeline
  std::optional<double> last_input_time;
  double time = 0;
  std::optional<bool> scrub_resume;  // while the time slider is dragged: whether it was playing
  bool playing = true;
  bool as_opened = false;
};

// The pose the 3D view's draw scene holds: what was played, at which frame, over which edits.
struct ScenePoseKey {
  std::string mesh;
  std::optional<std::size_t> clip;
  double frame = 0;
  std::uint64_t edit_count = 0;
  bool as_opened = false;
  bool operator==(const ScenePoseKey&) const = default;
};

// A mesh drawn posed whose rest pose the renderer must be given back: pending until it is put in
// the draw scene, then sent at the view's frame counter of that moment.
struct RestPoseState {
  std::string mesh;
  std::uint64_t draw_id = 0;
  std::optional<std::uint64_t> sent_at;
};

// The duration in seconds of the span a playback plays; 0 without an animation.
double playback_duration(const ScenePlayback& playback, const OpenScene& scene);

// `then_quit`: the save answers the quit question's Save, and the program quits once it is written.
namespace scene_dialog {
struct ChooseSaveFolder {
  std::uint64_t id = 0;
  bool then_quit = false;
};
struct ConfirmOverwrite {
  std::string folder;
  std::uint64_t id = 0;
  bool original = false;  // the folder the scene was opened from
  bool then_quit = false;
};
struct ConfirmOpen {
  std::string path;
  std::uint64_t id = 0;
};
struct DeferredSave {
  std::string folder;
  bool original = false;
  bool then_quit = false;
};
struct ConfirmQuit {
  std::uint64_t id = 0;
};
}  // namespace scene_dialog

// The draw list the viewport built last, with the renderer's copy of it (defined with the viewport).
struct SceneDrawListHandle;

// The one Scenes dialog waiting for its answer.
using PendingSceneDialog =
    std::variant<std::monostate, scene_dialog::ChooseSaveFolder, scene_dialog::ConfirmOverwrite,
                 scene_dialog::ConfirmOpen, scene_dialog::DeferredSave, scene_dialog::ConfirmQuit>;

// A material's diffuse texture as chosen in the inspector: a bundle texture, an Images image, or a file to pick.
namespace texture_choice {
struct Texture {
  std::string id;
};
struct Image {
  std::uint64_t id = 0;
};
struct Browse {};
}  // namespace texture_choice
using TextureChoice = std::variant<texture_choice::Texture, texture_choice::Image, texture_choice::Browse>;

// A diffuse-from-image request waiting for Images to make the image.
struct PendingDiffuseFromImage {
  std::string material;
  std::uint64_t image = 0;
  std::uint32_t frames_waited = 0;  // given up after 120
};

enum class SceneCombineMode { Pack, Split };
enum class ScenePackKind { Add, Pack, Split };

// The one Combine scenes dialog waiting for its answer.
struct ScenePackRequest {
  std::uint64_t id = 0;
  ScenePackKind kind = ScenePackKind::Add;
};

// The part names of a scene.json as last read, or why it has none.
struct ScenePartsCache {
  std::string path;
  std::uint64_t generation = 0;
  std::variant<std::vector<std::string>, std::string> result;
};

inline core::ScenePackOptions default_pack_options() {
  core::ScenePackOptions options;
  options.gap = 0.1;
  options.side_by_side = true;
  return options;
}

// One row of the node tree: a node and how deep it sits.
struct SceneTreeRow {
  std::size_t node = 0;
  std::size_t depth = 0;
};

// The node tree's rows, walked once for the manifest they were made from.
struct SceneTreeCache {
  struct Key {
    std::uint64_t generation = 0;
    std::uint64_t edit_count = 0;
    const void* nodes = nullptr;
    std::size_t node_count = 0;
    std::size_t root_count = 0;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> key;
  std::vector<SceneTreeRow> rows;
};

inline constexpr double kKeyTranslationMaxMm = 50;
inline constexpr double kKeyRotationMaxDeg = 10;

struct ScenesWorkspace {
  std::optional<std::size_t> selected_node;
  std::optional<std::uint64_t> export_request;  // the export file dialog's request id
  std::optional<OpenScene> scene;
  std::optional<ScenePlayback> playback;
  std::vector<SceneTextureLink> texture_links;
  std::vector<std::string> pending_warnings;
  std::optional<std::string> generated_manifest;  // the scene.json made for a lone QESH file
  std::optional<std::pair<core::BundleBytes, std::uint64_t>> png_export;
  PendingSceneDialog pending_dialog;
  std::uint64_t scene_generation = 0;       // +1 for every scene opened
  std::optional<std::string> open_failure;  // why the last scene asked for did not open
  std::uint64_t next_request_id = kScenesRequestStart;
  std::uint64_t texture_hash = 0;
  SharedRequests requests;  // the application's registry; none for a workspace made on its own
  std::optional<std::pair<std::string, TextureChoice>> texture_choice;  // by material, carried out next frame
  std::optional<PendingDiffuseFromImage> diffuse_from_image;
  std::optional<std::pair<std::uint64_t, std::string>> texture_dialog;  // request id, material
  std::optional<std::uint64_t> overlay_request;                         // the overlay file dialog's request id
  UvViewState uv_editor;
  // Combine scenes: packing saved bundles into one, splitting the open one.
  SceneCombineMode combine_mode = SceneCombineMode::Pack;
  std::vector<std::string> pack_list;  // scene.json paths, in the order added
  core::ScenePackOptions pack_options = default_pack_options();
  core::SceneSplitOptions split_options;
  std::optional<ScenePackRequest> pack_request;
  std::optional<ScenePartsCache> parts_cache;
  // Key reduction.
  double key_translation_mm = 0.5;
  double key_rotation_deg = 0.25;
  std::optional<std::pair<std::string, core::KeyReductionStats>> last_key_reduction;
  // Material editors: the field being dragged ("{material}\0{key}") with its merge token, the last
  // token handed out, and the text typed into a number field while it has the focus.
  std::optional<std::pair<std::string, std::uint64_t>> material_merge_key;
  std::uint64_t material_merge_counter = 0;
  std::map<std::pair<std::string, std::string>, std::string> material_text_buffers;
  // The viewport: what the centre shows, the 3D view, and the key the draw list was built for.
  std::uint8_t view_mode = 0;  // 0 3D, 1 UV, 2 Split
  View3dState view = start_scene_view();
  std::shared_ptr<const SceneDrawListHandle> draw_list;
  bool draw_list_built = false;
  std::uint64_t draw_list_generation = 0;
  std::uint64_t draw_list_edit_count = 0;
  std::uint64_t draw_list_texture_hash = 0;
  std::optional<ScenePoseKey> pose_key;
  std::optional<RestPoseState> rest_pose;
  SceneTreeCache tree_rows;

  // The view as the application starts: 45° round, 36° down, distance 4, dim ambient.
  static View3dState start_scene_view() {
    View3dState view;
    view.camera.yaw = std::numbers::pi / 4;
    view.camera.pitch = std::numbers::pi / 5;
    view.ambient = 0.3;
    view.sun = 1.0;
    return view;
  }
};

// The count of edits not yet saved: meshes and textures, and 1 for material values.
std::size_t unsaved_edit_count(const ScenesWorkspace& scenes);

// Advances the playback to `now` (seconds); the span loops.
void advance_scene_playback(ScenesWorkspace& scenes, double now);

}  // namespace vantolin::ui
