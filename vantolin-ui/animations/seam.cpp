// The Animations workspace's seam: its busy test, playback, opener and answers.
#include "vantolin-ui/animations/seam.h"

#include "vantolin-ui/animations/busy.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/lib.h"

namespace vantolin::ui {

WorkspaceSeam animations_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::Animations;
  seam.word = "Animations";
  seam.busy = [](const App& app) { return animations_busy(app.animations); };
  seam.exporting = [](const App& app) { return app.animations.export_in_progress; };
  // Playback asks for the next frame at once, for smooth motion.
  seam.animating = [](const App& app) { return app.animations.selected && app.animations.preview_playing; };
  seam.openers = [](Openers& openers) {
    openers.clip = [](App&, std::span<const std::uint8_t>, const std::string&, const Path&) -> core::Result<void> {
      return core::fail("the Animations workspace cannot open files yet.");
    };
  };
  seam.asker = RequestOwner::Animations;
  seam.on_reply = [](App& app, Host& host, std::uint64_t id, DialogReply& reply) {
    const ReplyHandlers& to = app.reply_handlers;
    if (auto* saved = std::get_if<dialog::SavePicked>(&reply))
      return call_handler(to.clip_save, app, host, id, saved->path);
    if (auto* folder = std::get_if<dialog::FolderPicked>(&reply))
      return call_handler(to.clips_export_folder, app, host, id, folder->path);
    if (auto* files = std::get_if<dialog::FilesPicked>(&reply); files && app.animations.add_clips_pending == id)
      return open_chosen_clips(app, host, files->paths);
  };
  return seam;
}

}  // namespace vantolin::ui
