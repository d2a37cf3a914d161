// The Scenes part of the top bar: Save As…, Export glTF…, the view groups, the unsaved mark and the scene's title.
#pragma once

#include <string>

#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

class Host;
class RowFlow;
struct ImagesWorkspace;

// The hover text of the unsaved mark: what is unsaved, "" when nothing is.
std::string scene_unsaved_hover(std::size_t unsaved, bool remade);

// "manifest v{}", " · gen {}" when there is a generator, then " · {}-up".
std::string scene_manifest_line(const core::SceneManifest& manifest);

void scenes_top_bar(ScenesWorkspace& scenes, const ImagesWorkspace& images, Host& host, RowFlow& flow);

}  // namespace vantolin::ui
