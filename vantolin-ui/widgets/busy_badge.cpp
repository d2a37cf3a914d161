// The "optimizing…" badge: light text on a rounded dark-blue fill.
#include "vantolin-ui/widgets/busy_badge.h"

#include <string>

#include <imgui.h>

#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/row_flow.h"

namespace vantolin::ui {

namespace {

// Draws a text badge as an item of a RowFlow, or only reserves room for it while idle. Both
// functions set the same font before they measure, because the text's width depends on it.
ImVec4 rgb(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

constexpr const char* kBadge = " optimizing… ";

}  // namespace

void optimizing_badge_room(RowFlow& flow) {
  FontScope font(FontFace::Sans, 11.0f);
  flow.reserve(ImGui::CalcTextSize(kBadge).x);
}

void optimizing_badge(RowFlow& flow) {
  FontScope font(FontFace::Sans, 11.0f);
  const std::string shown = drawable_text(kBadge);
  const ImVec2 size = ImGui::CalcTextSize(shown.c_str());
  flow.place(size.x);
  ImGui::AlignTextToFramePadding();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float pad = ImGui::GetStyle().FramePadding.y;
  // The fill goes in first so that the text lands on top. The text sits `pad` below the cursor,
  // and the fill reaches 2 beyond it above and below: with pad 3 and text 11 high, from at.y + 1
  // to at.y + 16.
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, at.y + pad - 2),
                                            ImVec2(at.x + size.x, at.y + pad + size.y + 2),
                                            ImGui::GetColorU32(rgb(42, 53, 80)), 3);
  ImGui::PushStyleColor(ImGuiCol_Text, rgb(207, 224, 255));
  ImGui::TextUnformatted(shown.c_str());
  ImGui::PopStyleColor();
}

}  // namespace vantolin::ui
