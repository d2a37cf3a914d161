// The Scenes workspace's seam: its playback clock, busy test, opener and answers.
#include "vantolin-ui/scenes/seam.h"

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/scenes/scene_commands.h"
#include "vantolin-ui/commands/scenes/scene_file_commands.h"
#include "vantolin-ui/commands/scenes/scene_pack_commands.h"
#include "vantolin-ui/scenes/busy.h"
#include "vantolin-ui/scenes/diffuse.h"
#include "vantolin-ui/scenes/export.h"
#include "vantolin-ui/scenes/open.h"
#include "vantolin-ui/scenes/pack_split.h"
#include "vantolin-ui/scenes/picked_files.h"
#include "vantolin-ui/scenes/quit.h"
#include "vantolin-ui/scenes/save.h"
#include "vantolin-ui/scenes/status.h"
#include "vantolin-ui/scenes/texture_sync.h"
#include "vantolin-ui/scenes/ui/top_bar.h"
#include "vantolin-ui/scenes/ui/viewport.h"

namespace vantolin::ui {

namespace {}  // namespace

// Fills a record of callbacks through which the app drives the Scenes workspace without knowing
// its parts. The lambdas capture nothing and get the App on each call, so the seam holds no scene
// state of its own. Per frame, update moves playback, settles the texture choices, then syncs
// textures with Images. Dialog answers enter through on_reply, which picks a handler from the
// reply's type and from what the scene state says was asked.
WorkspaceSeam scenes_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::Scenes;
  seam.word = "Scenes";
  seam.commands = [] { return command_families({scene_commands(), scene_pack_commands(), scene_file_commands()}); };
  seam.update = [](App& app, Host& host, double now) {
    advance_scene_playback(app.scenes, now);
    // After the Images and Models updates: the diffuse choices and the paint state first, then this frame's hand-back.
    scene_texture_chooser(app.scenes, host, app.images, app.image_codecs(), app.log);
    // Syncing is skipped in a frame where app.codecs is not set; playback and the texture chooser
    // still run.
    if (app.codecs) sync_scene_textures(app.scenes, app.images, *app.codecs, app.log);
  };
  seam.panels = scenes_viewport;
  // A profile applies to the open scene's textures as one group.
  seam.settings_group = [](const App& app) -> std::optional<std::string> {
    if (!app.scenes.scene) return std::nullopt;
    return scene_group_key(*app.scenes.scene);
  };
  seam.top_bar = [](App& app, Host& host, RowFlow& flow) { scenes_top_bar(app.scenes, app.images, host, flow); };
  seam.lays_out_whole_area = true;
  seam.busy = [](const App& app) { return scenes_busy(app.scenes); };
  seam.status = [](const App& app, std::vector<std::string>& lines) {
    scenes_status_lines(app.scenes, app.images, lines);
  };
  seam.status_place = 1;  // next after Images in the report
  seam.animating = [](const App& app) {
    return app.scenes.scene && app.scenes.playback && app.scenes.playback->playing;
  };
  seam.openers = [](Openers& openers) {
    openers.scene_tab = Workspace::Scenes;
    openers.scene = [](App& app, Host& host, const Path& path) {
      // The opener answers true if the call changed the generation or left Scenes busy, so an open
      // that is still working when the call returns counts as taken.
      const std::uint64_t before = app.scenes.scene_generation;
      confirm_open_scene(app.scenes, host, path, app.images, app.image_codecs(), app.log);
      return app.scenes.scene_generation != before || scenes_busy(app.scenes);
    };
  };
  seam.request_start = kScenesRequestStart;
  seam.on_reply = [](App& app, Host& host, std::uint64_t id, DialogReply& reply) {
    // Folder and file-list replies can belong to a pack split or to another question, and the id
    // tells which. It is read before any handler runs, since a handler may change pack_request.
    const bool pack_split = app.scenes.pack_request && app.scenes.pack_request->id == id;
    const auto pack = [&](const std::vector<Path>& paths) {
      on_scene_pack_reply(app.scenes, id, paths, host, app.log, SceneOpening{app.images, app.image_codecs()});
    };
    if (auto* saved = std::get_if<dialog::SavePicked>(&reply))
      return on_scene_export_reply(app.scenes, id, saved->path, host, app.images, app.log);
    if (auto* folder = std::get_if<dialog::FolderPicked>(&reply)) {
      if (!pack_split)
        return confirm_overwrite_original(app.scenes, id, folder->path, host, app.images, app.image_codecs(), app.log);
      std::vector<Path> paths;
      // A picker closed without a choice gives no path; the pack handler is still called, with an
      // empty list.
      if (folder->path) paths.push_back(*folder->path);
      return pack(paths);
    }
    if (auto* file = std::get_if<dialog::FilePicked>(&reply))
      return on_scene_overlay_reply(app.scenes, id, file->path, host, app.images, app.image_codecs(), app.log);
    if (auto* files = std::get_if<dialog::FilesPicked>(&reply); files && pack_split) return pack(files->paths);
    if (auto* confirmed = std::get_if<dialog::Confirmed>(&reply)) {
      // Confirmed replies serve several questions. The pending dialog is tested for the quit
      // question first, as the general handler below would otherwise take that answer too.
      if (std::holds_alternative<scene_dialog::ConfirmQuit>(app.scenes.pending_dialog))
        return on_scene_quit_reply(app.scenes, *confirmed, host);
      return on_scene_confirm_reply(app.scenes, id, confirmed->yes, host, app.images, app.image_codecs(), app.log);
    }
  };
  return seam;
}

}  // namespace vantolin::ui
