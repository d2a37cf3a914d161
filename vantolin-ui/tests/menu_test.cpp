// Tests of the menu bar: its tables, the renderer's clicks, the two shortcuts and each action,
// through the application's own frame in a windowless Dear ImGui context.
#include "vantolin-ui/menu/menu_bar.h"

#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/materials.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/imgui_driver.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

using ::testing::HasSubstr;

// Stands in for the server with a single flag and opens no port. Tests either set running
// directly, which logs nothing, or go through set_enabled, which logs a line at each call, even if
// the state stays the same.
class FakeMcp final : public McpControl {
 public:
  bool is_running() const override { return running; }
  void set_enabled(bool on, core::MessageLog& log) override {
    running = on;
    log.push(core::LogLevel::Info, on ? "[mcp] listening" : "MCP server stopped.");
  }
  // Returns the command whether or not the server runs, so it is up to the menu to dim the copy
  // entry and to the action to refuse while the server is stopped.
  std::string connect_command() const override {
    return "claude mcp add --transport http vantolin http://127.0.0.1:8765/mcp";
  }
  bool running = false;
};

// One entry as a row of the tables: label, shortcut text, action, check state, enabled, separator.
struct Row {
  std::string label;
  std::string shortcut;
  // The tables below write the action codes as plain numbers, from 0 for Open to 7 for About, so
  // giving an action another number fails them.
  int action;
  int check;  // -1 none, 0 empty box, 1 ticked
  bool enabled;
  bool separator;
  bool operator==(const Row&) const = default;
};

// Flattens the optional parts so that whole menus compare with one ==: no shortcut becomes an
// empty text, and no check state becomes -1, which keeps an entry without a box apart from one
// with an empty box.
std::vector<Row> rows_of(const Menu& menu) {
  std::vector<Row> rows;
  for (const MenuItem& item : menu.items)
    rows.push_back({item.label, item.shortcut ? shortcut_text(*item.shortcut) : "", item.action,
                    item.check_state ? int(*item.check_state) : -1, item.enabled, item.separator_before});
  return rows;
}

std::vector<std::string> titles_of(const std::vector<Menu>& menus) {
  std::vector<std::string> titles;
  for (const Menu& menu : menus) titles.emplace_back(menu.title);
  return titles;
}

TEST(MenuTables, FileMcpAndHelpFollowTheHost) {
  testing::FakeHost host;
  EXPECT_EQ(titles_of(menu_bar(host)), (std::vector<std::string>{"File", "Help"}));
  const std::vector<Row> file = {
      {"Open\xE2\x80\xA6", "Ctrl+O", 0, -1, true, false},
      {"Open Scene Bundle\xE2\x80\xA6", "", 1, -1, true, true},
      {"Save Scene As\xE2\x80\xA6", "Ctrl+Shift+S", 2, -1, true, false},
      {"Export Scene as glTF\xE2\x80\xA6", "", 3, -1, true, false},
      {"Quit", "", 4, -1, true, true},
  };
  EXPECT_EQ(rows_of(menu_bar(host)[0]), file);
  EXPECT_EQ(rows_of(menu_bar(host)[1]), (std::vector<Row>{{"About Vantolin", "", 7, -1, true, false}}));

  host.may_quit = false;
  // Quit is the last row, so the expected menu is the same list without its end; the other rows
  // must not move or change.
  EXPECT_EQ(rows_of(menu_bar(host)[0]), std::vector<Row>(file.begin(), file.end() - 1));

  FakeMcp mcp;
  host.mcp_control = &mcp;
  // MCP goes in between File and Help, so index 1, which was Help above, is MCP from here on.
  EXPECT_EQ(titles_of(menu_bar(host)), (std::vector<std::string>{"File", "MCP", "Help"}));
  EXPECT_EQ(rows_of(menu_bar(host)[1]), (std::vector<Row>{{"Enable MCP Server", "", 5, 0, true, false},
                                                          {"Copy connect command", "", 6, -1, false, true}}));
  // The host holds a pointer to mcp and the tables are built anew at each call, so the flag shows
  // at once: the box is ticked and the copy entry is enabled.
  mcp.running = true;
  EXPECT_EQ(rows_of(menu_bar(host)[1]), (std::vector<Row>{{"Enable MCP Server", "", 5, 1, true, false},
                                                          {"Copy connect command", "", 6, -1, true, true}}));
}

TEST(MenuTables, ShortcutTextsNameTheModifiersInOrder) {
  EXPECT_EQ(shortcut_text({.command = true, .key = 'O'}), "Ctrl+O");
  // Command and ctrl are both written "Ctrl". The modifiers come out as Ctrl, Alt, Shift, although
  // the last case sets alt and shift before command.
  EXPECT_EQ(shortcut_text({.ctrl = true, .key = 'O'}), "Ctrl+O");
  EXPECT_EQ(shortcut_text({.shift = true, .command = true, .key = 'S'}), "Ctrl+Shift+S");
  EXPECT_EQ(shortcut_text({.alt = true, .shift = true, .command = true, .key = 'X'}), "Ctrl+Alt+Shift+X");
}

