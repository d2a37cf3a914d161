// Side-by-side panels with kept widths and splitters.
#include "vantolin-ui/panels/side_split.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "vantolin-ui/widgets/layout.h"

namespace vantolin::ui {

float kept_panel_width(const char* id, float initial, float min, float max) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  return std::clamp(storage->GetFloat(ImGui::GetID(id), initial), min, max);
}

void panel_splitter(const char* id, float height, float& width, float direction, float min, float max) {
  ImGui::InvisibleButton(id, ImVec2(4, std::max(height, 1.0f)));
  if (ImGui::IsItemActive()) width = std::clamp(width + direction * ImGui::GetIO().MouseDelta.x, min, max);
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddLine(ImVec2((a.x + b.x) / 2, a.y), ImVec2((a.x + b.x) / 2, b.y),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
}

void left_panel_and_centre(const char* id, float initial, float min, float max, const std::function<void()>& left,
                           const std::function<void()>& centre) {
  ImGui::PushID(id);
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  float width = kept_panel_width("##left_width", initial, min, max);
  begin_side_scroll("##left", ImVec2(width, avail.y), ImGuiWindowFlags_AlwaysUseWindowPadding);
  left();
  end_side_scroll();
  ImGui::SameLine(0, 0);
  panel_splitter("##left_split", avail.y, width, 1, min, max);
  ImGui::SameLine(0, 0);
  ImGui::BeginChild("##centre", ImVec2(std::max(avail.x - width - 4, 1.0f), avail.y), false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  centre();
  ImGui::EndChild();
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("##left_width"), width);
  ImGui::PopID();
}

}  // namespace vantolin::ui
