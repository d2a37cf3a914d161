// The strip above the Images stage: the image as opened (BEFORE) beside what saving it now would
// write (AFTER). Its texts come from `save_compare_row`; the panel only draws them.
#pragma once

#include <string>
#include <vector>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

enum class CompareTone { Plain, Heading, Weak, Strong, Warning };

struct ComparePiece {
  std::string text;
  CompareTone tone = CompareTone::Plain;
  std::string hover;  // shown as a tooltip when not empty
  bool separator_before = false;
  bool operator==(const ComparePiece&) const = default;
};

// The row's pieces, left to right.
std::vector<ComparePiece> save_compare_row(const ImageEntry& entry, const ImagesWorkspace& images);

// "{n}{count} colours, {bits}bpp, {k}α", "RGBA8" or "as saved", with the field's levels.
std::string result_pixel_kind(const PreviewOutput& result);

// "+20.0% on disk" / "−3.5% on disk" for a size against the file's.
std::string size_change_text(std::uint64_t size, std::uint64_t file_size);

// Draws the row in the current window.
void save_compare_panel(const ImageEntry& entry, const ImagesWorkspace& images);

}  // namespace vantolin::ui
