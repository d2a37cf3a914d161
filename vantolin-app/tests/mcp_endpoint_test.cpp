// The endpoint's checks of one HTTP request, in order, with every status and error body.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-app/tests/mcp_support.h"
#include "vantolin-core/tests/memory_limit.h"
#include "vantolin-ui/commands/registry/describe.h"

namespace vantolin::app {
namespace {

using nlohmann::json;
using testing_support::FakeFrames;
using testing_support::sample_table;
using testing_support::text_output;

// Requests are built as plain values and passed straight to answer_mcp_request, with no socket, so
// status, headers and exact body text can be compared. post() supplies a request that passes the
// header checks, and each case then changes what it wants to test. Tool calls need a second
// thread, because the answer blocks until a frame loop serves the call. Batches are tested for
// their message count and for the total size of their answers, and the last tests call the parsing
// helpers directly.
constexpr const char* kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
constexpr const char* kInit = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},)"
                              R"("clientInfo":{"name":"t","version":"1"},"protocolVersion":"2025-06-18"}})";
// Without an "id" this is a notification, so it is accepted with 202 and gets no answer body.
constexpr const char* kNote = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

HttpRequest post(std::string body, HeaderList extra = {}, std::string url = "/mcp") {
  HttpRequest request{"POST",
                      std::move(url),
                      {{"accept", "application/json, text/event-stream"}, {"content-type", "application/json"}},
                      std::move(body)};
  for (auto& header : extra) {
    bool replaced = false;
    for (auto& [name, value] : request.headers) {
      if (name == header.first) {
        value = header.second;
        replaced = true;
      }
    }
    if (!replaced) request.headers.push_back(header);
  }
  return request;
}

// The JSON object keeps its keys sorted, so dump() gives "error", "id", "jsonrpc" in that order
// and the text can be compared byte for byte.
std::string error_body(int code, const std::string& message) {
  return json({{"error", {{"code", code}, {"message", message}}}, {"id", nullptr}, {"jsonrpc", "2.0"}}).dump();
}

struct StatusCase {
  const char* what;
  HttpRequest request;
  int status;
  std::string body;  // empty: no body
};

// The context comes from the server, so the server must be declared first. The repaint callback
// does nothing, because a test that needs frames runs its own loop.
struct EndpointTest : ::testing::Test {
  McpServer server{sample_table(), SocketAddress{"127.0.0.1", 0}, [] {}};
  McpContext context = server.request_context();
};

