// The window's menu bar: its tables, its shortcuts and its actions.
#include "vantolin-ui/menu/menu_bar.h"

#include <imgui.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/scenes/quit.h"
#include "vantolin-ui/scenes/scene_dialogs.h"

namespace vantolin::ui {
namespace {

// A press of the key this frame with exactly these modifiers (Ctrl standing for command).
bool pressed_with(int key, bool shift) {
  const ImGuiIO& io = ImGui::GetIO();
  return io.KeyCtrl && io.KeyShift == shift && !io.KeyAlt && ImGui::IsKeyPressed(key, false);
}

// The press is gone for the rest of the frame, and the key reads as up until it is pressed again.
void consume(int key) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[key] = false;
  io.KeysDownDuration[key] = -1.0f;
}

// The File menu's entries that show a dialog: Quit only when it has a question to ask.
bool shows_dialog(const App& app, Host& host, std::uint8_t code) {
  using namespace menu_action;
  switch (code) {
    case kOpen:
    case kOpenSceneBundle:
    case kSaveSceneAs:
    case kExportScene: return true;
    case kQuit: return host.can_quit() && quit_asks_first(app.scenes);
    default: return false;
  }
}

}  // namespace

std::vector<Menu> menu_bar(Host& host) {
  using namespace menu_action;
  std::vector<Menu> menus;
  Menu file{.title = "File"};
  file.items = {
      {.label = "Open\xE2\x80\xA6", .shortcut = MenuShortcut{.command = true, .key = 'O'}, .action = kOpen},
      {.label = "Open Scene Bundle\xE2\x80\xA6", .action = kOpenSceneBundle, .separator_before = true},
      {.label = "Save Scene As\xE2\x80\xA6",
       .shortcut = MenuShortcut{.shift = true, .command = true, .key = 'S'},
       .action = kSaveSceneAs},
      {.label = "Export Scene as glTF\xE2\x80\xA6", .action = kExportScene},
  };
  if (host.can_quit()) file.items.push_back({.label = "Quit", .action = kQuit, .separator_before = true});
  menus.push_back(std::move(file));
  if (const McpControl* mcp = host.mcp()) {
    const bool running = mcp->is_running();
    menus.push_back(Menu{.items = {{.label = "Enable MCP Server", .action = kToggleMcp, .check_state = running},
                                   {.label = "Copy connect command",
                                    .action = kCopyConnectCommand,
                                    .enabled = running,
                                    .separator_before = true}},
                         .title = "MCP"});
  }
  menus.push_back(Menu{.items = {{.label = "About Vantolin", .action = kAbout}}, .title = "Help"});
  return menus;
}

MenuActionSlot menu_shortcut() {
  if (ImGui::GetIO().WantTextInput) return std::nullopt;
  if (pressed_with(kKeyS, true)) {
    consume(kKeyS);
    return menu_action::kSaveSceneAs;
  }
  if (pressed_with(kKeyO, false)) {
    consume(kKeyO);
    return menu_action::kOpen;
  }
  return std::nullopt;
}

void run_menu_action(App& app, Host& host, std::uint8_t code) {
  using namespace menu_action;
  switch (code) {
    case kOpen: host.show_dialog(dialog::Open{}); return;
    case kOpenSceneBundle:
      // A bundle is opened by choosing its scene.json, which the path router sends to Scenes.
      app.workspace = app.openers.scene_tab;
      host.show_dialog(dialog::Open{});
      return;
    case kSaveSceneAs:
      app.workspace = app.openers.scene_tab;
      save_scene_as_dialog(app.scenes, host);
      return;
    case kExportScene:
      app.workspace = app.openers.scene_tab;
      export_scene_dialog(app.scenes, host);
      return;
    case kQuit: request_quit(app, host); return;
    case kToggleMcp:
      if (McpControl* mcp = host.mcp()) mcp->set_enabled(!mcp->is_running(), app.log);
      return;
    case kCopyConnectCommand:
      if (McpControl* mcp = host.mcp(); mcp != nullptr && mcp->is_running()) {
        ImGui::SetClipboardText(mcp->connect_command().c_str());
        app.log.push(core::LogLevel::Info, "Connect command copied to clipboard.");
      }
      return;
    case kAbout: app.about_open = true; return;
    default: return;
  }
}

void request_quit(App& app, Host& host) {
  if (!host.can_quit() || ask_before_quit(app.scenes, host)) return;
  host.quit();
}

void menu_bar_panel(App& app, Host& host) {
  if (app.menu_dialog_due) {
    if (--app.menu_dialog_due->frames == 0) {
      const std::uint8_t due = app.menu_dialog_due->action;
      app.menu_dialog_due.reset();
      run_menu_action(app, host, due);
    } else {
      request_frame_within(app, 0);
    }
  }
  const MenuActionSlot shortcut = menu_shortcut();
  MenuActionSlot clicked;
  const std::vector<Menu> menus = menu_bar(host);
  if (ImGui::BeginMainMenuBar()) {
    show_menu_bar_menus(menus, clicked);
    ImGui::EndMainMenuBar();
  }
  if (clicked && shows_dialog(app, host, *clicked)) {
    // First the frame the menu closes in, then one drawn without it for the dialog to stand over.
    // The scene entries' switch to Scenes shows at once.
    using namespace menu_action;
    if (*clicked == kOpenSceneBundle || *clicked == kSaveSceneAs || *clicked == kExportScene)
      app.workspace = app.openers.scene_tab;
    app.menu_dialog_due = App::MenuDialogDue{*clicked, 2};
    request_frame_within(app, 0);
    return;
  }
  if (const MenuActionSlot action = clicked ? clicked : shortcut) run_menu_action(app, host, *action);
}

}  // namespace vantolin::ui
