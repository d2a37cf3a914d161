// The Models workspace state: its model entries with their bytes, recipes, slots, scenes and UV
// states, the models remote, exports and animation hand-overs.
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
#include "vantolin-ui/models/jobs.h"
#include "vantolin-ui/models/slots.h"
#include "vantolin-ui/models/view_options.h"
#include "vantolin-ui/requests.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::core {
class DracoCodec;
}

namespace vantolin::ui {

// One Animations clip whose settings the Models export applies to the same file.
struct AnimationHandover {
  std::string source;  // identifies the file the clip was opened from
  std::string name;
  core::AnimationOptimizeSettings settings;
};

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
};

// One edit step of the UV editor: the UV positions to restore and the texels it painted.
struct UvStepPatch {
  std::uint64_t image_id = 0;
  core::TexelPatch texels;
};
struct UvStep {
  std::vector<float> uvs;
  std::optional<UvStepPatch> patch;
};

struct UvEditState {
  std::optional<std::uint64_t> write_in_flight;  // the revision a WriteUvs job carries
  core::GlbUvs uv_data;
  std::vector<UvStep> undo;
  std::vector<UvStep> redo;
  std::optional<core::GlbUvMesh> uv_mesh;
  std::uint64_t revision = 0;
  bool uvs_dirty = false;  // edits not yet written back
};

struct UvNotLoaded {};
struct UvReading {};
struct UvLoaded {
  UvEditState state;
};
struct UvFailed {
  std::string message;
};
using UvReadState = std::variant<UvNotLoaded, UvReading, UvLoaded, UvFailed>;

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
  std::optional<double> reoptimize_at;      // on the workspace's `now`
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
  SharedBytes source;   // the file as opened, never changed
  SharedBytes preview;  // what "Before" is built from: `source`, or it with Draco decoded
  std::uint64_t id = 0;  // its textures' settings group is "model:{id}"
  SharedBytes uv_bytes;  // with the UV edits written back; none until then
  core::MaterialEdits material_values;
  SlotImages slot_images;
  SharedFlatScene flat;
  SharedFlatScene uv_flat;
  std::uint64_t uv_bytes_revision = 0;
  SharedDrawScene before_scene;
  SharedDrawScene after_scene;  // none: the same as before
  std::uint64_t generation = 0;
  bool visible = true;
  bool optimizing = false;
};

struct ModelsWorkspace {
  ModelsWorkspace(ModelsRemote models, std::shared_ptr<const core::DracoCodec> draco);

  std::optional<std::uint64_t> selected;  // the model shown in the inspector and the settings panel
  std::vector<ModelEntry> models;
  ViewerState viewer;
  ModelsViewOptions view;  // view mode, shading model, filtering, camera presets, lights
  std::map<std::string, std::string> draco_bits_text;  // a quantisation field's text while it has the focus
  std::vector<std::pair<core::LogLevel, std::string>> log_queue;
  ModelsRemote link;
  std::shared_ptr<const core::DracoCodec> draco;
  std::vector<AnimationHandover> handovers;  // rebuilt every frame
  bool export_in_progress = false;
  std::uint64_t next_model_id = 1;
  std::uint64_t next_request_id = kModelsRequestStart;
  std::optional<std::uint64_t> pending_import;  // the "Import mesh" dialog's request
  PaintHandback paint;  // the UV editor's painted textures, for Images
  std::uint64_t uv_revision = 1;
  std::set<std::uint64_t> known_images;
  std::optional<ViewerSceneCache> scene_cache;
  std::map<std::uint64_t, std::string> bake_source_keys;  // image id -> the key of the source it was given
  double now = 0;  // seconds of the application clock, set by every update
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

// Forgets an image leaving Images: its paint, its texel patches in every UV history.
void release_image(ModelsWorkspace& models, std::uint64_t image);

// The delay between a change and the optimisation it asks for.
inline constexpr double kReoptimizeDelay = 0.25;

}  // namespace vantolin::ui
