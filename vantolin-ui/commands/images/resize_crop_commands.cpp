// The resize and crop commands: their reports, and the patches of the two sections with the
// aspect completion and the crop mode hints.
#include <optional>
#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/common/settings/enum_text.h"
#include "vantolin-core/common/settings/image_number_fields.h"
#include "vantolin-core/image/pipeline/cache.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_summaries.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/commands/registry/settings_patch.h"

namespace vantolin::ui {

namespace {

std::string number(double x) { return core::js_number_to_string(x); }

// Puts the newline before each line except the first, so the report has no trailing newline and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

// The selected open image's source size, the reference of --scale and of the aspect ratio.
std::optional<PixelSize> reference_size(const ImagesWorkspace& images) {
  // No selection and a selection whose image cannot be found both give nothing. The caller then
  // refuses a scale, or takes the ratio from the saved size.
  if (!images.selection) return std::nullopt;
  const ImageEntry* entry = find_image(images, *images.selection);
  if (entry == nullptr) return std::nullopt;
  return entry->size;
}

// Tells whether the argument was given as a number, whatever its value, so a margin of 0 still
// counts.
bool has_number(const CommandArgs& args, std::string_view key) { return arg_number(args, key).has_value(); }

// Describes the crop that the latest result really used, not the current settings. A missing
// image, a missing result, a result of another kind and a result made with crop off all read as
// not processed.
std::string crop_result_line(const ImagesWorkspace& images, std::uint64_t id) {
  const ImageEntry* entry = find_image(images, id);
  if (entry == nullptr || !entry->result) return "not processed yet";
  const auto* preview = std::get_if<ImagePreview>(&*entry->result);
  if (preview == nullptr) return "not processed yet";
  const core::CropBox& box = preview->output.crop;
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  switch (box.state) {
    case core::CropState::Found:
      // The box is given in the pixels of the image it was cut from, for example "120×80 at (4, 6)
      // of 128×96".
      return n(box.width) + "×" + n(box.height) + " at (" + n(box.x) + ", " + n(box.y) + ") of " + n(box.image_width) +
             "×" + n(box.image_height);
    case core::CropState::Empty:
      return "nothing above the threshold — kept all " + n(box.image_width) + "×" + n(box.image_height);
    // Leaves the switch for the shared answer below it.
    case core::CropState::Off: break;
  }
  return "not processed yet";
}

}  // namespace

// Shows the shared settings only, so it needs no target image.
CommandOutcome resize_get_command(App& app, Host&, const CommandArgs&) {
  const core::ResizeSettings& r = current_image_settings(app.images).resize;
  std::vector<std::string> lines;
  lines.push_back(std::string("enabled:     ") + (r.enabled ? "yes" : "no"));
  lines.push_back("size:        " + number(r.width) + "×" + number(r.height) +
                  (r.lockAspect ? " (aspect locked)" : ""));
  lines.push_back("filter:      " + core::serial_name(r.filter));
  // Blend and lobes are printed only for Lanczos, and B and C only for Bicubic, since the report
  // shows a parameter just with its own filter.
  if (r.filter == core::ResizeFilter::Lanczos) {
    lines.push_back("blend:       " + core::js_to_fixed(r.blend, 2) + "  (0 = separable, 1 = non-separable)");
    lines.push_back("lobes:       " + number(r.lobes));
  }
  if (r.filter == core::ResizeFilter::Bicubic)
    lines.push_back("cubic:       B=" + core::js_to_fixed(r.cubicB, 3) + " C=" + core::js_to_fixed(r.cubicC, 3));
  lines.push_back("edges:       " + core::serial_name(r.edge));
  lines.push_back(std::string("linearLight: ") + (r.linearLight ? "on" : "off"));
  lines.push_back(std::string("prefilter:   ") + (r.prefilter ? "allowed" : "exact path forced"));
  lines.push_back(std::string("deringAlpha: ") + (r.deringAlpha ? "on" : "off (coverage may ring)"));
  return done(joined(lines));
}

// Builds a patch in order of precedence: scale first, then explicit sides over it, then the
// missing side from the aspect ratio. The patch is merged over the saved section at the end, and
// the reply describes the merged settings.
CommandOutcome resize_set_command(App& app, Host&, const CommandArgs& args) {
  // A copy, because it serves as the base of the merge and as the fallback for the lock and the
  // ratio.
  const core::ResizeSettings before = current_image_settings(app.images).resize;
  const std::optional<PixelSize> reference = reference_size(app.images);
  nlohmann::json patch = nlohmann::json::object();
  bool size_set = false;

  const std::optional<double> scale = arg_number(args, "scale");
  if (scale) {
    // A scale has no meaning without a source size, so this fails before anything is changed.
    if (!reference) return failed("--scale needs a loaded image to measure against");
    // After the clamp to 0.01 to 4, each side is rounded and held to at least 1. A 1001×500 source
    // at 0.5 becomes 501×250, and a side of 10 at 0.01 rounds to 0 and is raised to 1.
    const double s = js_clamp(*scale, 0.01, 4);
    patch["width"] = at_least_one(js_round(reference->width * s));
    patch["height"] = at_least_one(js_round(reference->height * s));
    size_set = true;
  }
  const std::optional<double> width = arg_number(args, core::kResizeWidth.argument_name());
  const std::optional<double> height = arg_number(args, core::kResizeHeight.argument_name());
  // Clamped at 1 with no top, then rounded: the same as rounding first, since 1 is whole.
  if (width) patch["width"] = clamp_to(core::kResizeWidth, *width);
  // Overwrites the height from the scale, as the line above does for the width, so a scale and a
  // width together keep the scaled height.
  if (height) patch["height"] = clamp_to(core::kResizeHeight, *height);
  size_set = size_set || width || height;

  const std::optional<bool> lock = arg_bool(args, "lockAspect");
  // Completes the other side only when exactly one was given, no scale was used and the lock
  // holds. A lock given in this call decides before the saved one.
  if (!scale && lock.value_or(before.lockAspect) && width.has_value() != height.has_value()) {
    // The ratio comes from the selected image, or from the saved size when there is none. For a
    // 1920×1080 source, a width of 960 gives a height of 540.
    const double base_width = reference ? reference->width : before.width;
    const double base_height = reference ? reference->height : before.height;
    // A zero height would make the division meaningless, so the ratio falls back to square.
    const double ratio = base_height > 0 ? base_width / base_height : 1;
    // Reads the side back from the patch, so the ratio is applied to the clamped value and not to
    // the raw argument.
    if (width) patch["height"] = at_least_one(js_round(patch["width"].get<double>() / ratio));
    else patch["width"] = at_least_one(js_round(ratio * patch["height"].get<double>()));
  }

  // An explicit enabled wins; without one, any change of size switches resizing on. Changing just
  // the filter or a flag leaves the switch as it was.
  if (const std::optional<bool> enabled = arg_bool(args, "enabled")) patch["enabled"] = *enabled;
  else if (size_set) patch["enabled"] = true;
  // Written only when given, so a saved lock used for the ratio above is not touched.
  if (lock) patch["lockAspect"] = *lock;
  for (const char* key : {"filter", "edge"})
    if (const std::optional<std::string_view> word = arg_str(args, key)) patch[key] = std::string(*word);
  put_clamped(patch, args, {&core::kResizeBlend, &core::kResizeLobes});
  for (const char* key : {"linearLight", "prefilter", "deringAlpha"})
    if (const std::optional<bool> flag = arg_bool(args, key)) patch[key] = *flag;

  // Gives back the merged settings, or nothing when there was no change to make.
  const std::optional<core::ResizeSettings> merged = apply_section_patch(app.images, before, patch, "resize");
  if (!merged) return done("Nothing to change.");
  if (!merged->enabled) return done("Resize off (each image keeps its source size).");
  const std::string blend =
      merged->filter == core::ResizeFilter::Lanczos ? " blend " + core::js_to_fixed(merged->blend, 2) : "";
  return done("Resize → " + number(merged->width) + "×" + number(merged->height) + ", " +
              core::serial_name(merged->filter) + blend + ". Call app.wait before reading the result.");
}

// When crop is off the report ends after its first line, before the target is looked at, so a
// wrong target goes unnoticed in that case.
CommandOutcome crop_get_command(App& app, Host&, const CommandArgs& args) {
  const core::CropSettings& c = current_image_settings(app.images).crop;
  std::vector<std::string> lines;
  lines.push_back(std::string("enabled:   ") + (c.enabled ? "yes" : "no"));
  if (!c.enabled) return done(joined(lines));
  lines.push_back("mode:      " + core::serial_name(c.mode));
  if (c.mode == core::CropMode::Auto) {
    lines.push_back("margin:    " + number(c.margin) + " output px");
    lines.push_back("alpha:     keep pixels above " + number(c.alphaThreshold));
  } else {
    lines.push_back("insets:    L" + number(c.left) + " T" + number(c.top) + " R" + number(c.right) + " B" +
                    number(c.bottom) + " (output px)");
  }
  std::string result = "not processed yet";
  // With no images open the settings can still be reported, so the target is resolved only when
  // there is something to find. Once images are open, a target that cannot be resolved fails the
  // command.
  if (!app.images.entries.empty()) {
    const core::Result<std::uint64_t> id = resolve_image_target(app.images, target_arg(args));
    if (!id) return failed(id.error());
    result = crop_result_line(app.images, *id);
  }
  lines.push_back("result:    " + result);
  return done(joined(lines));
}

// Lets the caller leave out the mode and the switch, and infers both from which numbers were
// given.
CommandOutcome crop_set_command(App& app, Host&, const CommandArgs& args) {
  const core::CropSettings before = current_image_settings(app.images).crop;
  nlohmann::json patch = nlohmann::json::object();
  const std::optional<std::string_view> mode = arg_str(args, "mode");
  if (mode) patch["mode"] = std::string(*mode);
  put_clamped(patch, args,
              {&core::kCropMargin, &core::kCropAlphaThreshold, &core::kCropLeft, &core::kCropTop, &core::kCropRight,
               &core::kCropBottom});

  // Margin and threshold belong to the automatic mode, the four insets to the manual one. Presence
  // is tested on the arguments, so an inset of 0 still hints at manual.
  const bool auto_hint = has_number(args, "margin") || has_number(args, "alphaThreshold");
  const bool manual_hint =
      has_number(args, "left") || has_number(args, "top") || has_number(args, "right") || has_number(args, "bottom");
  // Infers the mode only when the hints point one way: a margin alone selects auto and a left
  // inset alone selects manual. With both kinds or neither, the saved mode stays, and a given mode
  // is never overridden.
  if (!mode && auto_hint != manual_hint) patch["mode"] = auto_hint ? "auto" : "manual";
  // Any hint or a mode switches cropping on, unless enabled is given, so enabled false with a
  // margin stores the margin and keeps crop off.
  if (const std::optional<bool> enabled = arg_bool(args, "enabled")) patch["enabled"] = *enabled;
  else if (auto_hint || manual_hint || mode) patch["enabled"] = true;

  const std::optional<core::CropSettings> merged = apply_section_patch(app.images, before, patch, "crop");
  if (!merged) return done("Nothing to change.");
  if (!merged->enabled) return done("Crop off (the whole image is kept).");
  // Uses the merged mode, so the reply is right even when the mode came from the saved settings.
  if (merged->mode == core::CropMode::Manual)
    return done("Crop → manual, L" + number(merged->left) + " T" + number(merged->top) + " R" + number(merged->right) +
                " B" + number(merged->bottom) + ". Call app.wait before reading the result.");
  return done("Crop → auto, " + number(merged->margin) + "px margin, alpha above " + number(merged->alphaThreshold) +
              ". Call app.wait, then crop.get to see the rectangle.");
}

}  // namespace vantolin::ui
