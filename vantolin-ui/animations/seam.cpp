// The Animations workspace's seam: its frame update, busy test, playback, opener and answers.
#include "vantolin-ui/animations/seam.h"

#include "vantolin-ui/animations/busy.h"
#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/export.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/preview_draw.h"
#include "vantolin-ui/animations/status.h"
#include "vantolin-ui/animations/ui/layout.h"
#include "vantolin-ui/animations/update.h"
#include "vantolin-ui/animations/ui/menu.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/recipe_actions.h"
#include "vantolin-ui/commands/animations/anim_commands.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/view3d/capture.h"

namespace vantolin::ui {

// Fills in the record of callbacks through which the application drives the Animations workspace.
// The lambdas capture nothing: each reads its state from the App it is handed, so the record holds
// no pointer into a particular App. Each frame goes through update, while the busy, exporting and
// animating tests report on the same workspace state. Dialog answers come back later through
// on_reply, which routes them by the kind of reply and the request id.
WorkspaceSeam animations_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::Animations;
  seam.word = "Animations";
  seam.commands = add_anim_commands;
  seam.update = [](App& app, Host& host, double now) {
    // The update gets plain pointers to the other workspaces, the codecs and the host; ownership
    // stays with the App and the caller.
    animations_update(app.animations, now, AnimationsAround{&app.models, &app.images, app.codecs.get(), &host},
                      app.log);
  };
  seam.busy = [](const App& app) { return animations_busy(app.animations); };
  seam.status = [](const App& app, std::vector<std::string>& lines) { animations_status_lines(app.animations, lines); };
  seam.status_place = 3;  // after the models in the report
  // Exporting is answered apart from busy, so a running export can be told from other work.
  seam.exporting = [](const App& app) { return animations_exporting(app.animations); };
  // Playback asks for the next frame at once, for smooth motion.
  seam.animating = [](const App& app) { return app.animations.selected && app.animations.playing; };
  seam.openers = [](Openers& openers) {
    openers.clip_tab = Workspace::Animations;
    openers.clip = [](App& app, std::span<const std::uint8_t> bytes, const std::string& name,
                      const Path& path) -> core::Result<void> {
      // The incoming span is only a view of the caller's bytes, so a vector of its own is made for
      // the clip. Of the outcome only the error is passed on; the opened value is dropped.
      auto opened =
          open_clip_glb(app.animations, name, path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), app.log);
      if (!opened) return core::fail(opened.error());
      return core::ok();
    };
  };
  seam.compare = animations_top_strip;
  seam.top_bar = [](App& app, Host&, RowFlow& flow) { animations_menu(app.animations, flow); };
  seam.recipe_asset = [](const App& app) {
    return selected_recipe_asset(app.animations.clips, app.animations.selected, "clip", "No clip selected.");
  };
  seam.viewer = [](App& app) -> ViewerState& { return app.animations.viewer; };
  seam.viewer_ready = [](const App& app) { return !app.animations.clips.empty(); };
  // What was framed on opening, as the preset buttons frame.
  seam.viewer_reach = [](const App& app) { return app.animations.view_reach; };
  // The clip preview's pair, posed at the playhead as the viewer draws it.
  seam.viewer_models = [](App& app) {
    // Stays empty when there is no clip draw to prepare, so the caller gets a pair with nothing in
    // it.
    ViewerModels out;
    if (std::optional<ClipDraw> draw = prepare_clip_draw(app.animations, &app.images)) {
      out.before = draw->before;
      out.after = draw->after;
      out.before_lines = draw->before_lines;
      out.after_lines = draw->after_lines;
    }
    return out;
  };
  seam.panels = animations_workspace_ui;
  seam.lays_out_whole_area = true;
  seam.request_start = kAnimationsRequestStart;
  // A reply holds one kind of answer, so at most one branch runs. A reply of another kind is
  // ignored.
  seam.on_reply = [](App& app, Host& host, std::uint64_t id, DialogReply& reply) {
    if (auto* saved = std::get_if<dialog::SavePicked>(&reply))
      return on_clip_save_reply(app.animations, id, saved->path, host, app.log);
    if (auto* folder = std::get_if<dialog::FolderPicked>(&reply)) {
      // The files of the open models go along with the chosen folder. Models without a path have
      // no file and are skipped.
      std::vector<std::filesystem::path> models;
      for (const ModelEntry& model : app.models.models)
        if (model.path) models.emplace_back(*model.path);
      return on_clips_export_folder(app.animations, id, folder->path, models, host, app.log);
    }
    // Files are opened only when the id is that of the import request this workspace made; another
    // request's files are left alone.
    if (auto* files = std::get_if<dialog::FilesPicked>(&reply); files && app.animations.import_request == id)
      return open_chosen_clips(app, host, files->paths);
  };
  return seam;
}

}  // namespace vantolin::ui
