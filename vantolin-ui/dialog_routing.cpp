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
  // The workspaces ask no dialogs yet, so nothing of theirs can be waiting for this answer.
}

}  // namespace vantolin::ui
