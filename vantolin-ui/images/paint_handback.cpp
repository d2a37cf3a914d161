// Handing painted textures back to Images.
#include "vantolin-ui/images/paint_handback.h"

#include <string>
#include <utility>

#include "vantolin-ui/images/replace_content.h"

namespace vantolin::ui {

// Turns the paint grid of each image painted since the last call into RGBA pixels and makes them
// that image's source. The revision returned is stored in the grid, so both sides agree on which
// source the grid matches.
void sync_painted_textures(PaintHandback& paint, ImagesWorkspace& images, const core::ImageCodecs& codecs,
                           core::MessageLog& log) {
  // The set is emptied up front, so a refused id is not tried again until something adds it anew.
  const std::set<std::uint64_t> painted = std::exchange(paint.pending_paint, {});
  for (std::uint64_t id : painted) {
    auto edit = paint.paint_grids.find(id);
    // An id without a grid is passed over without a log line.
    if (edit == paint.paint_grids.end()) continue;
    const core::PaintGrid& grid = edit->second;
    const std::optional<std::vector<std::uint8_t>> rgba = core::painted_texture_rgba(grid);
    if (!rgba) continue;
    core::Result<std::uint64_t> revision =
        apply_painted_pixels(images, id, *rgba, static_cast<std::uint32_t>(grid.grid.texture_width),
                             static_cast<std::uint32_t>(grid.grid.texture_height), true, codecs);
    if (!revision) {
      log.push(core::LogLevel::Error, "The painted texture could not reach Images: " + revision.error());
      continue;
    }
    edit->second.source_revision = *revision;
    paint.painted_images.insert(id);
  }
}

}  // namespace vantolin::ui
