// The Scenes workspace's save-as and export dialogs, asked from the menu and the top bar.
#pragma once

#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

class Host;

// Asks for the folder to save the open scene bundle into ("Save scene bundle as"); nothing when
// no scene is open or a Scenes dialog is already waiting. With `then_quit` the program quits once
// the save has written the bundle, and stays open when it does not.
void save_scene_as_dialog(ScenesWorkspace& scenes, Host& host, bool then_quit = false);

// Asks for the glTF binary file to export the open scene to ("Export", "{name}.glb"); nothing
// when no scene is open.
void export_scene_dialog(ScenesWorkspace& scenes, Host& host);

}  // namespace vantolin::ui