TEST_F(EndpointTest, AnswersEveryCheckWithItsStatusAndBody) {
  const std::string not_acceptable =
      error_body(-32000, "Not Acceptable: Client must accept both application/json and text/event-stream");
  const std::string bad_media = error_body(-32000, "Unsupported Media Type: Content-Type must be application/json");
  const std::string not_json = error_body(-32700, "Parse error: Invalid JSON");
  const std::string pong = R"({"id":1,"jsonrpc":"2.0","result":{}})";
  // One day off a supported version, which shows that versions are matched exactly and not as a
  // range of dates.
  const std::string bad_version =
      error_body(-32000,
                 "Bad Request: Unsupported protocol version: 2025-06-19 (supported versions: "
                 "2025-11-25, 2025-06-18, 2025-03-26, 2024-11-05, 2024-10-07)");
  // The 200 brackets are balanced, so the text is valid JSON and only its depth can be the reason
  // for refusing it.
  std::string deep(200, '[');
  deep += std::string(200, ']');

  // The first row has a wrong path, a wrong method and no headers, yet gets 404, so the path is
  // judged first. Paths must match exactly, including case and undecoded percent escapes, but a
  // query is ignored. A batch of one is answered with a bare object and a batch of two with an
  // array. An empty batch counts as accepted with nothing to answer.
  const StatusCase cases[] = {
      {"GET /", {"GET", "/", {}, ""}, 404, ""},
      {"POST /mcp/", post(kPing, {}, "/mcp/"), 404, ""},
      {"POST /MCP", post(kPing, {}, "/MCP"), 404, ""},
      {"percent-encoded path", post(kPing, {}, "/mc%70"), 404, ""},
      {"POST /mcp?x=1", post(kPing, {}, "/mcp?x=1"), 200, pong},
      {"POST /mcp", post(kPing), 200, pong},
      {"Accept json only", post(kPing, {{"accept", "application/json"}}), 406, not_acceptable},
      {"Accept */*", post(kPing, {{"accept", "*/*"}}), 406, not_acceptable},
      {"Accept missing", HttpRequest{"POST", "/mcp", {{"content-type", "application/json"}}, kPing}, 406,
       not_acceptable},
      {"Content-Type with charset", post(kPing, {{"content-type", " Application/JSON; charset=utf-8"}}), 200, pong},
      {"Content-Type text/json", post(kPing, {{"content-type", "text/json"}}), 415, bad_media},
      {"Content-Type missing", HttpRequest{"POST", "/mcp", {{"accept", "application/json, text/event-stream"}}, kPing},
       415, bad_media},
      {"empty body", post(""), 400, not_json},
      {"open brace", post("{"), 400, not_json},
      {"trailing content", post(std::string(kPing) + "x"), 400, not_json},
      {"surrounding space", post(std::string(" \n") + kPing + "\r\n "), 200, pong},
      // White space still parts two values, and inside a string it is the string's own.
      {"two numbers apart", post("1 \t\r\n 2"), 400, not_json},
      {"spaces in a string", post(R"({ "jsonrpc" :"2.0",  "id":"a  \"  b","method":"ping"})"), 200,
       R"({"id":"a  \"  b","jsonrpc":"2.0","result":{}})"},
      {"not UTF-8", post("{\"jsonrpc\":\"2.0\",\"id\":\"\xff\",\"method\":\"ping\"}"), 400, not_json},
      {"too deep", post(deep), 400, not_json},
      {"not JSON-RPC", post(R"({"id":1})"), 400, error_body(-32700, "Parse error: Invalid JSON-RPC message")},
      {"one bad in a batch", post(std::string("[") + kPing + ",5]"), 400,
       error_body(-32700, "Parse error: Invalid JSON-RPC message")},
      {"initialize with a notification", post(std::string("[") + kInit + "," + kNote + "]"), 400,
       error_body(-32600, "Invalid Request: Only one initialization request is allowed")},
      {"supported version", post(kPing, {{"mcp-protocol-version", "2025-06-18"}}), 200, pong},
      {"unsupported version", post(kPing, {{"mcp-protocol-version", "2025-06-19"}}), 400, bad_version},
      {"notification alone", post(kNote), 202, ""},
      {"empty batch", post("[]"), 202, ""},
      {"batch of one", post(std::string("[") + kPing + "]"), 200, pong},
      {"batch of two", post(std::string("[") + kPing + R"(,{"jsonrpc":"2.0","id":"b","method":"nope"}])"), 200,
       R"([{"id":1,"jsonrpc":"2.0","result":{}},{"error":{"code":-32601,"message":"Method not found"},"id":"b","jsonrpc":"2.0"}])"},
      {"loopback origin", post(kPing, {{"origin", "http://localhost:6274"}}), 200, pong},
      {"foreign origin", post(kPing, {{"origin", "https://evil.example"}}), 403,
       error_body(-32000, "Forbidden: Origin not allowed")},
      {"loopback host with port", post(kPing, {{"host", "localhost:8765"}}), 200, pong},
      {"foreign host", post(kPing, {{"host", "evil.example"}}), 403, error_body(-32000, "Forbidden: Host not allowed")},
      {"foreign host, loopback origin",
       post(kPing, {{"host", "evil.example:8765"}, {"origin", "http://127.0.0.1:8765"}}), 403,
       error_body(-32000, "Forbidden: Host not allowed")},
  };
  for (const StatusCase& c : cases) {
    HttpReply reply = answer_mcp_request(context, c.request);
    EXPECT_EQ(reply.status, c.status) << c.what;
    if (c.body.empty()) {
      // A reply without a body has no value at all, which differs from an empty string, and it
      // must not announce a Content-Type either.
      EXPECT_FALSE(reply.body.has_value()) << c.what;
      EXPECT_FALSE(header_value(reply.headers, "Content-Type").has_value()) << c.what;
    } else {
      // value_or makes a missing body a failed comparison instead of a read of an empty optional.
      EXPECT_EQ(reply.body.value_or(""), c.body) << c.what;
      EXPECT_EQ(header_value(reply.headers, "Content-Type").value_or(""), "application/json") << c.what;
    }
  }
}