// These two are names Dear ImGui itself gives to the main menu bar's window and to a first-level
// menu's popup, not names set by the application. If the library changes them, the lookups in this
// fixture find nothing.
constexpr const char* kBar = "##MainMenuBar";
constexpr const char* kPopup = "##Menu_00";

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The context comes first because the application is built on it, and the MCP control is set
    // before the first frame so that frame already has the MCP menu. That frame also creates the
    // windows the tests look up by name.
    context_ = testing::create_headless_imgui(ImVec2(1280.0f, 800.0f));
    app_ = std::make_unique<App>(start_with_workspaces(AppStart{.spawn_workers = false}), context_);
    host.mcp_control = &mcp;
    ui.frame();
  }
  void TearDown() override {
    // The application goes before the context it was built on.
    app_.reset();
    ImGui::DestroyContext(context_);
  }

  App& app() { return *app_; }

  // Opens a menu of the bar by its title.
  void open_menu(const char* title) { ASSERT_TRUE(ui.click(kBar, bar_id(title))) << title; }
  // Dear ImGui puts the id "##menubar" on its stack while it draws a menu bar, so a title's id is
  // hashed beneath it and not directly under the window.
  static ImGuiID bar_id(const char* title) { return testing::id_in_window(kBar, {"##menubar", title}); }
  // Runs a frame before it looks, so calling it moves the interface on; menu_drawn() just reads
  // the last frame. Tests that count frames must pick the right one.
  bool menu_open() {
    ui.frame();
    const ImGuiWindow* popup = ImGui::FindWindowByName(kPopup);
    // Dear ImGui keeps a window's record after it closes, so finding the popup is not enough;
    // Active tells whether it was drawn.
    return popup != nullptr && popup->Active;
  }
  // Whether the last frame drew the open menu.
  bool menu_drawn() const {
    const ImGuiWindow* popup = ImGui::FindWindowByName(kPopup);
    return popup != nullptr && popup->Active;
  }
  std::optional<ImVec2> entry(const char* label) { return ui.locate(kPopup, testing::id_in_window(kPopup, label)); }

  ImGuiContext* context_ = nullptr;
  std::unique_ptr<App> app_;
  testing::FakeHost host;
  FakeMcp mcp;
  // Each ui.frame() is one update of the application with this host, so a change to host or mcp
  // takes effect at the next frame. The lambda reads app_ when it runs, so no frame may come
  // before SetUp has built it.
  testing::UiDriver ui{[this] { app_->update(host); }};
};

TEST_F(MenuBarTest, TheBarShowsTheMenusTheHostOffers) {
  const auto shown = [&](const char* title) { return ui.locate(kBar, bar_id(title)); };
  const std::optional<ImVec2> file = shown("File"), mcp_menu = shown("MCP"), help = shown("Help");
  ASSERT_TRUE(file && mcp_menu && help);
  EXPECT_LT(file->x, mcp_menu->x);
  EXPECT_LT(mcp_menu->x, help->x);
  // The bar follows the host from frame to frame: the MCP menu goes away in a running application,
  // and the others stay.
  host.mcp_control = nullptr;
  EXPECT_TRUE(shown("File"));
  EXPECT_FALSE(shown("MCP"));
  EXPECT_TRUE(shown("Help"));
}

TEST_F(MenuBarTest, ClickingAnEntryRunsItsActionAndClosesTheMenu) {
  open_menu("File");
  ASSERT_TRUE(menu_open());
  const std::optional<ImVec2> open = entry("Open\xE2\x80\xA6");
  ASSERT_TRUE(open);
  ui.click_at(*open);
  EXPECT_FALSE(menu_open());
  ui.frame();  // the dialog once the menu is drawn closed
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<dialog::Open>(host.requests[0]));
  EXPECT_EQ(app().workspace, Workspace::Images);  // Open… keeps the workspace

  open_menu("File");
  ui.click_at(*entry("Open Scene Bundle\xE2\x80\xA6"));
  EXPECT_EQ(app().workspace, Workspace::Scenes);
  // Two frames here too: after the first click, menu_open() ran one of them.
  ui.frame();
  ui.frame();
  ASSERT_EQ(host.requests.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<dialog::Open>(host.requests[1]));

  open_menu("File");
  ui.click_at(*entry("Quit"));
  // No scene is open, so there are no changes to ask about and Quit goes straight to the host.
  EXPECT_TRUE(host.quit_requested);
}

