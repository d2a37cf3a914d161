// Batches that ask for far more than they send: the heap one request holds stays bounded, counted
// in bytes by a replaced operator new, with the program's own command table behind the tool list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-core/tests/memory/counting_allocator.h"
#include "vantolin-ui/commands/table.h"

namespace vantolin::app {
namespace {

std::string tools_lists(std::size_t count) {
  std::string body = "[";
  for (std::size_t i = 1; i <= count; ++i)
    body += (i > 1 ? "," : "") + std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(i) +
            R"(,"method":"tools/list"})";
  return body + "]";
}

struct BatchMemory : ::testing::Test {
  // The program's own commands, or with the first one's description made `padding` bytes long.
  static std::vector<ui::CommandSpec> table(std::size_t padding) {
    std::vector<ui::CommandSpec> commands = ui::build_command_table();
    if (padding) commands.front().description = std::string(padding, 'd');
    return commands;
  }
  std::int64_t peak_of(const McpServer& server, std::string body) {
    const McpContext context = server.request_context();
    list_bytes = context.tools->list_text.size();
    HttpRequest request{"POST",
                        "/mcp",
                        {{"accept", "application/json, text/event-stream"}, {"content-type", "application/json"}},
                        std::move(body)};
    return core::testing::peak_heap_bytes([&] { reply = answer_mcp_request(context, request); });
  }
  std::int64_t error_code() const { return nlohmann::json::parse(reply.body.value_or("{}"))["error"]["code"]; }

  McpServer server{table(0), SocketAddress{"127.0.0.1", 0}, [] {}};
  HttpReply reply;
  std::size_t list_bytes = 0;
};

TEST_F(BatchMemory, SixThousandToolListsAreRefusedBeforeOneIsAnswered) {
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
  EXPECT_GT(answer, static_cast<std::int64_t>(kMaxBatchMessages * list_bytes));
  EXPECT_LT(peak, 2 * answer + 4 * static_cast<std::int64_t>(list_bytes));
  std::printf("%zu tools/list answered in %lld bytes: peak %lld bytes\n", kMaxBatchMessages,
              static_cast<long long>(answer), static_cast<long long>(peak));
}

TEST_F(BatchMemory, AnswersPastTheBoundAreRefusedHoldingLittleMoreThanTheBound) {
  const McpServer large{table(1 << 20), SocketAddress{"127.0.0.1", 0}, [] {}};
  const std::int64_t peak = peak_of(large, tools_lists(kMaxBatchMessages));
  ASSERT_GT(kMaxBatchMessages * list_bytes, kMaxBatchAnswerBytes) << "the batch must pass the bound";
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(error_code(), -32600);
  EXPECT_LT(peak, static_cast<std::int64_t>(kMaxBatchAnswerBytes + 4 * list_bytes));
  std::printf("%zu tools/list of %zu bytes each: peak %lld bytes\n", kMaxBatchMessages, list_bytes,
              static_cast<long long>(peak));
}

}  // namespace
}  // namespace vantolin::app
