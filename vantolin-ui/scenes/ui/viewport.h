// The body of the Scenes workspace: shortcuts, the draw list the 3D view shows, camera framing on a
// new scene, and the left panel, right panel and central area.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "vantolin-ui/scenes/draw_list.h"
#include "vantolin-ui/view3d/bounds.h"
#include "vantolin-ui/view3d/camera.h"
#include "vantolin-ui/view3d/filtering.h"
#include "vantolin-ui/view3d/records.h"
#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {

class Host;
class RowFlow;
struct App;

struct SceneDrawListHandle {
  SceneDrawList list;
  std::shared_ptr<const DrawAssets> assets;  // what the renderer draws of it
};

// The draw assets of a draw list; meshes whose draw id is in `reuse` are shared from it rather than copied.
std::shared_ptr<const DrawAssets> scene_draw_assets(const SceneDrawList& list, const DrawAssets* reuse);

struct SceneFraming {
  std::array<double, 3> target{0, 0, 0};
  double distance = 4;
  double grid_scale = 1;
};

// The camera on a newly opened scene: the box's middle, as far along the camera's own yaw and pitch
// as the views' framing rule asks for a view of `aspect` (width ÷ height), and the grid a fifth of
// its largest extent.
SceneFraming frame_scene(const std::optional<Bounds>& bounds, const OrbitCamera& camera, double aspect);

// Where the 3D view lies in the centre: all of it, or its left half in the Split mode.
PanelRect scene_3d_rect(std::uint8_t view_mode, PanelRect centre);

struct SceneShortcuts {
  bool undo = false;
  bool redo = false;
  bool save_as = false;
  bool select_all = false;
  bool cancel = false;
};

// This frame's shortcuts, consumed so no other widget sees them; nothing while a text field has
// the keyboard. Select all and cancel are read only when `uv_keys`.
SceneShortcuts read_scene_shortcuts(bool uv_keys);

// Builds the draw list again when the scene, its edits or its shown textures changed; true when
// it did. A rebuild for another scene frames the camera on it for a 3D view of `view_aspect`.
bool update_scene_draw_list(ScenesWorkspace& scenes, const ImagesWorkspace& images, double view_aspect);

// One frame of the Scenes workspace over the work area.
void scenes_viewport(App& app, Host& host);

// The central area over `rect`: the 3D view, the UV area, or both.
void scenes_central_view(App& app, Host& host, PanelRect rect);

// The two top-bar groups: what the centre shows, and how the 3D view shades and filters.
void scene_view_mode_group(bool enabled, std::uint8_t& view_mode, RowFlow& flow);
void scene_shading_group(bool enabled, std::uint8_t& shading, TextureFiltering& filtering, RowFlow& flow);

}  // namespace vantolin::ui
