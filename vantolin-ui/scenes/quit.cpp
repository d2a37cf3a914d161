// Quitting with unsaved scene edits: the one question before the window closes, and its answers.
#include "vantolin-ui/scenes/quit.h"

#include "vantolin-ui/host/host.h"
#include "vantolin-ui/scenes/scene_dialogs.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

bool quit_asks_first(const ScenesWorkspace& scenes) { return scenes.scene && has_unsaved_changes(*scenes.scene); }

// True means the caller must hold the quit back. While a ConfirmQuit is pending, a repeated
// request returns true without showing a second dialog or taking a new id.
bool ask_before_quit(ScenesWorkspace& scenes, Host& host) {
  if (!quit_asks_first(scenes)) return false;
  if (std::holds_alternative<scene_dialog::ConfirmQuit>(scenes.pending_dialog)) return true;
  const std::uint64_t id = ++scenes.next_request_id;
  // The id is stored here and sent with the dialog, so on_scene_quit_reply can match the answer to
  // this question.
  scenes.pending_dialog = scene_dialog::ConfirmQuit{id};
  record_request(scenes.requests, id);
  host.show_dialog(dialog::Confirm{.title = "Quit Vantolin?",
                                   .message = scene_display_name(*scenes.scene) + " has unsaved changes.",
                                   .detail = "Quitting discards them. Save As\xE2\x80\xA6 first writes the scene to "
                                             "a directory you choose, then quits.",
                                   .confirm_label = "Save As\xE2\x80\xA6",
                                   .id = id,
                                   .other_label = "Discard and Quit"});
  return true;
}

void on_scene_quit_reply(ScenesWorkspace& scenes, const dialog::Confirmed& answer, Host& host) {
  const auto* asked = std::get_if<scene_dialog::ConfirmQuit>(&scenes.pending_dialog);
  if (!asked || asked->id != answer.id) return;
  // Cleared before acting, so a dialog that the save puts in this slot is not wiped afterwards.
  // From here on asked must not be read, as it points into the replaced value.
  scenes.pending_dialog = std::monostate{};
  // An answer with neither flag set is a cancel: the question is gone and nothing else happens.
  if (answer.other) {
    host.quit();
  } else if (answer.yes) {
    save_scene_as_dialog(scenes, host, true);
  }
}

}  // namespace vantolin::ui
