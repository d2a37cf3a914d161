// Hands each answered dialog to whoever asked, by its kind and request id.
#include "vantolin-ui/dialog_routing.h"

#include "vantolin-ui/commands/queue.h"
#include "vantolin-ui/host.h"
#include "vantolin-ui/lib.h"
#include "vantolin-ui/open_paths.h"

namespace vantolin::ui {

namespace {

std::optional<std::uint64_t> request_id(const DialogReply& reply) {
  return std::visit(
      [](const auto& r) -> std::optional<std::uint64_t> {
        if constexpr (requires { r.id; }) return r.id;
        return std::nullopt;
      },
      reply);
}

// A capture offered for saving from the console: write it where the user chose.
void save_capture(App& app, Host& host, std::vector<std::uint8_t> png, const DialogReply& reply) {
  const auto* picked = std::get_if<dialog::SavePicked>(&reply);
  if (!picked || !picked->path) {
    app.log.push(core::LogLevel::Info, "Capture not saved.");
    return;
  }
  if (auto written = host.write_file(*picked->path, png); !written)
    app.log.push(core::LogLevel::Error, "Could not write " + picked->path->string() + ": " + written.error());
}


// A Scenes answer at or below this, a Models one at or below the next, and so on.
constexpr std::uint64_t kScenesIds = std::uint64_t{1} << 40;
constexpr std::uint64_t kModelsIds = std::uint64_t{1} << 41;
constexpr std::uint64_t kAnimationsIds = std::uint64_t{1} << 42;

enum class Owner { Images, Scenes, Models, Animations };

Owner owner_of(std::uint64_t id) {
  if (id > kAnimationsIds) return Owner::Animations;
  if (id > kModelsIds) return Owner::Models;
  if (id > kScenesIds) return Owner::Scenes;
  return Owner::Images;
}

template <class Handler, class... Args>
void call(const Handler& handler, Args&&... args) {
  if (handler) handler(std::forward<Args>(args)...);
}

std::string path_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.empty() ? path.string() : name;
}

std::optional<Bytes> read_chosen(App& app, Host& host, const std::filesystem::path& path, const std::string& name) {
  auto bytes = host.read_file(path);
  if (bytes) return std::move(*bytes);
  app.log.push(core::LogLevel::Error, "Couldn't read " + name + ": " + bytes.error());
  return std::nullopt;
}

void add_models(App& app, Host& host, const std::vector<std::filesystem::path>& paths) {
  app.models.add_models_pending.reset();
  for (const std::filesystem::path& path : paths) {
    const std::string name = path_name(path);
    std::optional<Bytes> bytes = read_chosen(app, host, path, name);
    if (!bytes) continue;
    if (app.openers.model(app, std::move(*bytes), name, path, app.log)) {
      app.workspace = Workspace::Models;
      app.openers.recipe_file(app, host, path);
    }
  }
}

void add_clips(App& app, Host& host, const std::vector<std::filesystem::path>& paths) {
  app.animations.add_clips_pending.reset();
  for (const std::filesystem::path& path : paths) {
    const std::string name = path_name(path);
    std::optional<Bytes> bytes = read_chosen(app, host, path, name);
    if (!bytes) continue;
    if (auto clip = app.openers.clip(app, *bytes, name, path); clip)
      app.openers.recipe_file(app, host, path);
    else
      app.log.push(core::LogLevel::Error, name + ": " + clip.error());
  }
}

void route_workspace_reply(App& app, Host& host, std::uint64_t id, DialogReply reply) {
  const ReplyHandlers& to = app.reply_handlers;
  const Owner owner = owner_of(id);
  if (auto* saved = std::get_if<dialog::SavePicked>(&reply)) {
    const auto& path = saved->path;
    if (app.sdf.pending_save == id) return call(to.sdf_save, app, host, id, path);
    if (app.envmaps.pending_save == id) return call(to.envmaps_save, app, host, id, path);
    switch (owner) {
      case Owner::Animations: return call(to.clip_save, app, host, id, path);
      case Owner::Models: return call(to.model_save, app, host, id, path);
      case Owner::Scenes: return call(to.scene_export, app, host, id, path);
      case Owner::Images: return call(to.image_save, app, host, id, path);
    }
  }
  if (auto* folder = std::get_if<dialog::FolderPicked>(&reply)) {
    const auto& path = folder->path;
    if (app.scenes.pack_split_pending == id) {
      std::vector<std::filesystem::path> paths;
      if (path) paths.push_back(*path);
      return call(to.scene_pack, app, host, id, paths);
    }
    switch (owner) {
      case Owner::Animations: return call(to.clips_export_folder, app, host, id, path);
      case Owner::Models: return call(to.model_export_folder, app, host, id, path);
      case Owner::Scenes: return call(to.scene_save_folder, app, host, id, path);
      case Owner::Images: return call(to.images_export_folder, app, host, id, path);
    }
  }
  if (auto* file = std::get_if<dialog::FilePicked>(&reply)) {
    if (owner == Owner::Models) return call(to.model_overlay, app, host, id, file->path);
    return call(to.scene_overlay, app, host, id, file->path);
  }
  if (auto* files = std::get_if<dialog::FilesPicked>(&reply)) {
    if (app.scenes.pack_split_pending == id) return call(to.scene_pack, app, host, id, files->paths);
    if (app.models.add_models_pending == id) return add_models(app, host, files->paths);
    if (app.animations.add_clips_pending == id) return add_clips(app, host, files->paths);
    return;  // nobody asked: the paths are dropped
  }
  if (auto* confirmed = std::get_if<dialog::Confirmed>(&reply)) {
    if (owner == Owner::Models) return call(to.model_export_confirm, app, host, id, confirmed->yes);
    return call(to.scene_confirm, app, host, id, confirmed->yes);
  }
}

}  // namespace

void route_dialog_reply(App& app, Host& host, DialogReply reply) {
  if (auto* opened = std::get_if<dialog::Opened>(&reply)) {
    if (!opened->paths.empty()) open_paths(app, host, opened->paths);
    if (app.dialogs.awaiting_open) {
      app.dialogs.open_answered = true;
      run_command_queue(app, host);
    }
    return;
  }
  const std::uint64_t id = request_id(reply).value_or(0);
  if (id > kCommandRequestIds) {
    if (auto capture = app.dialogs.pending_captures.find(id); capture != app.dialogs.pending_captures.end()) {
      std::vector<std::uint8_t> png = std::move(capture->second);
      app.dialogs.pending_captures.erase(capture);
      save_capture(app, host, std::move(png), reply);
      return;
    }
    app.dialogs.replies.insert_or_assign(id, std::move(reply));
    run_command_queue(app, host);
    return;
  }
  route_workspace_reply(app, host, id, std::move(reply));
}

}  // namespace vantolin::ui
