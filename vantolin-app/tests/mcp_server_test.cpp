// The server's lifecycle over real loopback sockets: switching on and off, status lines,
// the port freed on stop, address in use, and calls in flight when it stops or goes away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "vantolin-app/mcp/server.h"
#include "vantolin-app/tests/mcp_support.h"

namespace vantolin::app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::FakeFrames;
using testing_support::post_mcp;
using testing_support::sample_table;
using testing_support::server_port;
using testing_support::text_output;

// Most tests build a server with make(), switch it on with set_enabled(true, log) and ask it
// things through a plain HTTP client, checking the log and the running state. server_port() reads
// the port out of the connect command, so with port 0 it is useful only once the server listens. A
// tool call is posted from a second thread, because its answer needs a user-interface frame: the
// test waits until the repaint counter shows that the call has arrived, then lets FakeFrames
// answer it, stops the server or drops it.
std::vector<std::string> texts(const core::MessageLog& log) {
  std::vector<std::string> out;
  for (const core::LogEntry& entry : log.entries()) out.push_back(entry.text);
  return out;
}

// What is written to stderr between start() and take(), through descriptors made when this is
// made, before the server serves anything. gtest's capture makes its file as it starts; once a
// request has been served, that can reuse the number of a socket the HTTP library closed out of
// the thread sanitizer's sight, which then reports the reuse as a race with the accept.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()), saved_(::dup(2)) {}
  // Descriptor 2 is put back only by take(), so each start() needs its take() before this object
  // goes.
  ~StderrCapture() {
    if (file_) std::fclose(file_);
    if (saved_ >= 0) ::close(saved_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  void start() {
    ASSERT_TRUE(file_ && saved_ >= 0);
    // Text still buffered belongs to the old stderr and must leave before descriptor 2 changes, or
    // it would show up in the capture.
    std::fflush(stderr);
    ASSERT_GE(::dup2(::fileno(file_), 2), 0);
  }
  std::string take() {
    // The reverse of start(): what was written during the capture has to reach the file before
    // descriptor 2 points back at the terminal or log.
    std::fflush(stderr);
    ::dup2(saved_, 2);
    std::string out;
    char buffer[4096];
    std::size_t n;
    // Descriptor 2 was a duplicate of the file's own and shared its offset, which now stands at
    // the end of the captured text.
    std::rewind(file_);
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
    // Emptied for the next capture.
    std::rewind(file_);
    // The rewind before this matters as much as the cut: a later capture writes from the shared
    // offset, and an offset left at the old end would put a gap of zero bytes in front of its
    // text.
    if (::ftruncate(::fileno(file_), 0) != 0) ADD_FAILURE() << "cannot empty the capture file";
    return out;
  }

 private:
  std::FILE* file_;
  int saved_;
};

// A tool call waits for the window, where a ping is answered by the server alone. It sends no
// arguments, and app.status in sample_table() takes none.
constexpr const char* kCall = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"app_status"}})";

struct ServerTest : ::testing::Test {
  // Raised by the server's callback while the test's thread polls it, hence atomic.
  std::atomic<int> repaints{0};
  core::MessageLog log;
  std::optional<McpServer> server;

  void make(SocketAddress address) {
    server.emplace(sample_table(), std::move(address), [this] { ++repaints; });
  }
  // The callback holds a pointer to this fixture, so the server goes while the counter and the log
  // still exist.
  void TearDown() override { server.reset(); }

  std::future<testing_support::HttpAnswer> post_async(std::string body) {
    // Read here and copied into the task, so the other thread never touches the server, which a
    // test may destroy while the post is under way.
    const std::uint16_t port = server_port(*server);
    return std::async(std::launch::async, [port, body] { return post_mcp(port, body); });
  }
};

