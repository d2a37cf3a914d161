// Hands each answered dialog to whoever asked, by its kind and request id.
#pragma once

#include "vantolin-ui/dialog.h"

namespace vantolin::ui {

struct App;
class Host;

// Ids above this belong to the command system (console, script, MCP calls).
inline constexpr std::uint64_t kCommandRequestIds = std::uint64_t{1} << 43;

void route_dialog_reply(App& app, Host& host, DialogReply reply);

}  // namespace vantolin::ui
