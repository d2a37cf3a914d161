// The console panel: the message log and the command line along the bottom of the window.
#pragma once

#include <string>
#include <vector>

#include "vantolin-core/log.h"
#include "vantolin-ui/commands/console_state.h"

namespace vantolin::ui {

struct App;
class Host;

// Draws the panel for this frame (inside a Dear ImGui frame); gives the lines submitted, in order.
std::vector<std::string> draw_console_panel(Console& console, core::MessageLog& log);

// Draws the panel and then submits its lines to the command queue.
void console_panel(App& app, Host& host);

}  // namespace vantolin::ui
