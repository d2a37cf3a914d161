// The lighting box and the drop card of the Scenes central area.
#include "vantolin-ui/scenes/ui/lighting_box.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/number_text.h"
#include "vantolin-ui/scenes/ui/node_tree.h"
#include "vantolin-ui/scenes/ui/scene_drop_zone.h"
#include "vantolin-ui/text/number_texts.h"
#include "vantolin-ui/widgets/fonts.h"

namespace vantolin::ui {
namespace {

// Draws two light level sliders and a framed drop card straight into ImGui. lighting_box_over sets
// up a window, lighting_box fills it with two rows, and each row edits the caller's double in
// place, passing a moved slider through light_level_from_slider first. The card is independent of
// the sliders: it measures the space left, lays the drop zone out as a group and then frames the
// rectangle the group really took. Its computed offsets are rounded to 1/32 of a point, so 100 / 3
// becomes 33.34375.
float round_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

}  // namespace

double light_level_from_slider(double value) {
  if (!(value >= 0)) value = 0;  // NaN as well
  // The cap comes after the rounding, so no rounded result can pass 4.0: 1.23 is stored as 1.25,
  // and 7 as 4.0.
  return std::min(round_to_step(value, 0.05), 4.0);
}

void light_slider_row(const char* label, double& level) {
  // The label scopes the ID, since each row's slider has the same "##level" name. Two rows in one
  // window need different labels.
  ImGui::PushID(label);
  {
    FontScope face(FontFace::Sans, 11.0f);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(label);
    ImGui::PopStyleColor();
    // The slider starts 52 points from the row's left edge whatever the label's width, so the rows
    // line up. The zero-width item gives SameLine something to continue from at that position.
    ImGui::SetCursorScreenPos(ImVec2(at.x + 52, at.y));
    ImGui::Dummy(ImVec2(0, 14));
    ImGui::SameLine(0, 0);
  }
  // The slider works on a float copy. The caller's double is written only when the slider reports
  // a change, so drawing a row never rounds the stored level.
  float value = static_cast<float>(level);
  ImGui::SetNextItemWidth(110);
  const bool changed = ImGui::SliderFloat("##level", &value, 0.0f, 4.0f, "", ImGuiSliderFlags_AlwaysClamp);
  if (ImGui::IsItemHovered()) {
    ImGui::SetTooltip(
        "%s intensity, 0 to 4. 1.0 is the same strength the engine and Blender mean by 1.0 — a white "
        "surface facing it comes out white.",
        label);
  }
  if (changed) level = light_level_from_slider(value);
  ImGui::SameLine();
  FontScope face(FontFace::Sans, 11.0f);
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(200, 204, 212, 255));
  // Printed after the store, so a drag shows the rounded level in the same frame.
  ImGui::TextUnformatted(core::js_to_fixed(level, 2).c_str());
  ImGui::PopStyleColor();
  ImGui::PopID();
}

void lighting_box(double& ambient, double& sun) {
  light_slider_row("Sun", sun);
  light_slider_row("Ambient", ambient);
}

void lighting_box_over(ImVec2 view_min, double& ambient, double& sun) {
  ImGui::SetNextWindowPos(ImVec2(view_min.x + 10, view_min.y + 10));
  ImGui::SetNextWindowSize(ImVec2(230, 58));
  // The window styles have to be in place before Begin, which reads them. The item spacing also
  // sets the gap between the two rows.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10, 8));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
  ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(42, 44, 51, 255));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(17, 18, 21, 209));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("##scene-lighting", nullptr, flags)) lighting_box(ambient, sun);
  // ImGui wants End for every Begin, even one that returned false, so it stays outside the
  // condition. The pops below must match the two colours and four style variables pushed above.
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(4);
}

void drop_card_area(Host& host) {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  ImGui::Dummy(ImVec2(0, round_32nd(avail.y / 3)));
  // A 340-point column centred in the span and kept inside it, in a frame 24 points out.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // With 1000 points available the column is 340 wide and starts 330 in. With 300 it shrinks to
  // 252 and starts 24 in, which leaves room for the frame on both sides.
  const float column = std::min(340.0f, std::max(avail.x - 48, 1.0f));
  const float left = round_32nd(std::max(at.x + 24, at.x + avail.x / 2 - column / 2));
  ImGui::SetCursorScreenPos(ImVec2(left, at.y + 24));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);  // window-relative
  // An item of no height but full width keeps the group, and so the frame, at least as wide as the
  // column when the text is shorter.
  ImGui::Dummy(ImVec2(column, 0));
  scene_drop_zone(host);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // After EndGroup the last item is the whole group. Its rectangle must be read before another
  // item is submitted.
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 24, min.y - 24), ImVec2(max.x + 24, max.y + 24),
                                      IM_COL32(kScenesMuted[0], kScenesMuted[1], kScenesMuted[2], 255), 8.0f, 0, 1.0f);
}

}  // namespace vantolin::ui
