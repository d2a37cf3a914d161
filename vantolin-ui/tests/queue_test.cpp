// Tests of the command queue: checking calls, running them in order, results and captures.
#include "vantolin-ui/commands/registry/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

using testing::FakeHost;

// What the fake handlers did, in order.
std::vector<std::string> g_events;
// Arguments the latest record_handler call received. SetUp resets it to JSON null, which differs
// from the empty object a handler gets when a call carries no usable arguments.
CommandArgs g_last_args;
App* g_app = nullptr;
Host* g_host = nullptr;

// Stands in for a command that finishes at once. It leaves two traces, the event "run x" for order
// and the result text "ran x" for output, with "-" in place of a missing tag.
CommandOutcome record_handler(App&, Host&, const CommandArgs& args) {
  g_last_args = args;
  g_events.push_back("run " + std::string(arg_str(args, "tag").value_or("-")));
  return done("ran " + std::string(arg_str(args, "tag").value_or("-")));
}

// Returns the bare message. The tests expect "cmd.fail: it broke", so the command's name is put in
// front outside the handler.
CommandOutcome fail_handler(App&, Host&, const CommandArgs&) {
  g_events.push_back("fail");
  return failed("it broke");
}

// Defers; its continuation stays pending for `polls` polls, then answers its tag.
CommandOutcome defer_handler(App&, Host&, const CommandArgs& args) {
  // Copied into a string of its own because the continuation below is called after this handler
  // has returned and must not depend on args.
  const std::string tag(arg_str(args, "tag").value_or("-"));
  // Number of pending answers when the call gives no "polls".
  int left = 3;
  if (const auto it = args.find("polls"); it != args.end()) left = it->get<int>();
  g_events.push_back("defer " + tag);
  // The lambda is mutable because the countdown lives in its own copy of left, so two deferred
  // commands never share a count.
  return deferred([tag, left](App&, Host&) mutable -> CommandOutcome {
    g_events.push_back("poll " + tag);
    // The old value is tested and then lowered: polls 3 answers pending on polls one to three and
    // finishes on the fourth, while polls 0 finishes on the first.
    if (left-- > 0) return pending();
    return done("deferred " + tag);
  });
}

// Queues another command from inside its handler.
CommandOutcome queueing_handler(App& app, Host& host, const CommandArgs&) {
  g_events.push_back("queueing");
  // Called while a pass over the queue is under way, so it checks that the inner command is only
  // added and does not start inside this handler.
  queue_command_json(app, host, "cmd.record", {{"tag", "inner"}});
  return done("queued");
}

// Gives an image and no text, which lets the console test check that an empty text adds no log
// line. The three bytes are only compared, never decoded.
CommandOutcome image_handler(App&, Host&, const CommandArgs& args) {
  CommandOutput output;
  output.image = CommandImage{{1, 2, 3}, 1, 1};
  // Without a name file_name stays unset, and the capture test then expects the dialog to propose
  // "capture.png".
  if (const auto name = arg_str(args, "name")) output.file_name = std::string(*name);
  return done(std::move(output));
}

CommandOutcome throwing_handler(App&, Host&, const CommandArgs& args) {
  // cmd.throw declares no arguments, so "absent" is never there and at() throws. This covers a
  // handler that leaves by an exception instead of returning failed().
  return done(args.at("absent").get<std::string>());
}

// Builds the command table the fixture installs. The fields of a spec go by position: description,
// arguments, name, handler and a flag that is false for all of these.
std::vector<CommandSpec> fake_table() {
  // Takes the name first for readability and puts the values into ArgSpec's own order. An argument
  // is optional unless required is passed as true.
  const auto arg = [](std::string name, ArgKind kind, bool required = false, bool rest = false) {
    return ArgSpec{"d", std::move(kind), std::move(name), required, rest};
  };
  std::vector<CommandSpec> table;
  table.push_back(
      {"d", {arg("tag", ArgKind::string()), arg("polls", ArgKind::number())}, "cmd.defer", defer_handler, false});
  table.push_back({"d", {}, "cmd.fail", fail_handler, false});
  table.push_back({"d", {arg("name", ArgKind::string())}, "cmd.image", image_handler, false});
  table.push_back({"d", {}, "cmd.queueing", queueing_handler, false});
  // Has one optional argument of each kind the checks tell apart: string, number, boolean and
  // choice. Since tag comes first, the console line "cmd.record x" fills it without naming it.
  table.push_back({"d",
                   {arg("tag", ArgKind::string()), arg("n", ArgKind::number()), arg("on", ArgKind::boolean()),
                    choice_arg("mode", {"full", "binary", "opaque"}, "d")},
                   "cmd.record",
                   record_handler,
                   false});
  // Both arguments are required, so the tests can leave out one at a time and see which is
  // reported. It shares record_handler, as calls that fail the check are not meant to reach it.
  table.push_back({"d",
                   {arg("path", ArgKind::string(), true, true), arg("n", ArgKind::number(), true)},
                   "cmd.required",
                   record_handler,
                   false});
  table.push_back({"d", {}, "cmd.throw", throwing_handler, false});
  return table;
}

