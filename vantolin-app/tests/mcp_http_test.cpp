// The endpoint over a real loopback connection: what the HTTP library adds and what it must not.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/http_server.h"
#include "vantolin-app/mcp/request_memory.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-app/tests/mcp_support.h"

namespace vantolin::app {
namespace {

using testing_support::HttpAnswer;
using testing_support::post_mcp;
using testing_support::raw_exchange;
using testing_support::sample_table;
using testing_support::server_port;

constexpr const char* kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

struct HttpTest : ::testing::Test {
  core::MessageLog log;
  McpServer server{sample_table(), SocketAddress{"127.0.0.1", 0}, [] {}};
  std::uint16_t port = 0;

  void SetUp() override {
    server.set_enabled(true, log);
    ASSERT_TRUE(server.is_running());
    port = server_port(server);
  }

  HttpAnswer bare(const std::string& method, const std::string& target) {
    return raw_exchange(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
};

TEST_F(HttpTest, OtherPathsAndMethodsOverTheWire) {
  struct Case {
    const char* method;
    const char* target;
    int status;
  };
  const Case cases[] = {{"GET", "/", 404},        {"GET", "/mcp", 405},     {"HEAD", "/mcp", 405},
                        {"PUT", "/mcp", 405},     {"DELETE", "/mcp", 405},  {"OPTIONS", "/mcp", 405},
                        {"PATCH", "/mcp", 405},   {"CONNECT", "/mcp", 405}, {"TRACE", "/mcp", 405},
                        {"TRACE", "/other", 404}, {"GET", "/mc%70", 404}};
  for (const Case& c : cases) {
    HttpAnswer answer = bare(c.method, c.target);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target;
    EXPECT_FALSE(answer.has_header("content-type")) << c.method << " " << c.target;
    EXPECT_EQ(answer.body, "") << c.method << " " << c.target;
    if (c.status == 405) {
      EXPECT_EQ(answer.header("allow"), "POST") << c.method;
    }
  }
  // A method the library does not know never reaches the endpoint: it answers 400 itself
  // (and then keeps the connection, so only the head is read here).
  EXPECT_EQ(testing_support::head_exchange(port, "BREW /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 400);
}

TEST_F(HttpTest, RepliesArePlainJsonWithALengthEvenWhenTheClientAcceptsCompression) {
  HttpAnswer answer = post_mcp(port, kPing, "Accept-Encoding: gzip, deflate, br\r\n");
  EXPECT_EQ(answer.status, 200);
  EXPECT_FALSE(answer.has_header("content-encoding"));
  EXPECT_EQ(answer.header("content-type"), "application/json");
  EXPECT_EQ(answer.header("content-length"), std::to_string(answer.body.size()));
  EXPECT_EQ(answer.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
  // A refusal answered before the body is read goes plain too.
  for (const char* method : {"POST", "PUT"}) {
    HttpAnswer refused = raw_exchange(port, std::string(method) +
                                                " /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                                "Accept: application/json, text/event-stream\r\n"
                                                "Accept-Encoding: gzip, br\r\nContent-Type: application/json\r\n"
                                                "Content-Length: 12abc\r\n\r\n" +
                                                kPing);
    EXPECT_EQ(refused.status, 400) << method;
    EXPECT_FALSE(refused.has_header("content-encoding")) << method;
    EXPECT_EQ(refused.json()["error"]["code"], -32000) << method;
  }
}

// A JSON-RPC answer is whole or not at all: a range asked for is not cut from it.
TEST_F(HttpTest, ARangeAskedForStillGetsTheWholeAnswer) {
  for (const char* range : {"bytes=0-3", "bytes=-5", "bytes=2-3,6-9"}) {
    HttpAnswer answer = post_mcp(port, kPing, std::string("Range: ") + range + "\r\n");
    EXPECT_EQ(answer.status, 200) << range;
    EXPECT_FALSE(answer.has_header("content-range")) << range;
    EXPECT_EQ(answer.body, R"({"id":1,"jsonrpc":"2.0","result":{}})") << range;
  }
}

TEST_F(HttpTest, ANotificationIs202WithoutABody) {
  HttpAnswer answer = post_mcp(port, R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  EXPECT_EQ(answer.status, 202);
  EXPECT_FALSE(answer.has_header("content-type"));
  EXPECT_EQ(answer.body, "");
}

TEST_F(HttpTest, AForeignOriginIsForbidden) {
  HttpAnswer answer = post_mcp(port, kPing, "Origin: http://evil.example\r\n");
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.json()["error"]["code"], -32000);
  EXPECT_EQ(post_mcp(port, kPing, "Origin: http://127.0.0.1:8765\r\n").status, 200);
}

// A name rebound to 127.0.0.1 arrives with its own Host: refused, whatever the Origin says.
TEST_F(HttpTest, AForeignHostIsForbidden) {
  const std::string body = kPing;
  for (const char* host : {"evil.example", "evil.example:8765", "127.0.0.1.nip.io"}) {
    HttpAnswer answer =
        raw_exchange(port, std::string("POST /mcp HTTP/1.1\r\nHost: ") + host +
                               "\r\nConnection: close\r\nAccept: application/json, text/event-stream\r\n"
                               "Content-Type: application/json\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(answer.status, 403) << host;
    EXPECT_EQ(answer.json()["error"]["message"], "Forbidden: Host not allowed") << host;
  }
  EXPECT_EQ(post_mcp(port, kPing).status, 200) << "Host: 127.0.0.1";
}

// A length that is no count of bytes cannot frame a body: 400 at once, for any method.
TEST_F(HttpTest, AContentLengthThatIsNoByteCountIsABadRequest) {
  const std::string body = kPing;
  for (const char* method : {"POST", "PUT"}) {
    for (const char* length : {"-5", "99999999999999999999", "18446744073709551616", "12abc", "+5", "0x10"}) {
      HttpAnswer answer = raw_exchange(port, std::string(method) +
                                                 " /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                 "Connection: close\r\nAccept: application/json, text/event-stream\r\n"
                                                 "Content-Type: application/json\r\nContent-Length: " +
                                                 length + "\r\n\r\n" + body);
      EXPECT_EQ(answer.status, 400) << method << " " << length;
      EXPECT_EQ(answer.json()["error"]["code"], -32000) << method << " " << length;
    }
  }
  EXPECT_EQ(post_mcp(port, kPing).status, 200);
}

TEST_F(HttpTest, AChunkedBodyIsReadWhole) {
  const std::string body = kPing;
  const std::string half = body.substr(0, 10);
  const std::string rest = body.substr(10);
  auto hex = [](std::size_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%zx", n);
    return std::string(text);
  };
  HttpAnswer answer =
      raw_exchange(port,
                   "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAccept: application/json, "
                   "text/event-stream\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                       hex(half.size()) + "\r\n" + half + "\r\n" + hex(rest.size()) + "\r\n" + rest + "\r\n0\r\n\r\n");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

// A client that sends less than the length it stated, in a plain or a chunked body, and then
// waits: once the server stops waiting for the rest (the library's read time-out, 5 seconds), the
// request cannot be whole and is answered 400.
TEST_F(HttpTest, ABodyShorterThanItsFramingIsABadRequest) {
  const std::string head =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAccept: application/json, "
      "text/event-stream\r\nContent-Type: application/json\r\n";
  for (const std::string& request :
       {head + "Content-Length: 100\r\n\r\n" + kPing, head + "Transfer-Encoding: chunked\r\n\r\n40\r\n" + kPing}) {
    HttpAnswer answer = raw_exchange(port, request);
    EXPECT_EQ(answer.status, 400) << request;
    EXPECT_EQ(answer.body,
              R"({"error":{"code":-32000,"message":"Bad Request: the body is shorter than the request says"},)"
              R"("id":null,"jsonrpc":"2.0"})");
  }
}

// A body is read up to 64 MiB and parsed as far as that: past it, most bodies are no longer JSON
// (a bare 413 would not be a JSON-RPC answer); a request with no length and no body has an empty
// one, answered at once rather than after waiting for the client to close.
// Each 64 MiB body is a test of its own: parsing one is slow in the sanitizer builds.
constexpr std::string_view kParseError =
    R"({"error":{"code":-32700,"message":"Parse error: Invalid JSON"},"id":null,"jsonrpc":"2.0"})";

TEST_F(HttpTest, BodiesAreCutAt64MiB) {
  HttpAnswer over = post_mcp(port, "[" + std::string(kMaxBodyBytes, ' ') + "]");
  EXPECT_EQ(over.status, 400);
  EXPECT_EQ(over.body, kParseError);
}

TEST_F(HttpTest, ABodyCutToAWholeValueAndWhiteSpaceIsAnswered) {
  HttpAnswer padded = post_mcp(port, kPing + std::string(kMaxBodyBytes, ' ') + "garbage");
  EXPECT_EQ(padded.status, 200);
  EXPECT_EQ(padded.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST_F(HttpTest, AMissingBodyIsNotJson) {
  // No Content-Length and no Transfer-Encoding, and the client keeps its side open.
  const auto start = std::chrono::steady_clock::now();
  HttpAnswer empty = raw_exchange(port,
                                  "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                  "Accept: application/json, text/event-stream\r\n"
                                  "Content-Type: application/json\r\n\r\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(empty.status, 400);
  EXPECT_EQ(empty.body, kParseError);
}

// The same reading on a connection handed over as it is, its wait for the rest set short: a whole
// body is answered, one shorter than its framing is a bad request once that wait ends, and so is
// a head that stops part-way (the library's own bare 400).
TEST(HttpConnection, ASocketPairIsReadAsTheServerReadsAConnection) {
  ConnectionServer server(std::make_shared<const McpContext>(), std::chrono::milliseconds(20));
  const std::string head =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json, "
      "text/event-stream\r\nContent-Type: application/json\r\n";
  const std::string ping = kPing;
  const std::string short_body =
      R"({"error":{"code":-32000,"message":"Bad Request: the body is shorter than the request says"},)"
      R"("id":null,"jsonrpc":"2.0"})";
  struct Case {
    std::string request;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {head + "Content-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping, 200,
       R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {head + "Transfer-Encoding: chunked\r\n\r\n" + "28\r\n" + ping + "\r\n0\r\n\r\n", 200,
       R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {head + "Content-Length: 100\r\n\r\n" + ping, 400, short_body},
      {head + "Transfer-Encoding: chunked\r\n\r\n40\r\n" + ping, 400, short_body},
      {"POST /mcp HTTP/1.1\r\nHost: 127.0", 400, ""},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = testing_support::pair_exchange(server, c.request);
    EXPECT_EQ(answer.status, c.status) << c.request;
    EXPECT_EQ(answer.body, c.body) << c.request;
  }
}

TEST_F(HttpTest, EachConnectionCarriesOneRequest) {
  // Asked to keep the connection, the server still closes it after the answer, so nothing
  // idles on a connection that could be served after a stop.
  const std::string body = kPing;
  const auto start = std::chrono::steady_clock::now();
  HttpAnswer answer = raw_exchange(port,
                                   "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n"
                                   "Accept: application/json, text/event-stream\r\nContent-Type: application/json\r\n"
                                   "Content-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body + body);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("connection"), "close");
  EXPECT_EQ(answer.body, R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

// The "mcp-request" threads alive now. The folder is opened with open(), not opendir(): the
// thread sanitizer does not see the sockets the HTTP library closes, and sees no descriptor made
// by opendir(), so closing one that reuses a socket's number would look like a race with its
// accept.
int request_threads() {
  // The whole list first, then the names: every thread counted was listed, so it had started by the
  // list's end, and still bore the request name when read later, so its work had not ended then.
  // All of them held a slot at once when the list was done, whatever started or ended meanwhile.
  std::vector<std::string> ids;
  const int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* tasks = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!tasks) {
    if (fd >= 0) ::close(fd);
    ADD_FAILURE() << "cannot list /proc/self/task";
    return 0;
  }
  while (const dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] != '.') ids.emplace_back(task->d_name);
  }
  ::closedir(tasks);
  int count = 0;
  for (const std::string& id : ids) {
    std::ifstream comm(std::filesystem::path("/proc/self/task") / id / "comm");
    std::string name;
    std::getline(comm, name);
    count += name == "mcp-request";
  }
  return count;
}

// 500 clients at once, each a call that waits for a window that never takes it: the calls past
// the cap are answered 503 at once, no more request threads run than the cap, and the server
// serves as before afterwards.
TEST(HttpFlood, ConnectionsPastTheCapAreRefusedAndTheServerGoesOn) {
  core::MessageLog log;
  McpServer server(sample_table(), SocketAddress{"127.0.0.1", 0}, [] {});
  server.set_reply_timeout(std::chrono::seconds(2));
  server.set_enabled(true, log);
  ASSERT_TRUE(server.is_running());
  const std::uint16_t port = server_port(server);

  constexpr int kClients = 500;
  std::vector<HttpAnswer> answers(kClients);
  std::atomic<bool> flooding{true};
  std::atomic<int> most_threads{0};
  std::thread watcher([&] {
    while (flooding.load()) {
      most_threads = std::max(most_threads.load(), request_threads());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      answers[i] = post_mcp(port, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"app_status"}})");
    });
  }
  for (std::thread& client : clients) client.join();
  flooding = false;
  watcher.join();

  int served = 0, refused = 0;
  for (const HttpAnswer& answer : answers) {
    if (answer.status == 200) {
      ++served;
      EXPECT_EQ(answer.json()["result"]["content"][0]["text"], "Timed out waiting for the app.");
    } else if (answer.status == 503) {
      ++refused;
      EXPECT_EQ(answer.json()["error"]["message"], "Service Unavailable: too many requests at once");
    } else {
      ADD_FAILURE() << "status " << answer.status;
    }
  }
  EXPECT_EQ(served + refused, kClients);
  EXPECT_GE(served, 1);
  EXPECT_GE(refused, 1);
  EXPECT_LE(most_threads.load(), static_cast<int>(kMaxConcurrentRequests));
  EXPECT_EQ(post_mcp(port, kPing).body, R"({"id":1,"jsonrpc":"2.0","result":{}})") << "still serving";
}

// A request's work lets go of what it holds (the server) before its thread stops counting: with
// one slot, a second request starts only once the first one's state is gone, and the owner's wait
// for idle threads sees the first one running until then.
TEST(RequestThreadsCount, ASlotIsFreeOnlyOnceItsThreadHasLetGoOfItsWork) {
  struct Held {
    explicit Held(std::shared_future<void> until) : until(std::move(until)) {}
    ~Held() { until.wait(); }
    std::shared_future<void> until;
  };
  auto threads = std::make_shared<RequestThreads>();
  std::promise<void> let_go;
  std::atomic<bool> ran{false};
  auto held = std::make_shared<Held>(let_go.get_future().share());
  ASSERT_TRUE(threads->try_start(1, [held = std::move(held), &ran] { ran = true; }));
  while (!ran) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(threads->wait_idle(std::chrono::milliseconds(100)));
  EXPECT_FALSE(threads->try_start(1, [] {}));
  let_go.set_value();
  EXPECT_TRUE(threads->wait_idle(std::chrono::seconds(30)));
  EXPECT_TRUE(threads->try_start(1, [] {}));
  EXPECT_TRUE(threads->wait_idle(std::chrono::seconds(30)));
}

// A loopback connection to `port`, or -1.
int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A Brotli body's decoder holds its window before a byte comes out of it, so each takes that share
// of the requests' memory at its head: as many as the bound holds are held open, the next is
// refused, and once they close their shares are back.
TEST_F(HttpTest, ABodyDecodersWindowIsTakenFromTheRequestsMemory) {
  const auto brotli_post = [](std::size_t length) {
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json, text/event-stream\r\n"
           "Content-Type: application/json\r\nContent-Encoding: br\r\nConnection: close\r\nContent-Length: " +
           std::to_string(length) + "\r\n\r\n";
  };
  const std::string held_head = brotli_post(1000);
  std::vector<int> held;
  for (std::size_t i = 0; i < kMaxRequestsBytes / kBrotliDecoderBytes; ++i) {
    const int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, held_head.data(), held_head.size(), MSG_NOSIGNAL), ssize_t(held_head.size()));
    held.push_back(fd);
  }
  const std::string next = brotli_post(4) + std::string("\x0b\x02\x80\x00", 4);
  // The held heads are read in their own time; each try is well within their bodies' deadline.
  const auto answer_when = [&](auto wanted) {
    HttpAnswer answer;
    for (int tries = 0; tries < 40; ++tries) {
      answer = raw_exchange(port, next);
      if (wanted(answer)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return answer;
  };
  const HttpAnswer refused = answer_when([](const HttpAnswer& a) { return a.status == 503; });
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.body.find(kNoRoomText), std::string::npos) << refused.body;
  for (int fd : held) ::close(fd);
  const HttpAnswer after = answer_when([](const HttpAnswer& a) { return a.status != 503; });
  EXPECT_NE(after.status, 503) << after.body;
}

// 100 clients that send their head a byte every 300 ms hold nothing: 100 other clients meanwhile
// are each answered long before the slow ones are cut (a client held up behind them waits 4.5 s
// or more), and every slow one is closed once its head is 5 s late, not kept until it gives up at
// 9 s. The margins hold on a loaded machine in a sanitizer build.
TEST(HttpSlowClients, HeadsSentSlowlyNeitherBlockOthersNorStayForEver) {
  core::MessageLog log;
  McpServer server(sample_table(), SocketAddress{"127.0.0.1", 0}, [] {});
  server.set_enabled(true, log);
  ASSERT_TRUE(server.is_running());
  const std::uint16_t port = server_port(server);

  constexpr int kSlow = 100;
  const std::string head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  std::vector<double> closed_after(kSlow, -1);  // seconds, when the server closed it
  std::vector<std::thread> slow;
  auto seconds_since = [](std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  };
  for (int i = 0; i < kSlow; ++i) {
    slow.emplace_back([&, i] {
      const int fd = connect_to(port);
      if (fd < 0) return;
      const auto opened = std::chrono::steady_clock::now();
      timeval tick{0, 300'000};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
      // Never more than 9 s, whatever the server does.
      for (std::size_t sent = 0; sent < head.size() && seconds_since(opened) < 9; ++sent) {
        if (::send(fd, head.data() + sent, 1, MSG_NOSIGNAL) != 1) {
          closed_after[i] = seconds_since(opened);
          break;
        }
        char byte;
        const ssize_t got = ::recv(fd, &byte, 1, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
          closed_after[i] = seconds_since(opened);
          break;
        }
      }
      ::close(fd);
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the slow ones are all in

  constexpr int kNormalThreads = 10, kEach = 10;
  std::vector<double> latency(kNormalThreads * kEach, -1);
  std::vector<int> status(kNormalThreads * kEach, 0);
  std::vector<std::thread> normal;
  for (int t = 0; t < kNormalThreads; ++t) {
    normal.emplace_back([&, t] {
      for (int k = 0; k < kEach; ++k) {
        const auto asked = std::chrono::steady_clock::now();
        status[t * kEach + k] = post_mcp(port, kPing).status;
        latency[t * kEach + k] = seconds_since(asked);
      }
    });
  }
  for (std::thread& thread : normal) thread.join();
  // No bound on the whole: every slow client gives up by itself at 9 s, and a hang is ctest's to stop.
  for (std::thread& thread : slow) thread.join();

  for (std::size_t i = 0; i < latency.size(); ++i) {
    EXPECT_EQ(status[i], 200) << "normal client " << i;
    EXPECT_LT(latency[i], 3.0) << "normal client " << i;
  }
  for (int i = 0; i < kSlow; ++i) {
    EXPECT_GE(closed_after[i], 4.5) << "slow client " << i;
    EXPECT_LT(closed_after[i], 8.5) << "slow client " << i;
  }
  EXPECT_EQ(post_mcp(port, kPing).body, R"({"id":1,"jsonrpc":"2.0","result":{}})") << "still serving";
}

}  // namespace
}  // namespace vantolin::app