// A body of tabs, in a child so that its peak resident size is its own: the refusal costs about
// nothing beyond the body, where the reader's error text once took more than a gigabyte.
TEST_F(EndpointTest, ABodyOfWhiteSpaceIsRefusedWithoutGrowingMemory) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Whole, this text would be an empty array, which is answered 202. It is two bytes longer than
    // kMaxBodyBytes, so its closing bracket lies past the limit and a parse error is expected. It
    // is built before the first measurement so that its own pages are not counted as growth.
    const HttpRequest request = post("[" + std::string(kMaxBodyBytes, '\t') + "]");
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const HttpReply reply = answer_mcp_request(context, request);
    ::getrusage(RUSAGE_SELF, &after);
    const bool refused = reply.status == 400 && reply.body == error_body(-32700, "Parse error: Invalid JSON");
    // Linux gives ru_maxrss in KiB, hence the shift of the byte limit by 10 when the two are
    // compared.
    const long grown_kib = after.ru_maxrss - before.ru_maxrss;
    // The exit code carries the verdict to the parent. The growth limit is skipped in sanitized
    // builds, whose own bookkeeping distorts the figure. _exit ends the child at once, so it
    // neither runs exit handlers nor carries on with the remaining tests.
    std::fprintf(stderr, "grew %ld KiB\n", grown_kib);
    ::_exit(!refused ? 2 : !core::testing::kSanitized && grown_kib > long{kMaxBodyBytes >> 10} ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Checked first because WEXITSTATUS means something only for a child that exited normally.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2 not refused as not JSON, 3 grew by more than the body";
}

TEST_F(EndpointTest, AnyMethodButPostOnTheRightPathIs405WithAllow) {
  for (const char* method : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "PATCH", "CONNECT", "TRACE", "BREW"}) {
    // The request has no headers, so a 405 here also shows that the method is judged before Accept
    // and Content-Type.
    HttpReply reply = answer_mcp_request(context, HttpRequest{method, "/mcp", {}, ""});
    EXPECT_EQ(reply.status, 405) << method;
    EXPECT_FALSE(reply.body.has_value());
    EXPECT_EQ(header_value(reply.headers, "Allow").value_or(""), "POST") << method;
  }
}

TEST_F(EndpointTest, ALoneInitializeIsAnsweredWhateverTheVersionHeaderSays) {
  // With a ping, an unsupported version header gives 400. An initialize agrees its version in the
  // body, so the header is not held against it.
  HttpReply reply = answer_mcp_request(context, post(kInit, {{"mcp-protocol-version", "1999-01-01"}}));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(json::parse(*reply.body)["result"]["protocolVersion"], "2025-06-18");
}

TEST_F(EndpointTest, AnswersTheToolCallsOfOneBatchOneAfterAnother) {
  FakeFrames frames(server, [](const std::string& name, const ui::CommandArgs&) { return text_output(name); });
  // answer_mcp_request blocks on each tool call, so it runs on another thread while this one pumps
  // the frames that answer it.
  auto reply = std::async(std::launch::async, [this] {
    return answer_mcp_request(context,
                              post(R"([{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"app_status"}},)"
                                   R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"image_resize",)"
                                   R"("arguments":{"width":1,"label":"l"}}}])"));
  });
  HttpReply answered = frames.pump(reply);
  ASSERT_EQ(answered.status, 200);
  json body = json::parse(*answered.body);
  ASSERT_TRUE(body.is_array());
  // The tool name app_status reaches the command table as app.status. The answers are read by
  // position, so they must keep the order of the messages.
  EXPECT_EQ(body[0]["result"]["content"][0]["text"], "app.status");
  EXPECT_EQ(body[1]["result"]["content"][0]["text"], "image.resize");
  ASSERT_EQ(frames.seen.size(), 2u);
  EXPECT_EQ(frames.seen[0].first, "app.status");
}

