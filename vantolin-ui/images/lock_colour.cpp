// Locking a picked colour: the colour text, refusals, and the line that describes it.
#include "vantolin-ui/images/lock_colour.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/image/quantize/matcher.h"
#include "vantolin-core/image/quantize/palette_text.h"
#include "vantolin-core/image/quantize/weight.h"
#include "vantolin-ui/images/pipeline_queue.h"
#include "vantolin-ui/images/settings_groups.h"

namespace vantolin::ui {

// Settles which colour text to lock, refuses when there is no supplied colour or the colour is
// locked already, then writes the text into the selected group and its images and queues their
// runs. Both refusals return before anything is changed.
void lock_palette_colour(ImagesWorkspace& images, std::array<std::uint8_t, 4> rgba, core::MessageLog& log) {
  const core::PaletteSettings& palette = shown_settings(images).palette;
  std::string text = core::format_palette_hex(rgba, 0);
  if (palette.source != core::PaletteSource::Auto) {
    core::Result<std::vector<std::uint8_t>> supplied = core::parse_hex_colors(palette.fixedColors);
    // One colour takes four bytes, so a shorter list holds none to choose from.
    if (!supplied || supplied->size() < 4) {
      log.push(core::LogLevel::Warning, "No supplied colours to lock — set some, or switch the source to Auto.");
      return;
    }
    // With supplied colours the pick itself may not be in the palette, so the nearest entry is
    // locked instead, measured in the palette's own colour space and alpha weight.
    core::PaletteMatcher matcher(*supplied, palette.space, palette.alphaWeight);
    text = core::format_palette_hex(*supplied, matcher.nearest_rgba(rgba[0], rgba[1], rgba[2], rgba[3]));
  }
  // Both sides are normalized, so the same colour spelled another way still counts as locked.
  const std::optional<std::string> wanted = core::normalize_hex_color(text);
  const bool locked = std::any_of(palette.lockedColors.begin(), palette.lockedColors.end(),
                                  [&](const std::string& t) { return core::normalize_hex_color(t) == wanted; });
  if (locked) {
    log.push(core::LogLevel::Info, text + " is already locked.");
    return;
  }
  const std::string key = selected_group_key(images);
  if (auto group = images.groups.find(key); group != images.groups.end()) {
    // The group gets the colour as well because add_image derives the settings of images opened
    // later from it.
    group->second.settings.palette.lockedColors.push_back(text);
    group->second.changed = true;
    std::vector<std::uint64_t> ids;
    for (ImageEntry& entry : images.entries) {
      if (entry.group != key) continue;
      entry.settings.palette.lockedColors.push_back(text);
      ids.push_back(entry.id);
    }
    // Runs are queued after the loop, so no queue call happens while a reference into the entries
    // is in use.
    for (std::uint64_t id : ids) queue_image_job(images, id);
  }
  const core::HueFamily hue = core::hue_anchor_distances(rgba[0], rgba[1], rgba[2]);
  log.push(core::LogLevel::Info, "Locked " + text + " — it will stay in the palette at any size. Reads as " +
                                     std::string(hue.name) + " (chroma " + core::js_to_fixed(hue.chroma, 3) + ").");
}

}  // namespace vantolin::ui
