// Texts as Dear ImGui may draw them: cut past a byte limit, at a character boundary.
#include "vantolin-ui/widgets/drawn_text.h"

#include <imgui.h>

namespace vantolin::ui {

std::string drawable_text(std::string_view text) {
  if (text.size() <= kMaxDrawnTextBytes) return std::string(text);
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  std::size_t end = kMaxDrawnTextBytes - kEllipsis.size();
  // Back to the start of the character the cut falls in.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + std::string(kEllipsis);
}

void draw_text(std::string_view text) {
  if (text.size() <= kMaxDrawnTextBytes) {
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    return;
  }
  const std::string cut = drawable_text(text);
  ImGui::TextUnformatted(cut.data(), cut.data() + cut.size());
}

}  // namespace vantolin::ui
