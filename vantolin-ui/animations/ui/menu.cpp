// The Animations entries of the top bar.
#include "vantolin-ui/animations/ui/menu.h"

#include <variant>

#include <imgui.h>

#include "vantolin-ui/animations/ui/draw.h"
#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/view3d/filtering.h"
#include "vantolin-ui/view3d/viewer_controls.h"
#include "vantolin-ui/widgets/busy_badge.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {

using anim_draw::hover_text;
using anim_draw::rgb;

namespace {

// Lays out the Animations controls of the top bar. A RowFlow is told the width of an item before
// the item is drawn; without one, items after the first are joined by SameLine. The file buttons
// do no exporting or saving themselves but leave a request in animations.pending. The view
// controls and "Bones" depend on the same rig check, and edit the workspace's viewer and joint
// switch directly.
void next_item(RowFlow* flow, float width, bool first) {
  if (flow) flow->place(width);
  else if (!first) ImGui::SameLine();
}

}  // namespace

void animations_view_controls(bool rig_ready, ViewerState& viewer, RowFlow* flow, const CameraReach& reach) {
  ImGui::BeginDisabled(!rig_ready);
  ImGui::PushID("animations_view_controls");
  viewer_controls_row("anim-shader", "anim-filtering", viewer, flow, reach);
  // A checkbox is its label, a square box as high as a frame and the gap between them: 70 + 20 + 4
  // gives 94.
  next_item(flow, RowFlow::label_width("Debug grey") + ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x,
            false);
  // The setting is a number and the checkbox needs a bool. It is written back only on a click, so
  // drawing the box never alters it.
  bool grey = viewer.grey != 0;
  if (ImGui::Checkbox("Debug grey", &grey)) viewer.grey = grey ? 1 : 0;
  ImGui::PopID();
  ImGui::EndDisabled();
}

void animations_menu(AnimationsWorkspace& animations, RowFlow& flow) {
  // Converted once, so the width given to the flow belongs to the very text on the button.
  const std::string export_all = drawable_text("Export all…");
  const std::string save_clip = drawable_text("Save clip…");
  ImGui::BeginDisabled(!export_all_enabled(animations));
  flow.place(RowFlow::button_width(export_all.c_str()));
  if (ImGui::Button(export_all.c_str()) && export_all_enabled(animations))
    animations.pending = pending_op::ExportRequested{};
  ImGui::EndDisabled();
  ImGui::BeginDisabled(!save_clip_enabled(animations));
  flow.place(RowFlow::button_width(save_clip.c_str()));
  // The selection is dereferenced once this test passes, so save_clip_enabled must be true only
  // when a clip is selected.
  if (ImGui::Button(save_clip.c_str()) && save_clip_enabled(animations))
    animations.pending = pending_op::SaveRequested{*animations.selected};
  ImGui::EndDisabled();
  hover_text("Write the selected clip file, optimized, where you say");
  flow.separator();
  const bool ready = preview_rig_ready(animations);
  animations_view_controls(ready, animations.viewer, &flow, animations.view_reach);
  ImGui::BeginDisabled(!ready);
  flow.place(RowFlow::label_width("Bones") + ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x);
  ImGui::Checkbox("Bones", &animations.show_joints);
  hover_text("Lines from each joint to its children, over the mesh");
  ImGui::EndDisabled();
  if (animations_badge_busy(animations)) optimizing_badge(flow);
  else optimizing_badge_room(flow);
  if (animations.clips.empty()) {
    FontScope font(FontFace::Sans, 12.0f);
    // Measured inside the font scope, so the flow gets the width at the 12 points used for
    // drawing.
    flow.place(ImGui::CalcTextSize("No clips").x);
    ImGui::AlignTextToFramePadding();
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(154, 160, 171));
    ImGui::TextUnformatted("No clips");
    ImGui::PopStyleColor();
  }
}

}  // namespace vantolin::ui
