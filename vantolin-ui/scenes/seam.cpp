// The Scenes workspace's seam: its playback clock, busy test, opener and answers.
#include "vantolin-ui/scenes/seam.h"

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/lib.h"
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
#include "vantolin-ui/scenes/ui/viewport.h"

namespace vantolin::ui {

namespace {

const core::ImageCodecs& codecs_of(const App& app) { return app.codecs ? *app.codecs : core::codecless_codecs(); }

}  // namespace

WorkspaceSeam scenes_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::Scenes;
  seam.word = "Scenes";
  seam.update = [](App& app, Host& host, double now) {
    advance_scene_playback(app.scenes, now);
    // After the Images and Models updates: the diffuse choices and the paint state first, then this frame's hand-back.
    scene_texture_chooser(app.scenes, host, app.images, codecs_of(app), app.log);
    if (app.codecs) sync_scene_textures(app.scenes, app.images, *app.codecs, app.log);
  };
  seam.panels = scenes_viewport;
  seam.lays_out_whole_area = true;
  seam.busy = [](const App& app) { return scenes_busy(app.scenes); };
  seam.status = [](const App& app, std::vector<std::string>& lines) {
    scenes_status_lines(app.scenes, app.images, lines);
  };
  seam.status_place = 1;  // next after Images in the report
  seam.animating = [](const App& app) { return app.scenes.scene && app.scenes.playback && app.scenes.playback->playing; };
  seam.openers = [](Openers& openers) {
    openers.scene = [](App& app, Host& host, const Path& path) {
      const std::uint64_t before = app.scenes.scene_generation;
      confirm_open_scene(app.scenes, host, path, app.images, codecs_of(app), app.log);
      return app.scenes.scene_generation != before || scenes_busy(app.scenes);
    };
  };
  seam.reply_handlers = [](ReplyHandlers& to) {
    to.scene_save_folder = [](App& app, Host& host, std::uint64_t id, const std::optional<Path>& folder) {
      confirm_overwrite_original(app.scenes, id, folder, host, app.images, codecs_of(app), app.log);
    };
    to.scene_export = [](App& app, Host& host, std::uint64_t id, const std::optional<Path>& path) {
      on_scene_export_reply(app.scenes, id, path, host, app.images, app.log);
    };
    to.scene_overlay = [](App& app, Host& host, std::uint64_t id, const std::optional<Path>& path) {
      on_scene_overlay_reply(app.scenes, id, path, host, app.images, codecs_of(app), app.log);
    };
    to.scene_confirm = [](App& app, Host& host, std::uint64_t id, bool yes) {
      on_scene_confirm_reply(app.scenes, id, yes, host, app.images, codecs_of(app), app.log);
    };
    to.scene_quit = [](App& app, Host& host, const dialog::Confirmed& answer) {
      on_scene_quit_reply(app.scenes, answer, host);
    };
    to.scene_pack = [](App& app, Host& host, std::uint64_t id, const std::vector<Path>& paths) {
      on_scene_pack_reply(app.scenes, id, paths, host, app.log, SceneOpening{app.images, codecs_of(app)});
    };
  };
  seam.asker = RequestOwner::Scenes;
  seam.on_reply = [](App& app, Host& host, std::uint64_t id, DialogReply& reply) {
    const ReplyHandlers& to = app.reply_handlers;
    const bool pack_split = app.scenes.pack_request && app.scenes.pack_request->id == id;
    if (auto* saved = std::get_if<dialog::SavePicked>(&reply))
      return call_handler(to.scene_export, app, host, id, saved->path);
    if (auto* folder = std::get_if<dialog::FolderPicked>(&reply)) {
      if (!pack_split) return call_handler(to.scene_save_folder, app, host, id, folder->path);
      std::vector<Path> paths;
      if (folder->path) paths.push_back(*folder->path);
      return call_handler(to.scene_pack, app, host, id, paths);
    }
    if (auto* file = std::get_if<dialog::FilePicked>(&reply))
      return call_handler(to.scene_overlay, app, host, id, file->path);
    if (auto* files = std::get_if<dialog::FilesPicked>(&reply); files && pack_split)
      return call_handler(to.scene_pack, app, host, id, files->paths);
    if (auto* confirmed = std::get_if<dialog::Confirmed>(&reply)) {
      if (std::holds_alternative<scene_dialog::ConfirmQuit>(app.scenes.pending_dialog))
        return call_handler(to.scene_quit, app, host, *confirmed);
      return call_handler(to.scene_confirm, app, host, id, confirmed->yes);
    }
  };
  return seam;
}

}  // namespace vantolin::ui
