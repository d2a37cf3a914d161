// The environment-map commands: the EnvMaps conversion set, converted and described, saved to a
// path or sent to Images.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/number_text.h"
#include "vantolin-core/image/envmap/envmap_fields.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/registry/cube_layout_args.h"
#include "vantolin-ui/commands/registry/image_summaries.h"
#include "vantolin-ui/commands/registry/image_target.h"

namespace vantolin::ui {

namespace {

using core::Projection;

// Any word but cube and angular is equirect.
Projection projection_of(std::string_view word) { return core::parse_projection(word).value_or(Projection::Equirect); }

// The largest value, numbers only, with three decimals.
std::string peak_text(std::span<const float> values) {
  // Starting at minus infinity lets values that are all negative give their own peak: -3 and -1.5
  // print -1.500.
  float peak = -std::numeric_limits<float>::infinity();
  // NaN is tested outright because what std::max does with it depends on the order of its
  // arguments.
  for (const float v : values)
    if (!std::isnan(v)) peak = std::max(peak, v);
  return core::js_to_fixed(double(peak), 3);
}

std::string size_text(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "×" + std::to_string(height);
}

}  // namespace

CommandOutcome env_set_command(App& app, Host&, const CommandArgs& args) {
  EnvMapsWorkspace& env = app.envmaps;
  // The changes go into a copy that is stored at the end, so a cube layout argument refused on the
  // way leaves env.settings as they were.
  core::EnvMapSettings s = env.settings;
  if (const auto word = arg_str(args, "from")) {
    s.from = projection_of(*word);
    // Marks the format as chosen by hand, which env_info_command shows beside it, until detect
    // clears the mark.
    env.from_by_hand = true;
  }
  // Comes after from, so with both given the by-hand mark ends up cleared.
  if (arg_bool(args, "detect").value_or(false)) {
    env.from_by_hand = false;
    env.detected_for.reset();
  }
  // The last argument is the prefix that tells the input's layout arguments from the output's, so
  // this call and the one for toCube share one reader. A returned text means a refusal.
  if (auto refused = apply_cube_layout_args(s.fromCube, args, "from")) return failed(*refused);
  if (const auto word = arg_str(args, "to")) s.to = projection_of(*word);
  if (auto refused = apply_cube_layout_args(s.toCube, args, "to")) return failed(*refused);
  // Missing numbers leave the stored ones. The field constants are the same ones the argument
  // table is built from, so the limits are stated once.
  if (auto v = arg_clamped_u32(args, core::kEnvSize)) s.size = *v;
  if (auto v = arg_clamped(args, core::kEnvYaw)) s.yaw = *v;
  if (auto v = arg_clamped_u32(args, core::kEnvSamples)) s.samples = *v;
  env.settings = s;
  return done("EnvMaps settings set. env.info converts and describes the result.");
}

CommandOutcome env_info_command(App& app, Host&, const CommandArgs& args) {
  // The order matters here: the target is settled first, then refresh brings the conversion up to
  // date, and only then are the source, settings and result read for the text.
  if (std::optional<std::string> refused = choose_target(app.images, args, app.envmaps.source)) return failed(*refused);
  EnvMapsWorkspace& env = app.envmaps;
  env.refresh(app.images);
  // A remembered source counts only while its image is still open; otherwise the selected image is
  // described.
  std::optional<std::uint64_t> id =
      env.source && find_image(app.images, *env.source) ? env.source : app.images.selection;
  if (!id) return failed(EnvMapsWorkspace::nothing_to_convert_text(app.images));
  const ImageEntry* entry = find_image(app.images, *id);
  if (entry == nullptr) return failed("That image is not open.");
  const core::EnvMapSettings& s = env.settings;
  std::string text = "in:  " + entry->name + " " + size_text(entry->size.width, entry->size.height) + " — " +
                     std::string(core::projection_label(s.from)) +
                     (env.from_by_hand ? " (set by hand)" : " (by its proportions)");
  // Only images with float data get the float kind and the peak; for others the line stops at the
  // format.
  if (entry->hdr) text += ", " + std::string(entry->float_kind) + " floats, peak " + peak_text(entry->hdr->data);
  if (s.from == Projection::Cube) text += "\n     " + describe_cube_layout(s.fromCube);
  // Checked before the output part, which reads env.result without a test. The input text made so
  // far is dropped, and the reply is the stored error or, without one, the general text on nothing
  // to convert.
  if (!env.result) return failed(env.error.value_or(EnvMapsWorkspace::nothing_to_convert_text(app.images)));
  // The samples setting is a count per axis, hence the square: 3 means 9 samples per pixel.
  text += "\nout: " + std::string(core::projection_label(s.to)) + " " +
          size_text(env.result->width, env.result->height) + ", yaw " + core::js_number_to_string(s.yaw) + "°, " +
          std::to_string(s.samples * s.samples) + " samples per pixel, peak " + peak_text(env.result->data) + " → " +
          env.suggested_file_name(app.images, "png");
  if (s.to == Projection::Cube) text += "\n     " + describe_cube_layout(s.toCube);
  return done(std::move(text));
}

CommandOutcome env_save_command(App& app, Host& host, const CommandArgs& args) {
  // The exposure is stored in the workspace, not just passed along, so it stays for later saves
  // that leave it out.
  if (auto v = arg_clamped(args, core::kEnvExposure)) app.envmaps.exposure = float(*v);
  const std::string path(arg_str(args, "path").value_or(""));
  // The byte count in the reply is the one save_to returns; on failure its error text is passed on
  // as it is.
  core::Result<std::uint64_t> written = app.envmaps.save_to(path, host, app.images, app.image_codecs(), app.log);
  if (!written) return failed(written.error());
  return done("Saved " + path + " (" + std::to_string(*written) + " bytes).");
}

CommandOutcome env_send_command(App& app, Host&, const CommandArgs& args) {
  // A refused target ends the command before anything is sent.
  if (std::optional<std::string> refused = choose_target(app.images, args, app.envmaps.source)) return failed(*refused);
  core::Result<std::uint64_t> id = app.envmaps.send_to_images(app.images, app.image_codecs(), app.log);
  if (!id) return failed(id.error());
  return done("Sent the result to Images as " + image_id_text(*id) + ". Call app.wait before reading its result.");
}

// Rows are filled by position: help text, arguments, name, handler. The argument names must match
// the strings the handlers read, since a mismatch would leave an argument declared but unread.
std::vector<CommandSpec> envmap_commands() {
  std::vector<CommandSpec> rows;
  // The from and to cubemap arguments offer the same words, and apply_cube_layout_args reads both
  // sets; a word added to one list belongs in the other too.
  rows.push_back(
      {"Set how EnvMaps converts an environment map: from and to equirect (2:1 latitude–longitude), cube (six faces in "
       "a sheet) or angular (a light-probe disc). The input's format is read from its proportions unless --from is "
       "given. A cubemap's layout (row = 6×1, column, crossH 4×3, crossV 3×4, grid3x2), engine preset (unity, godot, "
       "unreal: axes and order), axes (yUpLeft, yUpRight, zUpLeft), face order per slot (\"+X,-X,+Y,-Y,+Z,-Z\") and "
       "turns per slot (\"0,0,0,0,0,180\", clockwise) — for the input with from…, for the output with to…. --size is "
       "the output's width (equirect), face (cube) or diameter (angular), 0 from the input; --yaw turns the "
       "environment about up, in degrees; --samples per pixel per axis (1–4).",
       {
           ArgSpec{"The input's format (sets it by hand from then on).",
                   ArgKind::one_of({"equirect", "cube", "angular"}), "from", false, false},
           ArgSpec{"Read the input's format from its proportions again.", ArgKind::boolean(), "detect", false, false},
           ArgSpec{"Input cubemap layout.", ArgKind::one_of({"row", "column", "crossH", "crossV", "grid3x2"}),
                   "fromLayout", false, false},
           ArgSpec{"Input cubemap preset.", ArgKind::one_of({"unity", "godot", "unreal"}), "fromPreset", false, false},
           ArgSpec{"Input cubemap axes.", ArgKind::one_of({"yUpLeft", "yUpRight", "zUpLeft"}), "fromWorld", false,
                   false},
           ArgSpec{"Input face per slot, e.g. +X,-X,+Y,-Y,+Z,-Z.", ArgKind::string(), "fromOrder", false, false},
           ArgSpec{"Input turn per slot, e.g. 0,0,0,0,0,180.", ArgKind::string(), "fromTurns", false, false},
           ArgSpec{"The output's format.", ArgKind::one_of({"equirect", "cube", "angular"}), "to", false, false},
           ArgSpec{"Output cubemap layout.", ArgKind::one_of({"row", "column", "crossH", "crossV", "grid3x2"}),
                   "toLayout", false, false},
           ArgSpec{"Output cubemap preset.", ArgKind::one_of({"unity", "godot", "unreal"}), "toPreset", false, false},
           ArgSpec{"Output cubemap axes.", ArgKind::one_of({"yUpLeft", "yUpRight", "zUpLeft"}), "toWorld", false,
                   false},
           ArgSpec{"Output face per slot.", ArgKind::string(), "toOrder", false, false},
           ArgSpec{"Output turn per slot.", ArgKind::string(), "toTurns", false, false},
           setting_number_spec(core::kEnvSize),
           setting_number_spec(core::kEnvYaw),
           setting_number_spec(core::kEnvSamples),
       },
       "env.set",
       env_set_command});
  // The target is described in the same words as for env.send because both handlers pass it to
  // choose_target.
  rows.push_back(
      {"Convert (an image open in Images; the selected one when no target) and describe the input and the result.",
       {
           ArgSpec{"Image id, name, or 1-based index. Omit for the selected one.", ArgKind::string(), "target", false,
                   false},
       },
       "env.info",
       env_info_command});
  // The path is the one argument in this table with both flags set; the handler itself turns a
  // missing path into an empty one and hands it to save_to.
  rows.push_back(
      {"Convert and write the result to a path, by its extension: .hdr (Radiance) or .exr (OpenEXR, half floats) at "
       "the full range, .png at the view exposure.",
       {
           ArgSpec{"Absolute path ending .hdr, .exr or .png.", ArgKind::string(), "path", true, true},
           setting_number_spec(core::kEnvExposure),
       },
       "env.save",
       env_save_command});
  rows.push_back(
      {"Convert, and open the result in Images (name_cube.png, name_equirect.png, name_angular.png), selected, to "
       "optimise and save. Sending again replaces it there and keeps its settings.",
       {
           ArgSpec{"Image id, name, or 1-based index. Omit for the selected one.", ArgKind::string(), "target", false,
                   false},
       },
       "env.send",
       env_send_command});
  return rows;
}

}  // namespace vantolin::ui
