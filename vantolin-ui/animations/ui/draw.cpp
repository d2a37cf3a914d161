// The small drawing pieces the Animations panels share.
#include "vantolin-ui/animations/ui/draw.h"

#include <algorithm>
#include <vector>

#include "vantolin-ui/animations/ui/texts.h"
#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fitted_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui::anim_draw {

// Draws the text labels, hover hints and framed list rows that the panels are built from. Fonts
// and colours are set around each piece and restored afterwards, so callers find the style as they
// left it. Text with arrows is split into runs in two fonts, and the same split serves measuring
// and drawing. A list row is opened by constructing a ListFrame and closed by its end(), which
// paints the background and reports a click.
void sized_text(std::string_view text, ImVec4 colour, float size, bool strong) {
  FontScope font(strong ? FontFace::Bold : FontFace::Sans, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  draw_text(text);
  ImGui::PopStyleColor();
}

void wrapped_text(std::string_view text, ImVec4 colour, float size) {
  FontScope font(FontFace::Sans, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  // A wrap position of 0 means the right edge of the window's content area, so the text follows
  // the panel's width.
  ImGui::PushTextWrapPos(0.0f);
  draw_text(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void hover_text(std::string_view text) {
  // The text goes in as an argument to "%s", so a percent sign in a name is not read as a format.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", drawable_text(text).c_str());
}

void mono_arrow_label(std::string_view text, ImVec4 colour, float width) {
  // Fitted with the width function that uses the drawing fonts, so the cut falls where the drawn
  // runs really end.
  const FittedText fitted = fit_text(text, width, CutAt::End, 0, mono_arrow_width);
  ImGui::BeginGroup();
  bool first = true;
  for (const ArrowRun& run : arrow_runs(fitted.shown)) {
    if (!first) ImGui::SameLine(0, 0);
    first = false;
    FontScope font(run.mono ? FontFace::Mono : FontFace::Sans, 11.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    draw_text(run.text);
    ImGui::PopStyleColor();
  }
  // Text without any runs would leave the group empty; the new line gives it a line's height.
  if (first) ImGui::NewLine();
  ImGui::EndGroup();
  whole_text_on_hover(text, fitted);
}

float mono_arrow_width(std::string_view text) {
  float width = 0;
  for (const ArrowRun& run : arrow_runs(text)) {
    FontScope font(run.mono ? FontFace::Mono : FontFace::Sans, 11.0f);
    width += ImGui::CalcTextSize(drawable_text(run.text).c_str()).x;
  }
  return width;
}

// The row's size is unknown until its content is laid out, so content goes to channel 1 and
// channel 0 is kept for the background. Each frame needs exactly one end() to balance the id, the
// group and the split.
ListFrame::ListFrame(const char* id, bool selected, ImVec2 padding, float rounding)
    : padding_(padding), rounding_(rounding), selected_(selected) {
  ImGui::PushID(id);
  origin_ = ImGui::GetCursorScreenPos();
  splitter_.Split(ImGui::GetWindowDrawList(), 2);
  splitter_.SetCurrentChannel(ImGui::GetWindowDrawList(), 1);
  ImGui::SetCursorScreenPos(ImVec2(origin_.x + padding.x, origin_.y + padding.y));
  ImGui::BeginGroup();
}

bool ListFrame::end() {
  ImGui::EndGroup();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 inner = ImGui::GetItemRectMax();
  // The row reaches at least to the content's right edge, so the free space beside short text is
  // clickable too. With content ending at y 130 and a padding of 4, it ends at 134.
  const ImVec2 max(std::max(inner.x, imgui_internals::content_region_right()), inner.y + padding_.y);
  splitter_.SetCurrentChannel(draw, 0);
  if (selected_) {
    draw->AddRectFilled(origin_, max, ImGui::GetColorU32(rgb(35, 42, 58)), rounding_);
    draw->AddRect(origin_, max, ImGui::GetColorU32(rgb(58, 74, 107)), rounding_, 0, 1);
  }
  splitter_.Merge(draw);
  ImGui::SetCursorScreenPos(ImVec2(origin_.x, max.y));
  // An empty item after the cursor move makes ImGui count the bottom padding as part of the
  // window's content.
  ImGui::Dummy(ImVec2(0, 0));
  // On release, as buttons do, so a click on a button inside lands in the same frame.
  const bool clicked = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(origin_, max) &&
                       ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  ImGui::PopID();
  return clicked;
}

}  // namespace vantolin::ui::anim_draw
