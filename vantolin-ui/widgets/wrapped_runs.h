// A sentence made of runs of text in their own fonts and colours, wrapped as one paragraph.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace vantolin::ui {

// A stretch of one run that lands on one line, `x` from the line's start.
struct PlacedRun {
  std::size_t line = 0;
  std::size_t run = 0;
  std::size_t begin = 0;  // bytes of the run's text
  std::size_t end = 0;
  float x = 0;
  bool operator==(const PlacedRun&) const = default;
};

// The width of bytes of one run's text.
using RunWidth = std::function<float(std::size_t run, std::string_view text)>;

// Lines break at spaces, wherever a run starts or ends, so a word split over runs ("rigged.glb" and "’s")
// stays whole; a line's last spaces are left out and a word wider than a line is broken between
// characters. Stretches come in reading order.
std::vector<PlacedRun> wrap_runs(std::span<const std::string_view> texts, const RunWidth& width, float line_width);

// One run of a paragraph; no font means the current one.
struct StyledRun {
  std::string_view text;
  ImFont* font = nullptr;
  ImVec4 colour;
};

// Draws the runs as one paragraph from the cursor to the region's right edge, the lines one font
// height apart on a shared baseline; with `frame_aligned` the first line sits as text beside a
// framed widget does. The cursor ends under the paragraph.
void draw_wrapped_runs(std::span<const StyledRun> runs, bool frame_aligned = false);

}  // namespace vantolin::ui