class QueueTest : public ::testing::Test {
 protected:
  // The recorded globals outlive a single test and must be cleared here. Installing a new
  // CommandQueue also starts the ids at 1 again, which the id test relies on.
  void SetUp() override {
    g_events.clear();
    g_last_args = nullptr;
    app.commands = CommandQueue(fake_table());
    g_app = &app;
    g_host = &host;
  }

  // Takes the results out of the app, so a second call returns just what finished since the first.
  // Tests that look at results twice depend on this.
  std::vector<CommandResult> results() { return take_finished_commands(app); }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  FakeHost host;
};

TEST_F(QueueTest, JsonCallsAreCheckedAgainstTheCommandsArguments) {
  struct Case {
    std::string name;
    CommandArgs args;
    std::string text;
    bool ok;
  };
  // The undeclared "foo" is ignored and a null value counts as not given, also for a required
  // argument. Null in place of the whole object means no arguments, but an array is refused.
  // Choices and command names are matched with case, so "Full" and "Cmd.record" fail.
  const std::vector<Case> cases = {
      {"nope", nlohmann::json::object(), "Unknown command \"nope\".", false},
      {"cmd.record", {{"foo", 1}, {"tag", nullptr}}, "ran -", true},
      {"cmd.record", {{"n", "3"}}, "cmd.record: \"n\" must be a number (got \"3\")", false},
      {"cmd.record",
       {{"mode", "Full"}},
       "cmd.record: \"mode\" must be one of: full, binary, opaque (got \"Full\")",
       false},
      {"cmd.record", {{"tag", {"a"}}}, "cmd.record: \"tag\" must be a string (got [\"a\"])", false},
      {"cmd.record", {{"on", "true"}}, "cmd.record: \"on\" must be a boolean (got \"true\")", false},
      {"cmd.record", {{"tag", nlohmann::json::object()}}, "cmd.record: \"tag\" must be a string (got {})", false},
      {"cmd.record", {{"n", 2.5}, {"tag", 7}}, "cmd.record: \"tag\" must be a string (got 7)", false},
      {"cmd.required", {{"n", 1}}, "cmd.required: missing required argument \"path\"", false},
      {"cmd.required", {{"path", "p"}}, "cmd.required: missing required argument \"n\"", false},
      {"cmd.required", {{"path", "p"}, {"n", nullptr}}, "cmd.required: missing required argument \"n\"", false},
      {"cmd.record", nullptr, "ran -", true},
      {"cmd.record", nlohmann::json::array(), "cmd.record: arguments must be an object (got [])", false},
      {"Cmd.record", nlohmann::json::object(), "Unknown command \"Cmd.record\".", false},
  };
  for (const Case& c : cases) {
    // No separate pass is needed: queueing runs the queue too, so an immediate command has its
    // result by the time this returns. A refused call gets an id and one result as well.
    const std::uint64_t id = queue_command_json(app, host, c.name, c.args);
    const auto finished = results();
    // An ASSERT, because the lines below index the first result and would read past the end of an
    // empty list.
    ASSERT_EQ(finished.size(), 1u) << c.name;
    EXPECT_EQ(finished[0].id, id);
    EXPECT_EQ(finished[0].output.text, c.text) << c.args.dump();
    EXPECT_EQ(finished[0].output.ok, c.ok) << c.args.dump();
  }
  EXPECT_TRUE(app.log.empty());  // calls from MCP and the script are not logged
}

