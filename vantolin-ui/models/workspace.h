// The Models workspace state: its model entries with their bytes, recipes, slots, scenes and UV
// states, the models remote, exports, packs and the clips an export carries.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/edits/uvs.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/qesh/uv_pixels.h"
#include "vantolin-ui/images/paint_handback.h"
#include "vantolin-ui/models/export_state.h"
#include "vantolin-ui/models/jobs.h"
#include "vantolin-ui/models/pack_state.h"
#include "vantolin-ui/models/slots.h"
#include "vantolin-ui/workers/job_slot.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/uv/store.h"
#include "vantolin-ui/uv/view.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::core {
class DracoCodec;
}

namespace vantolin::ui {

// Where the Models workspace's request counter starts; its seam gives it.
inline constexpr std::uint64_t kModelsRequestStart = std::uint64_t{1} << 41;

// One embedded texture of a model, as its material slots use it. The bytes are not kept: an open
// texture's bytes are in Images, a locked one's stay in the file.
struct ModelTexture {
  std::string file_name;
  std::optional<std::uint64_t> image_id;  // set while the texture is open in Images
  std::string mime;
  std::string users_text;
  std::vector<std::size_t> base_colour_materials;
  std::optional<std::string> status;  // why it is not open in Images
  std::size_t image_index = 0;
  std::size_t embedded_size = 0;
  bool removed_from_images = false;  // `status` then says so; it is no lock
};

// One undo or redo entry of the UV editor: the UVs to put back, and the texels to put back in
// one image.
struct UvStep {
  std::uint64_t image = 0;  // meaningful with `patch`
  std::optional<core::TexelPatch> patch;
  std::vector<float> corner_uvs;
  std::vector<float> vertex_uvs;
};

struct UvEditState {
  std::optional<std::uint64_t> write_in_flight;  // the revision a WriteUvs job carries
  core::GlbUvs uv_data;                          // the primitive table and the materials
  std::vector<UvStep> undo;                      // newest last, at most kUvUndoSteps
  std::vector<UvStep> redo;
  std::optional<core::GlbUvMesh> uv_mesh;  // the map and its slot materials
  std::uint64_t revision = 0;
  bool uvs_dirty = false;                  // edits not yet written back
  std::optional<std::string> write_error;  // why the last write of the edits failed
};

inline constexpr std::size_t kUvUndoSteps = 64;

struct UvNotRead {};
struct UvReading {};
struct UvReady {
  UvEditState state;
};
struct UvFailed {
  std::string message;
};
using UvReadState = std::variant<UvNotRead, UvReading, UvReady, UvFailed>;

// The open UV step's starting pixels, and the model it was opened on. The last copy's storage
// stays for the next step on that image, so that a step on a large grid copies into memory it
// already has.
struct PendingPixels {
  std::optional<std::uint64_t> model;
  std::uint64_t image = 0;
  std::optional<GridPixels> pixels;
  GridPixels spare;
  std::uint64_t spare_image = 0;
};

struct ModelCounts {
  std::uint64_t triangles = 0;
  std::uint64_t vertices = 0;
  bool operator==(const ModelCounts&) const = default;
};

using SharedDrawScene = std::shared_ptr<const DrawScene>;
using SharedDrawAssets = std::shared_ptr<const DrawAssets>;

// The merged viewer pair and the change hash it was built for.
struct ViewerSceneCache {
  std::uint64_t hash = 0;
  SharedDrawAssets before;
  SharedDrawAssets after;
};
using SharedFlatScene = std::shared_ptr<const core::FlatScene>;

struct ModelEntry {
  std::optional<ModelCounts> before_counts;
  std::optional<ModelCounts> after_counts;  // equal to `before_counts` when nothing changed
  JobSlot job;  // the optimise job: due a moment after the last edit, on the workspace's `now`
  std::string name;
  std::string content_key;  // "{length}:{FNV-1a 32 of the source, 8 hex digits}"
  std::vector<PrimitiveSlot> before_slots;
  std::vector<PrimitiveSlot> after_slots;
  std::vector<ModelTexture> textures;  // in the file's image order
  std::vector<core::MaterialInfo> materials;
  std::optional<std::string> path;  // set when the model was opened from a file
  std::optional<core::OptimizeOutput> optimized;
  std::optional<std::string> notice_key;
  UvReadState uv;
  core::OptimizeSettings recipe;
  std::optional<core::OptimizeSettings> result_recipe;
  std::optional<core::OptimizeSettings> job_recipe;
  SharedBytes source;    // the file as opened, never changed
  SharedBytes preview;   // what "Before" is built from: `source`, or it with Draco decoded
  std::uint64_t id = 0;  // its textures' settings group is "model:{id}"
  SharedBytes uv_bytes;  // with the UV edits written back; none until then
  core::MaterialEdits material_values;
  SlotImages slot_images;
  SharedFlatScene flat;
  SharedFlatScene uv_flat;
  std::uint64_t uv_bytes_revision = 0;
  SharedDrawScene before_scene;
  SharedDrawScene after_scene;            // none: the same as before
  std::optional<std::string> load_error;  // why "Before" did not load; its scene is then empty
  bool visible = true;
};

// A layout PNG waiting for its save dialog's answer.
struct PendingLayoutSave {
  std::uint64_t request = 0;
  std::vector<std::uint8_t> png;
};

struct ModelsWorkspace {
  ModelsWorkspace(ModelsRemote models, std::shared_ptr<const core::DracoCodec> draco);

