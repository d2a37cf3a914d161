// The window's menu bar: the File, MCP and Help menus, their two keyboard shortcuts and what each
// menu action does.
#pragma once

#include <cstdint>
#include <vector>

#include "vantolin-ui/menu/menu_items.h"

namespace vantolin::ui {

struct App;
class Host;

// The action codes of the menu entries.
namespace menu_action {
inline constexpr std::uint8_t kOpen = 0;
inline constexpr std::uint8_t kOpenSceneBundle = 1;
inline constexpr std::uint8_t kSaveSceneAs = 2;
inline constexpr std::uint8_t kExportScene = 3;
inline constexpr std::uint8_t kQuit = 4;
inline constexpr std::uint8_t kToggleMcp = 5;
inline constexpr std::uint8_t kCopyConnectCommand = 6;
inline constexpr std::uint8_t kAbout = 7;
}  // namespace menu_action

// GLFW's key codes for O and S, which its Dear ImGui backend writes into io.KeysDown.
inline constexpr int kKeyO = 79;
inline constexpr int kKeyS = 83;

// The menus as this frame shows them: "File" (with "Quit" only when the host may quit), "MCP"
// only when the host offers an MCP control (its box ticked while the server runs), "Help".
std::vector<Menu> menu_bar(Host& host);

// Ctrl+Shift+S (save the scene as) or Ctrl+O (open) pressed this frame, taken from the input so no
// widget sees it; nothing while a text field has the keyboard.
MenuActionSlot menu_shortcut();

// Carries out one action; an action whose guard fails (may not quit, no MCP control, no running
// server) does nothing.
void run_menu_action(App& app, Host& host, std::uint8_t code);

// Quit, from the menu or the window's close button: at once when the host may quit and nothing
// would be lost; with unsaved scene edits, once the question asked about them says so.
void request_quit(App& app, Host& host);

// The menu bar along the top of the window, then the action a shortcut or a click chose (a click
// wins over a shortcut of the same frame). An entry clicked that shows a dialog (Open…, the scene
// entries, a Quit with a question to ask) shows it two frames later, once the menu is off the screen.
void menu_bar_panel(App& app, Host& host);

}  // namespace vantolin::ui
