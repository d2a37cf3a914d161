// The checkerboard, the colour chip and premultiplied colours for Dear ImGui's straight ones.
#include "vantolin-ui/images/ui/assets/paint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

// Divides each channel by the opacity and rounds to nearest: (64, 64, 64, 128) gives 64 * 255 /
// 128 = 127.5, so 128 in each channel, with the alpha unchanged. Zero alpha returns early because
// the division needs a non-zero one.
ImU32 premultiplied_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (a == 0) return IM_COL32(0, 0, 0, 0);
  const auto straight = [a](std::uint8_t c) {
    // A channel larger than its alpha would pass 255 and spill into the neighbouring byte when
    // packed: 200 at alpha 100 gives 510, held at 255.
    return static_cast<unsigned>(std::min(255L, std::lround(c * 255.0 / a)));
  };
  return IM_COL32(straight(r), straight(g), straight(b), a);
}

void paint_checkerboard(ImDrawList& painter, ImVec2 min, ImVec2 max, float cell) {
  painter.AddRectFilled(min, max, IM_COL32(58, 61, 71, 255));
  // Written as a negation so that a NaN size stops here too; the plain fill above remains.
  if (!(cell > 0)) return;
  const float width = max.x - min.x;
  const float height = max.y - min.y;
  if (!(width > 0 && height > 0)) return;
  const auto columns = static_cast<int>(std::ceil(width / cell));
  const auto rows = static_cast<int>(std::ceil(height / cell));
  for (int row = 0; row < rows; ++row) {
    // Even rows start at column 1 and odd rows at column 0, so the corner cell keeps the base
    // colour.
    for (int column = (row + 1) % 2; column < columns; column += 2) {
      const ImVec2 a(min.x + column * cell, min.y + row * cell);
      const ImVec2 b(std::min(a.x + cell, max.x), std::min(a.y + cell, max.y));
      painter.AddRectFilled(a, b, IM_COL32(42, 45, 54, 255));
    }
  }
}

float paint_text(ImVec2 at, ImVec2 anchor, FontFace face, float size, ImU32 colour, std::string_view text) {
  const std::string drawn = drawable_text(text);
  ImGui::PushFont(app_font(face, size));
  const ImVec2 extent = ImGui::CalcTextSize(drawn.c_str(), drawn.c_str() + drawn.size());
  // Whole coordinates keep the glyphs on the point grid: a 31-point text anchored at 0.5 on x =
  // 100 starts at 84, not 84.5.
  const ImVec2 corner(std::floor(at.x - extent.x * anchor.x), std::floor(at.y - extent.y * anchor.y));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(colour));
  imgui_internals::render_text(corner, drawn.c_str(), drawn.c_str() + drawn.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
  return corner.x + extent.x;
}

void paint_colour_chip(ImDrawList& painter, ImVec2& cursor, std::uint32_t rgba) {
  painter.AddRectFilled(ImVec2(cursor.x, cursor.y - 6), ImVec2(cursor.x + 12, cursor.y + 6), rgba, 2.0f);
  cursor.x += 16;
}

}  // namespace vantolin::ui
