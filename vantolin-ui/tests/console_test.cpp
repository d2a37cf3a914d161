// Tests of the console panel drawn in a Dear ImGui context without a window.
#include "vantolin-ui/shell/console.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "vantolin-ui/commands/shell/console_commands.h"
#include "vantolin-ui/tests/headless_imgui.h"

namespace vantolin::ui {
namespace {

class ConsolePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::create_headless_imgui(ImVec2(900.0f, 600.0f));
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiKey keys[] = {ImGuiKey_UpArrow, ImGuiKey_DownArrow, ImGuiKey_Tab,
                             ImGuiKey_Enter,   ImGuiKey_Escape,    ImGuiKey_Backspace};
    for (int i = 0; i < 6; ++i) io.KeyMap[keys[i]] = 10 + i;
  }
  void TearDown() override { ImGui::DestroyContext(); }

  std::vector<std::string> frame() {
    ImGui::NewFrame();
    auto lines = draw_console_panel(console, commands, log);
    ImGui::Render();
    return lines;
  }

  // Presses and releases one key over two frames; gives the lines submitted.
  std::vector<std::string> press(ImGuiKey key) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[io.KeyMap[key]] = true;
    auto lines = frame();
    io.KeysDown[io.KeyMap[key]] = false;
    frame();
    return lines;
  }

  void type(const char* text) {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    frame();
  }

  // Clicks the text field at the bottom of the panel.
  void click_field() {
    frame();
    const ImGuiWindow* window = ImGui::FindWindowByName("Console");
    ASSERT_NE(window, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos =
        ImVec2(window->Pos.x + 100.0f, window->Pos.y + window->Size.y - ImGui::GetStyle().WindowPadding.y - 5.0f);
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
  }

  ConsoleInput console;
  const std::vector<CommandSpec> commands = console_commands();
  core::MessageLog log;
};

TEST_F(ConsolePanelTest, TypingEnterHistoryAndEscapeGoThroughTheModel) {
  click_field();
  type("echo hi");
  EXPECT_EQ(console.input, "echo hi");
  EXPECT_EQ(press(ImGuiKey_Enter), std::vector<std::string>{"echo hi"});
  EXPECT_EQ(console.input, "");
  EXPECT_EQ(console.history, std::vector<std::string>{"echo hi"});

  // The field kept the focus: a recalled line shows in it and typing goes on from there.
  press(ImGuiKey_UpArrow);
  EXPECT_EQ(console.input, "echo hi");
  type("!");
  EXPECT_EQ(console.input, "echo hi!");
  EXPECT_FALSE(console.history_cursor);

  // Escape hides the hint and leaves the text as it is.
  press(ImGuiKey_Escape);
  EXPECT_TRUE(console.dismissed);
  EXPECT_EQ(console.input, "echo hi!");
}

TEST_F(ConsolePanelTest, TabCompletesInTheField) {
  click_field();
  type("ec");
  press(ImGuiKey_Tab);
  EXPECT_EQ(console.input, "echo ");
  type("x");
  EXPECT_EQ(console.input, "echo x");
}

TEST_F(ConsolePanelTest, DrawsWithoutFocusAndWithLogEntries) {
  log.push(core::LogLevel::Info, "one 100%");
  log.push(core::LogLevel::Warning, "two");
  log.push(core::LogLevel::Error, "three");
  console.input = "he";
  EXPECT_TRUE(frame().empty());
  EXPECT_TRUE(press(ImGuiKey_Enter).empty());  // keys reach the panel only while the field has the focus
  EXPECT_EQ(console.input, "he");
}

// A line logged while nothing else happens (a dialog's answer) asks for the one more frame the
// scroll to it needs, and no frame after that.
TEST_F(ConsolePanelTest, ALineBelowTheViewAsksForTheFrameThatScrollsToIt) {
  const auto drawn = [&] {
    bool pending = true;
    ImGui::NewFrame();
    draw_console_panel(console, commands, log, &pending);
    ImGui::Render();
    return pending;
  };
  for (int i = 0; i < 40; ++i) log.push(core::LogLevel::Info, "line " + std::to_string(i));
  drawn();
  for (int i = 0; i < 3 && drawn(); ++i) {
  }
  EXPECT_FALSE(drawn());
  log.push(core::LogLevel::Info, "Exported 1 mesh(es)");
  EXPECT_TRUE(drawn());
  EXPECT_FALSE(drawn());
  EXPECT_FALSE(drawn());
}