// `count` copies of a message whose "id" is written as {id}, numbered from 1.
std::string batch_of(std::size_t count, const std::string& message) {
  // A comma goes before every copy but the first, so a count of 0 gives "[]".
  std::string body = "[";
  for (std::size_t i = 1; i <= count; ++i) {
    std::string one = message;
    // Only the first {id} is replaced, four characters long. A message without one, such as a
    // notification, is copied unchanged.
    if (const std::size_t at = one.find("{id}"); at != std::string::npos) one.replace(at, 4, std::to_string(i));
    body += (i > 1 ? "," : "") + one;
  }
  return body + "]";
}

TEST_F(EndpointTest, ABatchHoldsAtMostAHundredMessages) {
  const std::string ping = R"({"jsonrpc":"2.0","id":{id},"method":"ping"})";
  // Exactly the limit must pass, and one more must fail below.
  HttpReply full = answer_mcp_request(context, post(batch_of(kMaxBatchMessages, ping)));
  ASSERT_EQ(full.status, 200);
  EXPECT_EQ(json::parse(*full.body).size(), kMaxBatchMessages);
  const std::string refusal = error_body(-32600, "Invalid Request: A batch may hold at most 100 messages");
  // A request, a notification and a message with no method all get the same refusal, so the count
  // is judged whatever the messages are. The notifications alone would otherwise get 202.
  for (const std::string& message : {ping, std::string(kNote), std::string(R"({"jsonrpc":"2.0","id":{id}})")}) {
    HttpReply over = answer_mcp_request(context, post(batch_of(kMaxBatchMessages + 1, message)));
    ASSERT_EQ(over.status, 400) << message;
    EXPECT_EQ(over.body.value_or(""), refusal) << message;
  }
}

// A tool list of about 1 MB, as a large command table gives.
struct LargeListTest : ::testing::Test {
  // Static so that it can build the server member and also give the test the same table for its
  // expected answer.
  static std::vector<ui::CommandSpec> table() {
    std::vector<ui::CommandSpec> commands = sample_table();
    // 1 << 20 is 1,048,576 characters, so one tools/list answer is slightly over 1 MiB.
    commands[0].description = std::string(1 << 20, 'd');
    return commands;
  }
  McpServer server{table(), SocketAddress{"127.0.0.1", 0}, [] {}};
  McpContext context = server.request_context();
};

