// The SDF commands: an image's distance-field settings set and reported, the field previewed as a
// shader draws it, and saved as its grey PNG.
#include "vantolin-ui/commands/sdf/sdf_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "foundation/number_text.h"
#include "sdf/sdf.h"
#include "vantolin-core/common/settings/sdf_fields.h"
#include "vantolin-core/common/settings/sdf_settings.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/image_target.h"

namespace vantolin::ui {

namespace {

// Handles four commands on one image's distance field, all of which settle the target image first
// and stop if that is refused. Setting then edits a copy of the image's settings and applies it
// whole, and ends with the same report that the info command gives. The report and the preview
// refresh the workspace before they read its field, so they describe the current settings. The
// preview reads the field's stored values, while the report measures its distances. This constant
// bounds each side of the preview, in pixels.
constexpr std::uint64_t kPreviewSide = 2048;

// The workspace's image while it is open, else the selected image (which may be closed).
std::optional<std::uint64_t> sdf_image_id(const App& app) {
  if (app.sdf.source && find_image(app.images, *app.sdf.source)) return app.sdf.source;
  // Returned without a check that it is open, so callers look the id up with find_image and handle
  // null.
  return app.images.selection;
}

// An absent argument, or a word that names no value of the enum, leaves the field as it was.
template <core::SettingsEnum E>
void set_word(E& field, const CommandArgs& args, std::string_view key) {
  if (const auto word = arg_str(args, key))
    if (const std::optional<E> value = core::visit_variant_notation<E>(*word)) field = *value;
}

// A number argument clamped to its field's range; true when it was given.
bool set_number(double& field, const CommandArgs& args, const core::SdfNumberField& number) {
  // Key and limits come from the same SdfNumberField that the argument rows are built from, so a
  // name can't differ between the two.
  const std::optional<double> v = arg_clamped(args, number.key, number.minimum, number.maximum);
  if (v) field = *v;
  return v.has_value();
}

// The same, truncated to a whole number.
template <class Whole>
void set_whole(Whole& field, const CommandArgs& args, const core::SdfNumberField& number) {
  // The limits are cast to unsigned, so a field used here must have a minimum of zero or more.
  if (auto v = arg_clamped_u32(args, number.key, std::uint32_t(number.minimum), std::uint32_t(number.maximum)))
    field = Whole(*v);
}

// The shortest text that reads back as the same 32-bit float.
std::string float_text(float v) {
  // Fixed notation of a finite float takes fewer than 64 characters, even for the smallest ones.
  // to_chars writes no terminator, so the string is built from the end pointer.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

std::string three_decimals(float v) {
  // Infinity does reach this point: when no distance has been counted, the report's lowest is
  // still inf and its highest -inf.
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return core::js_to_fixed(double(v), 3);
}

core::Result<std::string> sdf_report(App& app) {
  app.sdf.refresh(app.images);
  const std::optional<std::uint64_t> id = sdf_image_id(app);
  if (!id) return core::fail(SdfWorkspace::no_image_text(app.images));
  const ImageEntry* entry = find_image(app.images, *id);
  if (entry == nullptr) return core::fail("That image is not open.");
  std::string text = entry->name + " " + std::to_string(entry->size.width) + "×" + std::to_string(entry->size.height) +
                     ": " + describe_sdf(entry->settings.sdf, entry->size.width, entry->size.height);
  // Without a field there are two outcomes: a recorded error fails the report, and otherwise the
  // settings line alone is a complete answer.
  if (!app.sdf.field) {
    if (app.sdf.error) return core::fail(*app.sdf.error);
    return text;
  }
  const SdfField& field = *app.sdf.field;
  // Starting at opposite infinities lets the first counted distance set both ends.
  float lowest = std::numeric_limits<float>::infinity(), highest = -lowest;
  std::uint64_t inside = 0;
  for (const float d : field.distance.values) {
    if (std::isnan(d)) continue;
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
    // Zero lies on the edge and counts as inside: distances -1, 0 and 2.5 give 2 inside and a
    // range of -1.000 to 2.500. A NaN is skipped here but still belongs to the total of texels
    // printed below.
    inside += d >= 0;
  }
  text += "\nfield: " + std::to_string(field.width) + "×" + std::to_string(field.height) + ", " +
          std::to_string(field.levels) + " levels, " + std::to_string(field.distance.upscale) +
          "× high resolution per texel; distances " + three_decimals(lowest) + " to " + three_decimals(highest) +
          " texels; " + std::to_string(inside) + " of " + std::to_string(field.width * field.height) + " texels inside";
  for (const std::string& note : field.distance.notes) text += "\nnote: " + note;
  return text;
}

CommandOutcome report_outcome(App& app) {
  core::Result<std::string> report = sdf_report(app);
  if (!report) return failed(report.error());
  return done(std::move(*report));
}

}  // namespace

CommandOutcome sdf_set_command(App& app, Host&, const CommandArgs& args) {
  if (std::optional<std::string> refused = choose_target(app.images, args, app.sdf.source, true))
    return failed(*refused);
  // Starts from defaults and is replaced by the image's own settings unless --reset is given. The
  // other arguments are then laid over either one, so a reset can be combined with new values in
  // one command.
  core::SdfSettings s;
  if (!arg_bool(args, "reset").value_or(false)) {
    const std::optional<std::uint64_t> id = sdf_image_id(app);
    if (const ImageEntry* entry = id ? find_image(app.images, *id) : nullptr) s = entry->settings.sdf;
  }
  if (auto v = arg_bool(args, "enabled")) s.enabled = *v;
  set_word(s.output, args, "output");
  set_word(s.channel, args, "channel");
  if (auto v = arg_bool(args, "invert")) s.invert = *v;
  set_word(s.mask, args, "mask");
  set_number(s.threshold, args, core::kSdfThreshold);
  set_whole(s.upscale, args, core::kSdfUpscale);
  set_word(s.method, args, "method");
  set_word(s.downscale, args, "downscale");
  // The spread first, so that an explicit side wins over it.
  if (set_number(s.inside, args, core::kSdfSpread)) s.outside = s.inside;
  // With --spread 8 --inside 4, both sides first become 8 and then inside becomes 4, leaving
  // outside at 8, provided these values lie within the fields' ranges.
  set_number(s.inside, args, core::kSdfInside);
  set_number(s.outside, args, core::kSdfOutside);
  set_number(s.edge, args, core::kSdfEdge);
  set_whole(s.levels, args, core::kSdfLevels);
  set_whole(s.width, args, core::kSdfWidth);
  set_whole(s.height, args, core::kSdfHeight);
  set_whole(s.padding, args, core::kSdfPadding);
  set_whole(s.plane_bits, args, core::kSdfPlaneBits);
  // The image is touched only here, once all arguments have been read into the copy. If the report
  // after it fails, the settings have already been applied.
  if (core::Result<void> applied = app.sdf.apply_to_image(app.images, s); !applied) return failed(applied.error());
  return report_outcome(app);
}

CommandOutcome sdf_info_command(App& app, Host&, const CommandArgs& args) {
  if (std::optional<std::string> refused = choose_target(app.images, args, app.sdf.source, true))
    return failed(*refused);
  return report_outcome(app);
}

CommandOutcome sdf_preview_command(App& app, Host&, const CommandArgs& args) {
  if (std::optional<std::string> refused = choose_target(app.images, args, app.sdf.source, true))
    return failed(*refused);
  SdfWorkspace& sdf = app.sdf;
  // These three are stored in the workspace, so an omitted one keeps its last value.
  if (auto v = arg_clamped(args, "threshold", 0, 1)) sdf.preview_threshold = float(*v);
  if (auto v = arg_clamped(args, "softness", 0, 0.5)) sdf.preview_softness = float(*v);
  if (auto v = arg_clamped_u32(args, "zoom", 1, 64)) sdf.preview_zoom = *v;
  sdf.refresh(app.images);
  if (!sdf.field) return failed(sdf.error.value_or(SdfWorkspace::no_image_text(app.images)));
  const SdfField& field = *sdf.field;
  // Zoom is lowered until both sides fit: a 300×200 field at 8 would be 2400 wide, at 7 still
  // 2100, so it is drawn at 6. It never goes below 1, so a field larger than the limit is drawn at
  // its own size. The 64-bit n keeps the products from overflowing, and the stored zoom is not
  // changed.
  std::uint64_t n = std::max<std::uint32_t>(sdf.preview_zoom, 1);
  while (n >= 2 && (n * field.width > kPreviewSide || n * field.height > kPreviewSide)) --n;
  const ::sdf::RgbaImage preview = ::sdf::render_sdf_preview(field.values, field.width, field.height, std::uint32_t(n),
                                                             sdf.preview_threshold, sdf.preview_softness);
  core::Result<std::vector<std::uint8_t>> png =
      core::encodeRgba8(preview.pixels, std::uint32_t(preview.width), std::uint32_t(preview.height), 6);
  if (!png) return failed(png.error());
  CommandOutput out;
  // Reports the zoom really used, which may be lower than the one asked for.
  out.text = std::to_string(field.width) + "×" + std::to_string(field.height) + " field at " + std::to_string(n) +
             "× (" + std::to_string(preview.width) + "×" + std::to_string(preview.height) + "), threshold " +
             float_text(sdf.preview_threshold) + ", softness " + float_text(sdf.preview_softness);
  out.image = CommandImage{std::move(*png), std::uint32_t(preview.width), std::uint32_t(preview.height)};
  out.file_name = "sdf-preview.png";
  return done(std::move(out));
}

CommandOutcome sdf_save_command(App& app, Host& host, const CommandArgs& args) {
  if (std::optional<std::string> refused = choose_target(app.images, args, app.sdf.source, true))
    return failed(*refused);
  const std::string path(arg_str(args, "path").value_or(""));
  core::Result<std::uint64_t> written = app.sdf.write_png(std::filesystem::path(path), host, app.images, app.log);
  if (!written) return failed(written.error());
  return done("Saved " + path + " (" + std::to_string(*written) + " bytes).");
}

}  // namespace vantolin::ui