TEST_F(QueueTest, HandlersSeeOnlyDeclaredArgumentsInTheirJsonForm) {
  // Both keys are dropped before the handler runs, which leaves an empty object and not null.
  queue_command_json(app, host, "cmd.record", {{"foo", 1}, {"tag", nullptr}});
  EXPECT_EQ(g_last_args, nlohmann::json::object());
  // Numbers keep the form the JSON reader gave them.
  queue_command_json(app, host, "cmd.record",
                     nlohmann::json::parse(R"({"n": 3, "mode": "binary", "on": false, "extra": true})"));
  EXPECT_EQ(g_last_args, (nlohmann::json{{"n", 3}, {"mode", "binary"}, {"on", false}}));
  // Needs its own check because nlohmann::json compares numbers by value: a signed 3 equals an
  // unsigned 3, so the comparison above would pass with either. The parser stores a non-negative
  // integer as unsigned.
  EXPECT_TRUE(g_last_args["n"].is_number_unsigned());
}

// Queueing a command runs a pass, so "a" is polled once by its own call and once more when "b" is
// queued. With polls at 3 the two explicit passes make the third and fourth polls, and the fourth
// finishes it.
TEST_F(QueueTest, DeferredCommandsFinishInQueueOrderWhileLaterOnesWait) {
  const auto first = queue_command_json(app, host, "cmd.defer", {{"tag", "a"}, {"polls", 3}});
  const auto second = queue_command_json(app, host, "cmd.record", {{"tag", "b"}});
  EXPECT_EQ(g_events, (std::vector<std::string>{"defer a", "poll a", "poll a"}));
  EXPECT_TRUE(results().empty());
  run_command_queue(app, host);  // third poll: still pending
  EXPECT_TRUE(results().empty());
  run_command_queue(app, host);  // finishes, and the waiting command runs in the same pass
  EXPECT_EQ(g_events, (std::vector<std::string>{"defer a", "poll a", "poll a", "poll a", "poll a", "run b"}));
  const auto finished = results();
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0].id, first);
  EXPECT_EQ(finished[0].output.text, "deferred a");
  EXPECT_EQ(finished[1].id, second);
  EXPECT_EQ(finished[1].output.text, "ran b");
  EXPECT_TRUE(app.commands.queue.empty());
}

// Results come in the order of queueing: a, b, cmd.fail, cmd.throw, c. That is why the failures
// are looked up at 2 and 3, and c at 4 shows that the queue went on after them.
TEST_F(QueueTest, AFailureNeverStopsTheQueue) {
  queue_command_json(app, host, "cmd.defer", {{"tag", "a"}, {"polls", 0}});
  // Held back behind a pending continuation, then all finish in one pass.
  queue_command_json(app, host, "cmd.defer", {{"tag", "b"}, {"polls", 1}});
  queue_command_json(app, host, "cmd.fail", nlohmann::json::object());
  queue_command_json(app, host, "cmd.throw", nlohmann::json::object());
  queue_command_json(app, host, "cmd.record", {{"tag", "c"}});
  run_command_queue(app, host);
  const auto finished = results();
  ASSERT_EQ(finished.size(), 5u);
  EXPECT_EQ(finished[2].output.text, "cmd.fail: it broke");
  EXPECT_FALSE(finished[2].output.ok);
  // rfind from position 0 tests for a prefix. The rest is the JSON library's exception text, which
  // is left open here.
  EXPECT_EQ(finished[3].output.text.rfind("cmd.throw: ", 0), 0u);
  EXPECT_FALSE(finished[3].output.ok);
  EXPECT_EQ(finished[4].output.text, "ran c");
}

TEST_F(QueueTest, ACommandQueuedByAHandlerRunsOnTheNextPassAfterTheOthers) {
  // Queueing the three commands uses up the three pending polls, one per call, so the first
  // explicit pass below finishes "hold" and gets to the others.
  queue_command_json(app, host, "cmd.defer", {{"tag", "hold"}, {"polls", 3}});
  queue_command_json(app, host, "cmd.queueing", nlohmann::json::object());
  queue_command_json(app, host, "cmd.record", {{"tag", "later"}});
  // Drops the events of the queueing calls, leaving those of the next pass alone to compare.
  g_events.clear();
  run_command_queue(app, host);
  // "run inner" is missing here although its command was queued during this pass: a pass does not
  // take in what its own handlers add.
  EXPECT_EQ(g_events, (std::vector<std::string>{"poll hold", "queueing", "run later"}));
  run_command_queue(app, host);
  EXPECT_EQ(g_events.back(), "run inner");
  const auto finished = results();
  ASSERT_EQ(finished.size(), 4u);
  EXPECT_EQ(finished[3].output.text, "ran inner");
}

