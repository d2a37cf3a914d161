// Cutting texts to their room with "…", and showing them whole on hover.
#include "vantolin-ui/widgets/fitted_text.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <imgui.h>

#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

float current_font_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// Where each character of the text starts, and its end: the places it may be cut.
std::vector<std::size_t> cuts_of(std::string_view text) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  cuts.push_back(text.size());
  return cuts;
}

// The most `n` in 0..most for which `fits(n)` holds, where fewer never fit worse; -1 when none does.
template <class Fits>
long most_that_fit(long most, const Fits& fits) {
  long low = 0, high = most;  // below `low` all fit; above `high` none does
  if (!fits(0)) return -1;
  while (low < high) {
    const long middle = low + (high - low + 1) / 2;
    if (fits(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

FittedText cut_at_end(const std::string& text, float width, const TextWidth& width_of) {
  const std::vector<std::size_t> cuts = cuts_of(text);
  const long chars = static_cast<long>(cuts.size()) - 1;
  const auto with = [&](long n) { return text.substr(0, cuts[n]) + std::string(kEllipsis); };
  const long n = most_that_fit(chars - 1, [&](long k) { return width_of(with(k)) <= width; });
  return {n < 0 ? std::string(kEllipsis) : with(n), true};
}

// The head cut in its middle: its first and last characters around "…", then the tail.
std::optional<FittedText> cut_in_middle(const std::string& text, std::size_t kept_tail, float width,
                                        const TextWidth& width_of) {
  const std::string_view head = std::string_view(text).substr(0, text.size() - kept_tail);
  const std::string_view tail = std::string_view(text).substr(head.size());
  const std::vector<std::size_t> cuts = cuts_of(head);
  const long chars = static_cast<long>(cuts.size()) - 1;
  const auto with = [&](long n) {
    const long front = (n + 1) / 2, back = n / 2;
    return std::string(head.substr(0, cuts[front])) + std::string(kEllipsis) +
           std::string(head.substr(cuts[chars - back])) + std::string(tail);
  };
  // At least a character of the name, or the cut says nothing of it.
  const long n = most_that_fit(chars - 1, [&](long k) { return width_of(with(k)) <= width; });
  if (n < std::min<long>(1, chars - 1)) return std::nullopt;
  return FittedText{with(n), true};
}

}  // namespace

FittedText fit_text(std::string_view text, float width, CutAt at, std::size_t kept_tail) {
  return fit_text(text, width, at, kept_tail, current_font_width);
}

FittedText fit_text(std::string_view text, float width, CutAt at, std::size_t kept_tail, const TextWidth& width_of) {
  std::string whole = drawable_text(text);
  if (width_of(whole) <= width) return {std::move(whole), false};
  kept_tail = std::min(kept_tail, whole.size());
  // A tail that does not start on a character boundary is no tail at all.
  while (kept_tail > 0 && (static_cast<unsigned char>(whole[whole.size() - kept_tail]) & 0xC0) == 0x80) --kept_tail;
  if (at == CutAt::Middle)
    if (std::optional<FittedText> middle = cut_in_middle(whole, kept_tail, width, width_of)) return *middle;
  return cut_at_end(whole, width, width_of);
}

void whole_text_on_hover(std::string_view whole, const FittedText& fitted) {
  if (!fitted.cut || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  // In the body font, whatever small font the cut text was drawn in.
  ImGui::PushFont(nullptr);
  ImGui::SetTooltip("%s", drawable_text(whole).c_str());
  ImGui::PopFont();
}

void fitted_label(std::string_view text, float width) {
  const FittedText fitted = fit_text(text, width < 0 ? ImGui::GetContentRegionAvail().x : width);
  ImGui::TextUnformatted(fitted.shown.data(), fitted.shown.data() + fitted.shown.size());
  whole_text_on_hover(text, fitted);
}

float combo_text_room(float width) {
  // The closed text starts past the frame's padding and stops at the arrow button.
  return std::max(width - ImGui::GetFrameHeight() - ImGui::GetStyle().FramePadding.x, 0.0f);
}

bool fitted_combo(const char* id, std::string_view text, float width, CutAt at, std::size_t kept_tail,
                  std::string_view hover) {
  const FittedText fitted = fit_text(text, combo_text_room(width), at, kept_tail);
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  const ImVec2 at_text(corner.x + ImGui::GetStyle().FramePadding.x, corner.y + ImGui::GetStyle().FramePadding.y);
  ImDrawList* box = ImGui::GetWindowDrawList();
  ImGui::SetNextItemWidth(width);
  // The box draws no text of its own: the toolkit would hide what follows a "##" in a file name.
  const bool open = ImGui::BeginCombo(id, "");
  const char* begin = fitted.shown.data();
  const char* end = begin + fitted.shown.size();
  if (open) {
    // The list's window is current now; the closed text still goes on the box.
    box->AddText(at_text, ImGui::GetColorU32(ImGuiCol_Text), begin, end);
    return true;
  }
  imgui_internals::render_text(at_text, begin, end);
  if (hover.empty()) {
    whole_text_on_hover(text, fitted);
  } else if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    const std::string shown = fitted.cut ? std::string(text) + "\n\n" + std::string(hover) : std::string(hover);
    ImGui::SetTooltip("%s", drawable_text(shown).c_str());
  }
  return false;
}

}  // namespace vantolin::ui
