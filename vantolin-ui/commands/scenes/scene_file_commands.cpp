// scene.save into a new or empty folder once Images has settled, scene.export to a .glb that
// is never replaced, and scene.capture of the Scenes 3D view through the off-screen capture.
#include "vantolin-ui/commands/scenes/scene_file_commands.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/host/write_failure.h"
#include "vantolin-ui/scenes/export.h"
#include "vantolin-ui/scenes/save.h"
#include "vantolin-ui/text/text.h"
#include "vantolin-ui/view3d/capture.h"
#include "vantolin-ui/view3d/widget.h"

namespace vantolin::ui {

namespace {

// Saves the open scene, exports it as .glb, or renders its 3D view to a PNG. Export does its work
// within the call. Save and capture check what they can at once and then return a deferred
// closure, which owns a small state struct and is run again for as long as it answers pending.
// Save waits for dialogs and unsettled images; capture waits for the view to draw, queues one job
// in app.captures, and then waits for its result. Refusals come back as texts in the outcome.
constexpr std::string_view kNoSceneToWrite = "no scene is open \xE2\x80\x94 app.import a scene.json first";
constexpr std::string_view kNoSceneToCapture =
    "no scene is open \xE2\x80\x94 app.import a bundle's scene.json or its folder first";
constexpr std::string_view kNoCanvas =
    "the 3D view has no size on screen \xE2\x80\x94 show the Scenes tab in 3D or Split first";
// Bounds the wait for the view to draw. Once it is spent the capture goes on with what the view
// has, so a view that never draws ends in an error instead of waiting forever.
constexpr std::uint32_t kCaptureFrameLimit = 30;

std::string not_absolute(std::string_view path) { return "\"" + std::string(path) + "\" is not an absolute path"; }

// A dialog waits, or the save would read something Images or the UV editor is not done with.
bool save_inputs_moving(const App& app) {
  return !std::holds_alternative<std::monostate>(app.scenes.pending_dialog) ||
         scene_save_must_wait(app.scenes, app.images);
}

struct SceneSaveState {
  std::string folder;
};

CommandOutcome scene_save_finish(App& app, Host& host, SceneSaveState& state) {
  // Checked on each run, since a dialog may open or an image job start between two runs. While
  // this holds, nothing is written.
  if (save_inputs_moving(app)) return pending();
  const core::ImageCodecs& codecs = app.image_codecs();
  core::Result<SceneSaveAnswer> saved = scene_save_command(app.scenes, host, state.folder, app.images, codecs, app.log);
  if (!saved) return failed(saved.error());
  // The reset below is what lets the retry happen: a dialog left in pending_dialog would make
  // save_inputs_moving true on every later run, and the command would wait on itself.
  if (saved->deferred) {
    // Nothing is written yet: take the save back and try again once it would not wait.
    app.scenes.pending_dialog = std::monostate{};
    return pending();
  }
  return done(join_texts(saved->lines, "\n"));
}

// Lives in the closure between runs. `job` means something only once `queued` is true.
struct SceneCaptureState {
  bool queued = false;
  std::uint64_t job = 0;
  std::uint64_t frame_at_start = 0;
  std::uint32_t frames_waited = 0;
};

CommandOutcome scene_capture_finish(App& app, Host&, SceneCaptureState& state) {
  const View3dState& view = app.scenes.view;
  // Runs until the job is queued, and is skipped from then on, so one command pushes one job.
  if (!state.queued) {
    state.frames_waited += 1;
    // Two more frames must be drawn before the picture is taken: started at frame count 100, it
    // goes on at 102. Failing that, the 31st run goes on anyway, as the counter is raised before
    // this test.
    if (state.frames_waited <= kCaptureFrameLimit && view.frame_count < state.frame_at_start + 2) return pending();
    // Tested after the wait, because a view that was hidden has a size only once it has been
    // drawn.
    if (!view.pixel_size || view.pixel_size->first == 0 || view.pixel_size->second == 0)
      return failed(std::string(kNoCanvas));
    if (!app.captures) return failed(kNoRendererError);
    const auto [width, height] = *view.pixel_size;
    const std::optional<std::uint64_t> selected =
        app.scenes.selected_node ? std::optional<std::uint64_t>(*app.scenes.selected_node) : std::nullopt;
    SingleViewFrame frame = single_view_frame(view, ImVec2(0, 0), ImVec2(float(width), float(height)), selected);
    frame.clear = kViewClearColor;
    state.job = app.captures->push(std::move(frame), width, height);
    state.queued = true;
  }
  // The run that queued the job also asks for its result; with none ready the command stays
  // pending. The result is either an error text or an image.
  std::optional<CaptureResult> result = app.captures->take(state.job);
  if (!result) return pending();
  if (auto* error = std::get_if<std::string>(&*result)) return failed(std::move(*error));
  core::Result<CommandOutput> png =
      encode_capture_png(std::get<CaptureImage>(std::move(*result)), [](const CaptureImage& image) {
        return std::pair<std::string, std::string>{
            "Captured the scene " + std::to_string(image.width) + "\xC3\x97" + std::to_string(image.height) + ".",
            "scene.png"};
      });
  if (!png) return failed(png.error());
  return done(std::move(*png));
}

}  // namespace

// The path's form is checked before the export is built, and the disk is looked at only once the
// export has succeeded, so a scene that cannot be exported leaves no file behind.
core::Result<std::vector<std::string>> scene_export_command(App& app, Host& host, std::string_view path) {
  if (!app.scenes.scene) return core::fail(std::string(kNoSceneToWrite));
  if (!std::filesystem::path(path).is_absolute()) return core::fail(not_absolute(path));
  // The ending is compared in lower case, so "Room.GLB" is accepted.
  if (!lower_case(std::string(path)).ends_with(".glb")) return core::fail("the path has to end in .glb");
  core::Result<core::SceneExport> exported = export_scene_glb(app.scenes, app.images);
  if (!exported) return core::fail(exported.error());
  if (host.exists(path))
    return core::fail(std::string(path) + " already exists \xE2\x80\x94 a command never overwrites");
  // Never replaces what appeared since the look either.
  if (core::Result<void> written = host.write_new_file(path, exported->glb); !written) {
    // This exact text means the file appeared after the look above. It is passed on as it is,
    // while other failures are wrapped by could_not_write.
    if (written.error() == std::string(path) + " already exists") return core::fail(written.error());
    return core::fail(could_not_write(path, written.error()));
  }
  // Notes are logged only after the file is written, so a failed export leaves none of them in the
  // log.
  std::vector<std::string> lines;
  for (const std::string& note : exported->warnings) {
    app.log.push(core::LogLevel::Warning, note);
    lines.push_back(note);
  }
  lines.push_back(exported_scene_line(*exported, path));
  app.log.push(core::LogLevel::Info, lines.back());
  return lines;
}

CommandOutcome scene_save(App& app, Host&, const CommandArgs& args) {
  if (!app.scenes.scene) return failed(std::string(kNoSceneToWrite));
  const std::string dir(arg_str(args, "dir").value_or(""));
  // An omitted dir becomes the empty string, which is not absolute and is refused here, before
  // anything is deferred.
  if (!std::filesystem::path(dir).is_absolute()) return failed(not_absolute(dir));
  return deferred(
      [state = SceneSaveState{dir}](App& app, Host& host) mutable { return scene_save_finish(app, host, state); });
}

CommandOutcome scene_export(App& app, Host& host, const CommandArgs& args) {
  core::Result<std::vector<std::string>> lines = scene_export_command(app, host, arg_str(args, "path").value_or(""));
  if (!lines) return failed(lines.error());
  return done(join_texts(*lines, "\n"));
}

CommandOutcome scene_capture(App& app, Host&, const CommandArgs&) {
  if (!app.scenes.scene) return failed(std::string(kNoSceneToCapture));
  app.workspace = app.openers.scene_tab;
  // The UV editor alone leaves no 3D view to capture.
  if (app.scenes.view_mode == 1) app.scenes.view_mode = 2;
  // The frame count is taken after the tab and view mode are switched, so the frames waited for
  // are ones drawn from then on.
  return deferred([state = SceneCaptureState{false, 0, app.scenes.view.frame_count, 0}](App& app, Host& host) mutable {
    return scene_capture_finish(app, host, state);
  });
}

// The help texts promise absolute paths, a .glb ending and no overwriting. The handlers enforce
// the path rules themselves, so a change to either side needs the other.
std::vector<CommandSpec> scene_file_commands() {
  std::vector<CommandSpec> rows;
  rows.push_back(
      {"Save the open scene bundle into a new or empty directory, and report how many files came back "
       "byte-identical. Textures re-made in Images are written as ZORB. Never overwrites: the app's Save "
       "Scene As\xE2\x80\xA6 does that, after asking.",
       {ArgSpec{"Absolute path of a directory that does not exist yet or is empty.", ArgKind::string(), "dir", true,
                true}},
       "scene.save",
       scene_save});
  rows.push_back(
      {"Write the open scene as a .glb for other tools \xE2\x80\x94 geometry, UVs, vertex colours, materials "
       "and textures as the 3D view shows them; no skeletons or clips. Never overwrites an existing file.",
       {ArgSpec{"Absolute path of a .glb that does not exist yet.", ArgKind::string(), "path", true, true}},
       "scene.export",
       scene_export});
  rows.push_back(
      {"Render the Scenes 3D view as it stands to a PNG (agent: image; console: saved). Shows the Scenes "
       "tab, and the 3D half if the UV editor had the column. Textures re-made in Images are drawn as "
       "their result. A scaled render \xE2\x80\x94 judge texture pixels in Images with capture.region.",
       {},
       "scene.capture",
       scene_capture});
  return rows;
}

}  // namespace vantolin::ui
