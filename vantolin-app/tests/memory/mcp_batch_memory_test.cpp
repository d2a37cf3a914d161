// Batches that ask for far more than they send: the heap one request holds stays bounded, counted
// in bytes by a replaced operator new, with the program's own command table behind the tool list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-app/tests/mcp_support.h"
#include "vantolin-core/tests/memory/counting_allocator.h"
#include "vantolin-ui/commands/shell/table.h"
#include "vantolin-ui/shell/workspaces.h"

namespace vantolin::app {
namespace {

// Gives the request handler bodies that are cheap to send but costly to parse or to answer, and
// compares the peak heap use with fixed or computed limits. peak_of() runs one request directly
// against a server's context, without a socket, and leaves the reply and the size of that server's
// tool list in the fixture, where the next call overwrites them. The last test instead sends its
// bodies to a running server from several threads.
std::string tools_lists(std::size_t count) {
  std::string body = "[";
  for (std::size_t i = 1; i <= count; ++i)
    body += (i > 1 ? "," : "") + std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(i) +
            R"(,"method":"tools/list"})";
  return body + "]";
}

// About 64 MiB: `head`, then "{}" or "0" repeated with commas, then `tail`.
std::string repeated_body(const std::string& head, const std::string& item, const std::string& tail) {
  std::string body = head + item;
  // Reserved in full so that filling never reallocates. With its comma "{}" takes three bytes and
  // "0" two, so 67,108,864 bytes hold about 22.4 million of the first or 33.5 million of the
  // second.
  body.reserve(kMaxBodyBytes);
  while (body.size() + item.size() + 1 + tail.size() <= kMaxBodyBytes) body.append(",").append(item);
  return body += tail;
}

// 64 MiB of "[{},{},…]": 22 million empty messages.
std::string empty_messages() { return repeated_body("[", "{}", "]"); }

// About four and a half bodies of 64 MiB. Six of them would come to 402,653,184 bytes, so the test
// with six clients fails if the server holds them all at once.
constexpr std::int64_t kPeakLimit = 300'000'000;

struct BatchMemory : ::testing::Test {
  // The program's own commands, or with the first one's description made `padding` bytes long.
  static std::vector<ui::CommandSpec> table(std::size_t padding) {
    std::vector<ui::CommandSpec> commands = ui::build_command_table(ui::builtin_workspaces());
    // The description is part of the tool list, so padding one command is enough to make every
    // tools/list answer that much longer.
    if (padding) commands.front().description = std::string(padding, 'd');
    return commands;
  }
  std::int64_t peak_of(const McpServer& server, std::string body) {
    const McpContext context = server.request_context();
    // Taken from the server passed in, so the limits a test computes afterwards fit that server's
    // list and not the fixture's.
    list_bytes = context.tools->list_text.size();
    // Built before the measurement starts, so the request body itself stays out of the peak.
    HttpRequest request{"POST",
                        "/mcp",
                        {{"accept", "application/json, text/event-stream"}, {"content-type", "application/json"}},
                        std::move(body)};
    // The reply is stored inside the measured call, so the memory of the finished answer counts.
    return core::testing::peak_heap_bytes([&] { reply = answer_mcp_request(context, request); });
  }
  // For a reply without an error code the lookup gives null, whose conversion to a number throws,
  // so the test fails instead of comparing a made-up code.
  std::int64_t error_code() const { return nlohmann::json::parse(reply.body.value_or("{}"))["error"]["code"]; }