TEST_F(ServerTest, EnablingLogsWhereItListensAndHowToConnect) {
  StderrCapture captured;
  make({"127.0.0.1", 0});
  EXPECT_FALSE(server->is_running());
  // Before the server listens the command still shows the port asked for, here 0; the real one
  // appears after switching on.
  EXPECT_EQ(server->connect_command(), "claude mcp add --transport http vantolin http://127.0.0.1:0/mcp");

  captured.start();
  server->set_enabled(true, log);
  const std::string err = captured.take();
  ASSERT_TRUE(server->is_running());
  const std::uint16_t port = server_port(*server);
  ASSERT_NE(port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/mcp";
  EXPECT_EQ(server->connect_command(), "claude mcp add --transport http vantolin " + url);
  EXPECT_EQ(texts(log),
            (std::vector<std::string>{"MCP server listening at " + url,
                                      "Connect Claude Code:  claude mcp add --transport http vantolin " + url}));
  EXPECT_EQ(log.entries()[0].level, core::LogLevel::Info);
  EXPECT_EQ(err, "[mcp] MCP server listening at " + url +
                     "\n[mcp] Connect Claude Code:  claude mcp add --transport http vantolin " + url + "\n");

  // Switching on a running server changes nothing: the two lines from the first time stay the only
  // ones.
  server->set_enabled(true, log);
  EXPECT_EQ(log.size(), 2u);

  testing_support::HttpAnswer pong = post_mcp(port, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  EXPECT_EQ(pong.status, 200);
  // The JSON library keeps object keys sorted, so id comes before jsonrpc whatever order the
  // request used.
  EXPECT_EQ(pong.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");

  captured.start();
  server->set_enabled(false, log);
  EXPECT_EQ(captured.take(), "[mcp] MCP server stopped.\n");
  EXPECT_FALSE(server->is_running());
  server->set_enabled(false, log);
  EXPECT_EQ(texts(log).back(), "MCP server stopped.");
  // Two lines from starting and one from stopping; the second switch-off adds none.
  EXPECT_EQ(log.size(), 3u);
  // Status 0 means no answer came at all, as when the connection is refused.
  EXPECT_EQ(post_mcp(port, R"({"jsonrpc":"2.0","id":1,"method":"ping"})").status, 0);
}

TEST_F(ServerTest, SwitchingOffAndOnAgainRebindsTheSamePortAtOnce) {
  make({"127.0.0.1", testing_support::free_port()});
  for (int round = 0; round < 3; ++round) {
    server->set_enabled(true, log);
    ASSERT_TRUE(server->is_running()) << texts(log).back();
    // A served connection leaves the port in use for a while unless the stop frees it.
    EXPECT_EQ(post_mcp(server_port(*server), R"({"jsonrpc":"2.0","id":1,"method":"ping"})").status, 200);
    const auto start = std::chrono::steady_clock::now();
    server->set_enabled(false, log);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  }
  // A bind that failed in any round would have left an Error entry here.
  for (const core::LogEntry& entry : log.entries()) EXPECT_EQ(entry.level, core::LogLevel::Info) << entry.text;
}

TEST_F(ServerTest, AnAddressInUseLogsOneErrorNamingTheAddressAndThePort) {
  const std::uint16_t port = testing_support::free_port();
  // This socket keeps the port occupied until it is replaced below, so the server's own attempt to
  // listen must fail.
  auto holder = listen_on({"127.0.0.1", port});
  ASSERT_TRUE(std::holds_alternative<OwnedSocket>(holder));
  make({"127.0.0.1", port});
  server->set_enabled(true, log);
  EXPECT_FALSE(server->is_running());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.entries()[0].level, core::LogLevel::Error);
  const std::string p = std::to_string(port);
  EXPECT_EQ(log.entries()[0].text, "MCP server error: 127.0.0.1:" + p +
                                       " is already in use \xE2\x80\x94 a Vantolin 1.x still serving on " + p +
                                       ", or another Vantolin with its server on.");
  // Assigning an empty socket destroys the one held and frees the port. The same server object
  // then starts, so a failed start leaves nothing that blocks a later one.
  holder = OwnedSocket();
  server->set_enabled(true, log);
  EXPECT_TRUE(server->is_running());
}

TEST_F(ServerTest, OnlyALoopbackAddressIsServed) {
  // This address would accept connections on every interface. It is refused before a port is
  // chosen, so the message still shows port 0.
  make({"0.0.0.0", 0});
  server->set_enabled(true, log);
  EXPECT_FALSE(server->is_running());
  EXPECT_EQ(texts(log), (std::vector<std::string>{"MCP server error: 0.0.0.0:0 is not a loopback address"}));
}

TEST_F(ServerTest, ACallInFlightWhenTheServerStopsIsStillAnswered) {
  make({"127.0.0.1", 0});
  server->set_enabled(true, log);
  auto answer = post_async(kCall);
  while (repaints.load() < 1) std::this_thread::sleep_for(1ms);

  const auto start = std::chrono::steady_clock::now();
  // The call is still waiting for a frame and none has run, so a stop that waited for its answer
  // would overrun the time limit.
  server->set_enabled(false, log);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);

  // Only now does a frame run: the stopped server still hands out the waiting call and passes its
  // result to the open connection.
  FakeFrames frames(*server, [](const std::string&, const ui::CommandArgs&) { return text_output("Idle."); });
  testing_support::HttpAnswer got = frames.pump(answer);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.json()["result"]["content"][0]["text"], "Idle.");
}

TEST_F(ServerTest, AServerDroppedWhileACallWaitsAnswersThatTheWindowIsGone) {
  make({"127.0.0.1", 0});
  server->set_enabled(true, log);
  auto answer = post_async(kCall);
  while (repaints.load() < 1) std::this_thread::sleep_for(1ms);
  // No frame can answer once the server is gone, so destroying it has to settle the waiting call
  // itself. The failure travels as a tool result with isError, which is why the HTTP status stays
  // 200.
  server.reset();
  testing_support::HttpAnswer got = answer.get();
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.json()["result"],
            json::parse(R"({"content":[{"text":"App window not available.","type":"text"}],"isError":true})"));
}

TEST_F(ServerTest, ACallTheWindowNeverTakesTimesOut) {
  make({"127.0.0.1", 0});
  // Nothing drains the calls in this test, so only this limit can end the wait; the post can
  // therefore run on the test's own thread.
  server->set_reply_timeout(100ms);
  server->set_enabled(true, log);
  testing_support::HttpAnswer got = post_mcp(server_port(*server), kCall);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.json()["result"]["content"][0]["text"], "Timed out waiting for the app.");
  EXPECT_EQ(got.json()["result"]["isError"], true);
}

TEST_F(ServerTest, RequestsAreServedSideBySide) {
  make({"127.0.0.1", 0});
  server->set_enabled(true, log);
  // One call waits for the window; a ping meanwhile is answered at once.
  auto waiting = post_async(kCall);
  while (repaints.load() < 1) std::this_thread::sleep_for(1ms);
  // This post blocks the thread that runs the frames below. If requests were served one at a time,
  // the ping would be stuck behind a call that only those frames can answer.
  EXPECT_EQ(post_mcp(server_port(*server), R"({"jsonrpc":"2.0","id":2,"method":"ping"})").status, 200);
  FakeFrames frames(*server, [](const std::string&, const ui::CommandArgs&) { return text_output("done"); });
  EXPECT_EQ(frames.pump(waiting).status, 200);
}

}  // namespace
}  // namespace vantolin::app
