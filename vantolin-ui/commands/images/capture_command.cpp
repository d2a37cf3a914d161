// capture.region: the real pixels of one image, before or after, cropped and magnified into a PNG.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "vantolin-core/image/capture.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/images/save_format.h"

namespace vantolin::ui {

namespace {

struct Pixels {
  SharedBytes rgba;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// What each side shows: before is the unpainted source; after is the result only once the
// group was changed, so an untouched image captures its source.
Pixels side_pixels(const ImagesWorkspace& images, const ImageEntry& entry, bool before) {
  const Pixels source{entry.source_pixels, entry.size.width, entry.size.height};
  if (before) return entry.before_pixels ? Pixels{entry.before_pixels, entry.size.width, entry.size.height} : source;
  if (entry.result && group_changed(images, entry)) {
    const PreviewFacts facts = preview_facts(*entry.result);
    if (facts.pixels) return Pixels{facts.pixels, facts.width, facts.height};
  }
  return source;
}

}  // namespace

CommandOutcome capture_region_command(App& app, Host&, const CommandArgs& args) {
  const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
  if (!id) return failed(id.error());
  const ImageEntry* entry = find_image(app.images, *id);
  if (entry == nullptr) return failed("No image with id \"" + image_id_text(*id) + "\".");
  const std::string side(arg_str(args, "side").value_or("after"));
  // The pixels of an older result are not what the settings give after a failed run.
  if (side == "after" && entry->error) return failed(entry->name + ": " + *entry->error);
  const Pixels pixels = side_pixels(app.images, *entry, side == "before");
  if (!pixels.rgba || pixels.rgba->size() < pixels.width * pixels.height * 4)
    return failed("the image has no pixels to capture");

  core::CaptureOptions options;
  options.x = arg_number_unless_nan(args, "x");
  options.y = arg_number_unless_nan(args, "y");
  options.w = arg_number_unless_nan(args, "w");
  options.h = arg_number_unless_nan(args, "h");
  if (const auto zoom = arg_number_unless_nan(args, "zoom")) options.scale = std::clamp(*zoom, 1.0, 16.0);
  core::CaptureRegion region = core::crop_scale_capture(*pixels.rgba, pixels.width, pixels.height, options);

  auto png = core::encodeRgba8(region.pixels, std::uint32_t(region.width), std::uint32_t(region.height), 6);
  if (!png) return failed(png.error());

  std::string text = side + ": " + std::to_string(region.region_width) + "×" + std::to_string(region.region_height) +
                     " at (" + std::to_string(region.x) + "," + std::to_string(region.y) + ") of " +
                     std::to_string(pixels.width) + "×" + std::to_string(pixels.height) + " · " +
                     (region.scale == 1 ? std::string("1:1") : std::to_string(region.scale) + "× nearest");
  if (region.capped) text += " · CROPPED to fit the size budget (never downscaled)";
  CommandOutput output;
  output.text = std::move(text);
  output.image = CommandImage{std::move(*png), std::uint32_t(region.width), std::uint32_t(region.height)};
  output.file_name = "capture.png";
  return done(std::move(output));
}

}  // namespace vantolin::ui
