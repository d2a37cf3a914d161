// The Scenes left panel: the node tree of the open scene and, under it, the place of Combine scenes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/scene/manifest.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::core {
class MessageLog;
}

namespace vantolin::ui {

class Host;

// The muted colour of notes, icons and secondary lines of the Scenes panels (sRGB bytes).
inline constexpr unsigned char kScenesMuted[3] = {86, 93, 107};

// The rows of the tree: a pre-order walk from the roots in manifest order; an index out of range is
// skipped and a node reached again (shared or in a cycle) is listed only where it was first reached.
std::vector<SceneTreeRow> scene_tree_rows(const core::SceneManifest& manifest);

// The rows of the open scene, walked again only when another scene or an edit may have changed them.
const std::vector<SceneTreeRow>& scene_tree_rows_of(ScenesWorkspace& scenes);

// A click on the selected row clears the selection, on another row selects it.
void apply_tree_click(std::optional<std::size_t>& selected, std::optional<std::size_t> clicked);

// The hover text of a row: "mesh: {}" with the mesh name, else the node's type.
std::string scene_tree_hover(const core::ManifestNode& node);

// Draws the rows into the current window; the selection changes only after the whole tree is drawn.
void scene_node_tree(ScenesWorkspace& scenes);

// "Scene", the tree in a scroll area of at most 0.6 of the height, then Combine scenes.
void scene_side_panel(ScenesWorkspace& scenes, Host& host, core::MessageLog& log);

}  // namespace vantolin::ui
