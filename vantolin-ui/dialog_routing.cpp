// Hands each answered dialog to whoever asked, by its kind and the range of its request id.
#include "vantolin-ui/dialog_routing.h"

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {

namespace {

// Routes dialog answers and opens the model and clip files picked in them. An Opened reply is
// handled first, without an id; any other must carry an id that App::requests still awaits. The
// range holding the id then decides: one with an asker goes to that workspace's on_reply, and one
// without belongs to the commands. A command reply either saves a pending capture or is filed, and
// the command queue is run again to pick it up.
std::optional<std::uint64_t> request_id(const DialogReply& reply) {
  return std::visit(
      [](const auto& r) -> std::optional<std::uint64_t> {
        // Reply kinds without an id member take the nullopt branch at compile time, so a new kind
        // needs no change here.
        if constexpr (requires { r.id; }) return r.id;
        return std::nullopt;
      },
      reply);
}

// A capture offered for saving from the console: write it where the user chose.
void save_capture(App& app, Host& host, std::vector<std::uint8_t> png, const DialogReply& reply) {
  const auto* picked = std::get_if<dialog::SavePicked>(&reply);
  // A reply of another kind and a save dialog closed without a path both end here, and the image
  // is dropped.
  if (!picked || !picked->path) {
    app.log.push(core::LogLevel::Info, "Capture not saved.");
    return;
  }
  if (auto written = host.write_file(*picked->path, png); !written)
    app.log.push(core::LogLevel::Error, "Could not write " + picked->path->string() + ": " + written.error());
}

std::string path_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A path ending in a separator has an empty filename, so "models/" is shown whole.
  return name.empty() ? path.string() : name;
}

std::optional<Bytes> read_chosen(App& app, Host& host, const std::filesystem::path& path, const std::string& name) {
  auto bytes = host.read_file(path);
  if (bytes) return std::move(*bytes);
  app.log.push(core::LogLevel::Error, "Couldn't read " + name + ": " + bytes.error());
  return std::nullopt;
}

}  // namespace

void open_chosen_models(App& app, Host& host, const std::vector<std::filesystem::path>& paths) {
  // Cleared before the loop, so the pending import ends even if no path was picked or no file can
  // be read.
  app.models.pending_import.reset();
  for (const std::filesystem::path& path : paths) {
    const std::string name = path_name(path);
    std::optional<Bytes> bytes = read_chosen(app, host, path, name);
    if (!bytes) continue;
    // The tab changes and the recipe file is looked at only after the model has opened; a failure
    // leaves the shown tab alone and the loop goes on.
    if (app.openers.model(app, std::move(*bytes), name, path, app.log)) {
      app.workspace = app.openers.model_tab;
      app.openers.recipe_file(app, host, path);
    }
  }
}

void open_chosen_clips(App& app, Host& host, const std::vector<std::filesystem::path>& paths) {
  app.animations.import_request.reset();
  for (const std::filesystem::path& path : paths) {
    const std::string name = path_name(path);
    std::optional<Bytes> bytes = read_chosen(app, host, path, name);
    if (!bytes) continue;
    if (auto clip = app.openers.clip(app, *bytes, name, path); clip) app.openers.recipe_file(app, host, path);
    else app.log.push(core::LogLevel::Error, name + ": " + clip.error());
  }
}

void route_dialog_reply(App& app, Host& host, DialogReply reply) {
  if (auto* opened = std::get_if<dialog::Opened>(&reply)) {
    if (!opened->paths.empty()) open_paths(app, host, opened->paths);
    if (app.dialogs.awaiting_open) {
      // Set even when no path was picked, so a command waiting on the dialog also learns of a
      // cancel. The queue runs after open_paths, when the files have been handled.
      app.dialogs.open_answered = true;
      run_command_queue(app, host);
    }
    return;
  }
  const std::uint64_t id = request_id(reply).value_or(0);
  if (!app.requests->awaits(id)) return;  // never asked, or answered already: nobody awaits it
  const std::optional<RequestRange> range = request_range_of(request_ranges(app.workspaces), id);
  if (!range) return;
  if (!range->asker) {
    if (auto capture = app.dialogs.pending_captures.find(id); capture != app.dialogs.pending_captures.end()) {
      // The image is moved out first, because erasing the entry destroys it and invalidates the
      // iterator.
      std::vector<std::uint8_t> png = std::move(capture->second);
      app.dialogs.pending_captures.erase(capture);
      app.requests->forget(id);
      save_capture(app, host, std::move(png), reply);
      return;
    }
    // Filed until the command takes it (which forgets the request); a later answer replaces it.
    app.dialogs.replies.insert_or_assign(id, std::move(reply));
    run_command_queue(app, host);
    return;
  }
  // Forgotten before the handler runs, so a second reply with this id stops at the awaits check.
  app.requests->forget(id);
  if (const WorkspaceSeam* seam = find_workspace(app.workspaces, *range->asker))
    call_handler(seam->on_reply, app, host, id, reply);
}

}  // namespace vantolin::ui