TEST_F(LargeListTest, TheAnswersOfABatchAreBoundedTogetherAndNothingRunsPastTheBound) {
  const std::string list = R"({"jsonrpc":"2.0","id":{id},"method":"tools/list"})";
  HttpReply lone = answer_mcp_request(context, post(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"));
  ASSERT_EQ(lone.status, 200);
  // Comparing the whole body makes sure that its size, used below, is that of a complete list.
  EXPECT_EQ(*lone.body, json({{"id", 1}, {"jsonrpc", "2.0"}, {"result", ui::tools_list_json(table())}}).dump());
  // Each answer is charged one extra byte for its separator. An answer slightly over 1 MiB fits 15
  // times into 16 MiB, since 16 of them would already exceed it. The rest of the division leaves
  // room for the closing bracket and for ids of two digits.
  const std::size_t fit = kMaxBatchAnswerBytes / (lone.body->size() + 1);
  HttpReply within = answer_mcp_request(context, post(batch_of(fit, list)));
  ASSERT_EQ(within.status, 200);
  EXPECT_EQ(json::parse(*within.body).size(), fit);

  // One more passes the bound, and the call after it is never handed to the window.
  context.reply_timeout = std::chrono::milliseconds(100);
  // The time-out was shortened so that, if the final call were handed over after all, it would
  // give up after 100 ms instead of holding up the test.
  std::string body = batch_of(fit + 1, list);
  // Turns the closing bracket into a comma so that a tool call can follow; the text appended next
  // brings its own bracket.
  body.back() = ',';
  body += R"({"jsonrpc":"2.0","id":"call","method":"tools/call","params":{"name":"app_status"}}])";
  HttpReply over = answer_mcp_request(context, post(body));
  // Passing the bound refuses the whole batch with a single error, and the answers already made
  // are not sent.
  ASSERT_EQ(over.status, 400);
  EXPECT_EQ(over.body.value_or(""),
            error_body(-32600,
                       "Invalid Request: The answers to a batch may hold at most 16 MiB; send its messages "
                       "in smaller batches"));
  // A call that had been handed over and timed out would still be in the queue, so an empty drain
  // shows it was never sent.
  EXPECT_TRUE(drain_tool_calls(server).empty());
}

TEST(EndpointHelpers, MediaTypesVersionsOriginsAndHeaders) {
  EXPECT_TRUE(is_json_media_type("application/json"));
  EXPECT_TRUE(is_json_media_type("  APPLICATION/Json ;charset=utf-8"));
  // A matching prefix is not enough: the type must end there or at a parameter's semicolon.
  EXPECT_FALSE(is_json_media_type("application/json-seq"));
  EXPECT_FALSE(is_json_media_type(""));

  // An empty result means there is nothing to object to, which includes a missing header.
  // Otherwise the offending text itself is returned.
  EXPECT_EQ(unsupported_protocol_version(std::nullopt), std::nullopt);
  EXPECT_EQ(unsupported_protocol_version("2024-10-07"), std::nullopt);
  // Versions are not trimmed, unlike media types, so a leading space makes a supported version
  // unsupported.
  EXPECT_EQ(unsupported_protocol_version(" 2024-10-07"), " 2024-10-07");

  // Either scheme and any port will do, and case does not matter.
  for (const char* origin : {"http://localhost", "http://127.0.0.1:8765", "https://[::1]:3000", "HTTP://LOCALHOST"}) {
    EXPECT_TRUE(is_loopback_origin(origin)) << origin;
  }
  // Hosts that merely start with a loopback name are refused, as are a trailing path, an unclosed
  // bracket and the literal "null".
  for (const char* origin : {"null", "", "http://localhost.evil.example", "http://127.0.0.1.nip.io",
                             "http://evil.example:80", "file://", "http://localhost:80/x", "http://[::1"}) {
    EXPECT_FALSE(is_loopback_origin(origin)) << origin;
  }

  for (const char* host : {"127.0.0.1", "127.0.0.1:8765", "localhost", "LocalHost:1", "[::1]", "[::1]:8765"}) {
    EXPECT_TRUE(is_loopback_host(host)) << host;
  }
  for (const char* host : {"", "evil.example", "localhost.evil.example", "127.0.0.1.nip.io", "127.0.0.2",
                           "localhost:", "localhost:80x", "[::1", "::1", "http://localhost"}) {
    EXPECT_FALSE(is_loopback_host(host)) << host;
  }

  const HeaderList headers = {{"accept", "one"}, {"accept", "two"}};
  // Of duplicate headers the first counts, and the lookup is case-sensitive, so callers must use
  // the stored spelling.
  EXPECT_EQ(header_value(headers, "accept"), "one");
  EXPECT_EQ(header_value(headers, "Accept"), std::nullopt);

  // Brackets inside a string do not count, so the depth here is 1.
  EXPECT_TRUE(json_depth_within(R"({"a":"[[[[[["})", 2));
  // The third bracket passes the limit although none is closed, so the depth check does not need
  // valid JSON.
  EXPECT_FALSE(json_depth_within("[[[", 2));
  // The escaped quote does not end the string, so the brackets after it stay text. The depth is 1,
  // and reaching the limit exactly is allowed.
  EXPECT_TRUE(json_depth_within(R"(["\"[[[["])", 1));
}

TEST(EndpointHelpers, CompactJsonWritesTextThatIsNotUtf8WithoutThrowing) {
  // The library's dump() throws on invalid UTF-8 by default. Here the byte FF becomes U+FFFD,
  // written as EF BF BD, so a reply can still be sent. The keys come out sorted, "a" before "b".
  const std::string text = compact_json(json{{"b", 1}, {"a", std::string("x\xff")}});
  EXPECT_EQ(text, "{\"a\":\"x\xEF\xBF\xBD\",\"b\":1}");
}

}  // namespace
}  // namespace vantolin::app
