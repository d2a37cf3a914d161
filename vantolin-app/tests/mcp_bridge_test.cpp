// The tool-call bridge: handing calls to the user-interface thread, answering them, time-outs and a window gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "vantolin-app/mcp/hand_off.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-app/tests/mcp_support.h"

namespace vantolin::app {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeFrames;
using testing_support::sample_table;
using testing_support::text_output;

// These tests play both sides of the tool-call hand-off in one process. A call made on a worker
// thread blocks in hand_off_tool_call while the test thread acts as the frame loop. That loop
// drains the queued calls, registers each reply channel under a command id with add_pending, and
// passes results with matching ids to deliver_tool_results. The repaint counter shows how many
// calls have been queued, so a test can wait for an exact number before it drains. The remaining
// tests cover the ways a caller is released without a result: a time-out, a replaced entry, a
// destroyed server and a closed channel.
nlohmann::json tool_text(const std::string& text, bool is_error) {
  return {{"content", {{{"type", "text"}, {"text", text}}}}, {"isError", is_error}};
}

struct BridgeTest : ::testing::Test {
  // Declared before the server because the repaint callback reaches it through `this`: members are
  // destroyed in reverse order, so the counter outlives the server.
  std::atomic<int> repaints{0};
  // Optional so that a test can destroy the server with reset() while calls are still waiting.
  std::optional<McpServer> server{std::in_place, sample_table(), SocketAddress{"127.0.0.1", 0}, [this] { ++repaints; }};

  // The request context is taken here, on the test thread, and copied into the task, so the worker
  // never touches `server`. The returned future comes from std::async, so its destructor waits
  // until the call has been answered or has timed out.
  std::future<nlohmann::json> call_async(std::string name, ui::CommandArgs args) {
    McpContext context = server->request_context();
    return std::async(std::launch::async,
                      [context, name, args]() mutable { return hand_off_tool_call(context, name, std::move(args)); });
  }
};

TEST_F(BridgeTest, NoCallWaitingDrainsNothing) {
  EXPECT_TRUE(drain_tool_calls(*server).empty());
  EXPECT_EQ(server->pending_count(), 0u);
}

TEST_F(BridgeTest, ACallRunsOnTheFrameAndItsResultComesBack) {
  FakeFrames frames(*server, [](const std::string& name, const ui::CommandArgs& args) {
    return text_output(name + " " + args.dump());
  });
  auto reply = call_async("image.resize", {{"width", 4}});
  EXPECT_EQ(frames.pump(reply), tool_text("image.resize {\"width\":4}", false));
  // The one repaint comes from queueing the call; delivering its result asks for none.
  EXPECT_EQ(repaints.load(), 1);
  EXPECT_EQ(server->pending_count(), 0u);
}

TEST_F(BridgeTest, TwoCallsBeforeOneFrameAreQueuedInSendingOrderAndAnsweredEachToItsOwn) {
  McpContext context = server->request_context();
  auto first = std::async(std::launch::async, [&] { return hand_off_tool_call(context, "first", {}); });
  // Two threads give no order by themselves. The repaint count forces one: it reaches 1 only when
  // the first call is in the channel.
  auto second = std::async(std::launch::async, [&] {
    // Sent only once the first call waits on the channel.
    while (repaints.load() < 1) std::this_thread::sleep_for(1ms);
    return hand_off_tool_call(context, "second", {});
  });
  while (repaints.load() < 2) std::this_thread::sleep_for(1ms);
  std::vector<ToolCall> calls = drain_tool_calls(*server);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "first");
  EXPECT_EQ(calls[1].name, "second");
  // The reply end moves to the server under an id the test picks, as the frame loop does with the
  // id of the command it queued.
  server->add_pending(10, std::move(calls[0].reply));
  server->add_pending(11, std::move(calls[1].reply));
  // The second finishes first; a console command without a waiting call is skipped.
  std::vector<ui::CommandResult> results;
  // Results arrive as 11, 99, 10 although the calls were registered as 10, 11, so only matching by
  // id can pair them correctly.
  results.push_back({11, text_output("two")});
  results.push_back({99, text_output("console")});
  results.push_back({10, text_output("one")});
  deliver_tool_results(*server, std::move(results));
  EXPECT_EQ(first.get(), tool_text("one", false));
  EXPECT_EQ(second.get(), tool_text("two", false));
  EXPECT_EQ(server->pending_count(), 0u);
}

TEST_F(BridgeTest, AFailedCommandComesBackAsAnOrdinaryReplyWithIsError) {
  // The `false` marks the command as failed, and the reply carries the opposite value, isError
  // true.
  FakeFrames frames(*server, [](const std::string&, const ui::CommandArgs&) { return text_output("it broke", false); });
  auto reply = call_async("app.status", {});
  EXPECT_EQ(frames.pump(reply), tool_text("it broke", true));
}

