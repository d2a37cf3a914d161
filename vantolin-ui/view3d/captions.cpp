// Captions drawn glyph by glyph, so the letters can stand 3 points further apart than the font sets them.
#include "vantolin-ui/view3d/captions.h"

#include <algorithm>

#include "vantolin-ui/widgets/drawn_text.h"
#include "vantolin-ui/widgets/fonts.h"
#include "vantolin-ui/widgets/imgui_internals.h"

namespace vantolin::ui {

namespace {

// Measures and paints short captions and the divider handle laid over a split 3D view. Measuring
// and painting go through the same glyph walk, so a box is sized from the very advances that later
// place its letters. Both pass the text through drawable_text first. Everything is added to the
// caller's draw list in call order, so the box has to go in before the letters that stand on it.
constexpr float kSize = 11.0f;
constexpr float kSpacing = 3.0f;

// Walks the glyphs: `glyph` gets each one's position relative to the text's corner.
template <typename Glyph>
ImVec2 lay_out(std::string_view text, Glyph&& glyph) {
  ImFont* font = app_font(FontFace::Sans, kSize);
  const float scale = kSize / font->FontSize;
  float x = 0, width = 0;
  int rows = 1;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    unsigned int c = 0;
    // A decoded length of 0 still moves on by one byte, so the loop ends for any input.
    const int length = imgui_internals::decode_utf8(c, p, end);
    const char* next = p + std::max(length, 1);
    if (c == '\n') {
      width = std::max(width, x);
      x = 0;
      ++rows;
    } else if (c != '\r') {
      glyph(ImVec2(x, kSize * float(rows - 1)), p, next);
      // The gap follows the last letter as well: three letters with scaled advances of 6 measure 3
      // × (6 + 3) = 27.
      x += font->GetCharAdvance(static_cast<ImWchar>(c)) * scale + kSpacing;
    }
    p = next;
  }
  // The last row has no newline to fold it into width, so it is compared here. Empty text gives 0
  // by 11.
  return ImVec2(std::max(width, x), kSize * float(rows));
}

}  // namespace

ImVec2 caption_text_size(std::string_view text) {
  const std::string drawn = drawable_text(text);
  return lay_out(drawn, [](ImVec2, const char*, const char*) {});
}

CaptionBox viewer_caption(ImDrawList& painter, float x, float y, std::uint16_t alignment, std::string_view text) {
  const std::string drawn = drawable_text(text);
  const ImVec2 size = caption_text_size(drawn);
  const ImVec2 box(size.x + 24, size.y + 6);
  // For a box 80 wide and x = 200, the left edge lands at 200, 160 or 120.
  const float left = alignment == 0 ? x : alignment == 1 ? x - box.x / 2 : x - box.x;
  const CaptionBox out{ImVec2(left, y), ImVec2(left + box.x, y + box.y)};
  painter.AddRectFilled(out.min, out.max, IM_COL32(0, 0, 0, 89), 4.0f);
  ImFont* font = app_font(FontFace::Sans, kSize);
  const ImVec2 corner(left + 12, y + 3);
  lay_out(drawn, [&](ImVec2 at, const char* begin, const char* end) {
    painter.AddText(font, kSize, ImVec2(corner.x + at.x, corner.y + at.y), IM_COL32(200, 204, 212, 255), begin, end);
  });
  return out;
}

void paint_divider(ImDrawList& painter, float x, float min_y, float max_y) {
  const ImU32 stroke = IM_COL32(255, 255, 255, 140);
  painter.AddLine(ImVec2(x, min_y), ImVec2(x, max_y), stroke, 1.0f);
  const ImVec2 centre(x, (min_y + max_y) / 2);
  painter.AddCircleFilled(centre, kDividerReach, IM_COL32(26, 28, 34, 255));
  painter.AddCircle(centre, kDividerReach, stroke, 0, 1.0f);
  ImFont* font = app_font(FontFace::Sans, 13.0f);
  const char* arrow = "\xE2\x86\x94";
  // AddText takes a top left corner, so the arrow is measured to be centred.
  const ImVec2 size = font->CalcTextSizeA(13.0f, 1e9f, 0, arrow);
  painter.AddText(font, 13.0f, ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), IM_COL32_WHITE, arrow);
}

}  // namespace vantolin::ui