TEST_F(MenuBarTest, ADialogFromTheMenuWaitsUntilTheMenuIsOffTheScreen) {
  testing::put_tiny_bundle(host, "/b/tiny");
  app().openers.scene(app(), host, "/b/tiny");
  ASSERT_TRUE(app().scenes.scene);
  // Editing a material gives the scene an unsaved change, which is what makes the Quit case ask
  // for confirmation instead of quitting at once.
  ASSERT_TRUE(*set_scene_material_field(*app().scenes.scene, "paint", "shininess", core::MaterialValue::number(7),
                                        std::nullopt));
  // Each entry's dialog holds the window while it is up, so the frame before it is what stays on screen.
  struct Case {
    const char* entry;
    // A plain function pointer is enough, since none of the lambdas below captures anything.
    bool (*asked)(const DialogRequest&);
    Workspace shown;
  };
  const Case cases[] = {
      {"Open\xE2\x80\xA6", [](const DialogRequest& r) { return std::holds_alternative<dialog::Open>(r); },
       Workspace::Images},
      {"Open Scene Bundle\xE2\x80\xA6", [](const DialogRequest& r) { return std::holds_alternative<dialog::Open>(r); },
       Workspace::Scenes},
      {"Save Scene As\xE2\x80\xA6",
       [](const DialogRequest& r) { return std::holds_alternative<dialog::PickFolder>(r); }, Workspace::Scenes},
      {"Export Scene as glTF\xE2\x80\xA6",
       [](const DialogRequest& r) { return std::holds_alternative<dialog::SaveFile>(r); }, Workspace::Scenes},
      {"Quit",
       [](const DialogRequest& r) {
         const auto* confirm = std::get_if<dialog::Confirm>(&r);
         return confirm && confirm->title == "Quit Vantolin?";
       },
       Workspace::Images},
  };
  ImGuiIO& io = ImGui::GetIO();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Clears what the case before left: its workspace, its pending dialog and its request. Without
    // that the loop below would see the old request and not run at all.
    app().workspace = Workspace::Images;
    app().scenes.pending_dialog = std::monostate{};
    host.requests.clear();
    open_menu("File");
    const std::optional<ImVec2> at = entry(c.entry);
    ASSERT_TRUE(at);
    // The click is done by hand rather than with click_at, so that the test can look at the menu
    // after each single frame. The release is set here but takes effect in the first frame of the
    // loop.
    ui.move_to(*at);
    ui.frame();
    io.MouseDown[0] = true;
    ui.frame();
    io.MouseDown[0] = false;
    bool menu_shown = menu_drawn();
    for (int frame = 0; frame < 4 && host.requests.empty(); ++frame) {
      ui.frame();
      // A switch of workspace shows at once; only the dialog waits.
      if (host.requests.empty()) EXPECT_EQ(app().workspace, c.shown);
      // At this point menu_shown still tells about the frame before, as it is updated on the next
      // line. If the request comes in frame 3, it says whether frame 2 drew the menu.
      if (!host.requests.empty()) EXPECT_FALSE(menu_shown) << "asked over a frame that still shows the menu";
      menu_shown = menu_drawn();
    }
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_TRUE(c.asked(host.requests[0]));
    EXPECT_EQ(app().workspace, c.shown);
    // In the Quit case too: the question has been put, but nobody has answered it.
    EXPECT_FALSE(host.quit_requested);
    ui.frame();
    EXPECT_EQ(host.requests.size(), 1u) << "asked once";
  }
}

TEST_F(MenuBarTest, TheCheckBoxReportsItsActionAndATickFollowsTheServer) {
  open_menu("MCP");
  const std::optional<ImVec2> box = entry("Enable MCP Server");
  ASSERT_TRUE(box);
  // The click is released in the same frame as a Ctrl+O press: only the click's action runs.
  ImGuiIO& io = ImGui::GetIO();
  ui.move_to(*box);
  ui.frame();
  io.MouseDown[0] = true;
  ui.frame();
  io.MouseDown[0] = false;
  io.KeyCtrl = true;
  io.KeysDown[kKeyO] = true;
  ui.frame();
  io.KeyCtrl = false;
  io.KeysDown[kKeyO] = false;
  EXPECT_TRUE(mcp.running);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_FALSE(menu_open());

  // The second time it stops the server again.
  open_menu("MCP");
  // The same entry toggles, so a second click reverses the first.
  ui.click_at(*entry("Enable MCP Server"));
  EXPECT_FALSE(mcp.running);
  EXPECT_EQ(app().log.entries().back().text, "MCP server stopped.");
}

