// The Scenes UV area: the shared UV editor over the open scene's store, its keys, and the
// overlay and layout-save dialogs it asks for.
#pragma once

#include <array>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

class Host;
struct ScenesWorkspace;

// The editor for one frame in the rectangle (min x, min y, max x, max y); nothing without a scene.
void scenes_uv_area(ScenesWorkspace& scenes, std::array<float, 4> rect, Host& host, core::MessageLog& log,
                    TexturePort* port);

// Asks the host for what the editor queued, in order, each request with its own id.
void take_scene_uv_requests(ScenesWorkspace& scenes, Host& host);

// Undo, redo, select all and cancel handed to the editor; nothing without a scene or a key.
void scenes_uv_keys(ScenesWorkspace& scenes, bool undo, bool redo, bool select_all, bool cancel);

}  // namespace vantolin::ui
