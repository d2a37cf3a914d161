// The posed mesh the Scenes 3D view draws while a clip plays, and the rest pose given back to the
// renderer once when the playback stops or moves to another mesh.
#pragma once

namespace vantolin::ui {

struct ScenesWorkspace;

// Brings the view's draw scene in line with the playback after the draw list was brought up to
// date (`list_rebuilt` when it was built again this frame); true when the draw scene was rebuilt.
// An idle frame, or a paused playback, rebuilds nothing.
bool update_scene_view_pose(ScenesWorkspace& scenes, bool list_rebuilt);

}  // namespace vantolin::ui
