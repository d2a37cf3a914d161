// The compare viewer's shared row of controls.
#include "vantolin-ui/view3d/viewer_controls.h"

#include <string>
#include <string_view>

#include <imgui.h>

#include "vantolin-ui/view3d/filtering.h"
#include "vantolin-ui/view3d/filtering_widths.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

namespace {

// Lays out one toolbar row and writes each choice straight into the caller's ViewerState. An item
// is first positioned through next_item, which uses the RowFlow when there is one and
// ImGui::SameLine otherwise, and then drawn. A tooltip belongs to the item drawn last, so
// hover_text has to come right after its item.
void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

void next_item(RowFlow* flow, float width, bool first) {
  if (flow) flow->place(width);
  else if (!first) ImGui::SameLine();
}

void place_separator(RowFlow* flow) {
  if (flow) {
    flow->separator();
    return;
  }
  ImGui::SameLine(0, 6);
  imgui_internals::vertical_separator();
}

// True only for a click on a label that is not current yet, so clicking the chosen one changes
// nothing. The explicit text width keeps the selectable from stretching over the rest of the row.
bool selectable_label(const char* label, bool current) {
  return ImGui::Selectable(label, current, 0, ImVec2(ImGui::CalcTextSize(label).x, 0)) && !current;
}

}  // namespace

void viewer_controls_row(const char* shader_id, const char* filtering_id, ViewerState& viewer, RowFlow* flow,
                         const CameraReach& reach) {
  constexpr const char* kModes[] = {"Shaded", "Unlit", "Wireframe", "Overlay"};
  for (std::size_t i = 0; i < 4; ++i) {
    next_item(flow, RowFlow::label_width(kModes[i]), i == 0);
    // The index doubles as the enum value in both directions, so kModes must keep the order of
    // RenderMode.
    if (selectable_label(kModes[i], std::size_t(viewer.render_mode) == i)) viewer.render_mode = RenderMode(i);
  }
  place_separator(flow);
  next_item(flow, shading_model_combo_width(), false);
  shading_model_combo(shader_id, viewer.shading);
  next_item(flow, texture_filtering_combo_width(), false);
  texture_filtering_combo(filtering_id, viewer.filtering);
  place_separator(flow);
  next_item(flow, RowFlow::label_width("Swipe"), false);
  if (selectable_label("Swipe", viewer.hold_mode == 0)) viewer.hold_mode = 0;
  hover_text("Before and after either side of a divider you drag");
  next_item(flow, RowFlow::label_width("Toggle"), false);
  if (selectable_label("Toggle", viewer.hold_mode == 1)) viewer.hold_mode = 1;
  hover_text("After full-frame; hold H (or Space) to see before");
  place_separator(flow);
  for (const CameraPreset& preset : kCameraPresets) {
    next_item(flow, RowFlow::button_width(preset.label), false);
    // This also drops a box still waiting to be fitted, so the next draw keeps the preset.
    if (ImGui::Button(preset.label)) viewer.set_camera(preset, reach);
    hover_text("Camera: " + std::string(preset.word));
  }
}

}  // namespace vantolin::ui