// An id is used up even when nothing runs: the unknown command, the blank console line and the
// call without its required arguments each take the next number and leave a result. JSON calls and
// console lines share one counter.
TEST_F(QueueTest, CommandIdsCountUpOverEverySource) {
  EXPECT_EQ(queue_command_json(app, host, "cmd.record", nlohmann::json::object()), 1u);
  EXPECT_EQ(queue_command_json(app, host, "nope", nlohmann::json::object()), 2u);
  EXPECT_EQ(submit_console_line(app, host, "cmd.record"), 3u);
  EXPECT_EQ(submit_console_line(app, host, "   "), 4u);
  EXPECT_EQ(queue_command_json(app, host, "cmd.required", nlohmann::json::object()), 5u);
  const auto finished = results();
  ASSERT_EQ(finished.size(), 5u);
  for (std::size_t i = 0; i < finished.size(); ++i) EXPECT_EQ(finished[i].id, i + 1);
}

// Goes well past the limit of 64 that applies to console results, to show that results of JSON
// calls, which a caller waits for, are not dropped.
TEST_F(QueueTest, AScriptOf200ImmediateCommandsGetsAll200Results) {
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 200; ++i)
    ids.push_back(queue_command_json(app, host, "cmd.record", {{"tag", std::to_string(i)}}));
  const auto finished = results();
  ASSERT_EQ(finished.size(), 200u);
  for (std::size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(finished[i].id, ids[i]);
    EXPECT_EQ(finished[i].output.text, "ran " + std::to_string(i));
  }
}

TEST_F(QueueTest, ResultsNobodyWaitsForAreCappedAt64) {
  const auto awaited = queue_command_json(app, host, "cmd.record", {{"tag", "mcp"}});
  // Makes 66 results with the awaited one. Two must go to reach 64, and they are "ran 0" and "ran
  // 1", so "ran 2" follows the awaited result.
  for (int i = 0; i < 65; ++i) submit_console_line(app, host, "cmd.record " + std::to_string(i));
  auto finished = results();
  ASSERT_EQ(finished.size(), 64u);
  EXPECT_EQ(finished[0].id, awaited);           // kept: a caller waits for it
  EXPECT_EQ(finished[1].output.text, "ran 2");  // the oldest console results were pushed out
  EXPECT_EQ(finished.back().output.text, "ran 64");

  // This time no result is awaited, so 65 console results lose just the oldest, "ran 0".
  for (int i = 0; i < 65; ++i) submit_console_line(app, host, "cmd.record " + std::to_string(i));
  finished = results();
  ASSERT_EQ(finished.size(), 64u);
  EXPECT_EQ(finished.front().output.text, "ran 1");
}

TEST_F(QueueTest, ConsoleLinesLogTheirLineAndOutput) {
  struct Case {
    std::string line;
    std::vector<core::LogEntry> log;
    std::string text;
    bool ok;
  };
  using core::LogLevel;
  // Blanks at both ends are cut, including U+0085 given as its two UTF-8 bytes, but the double
  // space inside a line stays in the echo. A blank line logs nothing and still succeeds. An
  // unknown name gets a hint about "help" that JSON calls do not get, and failures are logged at
  // Error.
  const std::vector<Case> cases = {
      {"", {}, "", true},
      {" \t\xC2\x85 ", {}, "", true},
      {"  cmd.record  x ", {{"> cmd.record  x", LogLevel::Info}, {"ran x", LogLevel::Info}}, "ran x", true},
      {"nope a",
       {{"> nope a", LogLevel::Info}, {"Unknown command \"nope\". Type \"help\" for a list.", LogLevel::Error}},
       "Unknown command \"nope\". Type \"help\" for a list.",
       false},
      {"cmd.record --n x",
       {{"> cmd.record --n x", LogLevel::Info}, {"cmd.record: \"n\" must be a number (got \"x\")", LogLevel::Error}},
       "cmd.record: \"n\" must be a number (got \"x\")",
       false},
      {"cmd.fail",
       {{"> cmd.fail", LogLevel::Info}, {"cmd.fail: it broke", LogLevel::Error}},
       "cmd.fail: it broke",
       false},
      {"cmd.image", {{"> cmd.image", LogLevel::Info}}, "", true},
  };
  for (const Case& c : cases) {
    // The same app serves every case, so the lines of the previous one have to go first.
    app.log.clear();
    submit_console_line(app, host, c.line);
    const auto finished = results();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].output.text, c.text) << c.line;
    EXPECT_EQ(finished[0].output.ok, c.ok) << c.line;
    ASSERT_EQ(app.log.size(), c.log.size()) << c.line;
    for (std::size_t i = 0; i < c.log.size(); ++i) {
      EXPECT_EQ(app.log.entries()[i].text, c.log[i].text);
      EXPECT_EQ(app.log.entries()[i].level, c.log[i].level);
    }
  }
}

