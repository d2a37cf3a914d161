// Tests of help, clear and echo through the console and the script's JSON calls.
#include "vantolin-ui/commands/shell/console_commands.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/describe.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

class ConsoleCommandsTest : public ::testing::Test {
 protected:
  // A registry of this family alone, in name order, so that the lists are those of help, clear and echo.
  void SetUp() override {
    std::vector<CommandSpec> rows = console_commands();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CommandSpec& a, const CommandSpec& b) { return a.name < b.name; });
    app.commands = CommandQueue(std::move(rows));
  }

  // The answer of one console line.
  CommandOutput line(std::string_view text) {
    submit_console_line(app, host, text);
    auto results = take_finished_commands(app);
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? CommandOutput{} : results.back().output;
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

std::string padded(std::string usage) {
  usage.resize(34, ' ');
  return usage;
}

TEST_F(ConsoleCommandsTest, HelpListsEveryCommandOrDescribesOne) {
  const std::string list = "  " + padded("clear") + " Clear the console.\n" + "  " + padded("echo [--text]") +
                           " Print the given text (useful for testing).\n" + "  " + padded("help [--command]") +
                           " List available commands, or show details for one.";
  struct Case {
    std::string line;
    std::string text;
  };
  const Case cases[] = {
      {"help", list},
      {"help \"\"", list},
      {"help help",
       "help [--command]\n  List available commands, or show details for one.\n"
       "  - command (string, optional): Command to describe."},
      {"help echo",
       "echo [--text]\n  Print the given text (useful for testing).\n  - text (string, optional): Text to print."},
      {"help clear", "clear\n  Clear the console."},
  };
  for (const Case& c : cases) {
    const CommandOutput output = line(c.line);
    EXPECT_EQ(output.text, c.text) << c.line;
    EXPECT_TRUE(output.ok) << c.line;
  }
  // A name that is no command is a failure, so that a script asking for it does not end well.
  for (const char* name : {"HELP", "image_import", "nosuch"}) {
    const CommandOutput output = line("help " + std::string(name));
    EXPECT_FALSE(output.ok) << name;
    EXPECT_EQ(output.text, "help: Unknown command \"" + std::string(name) + "\".");
  }
  // A JSON call without the argument gets the list too.
  queue_command_json(app, host, "help", nlohmann::json::object());
  EXPECT_EQ(take_finished_commands(app).at(0).output.text, list);
}

TEST_F(ConsoleCommandsTest, EchoJoinsWordsAndQuotesKeepSpaces) {
  EXPECT_EQ(line("echo").text, "");
  EXPECT_EQ(line("echo a   b").text, "a b");
  EXPECT_EQ(line("echo \"a   b\"").text, "a   b");
  EXPECT_EQ(line("echo --text x y").text, "x");
  queue_command_json(app, host, "echo", {{"text", "over json"}});
  EXPECT_EQ(take_finished_commands(app).at(0).output.text, "over json");
}

TEST_F(ConsoleCommandsTest, EchoWithNoWordsLogsOnlyTheTypedLine) {
  line("echo");
  ASSERT_EQ(app.log.size(), 1u);
  EXPECT_EQ(app.log.entries()[0].text, "> echo");
}

TEST_F(ConsoleCommandsTest, ClearEmptiesTheLog) {
  line("echo one");
  line("echo two");
  EXPECT_EQ(app.log.size(), 4u);
  const CommandOutput output = line("clear");
  EXPECT_EQ(output.text, "");
  EXPECT_TRUE(output.ok);
  EXPECT_TRUE(app.log.empty());
  EXPECT_EQ(line("clear").text, "");  // on an empty log too
  EXPECT_TRUE(app.log.empty());
}

TEST_F(ConsoleCommandsTest, TheThreeAreConsoleOnly) {
  const auto rows = console_commands();
  ASSERT_EQ(rows.size(), 3u);
  for (const CommandSpec& row : rows) EXPECT_TRUE(row.console_only) << row.name;
  EXPECT_EQ(tools_list_json(app.commands.registry)["tools"].size(), 0u);
  EXPECT_TRUE(rows[2].args.at(0).rest);
}

}  // namespace
}  // namespace vantolin::ui
