// The Images lines of the app.status report.
#include "vantolin-ui/images/status.h"

#include <string_view>

#include "foundation/number_text.h"
#include "vantolin-ui/images/busy.h"
#include "vantolin-ui/text/status_text.h"

namespace vantolin::ui {

namespace {

// Builds the text lines that describe the Images workspace in a report: one call appends the image
// count, the busy state and the selected image, the other that image's last error or its result.
// Both append to the caller's list, which keeps its earlier lines, and share a lookup that gives
// null without a selection or when its id is not found; the image's lines are then left out.
std::string_view format_name(core::ImageFormat format) {
  switch (format) {
    case core::ImageFormat::Png: return "PNG";
    case core::ImageFormat::Tga: return "TGA";
    case core::ImageFormat::Jpeg: return "JPEG";
    case core::ImageFormat::Webp: return "WebP";
    case core::ImageFormat::Zorb: return "ZORB";
  }
  return "PNG";
}

const ImageEntry* active_image(const ImagesWorkspace& images) {
  return images.selection ? find_image(images, *images.selection) : nullptr;
}

// Needs `image.result` to be set, since it is dereferenced at once; image_result_status_lines
// tests it before calling. The group's changed mark picks the wording: the measured facts are
// listed for a changed group, and otherwise a single line says whether the source is painted or as
// it was.
void result_lines(const ImagesWorkspace& images, const ImageEntry& image, std::vector<std::string>& lines) {
  const PreviewFacts result = preview_facts(*image.result);
  const auto group = images.groups.find(image.group);
  if (group != images.groups.end() && group->second.changed) {
    lines.push_back("output:  " + status_count(result.width) + "×" + status_count(result.height) +
                    (result.box_prefilter ? " (box prefilter active — not the exact filter path)" : ""));
    lines.push_back("format:  " + std::string(format_name(result.format)) +
                    (result.lossy ? " (lossy — the result shown is the file decoded back)" : ""));
    std::string palette;
    // The palette size and the transparent index are tested for presence, not value, so a reserved
    // index of 0 is still named.
    if (result.palette_size) {
      palette = status_count(*result.palette_size) + " entries";
      if (result.transparent_index)
        palette += ", index " + status_count(*result.transparent_index) + " reserved transparent";
    } else {
      // JPEG is tested by format as well, so it reads as lossy output even when the `lossy` flag
      // is unset.
      palette = result.lossy || result.format == core::ImageFormat::Jpeg ? "off (lossy output)" : "off (RGBA8 out)";
    }
    lines.push_back("palette: " + palette);
    // A count of 0 leaves the line out instead of reporting zero colours.
    if (result.source_colours != 0)
      lines.push_back(
          "source colours: " + status_count(result.source_colours) + " distinct" +
          (result.colours_bucketed ? " (bucketed — the image had more than the histogram tracks exactly)" : ""));
  } else if (image.painted_bytes) {
    lines.push_back(
        "output:  the source as a UV editor painted it — the file on disk does not have the paint until the image is "
        "saved");
  } else {
    lines.push_back("output:  unchanged — the file as it is; change a setting or load a profile to start");
  }
}

}  // namespace

void images_status_lines(const ImagesWorkspace& images, std::vector<std::string>& lines) {
  lines.push_back("images:  " + status_count(images.entries.size()));
  lines.push_back(std::string("busy:    ") + (images_busy(images) ? "yes" : "no"));
  if (const ImageEntry* active = active_image(images))
    lines.push_back("active:  " + active->name + " — " + status_count(active->size.width) + "×" +
                    status_count(active->size.height) + ", " + core::format_byte_size(source_file_size(*active)));
}

void image_result_status_lines(const ImagesWorkspace& images, std::vector<std::string>& lines) {
  const ImageEntry* active = active_image(images);
  // After a failed run the result held is an older one: the failure is what the settings give now.
  if (active != nullptr && active->error) lines.push_back("error:   " + *active->error);
  else if (active != nullptr && active->result) result_lines(images, *active, lines);
}

}  // namespace vantolin::ui
