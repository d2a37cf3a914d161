// Describing a profile section by section, as profile.show prints it.
#include "vantolin-ui/commands/registry/describe_profile.h"

#include <cmath>
#include <initializer_list>

#include "foundation/number_text.h"
#include "vantolin-core/common/settings/json_value_text.h"
#include "vantolin-ui/commands/registry/image_summaries.h"

namespace vantolin::ui {
namespace {

// Writes a profile as nine labelled lines of text. The image sections are read straight from their
// settings structs, one helper per line, and each helper returns its line without the label. The
// mesh and animation sections are stored as JSON: they are parsed into their settings type,
// written back to JSON and read by key path, and their helpers include the label. Resize, crop,
// adjust and palette print "off" when disabled, and a missing mesh or animation section prints a
// "none" line.
std::string num(double x) { return core::js_number_to_string(x); }
// Turns a fraction into a whole percentage without the sign, which the caller adds: 0.5 gives
// "50".
std::string percent(double fraction) { return core::js_to_fixed(fraction * 100, 0); }

std::string resize_line(const core::ResizeSettings& resize) {
  if (!resize.enabled) return "off";
  std::string out = num(resize.width) + "×" + num(resize.height) + ", " + core::serial_name(resize.filter);
  // The blend is shown for Lanczos alone, with two decimals: 0.5 prints as "0.50".
  if (resize.filter == core::ResizeFilter::Lanczos) out += " blend " + core::js_to_fixed(resize.blend, 2);
  return out;
}

std::string crop_line(const core::CropSettings& crop) {
  if (!crop.enabled) return "off";
  // Manual mode shows the four side values; otherwise the margin and alpha threshold are shown
  // instead.
  if (crop.mode == core::CropMode::Manual)
    return "manual, L" + num(crop.left) + " T" + num(crop.top) + " R" + num(crop.right) + " B" + num(crop.bottom);
  return "auto, " + num(crop.margin) + "px margin, alpha above " + num(crop.alphaThreshold);
}

std::string palette_line(const core::PaletteSettings& palette) {
  if (!palette.enabled) return "off";
  std::string out = num(palette.size) + " entries, " + core::serial_name(palette.source) + ", " +
                    core::serial_name(palette.method) + ", " + core::serial_name(palette.space) + ", alphaWeight " +
                    num(palette.alphaWeight);
  // Nothing is appended when all the weights are neutral, since the summary is then none.
  if (const std::optional<std::string> weights = describe_palette_weights(palette)) out += ", " + *weights;
  return out;
}

std::string alpha_line(const core::AlphaSettings& alpha) {
  std::string out = core::serial_name(alpha.mode);
  if (alpha.mode == core::AlphaMode::Binary) out += " (threshold " + num(alpha.threshold) + ")";
  // The level count appears only below 256: 16 adds " (16 levels)", 256 adds nothing.
  if (alpha.mode == core::AlphaMode::Full && alpha.levels < 256) out += " (" + num(alpha.levels) + " levels)";
  return out;
}

int bayer_size(core::BayerMatrix matrix) {
  switch (matrix) {
    case core::BayerMatrix::S2: return 2;
    case core::BayerMatrix::S4: return 4;
    case core::BayerMatrix::S8: return 8;
    case core::BayerMatrix::S16: return 16;
  }
  // Reached only by a value outside the four cases above. An enumerator added without its own case
  // would also print as 4×4.
  return 4;
}

std::string dither_line(const core::DitherSettings& dither) {
  std::string out = core::serial_name(dither.method) + ", " + percent(dither.strength) + "%";
  if (dither.method == core::DitherMethod::Bayer) {
    const std::string n = std::to_string(bayer_size(dither.matrix));
    out += ", " + n + "×" + n;
  }
  // When linked, the alpha figure is the main strength and alphaStrength is ignored: strength 0.5
  // with alphaStrength 0.2 prints "alpha 50% (linked)".
  out += ", alpha " + percent(dither.linkAlpha ? dither.strength : dither.alphaStrength) + "%";
  if (dither.linkAlpha) out += " (linked)";
  return out;
}

std::string output_line(const core::OutputSettings& output) {
  std::string webp;
  // webpSmallest takes precedence over webpLossless, and the quality is still shown because the
  // lossy candidate uses it.
  if (output.webpSmallest) webp = "smallest of lossless and q" + num(output.webpQuality);
  else if (output.webpLossless) webp = "lossless";
  else webp = "q" + num(output.webpQuality);
  // The options of PNG, TGA, JPEG and WebP are all printed, whichever format is chosen.
  return core::serial_name(output.format) + "; png level " + num(output.pngLevel) + ", tga " +
         (output.tgaRle ? "RLE" : "raw") + (output.tgaColorMapped ? " colour-mapped" : "") + ", jpeg q" +
         num(output.jpegQuality) + ", webp " + webp;
}

// Lets callers write the keys in braces. The span views the list's array, which lives until the
// call ends, and the result is a copy, so nothing refers to the array afterwards.
nlohmann::json at(const nlohmann::json& value, std::initializer_list<std::string_view> keys) {
  return json_path_value(value, std::span<const std::string_view>(keys.begin(), keys.size()));
}
// A missing key comes back as null and so prints as "undefined".
std::string text_at(const nlohmann::json& value, std::initializer_list<std::string_view> keys) {
  return json_value_report_text(at(value, keys));
}
// A missing key or a value of another type counts as false; the type test comes first because
// get<bool> throws on a non-boolean.
bool is_true(const nlohmann::json& value) { return value.is_boolean() && value.get<bool>(); }

std::string mesh_line(const core::Profile& profile) {
  const std::string none = "mesh:    (none — models keep the defaults, and their textures are left alone in a batch)";
  if (!profile.has_mesh()) return none;
  const std::optional<core::OptimizeSettings> mesh = core::OptimizeSettings::from_json(profile.mesh);
  // A section that does not parse prints the same line as one that is absent.
  if (!mesh) return none;
  // The values below come from the parsed settings written out again, not from the profile's raw
  // JSON.
  const nlohmann::json json = mesh->to_json();
  const nlohmann::json ratio = at(json, {"ratio"});
  // A ratio that is not a number prints as "keep 0%".
  const double keep = ratio.is_number() ? ratio.get<double>() * 100 : 0;
  // Rounded half up, as Math.round does.
  const double fraction = keep - std::floor(keep);
  // A ratio of 0.125 gives 12.5, whose fraction of 0.5 rounds it up to 13.
  const double rounded = std::floor(keep) + (fraction >= 0.5 ? 1 : 0);
  const std::string draco =
      is_true(at(json, {"draco", "enabled"})) ? "level " + text_at(json, {"draco", "compressionLevel"}) : "off";
  const std::string normals = is_true(at(json, {"normals", "enabled"})) ? text_at(json, {"normals", "method"}) : "off";
  return "mesh:    keep " + num(rounded) + "%, error " + text_at(json, {"error"}) + ", lockBorder " +
         (is_true(at(json, {"lockBorder"})) ? "on" : "off") + "; draco " + draco + "; normals " + normals;
}

std::string anim_line(const core::Profile& profile) {
  const std::string none = "anim:    (none)";
  if (!profile.has_animation()) return none;
  const std::optional<core::AnimationOptimizeSettings> animation =
      core::AnimationOptimizeSettings::from_json(profile.animation);
  if (!animation) return none;
  const nlohmann::json json = animation->to_json();
  // Key reduction is mentioned only when it is off, and quantized rotations only when they are on.
  return "anim:    rot " + text_at(json, {"rotDeg"}) + "°, pos " + text_at(json, {"posRel"}) + ", scl " +
         text_at(json, {"sclEps"}) + (is_true(at(json, {"decimate"})) ? "" : ", key reduction off") +
         (is_true(at(json, {"quantizeRotations"})) ? ", quantized rotations" : "");
}

}  // namespace

nlohmann::json json_path_value(const nlohmann::json& value, std::span<const std::string_view> keys) {
  // The pointer walks the nested objects without copying them; only the value at the end is
  // copied. With no keys the whole value is returned.
  const nlohmann::json* at = &value;
  for (std::string_view key : keys) {
    // Arrays and scalars cannot be entered, so a path through one gives null, just like a missing
    // key or a stored null.
    if (!at->is_object()) return nullptr;
    const auto found = at->find(key);
    if (found == at->end()) return nullptr;
    at = &*found;
  }
  return *at;
}

std::string json_value_report_text(const nlohmann::json& value) {
  if (value.is_null()) return "undefined";
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return core::js_number_to_string(value.get<double>());
  if (value.is_string()) return value.get<std::string>();
  return core::json_value_text(value);
}

// The mesh and animation helpers carry their own padded labels, so a change of label width has to
// be made there too.
std::string describe_profile(const core::Profile& profile) {
  const core::Settings& s = profile.settings;
  return "resize:  " + resize_line(s.resize) + "\ncrop:    " + crop_line(s.crop) +
         "\nadjust:  " + describe_adjust(s.adjust) + "\npalette: " + palette_line(s.palette) +
         "\nalpha:   " + alpha_line(s.alpha) + "\ndither:  " + dither_line(s.dither) +
         "\noutput:  " + output_line(s.output) + "\n" + mesh_line(profile) + "\n" + anim_line(profile);
}

}  // namespace vantolin::ui