// Keys pressed in the frame that also brings the last typed characters act on the line as typed
// with them: Return runs a line that holds its arguments, and Tab completes the name typed so far.
TEST_F(ConsolePanelTest, KeysActOnTheCharactersTypedInTheSameFrame) {
  const auto named = [](const char* name) {
    CommandSpec spec;
    spec.name = name;
    spec.description = "d";
    spec.args = {ArgSpec{"d", ArgKind::number(), "time", false, false}};
    return spec;
  };
  const std::vector<CommandSpec> anim = {named("anim.animation"), named("anim.seek")};
  const auto frame_with = [&](const char* chars, ImGuiKey key) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharactersUTF8(chars);
    if (key != ImGuiKey_COUNT) io.KeysDown[io.KeyMap[key]] = true;
    ImGui::NewFrame();
    auto lines = draw_console_panel(console, anim, log);
    ImGui::Render();
    if (key != ImGuiKey_COUNT) io.KeysDown[io.KeyMap[key]] = false;
    ImGui::NewFrame();
    draw_console_panel(console, anim, log);
    ImGui::Render();
    return lines;
  };
  const struct {
    const char* before;  // typed in earlier frames
    const char* with;    // typed in the frame of the key
    ImGuiKey key;
    std::vector<std::string> submitted;
    const char* input_after;
  } cases[] = {
      {"anim", ".seek 0", ImGuiKey_Enter, {"anim.seek 0"}, ""},
      {"anim.seek", " 0", ImGuiKey_Enter, {"anim.seek 0"}, ""},
      {"anim.seek 0", "", ImGuiKey_Enter, {"anim.seek 0"}, ""},
      {"anim", ".se", ImGuiKey_Tab, {}, "anim.seek "},
      {"anim", "", ImGuiKey_Tab, {}, "anim.animation "},
      {"anim", "", ImGuiKey_Enter, {}, "anim.animation "},  // a name still being typed completes first
  };
  for (const auto& c : cases) {
    TearDown();  // a fresh field for each case
    SetUp();
    console = ConsoleInput{};
    click_field();
    frame_with(c.before, ImGuiKey_COUNT);
    ASSERT_EQ(console.input, c.before);
    EXPECT_EQ(frame_with(c.with, c.key), c.submitted) << c.before << " + " << c.with;
    EXPECT_EQ(console.input, c.input_after) << c.before << " + " << c.with;
    frame_with("x", ImGuiKey_COUNT);
    EXPECT_EQ(console.input, std::string(c.input_after) + "x") << "the field shows the line the keys left";
  }
}

// A text longer than a draw list's 16-bit indices reach (16,384 glyphs) is drawn cut, in the
// log and in the field, while the log and the input keep every character.
TEST_F(ConsolePanelTest, TextsPastTheDrawableLengthAreDrawnCutAndKeptWhole) {
  const std::string path = "/nonexistent/" + std::string(16400, 'a');
  log.push(core::LogLevel::Error, "Could not read " + path + ": No such file or directory");
  log.push(core::LogLevel::Info, std::string(6000, 'b') + "\xE2\x9C\x93" + std::string(20000, 'c'));
  frame();
  frame();
  EXPECT_EQ(log.entries().front().text.size(), 15 + path.size() + 27);

  click_field();
  const std::string typed = "app.import " + path;
  type(typed.c_str());
  EXPECT_EQ(console.input, typed);
  EXPECT_EQ(press(ImGuiKey_Enter), std::vector<std::string>{typed});
  press(ImGuiKey_UpArrow);
  EXPECT_EQ(console.history, std::vector<std::string>{typed});
  EXPECT_EQ(console.input, typed) << "the line recalled whole";
  // Every window drew within 16-bit indices.
  const ImDrawData* drawn = ImGui::GetDrawData();
  for (int i = 0; i < drawn->CmdListsCount; ++i) EXPECT_LT(drawn->CmdLists[i]->VtxBuffer.Size, 1 << 16);
}

}  // namespace
}  // namespace vantolin::ui
