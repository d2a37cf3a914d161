// The Models workspace's UV editor host: the UV read, the editor over the Models store, its keys
// and the two dialogs it opens.
#include "vantolin-ui/models/uv_host.h"

#include <variant>

#include "vantolin-ui/models/uv_store.h"
#include "vantolin-ui/host/requests.h"
#include "vantolin-ui/uv/editor.h"

namespace vantolin::ui {

namespace {

// Moves the selected model from UvNotRead to UvReading before sending the job, so the next frame
// finds a different state and does not send it again. A model in UvFailed is left alone too, so a
// failed read is not repeated from here.
void ask_for_uvs(ModelsWorkspace& models) {
  if (!models.selected) return;
  ModelEntry* model = find_model(models, *models.selected);
  if (!model || !std::holds_alternative<UvNotRead>(model->uv)) return;
  model->uv = UvReading{};
  models.link.send(ReadUvsJob{model->source, model->id});
}

}  // namespace

// Swaps everything before the first "_" for the model's name without its last extension:
// "uv_layout.png" with the model "chair.v2.glb" gives "chair.v2_layout.png". With no selected
// model the stem is "model".
std::string layout_save_name(const ModelsWorkspace& models, const std::string& file_name) {
  const std::size_t cut = file_name.find('_');
  if (cut == std::string::npos) return file_name;
  std::string stem = "model";
  if (models.selected)
    if (const ModelEntry* model = find_model(models, *models.selected)) {
      const std::size_t dot = model->name.rfind('.');
      stem = dot == std::string::npos ? model->name : model->name.substr(0, dot);
    }
  return stem + "_" + file_name.substr(cut + 1);
}

void models_uv_host(ModelsWorkspace& models, std::array<float, 4> rect, const ImagesWorkspace& images, Host& host,
                    core::MessageLog& log, TexturePort* port) {
  ask_for_uvs(models);
  ModelsUvStore store(models, images);
  uv_editor_side(models.uv_view, rect, store, log, port);
  // The list is emptied as it is taken, so a request opens its dialog once and not again on the
  // next frame.
  std::vector<UvHostRequest> requests = std::exchange(models.uv_view.host_requests, {});
  for (UvHostRequest& request : requests) {
    if (std::holds_alternative<ChooseOverlay>(request)) {
      // Holds one awaited id: a second pick before the first is answered replaces it, and
      // on_overlay_image then returns false for the older answer.
      models.overlay_request = ++models.next_request_id;
      record_request(models.requests, *models.overlay_request);
      // The filter names what decodes here without codecs, and the formats the codecs add.
      host.show_dialog(dialog::PickFile{"Choose a UV overlay image",
                                        {FileFilter{"Images", {"png", "tga", "zorb", "jpg", "jpeg", "webp"}}},
                                        *models.overlay_request});
    } else if (auto* save = std::get_if<SaveLayout>(&request)) {
      const std::uint64_t id = ++models.next_request_id;
      record_request(models.requests, id);
      const std::string name = layout_save_name(models, save->file_name);
      // The dialog's answer brings only an id and a path, so the PNG bytes wait here until
      // on_save_file claims them.
      models.pending_save = PendingLayoutSave{id, std::move(save->png)};
      host.show_dialog(dialog::SaveFile{"Save the UV layout", name, {FileFilter{"PNG", {"png"}}}, id});
    }
  }
}

void models_uv_keys(ModelsWorkspace& models, bool undo, bool redo, bool select_all, bool escape,
                    const ImagesWorkspace& images) {
  if (!(undo || redo || select_all || escape)) return;
  ModelsUvStore store(models, images);
  uv_editor_view(models.uv_view, undo, redo, select_all, escape, store);
}

bool on_overlay_image(ModelsWorkspace& models, std::uint64_t request, const std::optional<std::filesystem::path>& path,
                      Host& host, core::MessageLog& log) {
  // An empty overlay_request is unequal to every id, so answers are also turned away when none is
  // awaited. Past this point the result is true even for a cancelled or failed pick: it says the
  // answer was claimed, not that an image loaded.
  if (models.overlay_request != request) return false;
  models.overlay_request.reset();
  if (!path) return true;
  // Refused by its size before it is read, so a huge pick never sits in memory.
  auto read = host.read_file_limited(*path, kMaxOverlayBytes);
  if (!read) {
    log.push(core::LogLevel::Error, "Could not read that image: " + read.error());
    return true;
  }
  // A read that succeeds can still hold FileTooLarge.
  if (std::holds_alternative<FileTooLarge>(*read)) {
    log.push(core::LogLevel::Error, "Could not read that image: " + path->string() + " is larger than 64 MB");
    return true;
  }
  const core::Result<void> loaded = load_uv_overlay(models.uv_view, path->filename().string(), std::get<Bytes>(*read));
  if (loaded) log.push(core::LogLevel::Info, "Overlay: " + path->string());
  else log.push(core::LogLevel::Warning, "That image would not decode: " + loaded.error());
  return true;
}

bool on_save_file(ModelsWorkspace& models, std::uint64_t request, const std::optional<std::filesystem::path>& path,
                  Host& host, core::MessageLog& log) {
  if (!models.pending_save || models.pending_save->request != request) return false;
  // Moved out before the reset, which would destroy the bytes with the pending save.
  std::vector<std::uint8_t> png = std::move(models.pending_save->png);
  models.pending_save.reset();
  if (!path) return true;
  const core::Result<void> written = host.write_file(*path, png);
  if (!written) {
    log.push(core::LogLevel::Error, "PNG export failed: " + written.error());
    return true;
  }
  // Rounds to the nearest 1024 bytes: 1535 bytes gives 1, 1536 gives 2, and anything under 512
  // gives 0.
  const std::uint64_t kib = (png.size() + 512) / 1024;
  log.push(core::LogLevel::Info, "Wrote " + std::to_string(kib) + " KB to " + path->string());
  return true;
}

}  // namespace vantolin::ui
