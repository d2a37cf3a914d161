// Side-by-side panels with kept widths and splitters.
#include "vantolin-ui/panels/side_split.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {

// Only reads: the width stays in the current window's storage until the caller writes it back
// under the same id, in the same window and id scope, as left_panel_and_centre does. Clamping on
// every read brings a kept width inside limits that have since changed. Needs min <= max.
float kept_panel_width(const char* id, float initial, float min, float max) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  return std::clamp(storage->GetFloat(ImGui::GetID(id), initial), min, max);
}

void panel_splitter(const char* id, float height, float& width, float direction, float min, float max) {
  // An invisible button needs a size other than zero, hence the floor of 1.
  ImGui::InvisibleButton(id, ImVec2(4, std::max(height, 1.0f)));
  // Adds this frame's mouse movement while the strip is held: 300 moved by 12 with a maximum of
  // 310 gives 310. Direction −1 suits a panel on the right of its splitter.
  if (ImGui::IsItemActive()) width = std::clamp(width + direction * ImGui::GetIO().MouseDelta.x, min, max);
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddLine(ImVec2((a.x + b.x) / 2, a.y), ImVec2((a.x + b.x) / 2, b.y),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
}

void left_panel_and_centre(const char* id, float initial, float min, float max, const std::function<void()>& left,
                           const std::function<void()>& centre, const std::function<void()>& footer) {
  ImGui::PushID(id);
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  float width = kept_panel_width("##left_width", initial, min, max);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID footer_key = ImGui::GetID("##footer_height");
  const ImVec2 padding = ImGui::GetStyle().WindowPadding;
  // As high as its contents were last frame; at first a row of buttons.
  const float footer_height =
      footer ? std::min(storage->GetFloat(footer_key, ImGui::GetFrameHeight() + 2 * padding.y + 1), avail.y / 2) : 0;
  // The footer follows the scroll area at the item spacing: together they fill the height.
  const float gap = footer ? ImGui::GetStyle().ItemSpacing.y : 0;
  ImGui::BeginGroup();
  // A child size of zero or less would mean "fill what is left", so the height is kept at 1 or
  // more.
  begin_side_scroll("##left", ImVec2(width, std::max(avail.y - footer_height - gap, 1.0f)),
                    ImGuiWindowFlags_AlwaysUseWindowPadding);
  left();
  end_side_scroll();
  if (footer) {
    const ImVec2 line = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(line, ImVec2(line.x + width, line.y), ImGui::GetColorU32(ImGuiCol_Separator));
    ImGui::BeginChild(
        "##panel_footer", ImVec2(width, std::max(footer_height, 1.0f)), false,
        ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    footer();
    // Uses the storage and key taken before BeginChild, since the footer child has a storage of
    // its own. The cursor already includes the top padding and a spacing after the last item: with
    // padding 8, spacing 4 and one button 20 high it stands at 32, and 36 is kept.
    storage->SetFloat(footer_key, ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + padding.y);
    ImGui::EndChild();
  }
  ImGui::EndGroup();
  ImGui::SameLine(0, 0);
  // May change the width after the left panel was drawn; that panel follows on the next frame.
  panel_splitter("##left_split", avail.y, width, 1, min, max);
  ImGui::SameLine(0, 0);
  ImGui::BeginChild("##centre", ImVec2(std::max(avail.x - width - 4, 1.0f), avail.y), false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  centre();
  ImGui::EndChild();
  // Runs after EndChild and before PopID, so that window and id scope match the read above.
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("##left_width"), width);
  ImGui::PopID();
}

}  // namespace vantolin::ui
