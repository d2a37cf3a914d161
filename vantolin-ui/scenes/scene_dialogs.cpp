// The Scenes workspace's save-as and export dialogs.
#include "vantolin-ui/scenes/scene_dialogs.h"

#include "vantolin-ui/host/host.h"
#include "vantolin-ui/scenes/save.h"

namespace vantolin::ui {

// Asks the host for a folder or file under a fresh request id; the answer comes back by that id
// through the seam's on_reply. Save-as takes the one pending_dialog slot and is refused while that
// slot is in use.
void save_scene_as_dialog(ScenesWorkspace& scenes, Host& host, bool then_quit) {
  if (!scenes.scene || !std::holds_alternative<std::monostate>(scenes.pending_dialog)) return;
  queue_island_warnings(scenes);
  const std::uint64_t id = ++scenes.next_request_id;
  scenes.pending_dialog = scene_dialog::ChooseSaveFolder{id, then_quit};
  record_request(scenes.requests, id);
  host.show_dialog(dialog::PickFolder{.title = "Save scene bundle as", .id = id});
}

void export_scene_dialog(ScenesWorkspace& scenes, Host& host) {
  if (!scenes.scene) return;
  const std::uint64_t id = ++scenes.next_request_id;
  // Export leaves pending_dialog alone, so it can be asked while a save-as waits; asking again
  // replaces the id kept here.
  scenes.export_request = id;
  record_request(scenes.requests, id);
  host.show_dialog(dialog::SaveFile{.title = "Export",
                                    .file_name = scene_display_name(*scenes.scene) + ".glb",
                                    .filters = {FileFilter{"glTF binary", {"glb"}}},
                                    .id = id});
}

}  // namespace vantolin::ui