TEST_F(BridgeTest, AContinuationAnsweredFramesLaterIsSentInTheFrameItFinishes) {
  auto reply = call_async("app.wait", {});
  std::vector<ToolCall> calls;
  while (calls.empty()) {
    calls = drain_tool_calls(*server);
    std::this_thread::sleep_for(1ms);
  }
  server->add_pending(5, std::move(calls[0].reply));
  // An empty delivery must leave entry 5 waiting, so after each of these three frames the caller
  // still has no answer.
  for (int frame = 0; frame < 3; ++frame) {
    deliver_tool_results(*server, {});
    EXPECT_EQ(reply.wait_for(5ms), std::future_status::timeout);
  }
  deliver_tool_results(*server, {{5, text_output("Idle.")}});
  EXPECT_EQ(reply.get(), tool_text("Idle.", false));
}

TEST_F(BridgeTest, NoAnswerInTimeGivesTheTimeOutAndTheLateResultIsDroppedQuietly) {
  // Must come before call_async, which takes the request context that carries the time-out.
  server->set_reply_timeout(60ms);
  const auto start = std::chrono::steady_clock::now();
  auto reply = call_async("app.status", {});
  EXPECT_EQ(reply.get(), tool_text(kTimedOut, true));
  // Only a lower bound is checked, since a busy machine may take longer than 60 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
  // The command still runs later; its answer goes to a channel nobody reads.
  std::vector<ToolCall> calls = drain_tool_calls(*server);
  // Timing out does not withdraw the call from the queue: the frame loop still receives it.
  ASSERT_EQ(calls.size(), 1u);
  server->add_pending(1, std::move(calls[0].reply));
  deliver_tool_results(*server, {{1, text_output("late")}});
  EXPECT_EQ(server->pending_count(), 0u);
}

TEST_F(BridgeTest, AReplacedPendingEntryLetsItsCallerKnowTheWindowIsGone) {
  auto first = call_async("a", {});
  auto second = call_async("b", {});
  std::vector<ToolCall> calls;
  const auto end = std::chrono::steady_clock::now() + 10s;
  // The two calls may arrive in either order and in different drains, so they are collected across
  // several. The deadline lets a lost call fail the size check instead of looping for ever.
  while (calls.size() < 2 && std::chrono::steady_clock::now() < end) {
    for (ToolCall& call : drain_tool_calls(*server)) calls.push_back(std::move(call));
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(calls.size(), 2u);
  server->add_pending(3, std::move(calls[0].reply));
  // Reusing id 3 drops the first reply channel, which is what releases its caller, and leaves one
  // pending entry.
  server->add_pending(3, std::move(calls[1].reply));
  EXPECT_EQ(server->pending_count(), 1u);
  deliver_tool_results(*server, {{3, text_output("kept")}});
  const nlohmann::json a = first.get();
  const nlohmann::json b = second.get();
  // Whichever call was replaced hears that the window is gone; the other gets the result.
  const nlohmann::json gone = tool_text(kAppNotAvailable, true);
  const nlohmann::json kept = tool_text("kept", false);
  // Only `reply` was moved out, so the name is still readable. If calls[0] is "b", then b must
  // hold the gone answer and a the kept one.
  EXPECT_EQ(calls[0].name == "a" ? a : b, gone);
  EXPECT_EQ(calls[0].name == "a" ? b : a, kept);
}

TEST_F(BridgeTest, DroppingTheServerAnswersEveryWaitingCallThatTheWindowIsGone) {
  auto queued = call_async("queued", {});
  while (repaints.load() < 1) std::this_thread::sleep_for(1ms);
  std::vector<ToolCall> calls = drain_tool_calls(*server);
  ASSERT_EQ(calls.size(), 1u);
  server->add_pending(1, std::move(calls[0].reply));
  // This call stays in the channel while the earlier one is already registered as pending, so the
  // reset below has to release callers in both states.
  auto undrained = call_async("undrained", {});
  while (repaints.load() < 2) std::this_thread::sleep_for(1ms);

  server.reset();
  EXPECT_EQ(queued.get(), tool_text(kAppNotAvailable, true));
  EXPECT_EQ(undrained.get(), tool_text(kAppNotAvailable, true));
}

TEST(HandOff, ASendToAClosedChannelFailsAtOnceWithoutARepaint) {
  int repaints = 0;
  // A bare channel stands in for a server. Its receiver is moved into an inner block and dies
  // there, so the channel is closed before the call while the sender still exists.
  auto ends = ui::make_channel<ToolCall>();
  McpContext context;
  context.calls_tx = std::make_shared<ui::Sender<ToolCall>>(std::move(ends.sender));
  context.repaint = std::make_shared<const std::function<void()>>([&repaints] { ++repaints; });
  { ui::Receiver<ToolCall> gone = std::move(ends.receiver); }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(hand_off_tool_call(context, "app.status", {}), tool_text(kAppNotAvailable, true));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(repaints, 0);
}

}  // namespace
}  // namespace vantolin::app
