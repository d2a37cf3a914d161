// What is painted over a before/after 3D view: the three caption texts, the dark box each is
// shown in, and the divider's handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <imgui.h>

namespace vantolin::ui {

// A press or drag this close to a before/after divider moves it (the Images stage's too).
inline constexpr float kDividerReach = 12.0f;

struct CompareLabels {
  std::string before = "BEFORE";
  std::string after = "AFTER";
  std::string hint = "HOLD H FOR BEFORE";

  static CompareLabels defaults() { return {}; }
};

struct CaptionBox {
  ImVec2 min, max;
};

// The caption's text laid out at 11 points with 3 points between letters, without wrapping.
ImVec2 caption_text_size(std::string_view text);

// The box (the text plus 12 points each side and 3 above and below) and its text, top edge at y;
// alignment 0 puts its left edge at x, 1 centres it on x, any other its right edge. Gives the box.
CaptionBox viewer_caption(ImDrawList& painter, float x, float y, std::uint16_t alignment, std::string_view text);

// The divider at x from min y to max y with its round handle and "↔" half way down.
void paint_divider(ImDrawList& painter, float x, float min_y, float max_y);

}  // namespace vantolin::ui
