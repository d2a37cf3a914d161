// The small drawing pieces the Animations panels share: colours, sized text, notes on
// disabled controls and labels whose arrows are set in the monospace font.
#pragma once

#include <string>
#include <string_view>

#include <imgui.h>

namespace vantolin::ui::anim_draw {

inline ImVec4 rgb(int r, int g, int b, int a = 255) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

inline const ImVec4 kMain = rgb(200, 204, 212);
inline const ImVec4 kSecondary = rgb(154, 160, 171);
inline const ImVec4 kCaption = rgb(122, 130, 150);
inline const ImVec4 kNote = rgb(86, 93, 107);
inline const ImVec4 kWarning = rgb(216, 166, 87);

// One line of text at that size and colour.
void sized_text(std::string_view text, ImVec4 colour, float size, bool strong = false);
// The same, wrapped at the window's right edge.
void wrapped_text(std::string_view text, ImVec4 colour, float size);
// The hover text of the last item, shown on a disabled one too.
void hover_text(std::string_view text);
// The text at 11 points with every "→" in the monospace font, all in one colour; cut at its end to
// `width` when it is wider, and then shown whole on hover.
void mono_arrow_label(std::string_view text, ImVec4 colour, float width = FLT_MAX);
float mono_arrow_width(std::string_view text);
// A list entry in a frame with its margins; the selected one is filled #232a3a with a 1-point
// #3a4a6b stroke. `end` closes it and tells whether the frame was clicked.
class ListFrame {
 public:
  ListFrame(const char* id, bool selected, ImVec2 padding, float rounding);
  ListFrame(const ListFrame&) = delete;
  ListFrame& operator=(const ListFrame&) = delete;
  bool end();

 private:
  ImDrawListSplitter splitter_;
  ImVec2 origin_;
  ImVec2 padding_;
  float rounding_ = 0;
  bool selected_ = false;
};

}  // namespace vantolin::ui::anim_draw
