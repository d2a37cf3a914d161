// Hands each answered dialog to whoever asked, by its kind and request id.
#pragma once

#include "vantolin-ui/host/dialog.h"
#include "vantolin-ui/host/requests.h"

namespace vantolin::ui {

struct App;
class Host;

// Ids above this belong to the command system (console, script, MCP calls).
inline constexpr std::uint64_t kCommandRequestIds = kCommandsRequestStart;

// An answer `App::requests` awaits goes to the asker whose range holds its id (`request_ranges`
// of `App::workspaces`); one nobody awaits (never asked, or answered already) is dropped.
void route_dialog_reply(App& app, Host& host, DialogReply reply);

// The models and clips picked in a file dialog, opened one by one; each failure is logged.
void open_chosen_models(App& app, Host& host, const std::vector<std::filesystem::path>& paths);
void open_chosen_clips(App& app, Host& host, const std::vector<std::filesystem::path>& paths);

}  // namespace vantolin::ui
