// The Scenes UV area: the editor over a store made afresh for each call, and its dialogs.
#include "vantolin-ui/scenes/ui/uv_area.h"

#include <utility>
#include <variant>
#include <vector>

#include "vantolin-ui/host/host.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/scenes/store.h"
#include "vantolin-ui/scenes/workspace.h"
#include "vantolin-ui/uv/editor.h"

namespace vantolin::ui {

// Runs the UV editor on the open scene and turns what it asks for into host dialogs. The mouse
// side and the key side each build a short-lived store from the selected node and the scene, while
// the editor's own state stays in the workspace between calls. Requests the editor has queued are
// taken right after it has run, so its dialogs open in the same frame.
void scenes_uv_area(ScenesWorkspace& scenes, std::array<float, 4> rect, Host& host, core::MessageLog& log,
                    TexturePort* port) {
  if (!scenes.scene) return;
  SceneStore store(scenes.selected_node, *scenes.scene, scenes.scene_generation);
  uv_editor_side(scenes.uv_editor, rect, store, log, port);
  take_scene_uv_requests(scenes, host);
}

void take_scene_uv_requests(ScenesWorkspace& scenes, Host& host) {
  // The queue is emptied before the loop, so each request is handled once and one added meanwhile
  // waits for the next call.
  std::vector<UvHostRequest> requests = std::exchange(scenes.uv_editor.host_requests, {});
  for (UvHostRequest& request : requests) {
    const std::uint64_t id = ++scenes.next_request_id;
    record_request(scenes.requests, id);
    if (std::holds_alternative<ChooseOverlay>(request)) {
      // Only the newest id is kept, so a later overlay request replaces an earlier one.
      scenes.overlay_request = id;
      host.show_dialog(dialog::PickFile{
          "Choose a UV overlay image", {FileFilter{"Images", {"png", "jpg", "jpeg", "webp", "gif", "bmp"}}}, id});
    } else if (auto* save = std::get_if<SaveLayout>(&request)) {
      // Newer bytes replace any still waiting: only the last dialog's answer writes.
      scenes.png_export = std::make_pair(std::move(save->png), id);
      host.show_dialog(dialog::SaveFile{"Save the UV layout", save->file_name, {FileFilter{"PNG", {"png"}}}, id});
    }
  }
}

void scenes_uv_keys(ScenesWorkspace& scenes, bool undo, bool redo, bool select_all, bool cancel) {
  // With no key pressed there is nothing to pass on, so no store is built.
  if (!scenes.scene || !(undo || redo || select_all || cancel)) return;
  SceneStore store(scenes.selected_node, *scenes.scene, scenes.scene_generation);
  uv_editor_view(scenes.uv_editor, undo, redo, select_all, cancel, store);
}

}  // namespace vantolin::ui
