// The inspector's material sections: a diffuse texture menu and one editor per parameter, each
// queuing what the user did; and the queue carried out once the panel is drawn.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-core/model/scene/material_edit.h"
#include "vantolin-ui/scenes/ui/inspector_texts.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

struct ImagesWorkspace;

struct MaterialFieldEdit {
  std::string material;
  std::string key;
  core::MaterialValue value;
  bool merges = false;  // part of a drag: may fold into the previous undo step
};

// What the material editors asked for in one frame.
struct MaterialQueues {
  std::vector<MaterialFieldEdit> edits;
  std::optional<std::pair<std::string, TextureChoice>> texture_choice;  // the later choice wins
  bool slider_drag_ended = false;
};

// The node's material sections; true when at least one was drawn.
bool material_sections(ScenesWorkspace& scenes, const ImagesWorkspace& images, const core::ManifestNode& node,
                       const std::vector<SceneTextureRow>& texture_rows, MaterialQueues& queues);

// The edits in order (a drag's edits share one merge token), then the merge key forgotten unless a
// pointer button is still held, then the texture choice handed on.
void apply_material_requests(ScenesWorkspace& scenes, MaterialQueues& queues, bool pointer_held, core::MessageLog& log);

// Any of the five pointer buttons down.
bool any_pointer_button_down();

}  // namespace vantolin::ui
