// The Scenes inspector: everything known about the selected node, read-only but for the material,
// key reduction and playback editors, whose requests run once the panel is drawn.
#pragma once

#include <string_view>

#include <imgui.h>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

struct ImagesWorkspace;

// Section titles, notes, hints and secondary lines of the Scenes panels.
inline const ImVec4 kInspectorMuted{86 / 255.0f, 93 / 255.0f, 107 / 255.0f, 1.0f};

// 8 points of space, the title with the note at the row's right end, then a separator.
void inspector_section(std::string_view title, std::string_view note);

// A secondary line in the muted colour, wrapped at the panel's edge.
void muted_wrapped(std::string_view text);

// The heading "Inspector" over a scroll area holding the inspector.
void inspector_side_panel(ScenesWorkspace& scenes, const ImagesWorkspace& images, core::MessageLog& log);
void scene_inspector(ScenesWorkspace& scenes, const ImagesWorkspace& images, core::MessageLog& log);

}  // namespace vantolin::ui
