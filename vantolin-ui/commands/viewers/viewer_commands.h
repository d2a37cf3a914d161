// The commands of the workspaces' 3D viewers: render mode, grey material, lights, camera and
// captures, with the rules that choose the viewer.
#pragma once

#include <string_view>
#include <vector>

#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

struct ViewerState;
struct WorkspaceSeam;

inline constexpr std::string_view kViewerNotReady = "the 3D viewer is not ready \xE2\x80\x94 open a .glb first";

// The seam of the shown tab when it has a 3D viewer, or none.
const WorkspaceSeam* shown_viewer_seam(const App& app);

// The viewer of the 3D workspace that is showing, or none when another workspace is.
ViewerState* shown_viewer(App& app);

// The showing 3D workspace holds something to draw.
bool viewer_ready(const App& app);

// The viewer a render-mode or light command changes: the shown one, else the first seam's in tab
// order; none when no seam has a viewer.
ViewerState* current_viewer(App& app);

// The shown viewer when it has something open; none otherwise.
ViewerState* ready_viewer(App& app);

// view.shading, view.grey, light.get, light.set, camera.preset, camera.get, camera.set,
// capture.single and capture.split, in table order.
std::vector<CommandSpec> viewer_commands();

CommandOutcome view_shading_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome view_grey_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome light_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome light_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome camera_preset_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome camera_get_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome camera_set_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome capture_single_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome capture_split_command(App& app, Host& host, const CommandArgs& args);

}  // namespace vantolin::ui
