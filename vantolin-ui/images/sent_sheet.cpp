// Scaling a sent sheet's description to the size its image is written at.
#include "vantolin-ui/images/sent_sheet.h"

#include <algorithm>
#include <cmath>

#include "vantolin-core/image/sheet/description.h"

namespace vantolin::ui {

namespace {

// Restates a packed sheet's rectangles for an image saved at another size, then hands them to the
// JSON writer. Each axis has its own factor and each value is rounded on its own; NaN and results
// that round to nothing give 0, and those past 32 bits stop at 4294967295.
std::uint32_t scaled(std::uint32_t v, double s) {
  const double r = std::round(static_cast<double>(v) * s);  // ties away from zero
  if (!(r > 0)) return 0;
  return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}

}  // namespace

std::string sheet_json_for_size(const SentSheet& sheet, std::string_view image_name, std::uint32_t width,
                                std::uint32_t height) {
  core::PackedSheet described;
  described.width = width;
  described.height = height;
  described.placed = sheet.entries;
  if (width != sheet.width || height != sheet.height) {
    const double sx = static_cast<double>(width) / std::max<std::uint32_t>(sheet.width, 1);
    const double sy = static_cast<double>(height) / std::max<std::uint32_t>(sheet.height, 1);
    for (core::PlacedSprite& s : described.placed) {
      s.x = scaled(s.x, sx);
      s.width = scaled(s.width, sx);
      s.y = scaled(s.y, sy);
      s.height = scaled(s.height, sy);
      // Trim and source size lie along the sprite's own axes, so a turned sprite swaps the
      // factors: a 100×100 sheet saved at 200×100 has sx 2 and sy 1, and a turned sprite's trim_y
      // of 5 becomes 10 while its trim_x stays.
      const double own_x = s.turned ? sy : sx;
      const double own_y = s.turned ? sx : sy;
      s.trim_x = scaled(s.trim_x, own_x);
      s.source_width = scaled(s.source_width, own_x);
      s.trim_y = scaled(s.trim_y, own_y);
      s.source_height = scaled(s.source_height, own_y);
    }
  }
  return core::write_sheet_json(image_name, described);
}

}  // namespace vantolin::ui