TEST_F(MenuBarTest, ADimmedEntryDoesNothingAndLeavesTheMenuOpen) {
  open_menu("MCP");
  const std::optional<ImVec2> copy = entry("Copy connect command");
  ASSERT_TRUE(copy);
  // A known text in the clipboard makes an unwanted copy visible.
  ImGui::SetClipboardText("before");
  ui.click_at(*copy);
  EXPECT_TRUE(menu_open());
  EXPECT_STREQ(ImGui::GetClipboardText(), "before");
  EXPECT_TRUE(app().log.empty());

  // Code 6 reaching the action anyway does nothing while the server is stopped.
  run_menu_action(app(), host, menu_action::kCopyConnectCommand);
  EXPECT_TRUE(app().log.empty());

  mcp.running = true;
  // The menu is still open from the first click. One frame redraws it with the entry enabled, so
  // it needn't be opened again.
  ui.frame();
  ui.click_at(*entry("Copy connect command"));
  EXPECT_STREQ(ImGui::GetClipboardText(), mcp.connect_command().c_str());
  EXPECT_EQ(app().log.entries().back().text, "Connect command copied to clipboard.");
}

TEST_F(MenuBarTest, GuardedActionsDoNothingWithoutWhatTheyNeed) {
  host.may_quit = false;
  // The menus don't offer these actions in this state, so they are called directly to show that
  // the actions check for themselves.
  run_menu_action(app(), host, menu_action::kQuit);
  EXPECT_FALSE(host.quit_requested);
  host.mcp_control = nullptr;
  run_menu_action(app(), host, menu_action::kToggleMcp);
  run_menu_action(app(), host, menu_action::kCopyConnectCommand);
  // The object outlives its removal from the host, so its flag can show that the toggle didn't
  // reach it.
  EXPECT_FALSE(mcp.running);
  EXPECT_TRUE(app().log.empty());
  EXPECT_TRUE(host.requests.empty());
}

TEST_F(MenuBarTest, ShortcutsOpenAndSaveTheSceneAs) {
  ui.press_key(kKeyO, true);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<dialog::Open>(host.requests[0]));
  EXPECT_EQ(app().workspace, Workspace::Images);

  // Without a scene the save-as dialog is the Scenes workspace's to skip; the switch still happens.
  ui.press_key(kKeyS, true, true);
  EXPECT_EQ(app().workspace, Workspace::Scenes);
  EXPECT_EQ(host.requests.size(), 1u);

  app().scenes.scene = OpenScene{.name = "yard"};
  app().scenes.scene->bundle.document.manifest.scene_name = "yard";
  ui.press_key(kKeyS, true, true);
  ASSERT_EQ(host.requests.size(), 2u);
  const auto* folder = std::get_if<dialog::PickFolder>(&host.requests[1]);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->title, "Save scene bundle as");
  // One past 2^40, the value the Scenes request counter starts at, so the id comes from that
  // workspace's range and not from the dialogs' counter.
  EXPECT_EQ(folder->id, (1ULL << 40) + 1);
  const auto* pending = std::get_if<scene_dialog::ChooseSaveFolder>(&app().scenes.pending_dialog);
  ASSERT_NE(pending, nullptr);
  // The pending entry keeps the id of the request, which ties a later answer to this dialog.
  EXPECT_EQ(pending->id, folder->id);

  // Without Ctrl, or with Alt as well, the keys are the widgets'.
  ui.press_key(kKeyO);
  // Alt is set on the input state itself, and has to be released again, or later frames would
  // still see it held.
  ImGui::GetIO().KeyAlt = true;
  ui.press_key(kKeyO, true);
  ImGui::GetIO().KeyAlt = false;
  EXPECT_EQ(host.requests.size(), 2u);
}

TEST_F(MenuBarTest, ATakenPressIsGoneForTheRestOfTheFrame) {
  // Starts as true, so the test fails if the probe's body never runs.
  bool seen_after = true;
  // This driver runs the shortcut check alone, without the application's frame, so nothing else
  // can take the key and hide a press that was left over.
  testing::UiDriver probe([&] {
    EXPECT_EQ(menu_shortcut(), menu_action::kOpen);
    // Both the press and the held state must be gone; a widget later in the frame may look at
    // either. The false turns off key repeat.
    seen_after = ImGui::IsKeyPressed(kKeyO, false) || ImGui::IsKeyDown(kKeyO);
  });
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = true;
  io.KeysDown[kKeyO] = true;
  probe.frame();
  io.KeyCtrl = false;
  EXPECT_FALSE(seen_after);
}

TEST_F(MenuBarTest, ShortcutsWaitWhileATextFieldHasTheKeyboard) {
  ASSERT_TRUE(ui.click("Console", testing::id_in_window("Console", "##console_input")));
  // A further frame with the field focused, so the keys arrive when it already holds the keyboard.
  ui.frame();
  ui.press_key(kKeyO, true);
  ui.press_key(kKeyS, true, true);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_EQ(app().workspace, Workspace::Images);
}

}  // namespace
}  // namespace vantolin::ui
