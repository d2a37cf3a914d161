// view.shading, view.grey, light.get, light.set and the camera commands: the 3D viewers' render mode,
// grey material, light levels and camera, with their table rows.
#include "vantolin-ui/commands/viewers/viewer_commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/models/model_commands.h"

namespace vantolin::ui {

namespace {

// Builds the table rows for the 3D viewer commands and carries out the render mode, grey, light
// and camera ones. The handlers look the viewer up afresh on each call, through the workspace
// seams in App, and keep no state of their own. Render mode, grey and light commands take
// current_viewer, which can fall back to a viewer that is not showing. Camera commands take
// ready_viewer, which needs the shown workspace to have something open. Either lookup can give
// null, and the handlers then return kViewerNotReady before touching any viewer state.
ArgSpec arg(std::string name, ArgKind kind, std::string description, bool required = false) {
  return ArgSpec{std::move(description), std::move(kind), std::move(name), required, false};
}

// Differs from choice_arg only in the required flag, which is set afterwards on the spec that it
// returns.
ArgSpec required_choice(std::string name, const std::vector<std::string_view>& words, std::string description) {
  ArgSpec spec = choice_arg(std::move(name), words, std::move(description));
  spec.required = true;
  return spec;
}

// The initializer is positional and follows the field order of CommandSpec, description first,
// while the parameters run name first. Swapping two strings here would still compile.
CommandSpec row(std::string name, std::string description, std::vector<ArgSpec> args, CommandHandler handler) {
  return CommandSpec{std::move(description), std::move(args), std::move(name), handler, false};
}

// Order matters: the index of a word is cast straight to RenderMode, so a new or moved word has to
// keep in step with that enum.
constexpr std::array<std::string_view, 4> kShadingWords{"shaded", "unlit", "wireframe", "overlay"};

// The viewer keeps one pair of levels for Pbr and another for other shading models, so changing
// the model also changes which levels light.get prints and light.set writes. Within a pair, index
// 0 is the sun and index 1 the ambient level. The result is a reference into the viewer, so writes
// through it take effect there.
std::array<double, 2>& light_pair(ViewerState& viewer) {
  return viewer.lights[viewer.shading == ShadingModel::Pbr ? 1 : 0];
}

std::string light_text(ViewerState& viewer) {
  const std::array<double, 2>& pair = light_pair(viewer);
  return "sun " + format_short_number(pair[0]) + ", ambient " + format_short_number(pair[1]);
}

// An absent key, a value that is not a number and arguments that are not an object all give 0. The
// key is checked before it is indexed, because a lookup in const arguments cannot insert a missing
// one.
double number_or_zero(const CommandArgs& args, std::string_view key) {
  const auto* value = args.is_object() && args.contains(key) ? &args[std::string(key)] : nullptr;
  return value && value->is_number() ? value->get<double>() : 0;
}

std::string vec3_text(const std::array<double, 3>& v) {
  return format_short_number(v[0]) + " " + format_short_number(v[1]) + " " + format_short_number(v[2]);
}

// Where the camera stands now, with no orbit, pan or zoom still to come.
void place_camera(ViewerState& viewer, std::array<double, 3> eye, std::array<double, 3> target) {
  viewer.set_camera(eye);
  // Set after set_camera, which is given only the eye, so that this target is the one that stands.
  viewer.camera.target = target;
}

}  // namespace

const WorkspaceSeam* shown_viewer_seam(const App& app) {
  const WorkspaceSeam* seam = find_workspace(app.workspaces, app.workspace);
  // A seam without a viewer callback counts as none, so callers may call seam->viewer on a
  // non-null result without testing it again.
  return seam && seam->viewer ? seam : nullptr;
}

ViewerState* shown_viewer(App& app) {
  const WorkspaceSeam* seam = shown_viewer_seam(app);
  return seam ? &seam->viewer(app) : nullptr;
}

bool viewer_ready(const App& app) {
  const WorkspaceSeam* seam = shown_viewer_seam(app);
  // A workspace that supplies no viewer_ready callback is treated as not ready, which keeps the
  // camera commands off it.
  return seam && seam->viewer_ready && seam->viewer_ready(app);
}

ViewerState* current_viewer(App& app) {
  if (ViewerState* shown = shown_viewer(app)) return shown;
  // Reached when the shown tab has no viewer, so render mode and lights can be changed from
  // another tab. Readiness is not asked here.
  for (const WorkspaceSeam& seam : app.workspaces)
    if (seam.viewer) return &seam.viewer(app);
  return nullptr;
}

ViewerState* ready_viewer(App& app) {
  ViewerState* viewer = shown_viewer(app);
  return viewer && viewer_ready(app) ? viewer : nullptr;
}

std::vector<CommandSpec> viewer_commands() {
  std::vector<CommandSpec> rows;
  rows.push_back(row("view.shading", "Set the 3D viewer's render mode (Vantolin 1.x's view.set).",
                     {required_choice("mode", {kShadingWords.begin(), kShadingWords.end()}, "Render mode.")},
                     view_shading_command));
  rows.push_back(row("view.grey", "Toggle the debug neutral-grey material in the 3D viewer.",
                     {arg("on", ArgKind::boolean(), "Enable grey material.", true)}, view_grey_command));
  rows.push_back(row("light.get", "Print the 3D preview sun and ambient light levels.", {}, light_get_command));
  // The range texts are split after the en dash because a hex escape takes in every hex digit that
  // follows: joined up, the 4 or 1 would become part of the \x93 escape.
  rows.push_back(row("light.set", "Set 3D preview light levels (white). Affects the shaded view.",
                     {arg("sun", ArgKind::number(),
                          "Directional sun intensity (0\xE2\x80\x93"
                          "4)."),
                      arg("ambient", ArgKind::number(),
                          "Ambient intensity (0\xE2\x80\x93"
                          "1).")},
                     light_set_command));
  // The choices come from kCameraPresets, the same table that camera_preset_command searches, so a
  // preset added there is offered and found without a change here.
  std::vector<std::string_view> presets;
  for (const CameraPreset& preset : kCameraPresets) presets.push_back(preset.word);
  rows.push_back(row("camera.preset", "Frame the 3D camera from a preset angle.",
                     {required_choice("preset", presets, "Camera preset.")}, camera_preset_command));
  rows.push_back(row("camera.get", "Print the 3D camera position and target.", {}, camera_get_command));
  rows.push_back(row(
      "camera.set", "Set the 3D camera position (and optional target) in world units.",
      {arg("px", ArgKind::number(), "Position X.", true), arg("py", ArgKind::number(), "Position Y.", true),
       arg("pz", ArgKind::number(), "Position Z.", true), arg("tx", ArgKind::number(), "Target X (default 0)."),
       arg("ty", ArgKind::number(), "Target Y (default 0)."), arg("tz", ArgKind::number(), "Target Z (default 0).")},
      camera_set_command));
  rows.push_back(row("capture.single",
                     "Render one side of the 3D viewer to a PNG (agent: returned as an image; console: saved to disk).",
                     {choice_arg("side", {"after", "before"}, "Which side to render (default after)."),
                      arg("width", ArgKind::number(), "Output width in pixels (default canvas width)."),
                      arg("height", ArgKind::number(), "Output height in pixels (default canvas height).")},
                     capture_single_command));
  rows.push_back(row("capture.split",
                     "Render the 3D viewer before|after side by side to a PNG (agent: image; console: saved).",
                     {arg("width", ArgKind::number(), "Total output width in pixels (default canvas width)."),
                      arg("height", ArgKind::number(), "Output height in pixels (default canvas height).")},
                     capture_split_command));
  return rows;
}

CommandOutcome view_shading_command(App& app, Host&, const CommandArgs& args) {
  const std::string word(arg_str(args, "mode").value_or("shaded"));
  const auto found = std::find(kShadingWords.begin(), kShadingWords.end(), word);
  // The position in the table is the mode number: "wireframe" gives 2. A word that is not in the
  // table gives 0, the same as "shaded".
  const std::size_t mode = found == kShadingWords.end() ? 0 : std::size_t(found - kShadingWords.begin());
  ViewerState* viewer = current_viewer(app);
  if (!viewer) return failed(std::string(kViewerNotReady));
  viewer->render_mode = static_cast<RenderMode>(mode);
  return done("View mode set to " + word + ".");
}

CommandOutcome view_grey_command(App& app, Host&, const CommandArgs& args) {
  const bool on = arg_bool(args, "on").value_or(false);
  ViewerState* viewer = current_viewer(app);
  if (!viewer) return failed(std::string(kViewerNotReady));
  viewer->grey = on ? 1 : 0;
  return done(std::string("Grey material ") + (on ? "on" : "off") + ".");
}

CommandOutcome light_get_command(App& app, Host&, const CommandArgs&) {
  ViewerState* viewer = current_viewer(app);
  if (!viewer) return failed(std::string(kViewerNotReady));
  return done(light_text(*viewer));
}

CommandOutcome light_set_command(App& app, Host&, const CommandArgs& args) {
  ViewerState* found = current_viewer(app);
  if (!found) return failed(std::string(kViewerNotReady));
  ViewerState& viewer = *found;
  // Bound by reference, so the assignments below change the viewer itself and the reply then
  // prints the levels now in force.
  std::array<double, 2>& pair = light_pair(viewer);
  // Each level is written only when arg_clamped gives a value, so setting the sun alone leaves the
  // ambient level as it was.
  if (const std::optional<double> sun = arg_clamped(args, "sun", 0, 4)) pair[0] = *sun;
  if (const std::optional<double> ambient = arg_clamped(args, "ambient", 0, 1)) pair[1] = *ambient;
  return done(light_text(viewer));
}

CommandOutcome camera_preset_command(App& app, Host&, const CommandArgs& args) {
  ViewerState* viewer = ready_viewer(app);
  if (!viewer) return failed(std::string(kViewerNotReady));
  const std::optional<std::string_view> word = arg_str(args, "preset");
  // The first preset stands in when no word is given or none matches, so chosen is never null.
  const CameraPreset* chosen = &kCameraPresets.front();
  for (const CameraPreset& preset : kCameraPresets)
    if (word && preset.word == *word) chosen = &preset;
  // As the workspace's own buttons do: it says what its presets frame.
  const WorkspaceSeam* seam = shown_viewer_seam(app);
  // seam cannot be null here: ready_viewer found its viewer through the same shown_viewer_seam
  // lookup. The viewer_reach callback is optional, and without it a default CameraReach is used.
  viewer->set_camera(*chosen, seam->viewer_reach ? seam->viewer_reach(app) : CameraReach{});
  return done("Camera: " + std::string(word.value_or("")) + ".");
}

CommandOutcome camera_get_command(App& app, Host&, const CommandArgs&) {
  ViewerState* viewer = ready_viewer(app);
  if (!viewer) return failed(std::string(kViewerNotReady));
  return done("pos " + vec3_text(viewer->camera.eye) + "  target " + vec3_text(viewer->camera.target));
}

CommandOutcome camera_set_command(App& app, Host&, const CommandArgs& args) {
  const std::array<double, 3> eye{number_or_zero(args, "px"), number_or_zero(args, "py"), number_or_zero(args, "pz")};
  // Left-out target coordinates become 0 and do not keep their current values. With px 1, py 2 and
  // pz 5 alone, the eye is (1, 2, 5) and the camera is aimed at the origin.
  const std::array<double, 3> target{number_or_zero(args, "tx"), number_or_zero(args, "ty"),
                                     number_or_zero(args, "tz")};
  ViewerState* viewer = ready_viewer(app);
  if (!viewer) return failed(std::string(kViewerNotReady));
  place_camera(*viewer, eye, target);
  return done("Camera set.");
}

}  // namespace vantolin::ui
