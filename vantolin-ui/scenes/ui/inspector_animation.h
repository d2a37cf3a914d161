// The inspector's Skeleton, Keyframes and Playback sections of a skinned mesh.
#pragma once

#include <optional>
#include <string>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/scenes/keys.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

// Draws the sections; the mesh to reduce when "Reduce keys" was clicked. Playback actions are
// carried out here, right after their widgets.
std::optional<std::string> animation_sections(ScenesWorkspace& scenes, const SceneMeshReport& report);

// Reduces the mesh's keys with the workspace's tolerances and logs the summary.
void apply_reduce_request(ScenesWorkspace& scenes, const std::optional<std::string>& mesh, core::MessageLog& log);

}  // namespace vantolin::ui