TEST_F(QueueTest, ConsoleImagesAreOfferedForSavingAndOthersTravelInTheResult) {
  submit_console_line(app, host, "cmd.image");
  submit_console_line(app, host, "cmd.image --name shot.png");
  queue_command_json(app, host, "cmd.image", nlohmann::json::object());
  // Three images were made but two dialogs were asked for: the JSON call opens none and its image
  // is read from the result below.
  ASSERT_EQ(host.requests.size(), 2u);
  const auto& first = std::get<dialog::SaveFile>(host.requests[0]);
  EXPECT_EQ(first.title, "Save capture");
  EXPECT_EQ(first.file_name, "capture.png");
  ASSERT_EQ(first.filters.size(), 1u);
  EXPECT_EQ(first.filters[0].name, "PNG image");
  EXPECT_EQ(first.filters[0].extensions, std::vector<std::string>{"png"});
  EXPECT_EQ(first.id, 8796093022209u);
  const auto& second = std::get<dialog::SaveFile>(host.requests[1]);
  EXPECT_EQ(second.file_name, "shot.png");
  EXPECT_EQ(second.id, 8796093022210u);
  // The bytes are kept under the id of their dialog request, so a reply can be matched with the
  // capture it belongs to.
  ASSERT_EQ(app.dialogs.pending_captures.size(), 2u);
  EXPECT_EQ(app.dialogs.pending_captures.at(8796093022209u), (std::vector<std::uint8_t>{1, 2, 3}));

  const auto finished = results();
  ASSERT_EQ(finished.size(), 3u);
  ASSERT_TRUE(finished[2].output.image);
  EXPECT_EQ(finished[2].output.image->png, (std::vector<std::uint8_t>{1, 2, 3}));
}

// Replies are stored by request id. Asking for an id without a reply gives nothing and leaves the
// other reply in place, while a successful take removes it, so the same answer cannot be handled
// twice.
TEST_F(QueueTest, DialogRepliesAreTakenOnce) {
  app.dialogs.replies.insert_or_assign(
      8796093022209u, DialogReply{dialog::SavePicked{8796093022209u, std::filesystem::path("/x.png")}});
  EXPECT_FALSE(take_dialog_reply(app.dialogs, 8796093022210u));
  const auto reply = take_dialog_reply(app.dialogs, 8796093022209u);
  ASSERT_TRUE(reply);
  EXPECT_EQ(std::get<dialog::SavePicked>(*reply).path, "/x.png");
  EXPECT_FALSE(take_dialog_reply(app.dialogs, 8796093022209u));
}

TEST(ConsoleState, StartsEmptyWithItsCounters) {
  const CommandQueue commands(std::vector<CommandSpec>{});
  const DialogReplies dialogs;
  const ConsoleInput console;
  EXPECT_EQ(commands.next_command_id, 1u);
  // The first save dialog in the capture test has the id one above this starting value.
  EXPECT_EQ(dialogs.next_request_id, 8796093022208u);
  EXPECT_FALSE(console.history_cursor);
  EXPECT_EQ(console.selection, 0u);
  EXPECT_FALSE(console.dismissed || dialogs.awaiting_open || dialogs.open_answered);
}

}  // namespace
}  // namespace vantolin::ui