  // Never switched on: the tests only borrow its request context, so no port is opened.
  McpServer server{table(0), SocketAddress{"127.0.0.1", 0}, [] {}};
  HttpReply reply;
  std::size_t list_bytes = 0;
};

TEST_F(BatchMemory, SixThousandToolListsAreRefusedBeforeOneIsAnswered) {
  // Each message takes about 50 bytes, 298,894 in all, so the limit below is near 4.8 million
  // bytes.
  const std::string body = tools_lists(6000);
  const std::int64_t peak = peak_of(server, body);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(error_code(), -32600);
  // The parsed body alone: no answer was made.
  EXPECT_LT(peak, 16 * static_cast<std::int64_t>(body.size())) << body.size() << " bytes sent";
  std::printf("6000 tools/list, %zu bytes sent: peak %lld bytes\n", body.size(), static_cast<long long>(peak));
}

TEST_F(BatchMemory, AFullBatchIsAnsweredInAboutTwiceItsAnswer) {
  const std::int64_t peak = peak_of(server, tools_lists(kMaxBatchMessages));
  ASSERT_EQ(reply.status, 200);
  const std::int64_t answer = static_cast<std::int64_t>(reply.body->size());
  // Each answer wraps the full list in its own id and envelope, so the total must exceed the bare
  // lists; a batch cut short would fail here.
  EXPECT_GT(answer, static_cast<std::int64_t>(kMaxBatchMessages * list_bytes));
  // Room for two copies of the whole answer plus four tool lists for everything else.
  EXPECT_LT(peak, 2 * answer + 4 * static_cast<std::int64_t>(list_bytes));
  std::printf("%zu tools/list answered in %lld bytes: peak %lld bytes\n", kMaxBatchMessages,
              static_cast<long long>(answer), static_cast<long long>(peak));
}

TEST_F(BatchMemory, AnswersPastTheBoundAreRefusedHoldingLittleMoreThanTheBound) {
  // One description of 1 MiB makes each list larger than that, so a hundred of them pass the 16
  // MiB bound on a batch's answers.
  const McpServer large{table(1 << 20), SocketAddress{"127.0.0.1", 0}, [] {}};
  const std::int64_t peak = peak_of(large, tools_lists(kMaxBatchMessages));
  // Checks the test's own premise: if the constants change so that the answers fit, the refusal
  // expected below would mean nothing.
  ASSERT_GT(kMaxBatchMessages * list_bytes, kMaxBatchAnswerBytes) << "the batch must pass the bound";
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(error_code(), -32600);
  // The answers gathered so far may reach the bound, and the four lists leave room for the one
  // that passes it and for working copies.
  EXPECT_LT(peak, static_cast<std::int64_t>(kMaxBatchAnswerBytes + 4 * list_bytes));
  std::printf("%zu tools/list of %zu bytes each: peak %lld bytes\n", kMaxBatchMessages, list_bytes,
              static_cast<long long>(peak));
}

// Refused as soon as the count passes its bound: no tree of millions of values is made.
TEST_F(BatchMemory, A64MiBBodyOfTinyValuesIsRefusedWhileItIsRead) {
  // The two bodies meet different limits. The first breaks the count of messages; the second is a
  // single message, so only the estimate of its parsed size can stop it.
  const struct {
    const char* what;
    std::string body;
    std::string message;
  } cases[] = {
      {"22 million empty messages", empty_messages(), "Invalid Request: A batch may hold at most 100 messages"},
      {"one message whose params hold 33 million zeros",
       repeated_body(R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"a":[)", "0", "]}}"),
       "Invalid Request: The request would hold more than 32 MiB once read; send less in one request"},
  };
  for (const auto& c : cases) {
    const std::int64_t peak = peak_of(server, c.body);
    EXPECT_EQ(reply.status, 400) << c.what;
    EXPECT_EQ(error_code(), -32600) << c.what;
    EXPECT_EQ(nlohmann::json::parse(*reply.body)["error"]["message"], c.message) << c.what;
    EXPECT_LT(peak, kPeakLimit) << c.what;
    std::printf("64 MiB body, %s: peak %lld bytes\n", c.what, static_cast<long long>(peak));
  }
}

// Six such bodies sent at once over the wire: each is refused at its 101st message, or, past what
// the requests under way may hold together, as too much at once.
TEST_F(BatchMemory, Six64MiBBatchesAtOnceStayWithinTheServersBound) {
  core::MessageLog log;
  McpServer live{table(0), SocketAddress{"127.0.0.1", 0}, [] {}};
  live.set_enabled(true, log);
  ASSERT_TRUE(live.is_running());
  const std::uint16_t port = testing_support::server_port(live);
  const std::string body = empty_messages();
  // Built once, outside the measurement, and shared by all clients. post_mcp() would make a copy
  // per thread inside it, and six copies alone would break the limit.
  const std::string request =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAccept: application/json, "
      "text/event-stream\r\nContent-Type: application/json\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  constexpr int kClients = 6;
  // Sized before the threads start, so each writes an element of its own and no lock is needed.
  std::vector<testing_support::HttpAnswer> answers(kClients);
  // The threads are joined inside the measured call, so the peak spans all six exchanges from
  // start to end.
  const std::int64_t peak = core::testing::peak_heap_bytes([&] {
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
      clients.emplace_back([&, i] { answers[i] = testing_support::raw_exchange(port, request); });
    for (std::thread& client : clients) client.join();
  });
  int refused_at_the_bound = 0;
  for (const auto& answer : answers) {
    // Which of the two refusals a client gets depends on timing, so either is accepted, each with
    // its own message.
    ASSERT_TRUE(answer.status == 400 || answer.status == 503) << answer.status << " " << answer.body;
    const std::string expected = answer.status == 400 ? "Invalid Request: A batch may hold at most 100 messages"
                                                      : "Service Unavailable: too much request data at once";
    EXPECT_EQ(answer.json()["error"]["message"], expected);
    refused_at_the_bound += answer.status == 400;
  }
  // Without this the test would also pass if the server turned every request away unread.
  EXPECT_GE(refused_at_the_bound, 1);
  EXPECT_LT(peak, kPeakLimit);
  std::printf("6 × 64 MiB of empty messages at once, %d read: peak %lld bytes\n", refused_at_the_bound,
              static_cast<long long>(peak));
  live.set_enabled(false, log);
}

}  // namespace
}  // namespace vantolin::app
