// The adjust, alpha, dither and output commands: their reports, and the patches of the four
// sections with the colour texts checked and the Bayer size refused unless it is a power of two.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/number_text.h"
#include "vantolin-core/common/js_space.h"
#include "vantolin-core/common/settings/enum_text.h"
#include "vantolin-core/common/settings/image_number_fields.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/image_summaries.h"
#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/commands/registry/settings_patch.h"

namespace vantolin::ui {

namespace {

std::string number(double x) { return core::js_number_to_string(x); }
const char* on_off(bool on) { return on ? "on" : "off"; }
const char* true_false(bool on) { return on ? "true" : "false"; }

// The newline goes before each line except the first, so replies can append their own closing
// line.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

// Takes the digits without the leading #, which callers strip first. Short forms such as fff and
// forms with alpha fail on the length.
bool six_hex_digits(std::string_view text) {
  if (text.size() != 6) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// Copies just the flags that were given. A given false is written too, which is how a flag is
// switched off, while a missing one leaves the saved value.
void put_flags(nlohmann::json& patch, const CommandArgs& args, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (const std::optional<bool> flag = arg_bool(args, key)) patch[key] = *flag;
}

// Shared by both replies of output_set_command, so the saved and the edited settings read the
// same.
std::string output_report(const core::OutputSettings& o) {
  return joined({"format:         " + core::serial_name(o.format), "pngLevel:       " + number(o.pngLevel),
                 std::string("tgaRle:         ") + true_false(o.tgaRle),
                 std::string("tgaColorMapped: ") + true_false(o.tgaColorMapped),
                 "jpegQuality:    " + number(o.jpegQuality), "webpQuality:    " + number(o.webpQuality),
                 std::string("webpLossless:   ") + true_false(o.webpLossless),
                 std::string("webpSmallest:   ") + true_false(o.webpSmallest)});
}

}  // namespace

// Prints all values even when adjusting is off, or when ao or zenith is off, so stored strengths
// stay visible.
CommandOutcome adjust_get_command(App& app, Host&, const CommandArgs&) {
  const core::AdjustSettings& a = current_image_settings(app.images).adjust;
  return done(joined({
      std::string("enabled:     ") + (a.enabled ? "yes" : "no"),
      "brightness:  " + number(a.brightness),
      "contrast:    " + number(a.contrast),
      "saturation:  " + number(a.saturation),
      "tint:        " + a.tint + " at " + number(a.tintStrength),
      std::string("ao:          ") + on_off(a.ao) + " — strength " + number(a.aoStrength) + ", distance " +
          number(a.aoDistance) + ", " + number(a.aoSamples) + " rays",
      std::string("zenith:      ") + on_off(a.zenith) + " — strength " + number(a.zenithStrength) + ", reach " +
          number(a.zenithReach),
      "summary:     " + describe_adjust(a),
  }));
}

// Merges a patch over a copy of the saved section. Checks that can fail come before the merge, so
// a refused tint leaves all settings as they were, including those named in the same call.
CommandOutcome adjust_set_command(App& app, Host&, const CommandArgs& args) {
  const core::AdjustSettings before = current_image_settings(app.images).adjust;
  nlohmann::json patch = nlohmann::json::object();
  // Resets the colour controls only; ao and zenith keep their values. It runs first so that values
  // given in the same call replace the defaults: reset with contrast 0.2 clears the rest and keeps
  // 0.2.
  if (arg_bool(args, "reset") == true) {
    patch["brightness"] = 0.0;
    patch["contrast"] = 0.0;
    patch["saturation"] = 1.0;
    patch["tint"] = "#ffffff";
    patch["tintStrength"] = 0.5;
  }
  put_clamped(patch, args,
              {&core::kAdjustBrightness, &core::kAdjustContrast, &core::kAdjustSaturation, &core::kAdjustTintStrength,
               &core::kAdjustAoStrength, &core::kAdjustAoDistance, &core::kAdjustZenithStrength,
               &core::kAdjustZenithReach, &core::kAdjustAoSamples});
  put_flags(patch, args, {"ao", "zenith"});
  if (const std::optional<std::string_view> tint = arg_str(args, "tint")) {
    // Surrounding space and a missing # are accepted, and the stored form is always # with
    // lower-case digits: " FF8800 " becomes #ff8800.
    const std::string_view trimmed = core::js_trim(*tint);
    const std::string_view digits = trimmed.starts_with('#') ? trimmed.substr(1) : trimmed;
    if (!six_hex_digits(digits)) return failed("tint must be #rrggbb; got '" + std::string(trimmed) + "'");
    patch["tint"] = "#" + core::ascii_lower(digits);
  }
  // Any change, including a bare reset, switches adjusting on unless enabled is given. The test
  // for an empty patch must therefore follow all the other writes.
  if (const std::optional<bool> enabled = arg_bool(args, "enabled")) patch["enabled"] = *enabled;
  else if (!patch.empty()) patch["enabled"] = true;

  const std::optional<core::AdjustSettings> merged = apply_section_patch(app.images, before, patch, "adjust");
  if (!merged) return done("Nothing to change.");
  return done("Adjust → " + describe_adjust(*merged) + ". Call app.wait before reading the result.");
}

// Lists the value of each mode together with the mode it belongs to, whichever mode is active.
CommandOutcome alpha_get_command(App& app, Host&, const CommandArgs&) {
  const core::AlphaSettings& a = current_image_settings(app.images).alpha;
  return done(
      joined({"mode:      " + core::serial_name(a.mode), "threshold: " + number(a.threshold) + "  (binary mode)",
              "levels:    " + number(a.levels) + "  (full mode)", "matte:     " + a.matte + "  (opaque mode)"}));
}

// Setting a threshold, level count or matte does not change the mode; that happens only when a
// mode is given.
CommandOutcome alpha_set_command(App& app, Host&, const CommandArgs& args) {
  const core::AlphaSettings before = current_image_settings(app.images).alpha;
  nlohmann::json patch = nlohmann::json::object();
  if (const std::optional<std::string_view> mode = arg_str(args, "mode")) patch["mode"] = std::string(*mode);
  put_clamped(patch, args, {&core::kAlphaThreshold, &core::kAlphaLevels});
  if (const std::optional<std::string_view> matte = arg_str(args, "matte")) {
    const std::string_view trimmed = core::js_trim(*matte);
    const bool hashed = trimmed.starts_with('#');
    // A missing # is added as for the tint, but the digits keep their case: FF8800 is stored as
    // #FF8800.
    if (!six_hex_digits(hashed ? trimmed.substr(1) : trimmed))
      return failed("\"" + std::string(trimmed) + "\" is not a #rrggbb colour");
    patch["matte"] = hashed ? std::string(trimmed) : "#" + std::string(trimmed);
  }
  // Only whether something was merged matters here, as the reply quotes no values.
  if (!apply_section_patch(app.images, before, patch, "alpha")) return done("Nothing to change.");
  return done("Alpha updated. Call app.wait before reading the result.");
}

CommandOutcome dither_get_command(App& app, Host&, const CommandArgs&) {
  const core::DitherSettings& d = current_image_settings(app.images).dither;
  // While linked, alpha follows the main strength, so the report shows that and not the stored
  // alpha value: strength 0.75 with a stored 0.2 prints 75% twice.
  const double alpha = d.linkAlpha ? d.strength : d.alphaStrength;
  std::vector<std::string> lines{
      "method:        " + core::serial_name(d.method),
      "strength:      " + core::js_to_fixed(d.strength * 100, 0) + "%",
      "alphaStrength: " + core::js_to_fixed(alpha * 100, 0) + "%" + (d.linkAlpha ? " (linked)" : ""),
  };
  // The matrix matters only to Bayer and the serpentine order only to the remaining methods, so
  // None shows neither.
  if (d.method == core::DitherMethod::Bayer) {
    const std::string side = std::to_string(core::bayer_matrix_size(d.matrix));
    lines.push_back("matrix:        " + side + "×" + side);
  } else if (d.method != core::DitherMethod::None) {
    lines.push_back(std::string("serpentine:    ") + on_off(d.serpentine));
  }
  return done(joined(lines));
}

// Unlike cropping and resizing, this section has no enabled switch to infer; the method None takes
// that part.
CommandOutcome dither_set_command(App& app, Host&, const CommandArgs& args) {
  const core::DitherSettings before = current_image_settings(app.images).dither;
  nlohmann::json patch = nlohmann::json::object();
  if (const std::optional<std::string_view> method = arg_str(args, "method")) patch["method"] = std::string(*method);
  put_clamped(patch, args, {&core::kDitherStrength, &core::kDitherAlphaStrength});
  // A separate alpha strength would go unused while the link is on, so giving one breaks the link.
  // If linkAlpha is among the arguments, the decision is left to the next line.
  if (patch.contains("alphaStrength") && !(args.is_object() && args.contains("linkAlpha"))) patch["linkAlpha"] = false;
  put_flags(patch, args, {"linkAlpha"});
  if (const std::optional<double> matrix = arg_number(args, "matrix")) {
    // Compared as a double: a NaN or a huge value never reaches an integer conversion.
    const double side = js_round(*matrix);
    // The value is rounded before the test, so 7.6 passes as 8 while 3 is refused. Nothing has
    // been applied at this point, so a refusal leaves the saved settings alone.
    if (side != 2 && side != 4 && side != 8 && side != 16) return failed("matrix must be 2, 4, 8 or 16");
    // The cast is exact, since only 2, 4, 8 and 16 get this far.
    patch["matrix"] = static_cast<std::uint64_t>(side);
  }
  put_flags(patch, args, {"serpentine"});
  if (!apply_section_patch(app.images, before, patch, "dither")) return done("Nothing to change.");
  return done("Dither updated. Call app.wait before reading the result.");
}

// Doubles as the report: with nothing to change it prints the saved settings, otherwise the merged
// ones and a reminder to wait.
CommandOutcome output_set_command(App& app, Host&, const CommandArgs& args) {
  const core::OutputSettings before = current_image_settings(app.images).output;
  nlohmann::json patch = nlohmann::json::object();
  if (const std::optional<std::string_view> format = arg_str(args, "format")) patch["format"] = std::string(*format);
  put_clamped(patch, args, {&core::kOutputPngLevel, &core::kOutputJpegQuality, &core::kOutputWebpQuality});
  put_flags(patch, args, {"tgaRle", "tgaColorMapped", "webpLossless", "webpSmallest"});
  const std::optional<core::OutputSettings> merged = apply_section_patch(app.images, before, patch, "output");
  if (!merged) return done(output_report(before));
  return done(output_report(*merged) + "\nCall app.wait before reading the size or capturing.");
}

}  // namespace vantolin::ui
