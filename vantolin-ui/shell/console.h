// The console panel: the message log and the command line along the bottom of the window.
#pragma once

#include <string>
#include <vector>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/app/console_model.h"

namespace vantolin::ui {

struct App;
class Host;

// Draws the panel for this frame (inside a Dear ImGui frame); gives the lines submitted, in order.
// The input's height is the panel's as drawn. `scroll_pending` is set when the log grew past its view and
// the scroll to the newest line lands only on the next frame.
std::vector<std::string> draw_console_panel(ConsoleInput& console, const std::vector<CommandSpec>& commands,
                                            core::MessageLog& log, bool* scroll_pending = nullptr);

// Draws the panel and then submits its lines to the command queue.
void console_panel(App& app, Host& host);

}  // namespace vantolin::ui
