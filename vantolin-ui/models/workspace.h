// The Models workspace state: open models, the models remote, exports and animation hand-overs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-ui/images/paint_handback.h"
#include "vantolin-ui/models/jobs.h"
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

// One embedded texture of a model, as its material slots use it.
struct ModelTexture {
  std::string file_name;
  std::optional<std::uint64_t> image_id;  // set while the texture is open in Images
};

struct ModelEntry {
  std::uint64_t id = 0;  // its textures' settings group is "model:{id}"
  std::string name;
  std::string source;
  SharedBytes file_bytes;
  core::OptimizeSettings settings;
  std::optional<std::string> path;      // set when the model was opened from a file
  std::uint64_t generation = 0;         // +1 whenever its settings change
  std::optional<double> reoptimize_at;  // re-optimised once the workspace's time has passed it
  bool reoptimize_pending = false;  // a debounced optimisation not yet sent
  bool optimize_in_flight = false;
  bool uv_edits_waiting = false;
  bool uv_job_in_flight = false;
  bool has_preview = false;  // the preview draw data has arrived
  // Figures of the reports: triangles before, and after once an optimised result exists.
  std::uint64_t triangles_before = 0;
  std::optional<std::uint64_t> triangles_after;
  std::uint64_t output_bytes = 0;  // the estimated size after export
  std::vector<ModelTexture> textures;  // in the file's image order
};

struct ModelsWorkspace {
  ModelsWorkspace(ModelsRemote models, std::shared_ptr<const core::DracoCodec> draco);

  std::vector<ModelEntry> models;
  std::optional<std::uint64_t> selected;  // the model shown in the inspector and the settings panel
  ModelsRemote remote;
  std::shared_ptr<const core::DracoCodec> draco;
  std::vector<AnimationHandover> handovers;  // rebuilt every frame
  double time = 0;                           // the workspace's current time, seconds
  std::size_t painted_textures_waiting = 0;  // painted in the UV editor, not yet handed to Images
  bool export_in_progress = false;
  std::uint64_t next_request_id = kModelsRequestStart;
  std::optional<std::uint64_t> add_models_pending;
  ViewerState viewer;
  PaintHandback paint;  // the UV editor's painted textures, for Images
};

// The image ids of the model's textures that are open in Images, in slot order.
std::vector<std::uint64_t> texture_image_ids(const ModelEntry& model);

}  // namespace vantolin::ui
