// The pieces the inspector's sections share: table rows, separators, weak notes, hover texts.
#include <algorithm>

#include <imgui.h>

#include "vantolin-ui/images/ui/inspector/sections.h"
#include "vantolin-ui/panels/rows.h"
#include "vantolin-ui/panels/setting_rows.h"
#include "vantolin-ui/widgets/drawn_text.h"

namespace vantolin::ui::inspector {

void table_rows(const SectionContext& c, std::string_view section, std::span<const std::string_view> skip) {
  for (const SettingRow& row : setting_rows()) {
    if (row.section != section || row.shape == RowShape::Special) continue;
    if (std::find(skip.begin(), skip.end(), row.key) != skip.end()) continue;
    // Each row sees the edits made above it in this frame.
    const RowScope scope{c.copy, c.facts.bake_source, c.facts.lossy};
    if (row.shown != nullptr && !row.shown(scope)) continue;
    draw_setting_row(row, c.copy);
  }
}

void section_separator() {
  vertical_space(6.0f);
  ImGui::Separator();
}

void weak_wrapped(std::string_view text) {
  ImGui::PushTextWrapPos(0.0f);
  weak_label(text);
  ImGui::PopTextWrapPos();
}

void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

}  // namespace vantolin::ui::inspector