  std::optional<std::uint64_t> selected;  // the model shown in the inspector and the settings panel
  std::vector<ModelEntry> models;
  ViewerState viewer;
  std::uint8_t view_mode = 0;                          // 0 3D, 1 UV, 2 Split
  std::map<std::string, std::string> draco_bits_text;  // a quantisation field's text while it has the focus
  std::vector<std::pair<core::LogLevel, std::string>> log_queue;
  ModelsRemote link;
  std::shared_ptr<const core::DracoCodec> draco;
  std::vector<AnimationSource> animation_sources;  // rebuilt every frame
  ModelExportState export_state;
  std::optional<ModelExportReport> export_report;  // of the last export
  PackRequest pack_request;                        // run after the workspace was drawn
  CombineSettings pack_settings;
  std::uint64_t next_model_id = 1;
  std::uint64_t next_request_id = kModelsRequestStart;
  std::optional<std::uint64_t> pending_import;  // the "Import mesh" dialog's request
  SharedRequests requests;                      // the application's registry; none for a workspace made on its own
  PaintHandback paint;                          // the UV editor's paint grids and painted textures, for Images
  PendingPixels pending_pixels;
  std::uint64_t uv_revision = 1;
  UvViewState uv_view = [] {
    UvViewState view;
    view.overlay_picker = true;
    return view;
  }();
  std::optional<std::uint64_t> overlay_request;  // the open overlay dialog's request
  std::optional<PendingLayoutSave> pending_save;
  std::set<std::uint64_t> known_images;
  std::optional<ViewerSceneCache> scene_cache;
  std::map<std::uint64_t, std::string> bake_source_keys;  // image id -> the key of the source it was given
  double now = 0;                                         // seconds of the application clock, set by every update
};

// The bytes an optimisation starts from: the UV-edited bytes or the source, with the edited
// material values written in (their failure keeps the bytes unedited).
SharedBytes model_input_bytes(const ModelEntry& model);

// The entry with this id, or none.
ModelEntry* find_model(ModelsWorkspace& models, std::uint64_t id);
const ModelEntry* find_model(const ModelsWorkspace& models, std::uint64_t id);

// A recipe for every model, each optimised 0.25 s later; the number of models.
std::size_t apply_recipe_to_all(ModelsWorkspace& models, const core::OptimizeSettings& recipe);

// Simplification on at this ratio for every model, each optimised 0.25 s later.
void decimate_all_models(ModelsWorkspace& models, double ratio);

// The image ids of the model's textures that are open in Images, in slot order.
std::vector<std::uint64_t> texture_image_ids(const ModelEntry& model);

// Binds each row with a material and no entry yet to the first open texture that is that
// material's base colour; whether anything was added.
bool seed_slot_images(const std::vector<PrimitiveSlot>& rows, const std::vector<ModelTexture>& textures,
                      SlotImages& map);

// The first model that one of its slots shows the image in (its own open textures aside).
std::optional<std::string> find_model_using_image(const std::vector<ModelEntry>& models, std::uint64_t image);

// Lets go of the image's pixels held for the open step and the storage kept for the next.
void forget_pending_pixels(PendingPixels& pending, std::uint64_t image);

// Removes the image's texel patches from every undo and redo step; their UVs stay.
void drop_image_from_uv_edits(std::vector<ModelEntry>& models, std::uint64_t image);

// Forgets an image leaving Images: its paint grid and pending pixels, its texel patches in every
// UV history.
void release_image(ModelsWorkspace& models, std::uint64_t image);

// The delay between a change and the optimisation it asks for.
inline constexpr double kReoptimizeDelay = 0.25;

}  // namespace vantolin::ui
