// Texts as the panels draw them: cut past a byte limit, at a character boundary.
#include "vantolin-ui/panels/panel_text.h"

#include <cstddef>

#include <imgui.h>

namespace vantolin::ui {
namespace {
constexpr std::size_t kMaxDrawnBytes = 4096;
}  // namespace

std::string panel_text(std::string_view text) {
  if (text.size() <= kMaxDrawnBytes) return std::string(text);
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  std::size_t end = kMaxDrawnBytes - kEllipsis.size();
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + std::string(kEllipsis);
}

void draw_panel_text(std::string_view text) {
  if (text.size() <= kMaxDrawnBytes) {
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    return;
  }
  const std::string cut = panel_text(text);
  ImGui::TextUnformatted(cut.data(), cut.data() + cut.size());
}

}  // namespace vantolin::ui
