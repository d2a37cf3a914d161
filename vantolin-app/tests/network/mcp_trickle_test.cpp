// Clients that send their bodies a byte at a time, over real loopback sockets in a network
// namespace of the test's own: they hold no request thread and no more memory than they sent, a
// well-behaved client is answered meanwhile, and each slow body is answered once its deadline
// passes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/server.h"
#include "vantolin-app/tests/mcp_support.h"

namespace vantolin::app {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::HttpAnswer;
using testing_support::post_mcp;

constexpr const char* kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
constexpr const char* kPong = R"({"id":1,"jsonrpc":"2.0","result":{}})";

double seconds_since(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Connections that each send a whole head stating `length` bytes and `first` of them, then one
// byte every `tick` until the server answers (or `give_up` passes): when each was answered, and how.
class Tricklers {
 public:
  Tricklers(std::uint16_t port, int count, std::size_t length, const std::string& first) {
    const std::string head =
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json, text/event-stream\r\n"
        "Content-Type: application/json\r\nContent-Length: " +
        std::to_string(length) + "\r\n\r\n" + first;
    opened_ = Clock::now();
    for (int i = 0; i < count; ++i) {
      const int fd = connect_to(port);
      EXPECT_GE(fd, 0);
      if (fd < 0) continue;
      std::size_t sent = 0;
      while (sent < head.size()) {
        const ssize_t n = ::send(fd, head.data() + sent, head.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      clients_.push_back(Client{fd});
    }
    thread_ = std::thread([this] { run(); });
  }
  ~Tricklers() {
    if (thread_.joinable()) thread_.join();
    for (Client& c : clients_) ::close(c.fd);
  }
  // Waits until every one was answered or gave up.
  void join() { thread_.join(); }

  struct Client {
    int fd;
    double answered_after = -1;
    std::string reply;
  };
  const std::vector<Client>& clients() const { return clients_; }

 private:
  void run() {
    constexpr double kTick = 3.0, kGiveUp = 40.0;
    double next_tick = kTick;
    for (;;) {
      std::vector<pollfd> polled;
      for (Client& c : clients_)
        if (c.answered_after < 0) polled.push_back(pollfd{c.fd, POLLIN, 0});
      if (polled.empty() || seconds_since(opened_) > kGiveUp) return;
      ::poll(polled.data(), polled.size(), 50);
      for (Client& c : clients_) {
        if (c.answered_after >= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) c.reply.append(buffer, static_cast<std::size_t>(n));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) c.answered_after = seconds_since(opened_);
      }
      if (seconds_since(opened_) >= next_tick) {
        next_tick += kTick;
        for (Client& c : clients_)
          if (c.answered_after < 0) ::send(c.fd, " ", 1, MSG_NOSIGNAL);
      }
    }
  }

  Clock::time_point opened_;
  std::vector<Client> clients_;
  std::thread thread_;
};

struct HttpTrickle : ::testing::Test {
  core::MessageLog log;
  McpServer server{testing_support::sample_table(), SocketAddress{"127.0.0.1", 0}, [] {}};
  std::uint16_t port = 0;

  void SetUp() override {
    server.set_enabled(true, log);
    ASSERT_TRUE(server.is_running());
    port = testing_support::server_port(server);
  }
};

// 70 bodies trickling, more than the 64 requests served at once: pings meanwhile are answered 200
// at once, and every slow body is answered 400 once its deadline (5 s after its head, its few bytes
// adding nothing) has passed, not when it would end after 3000 s.
TEST_F(HttpTrickle, SlowBodiesHoldNoRequestThreadAndAreAnsweredAtTheirDeadline) {
  Tricklers slow(port, 70, 1000, "");
  std::vector<double> waits;
  const auto started = Clock::now();
  for (double at : {0.2, 1.0, 2.0, 3.0, 4.0}) {
    std::this_thread::sleep_until(started + std::chrono::duration<double>(at));
    const auto asked = Clock::now();
    const HttpAnswer answer = post_mcp(port, kPing);
    waits.push_back(seconds_since(asked));
    EXPECT_EQ(answer.status, 200) << "ping at " << at << " s: " << answer.body;
    EXPECT_EQ(answer.body, kPong);
  }
  slow.join();
  std::sort(waits.begin(), waits.end());
  std::printf("ping waits under 70 trickling bodies: median %.4f s, longest %.4f s\n", waits[waits.size() / 2],
              waits.back());
  // The stated second, with room for a loaded machine in a sanitizer build on the longest.
  EXPECT_LT(waits[waits.size() / 2], 1.0);
  EXPECT_LT(waits.back(), 3.0);
  for (const auto& c : slow.clients()) {
    EXPECT_GE(c.answered_after, 4.5);
    EXPECT_LT(c.answered_after, 30.0);
    EXPECT_NE(c.reply.find("HTTP/1.1 400"), std::string::npos) << c.reply;
    EXPECT_NE(c.reply.find("Bad Request: the body is shorter than the request says"), std::string::npos) << c.reply;
  }
}

// One body stating 64 MiB and sending a kilobyte takes from the requests' shared memory only what
// it sent: requests of a megabyte meanwhile are answered, not refused as too much at once.
TEST_F(HttpTrickle, ADeclaredBodyHoldsOnlyWhatHasArrived) {
  Tricklers slow(port, 1, kMaxBodyBytes, std::string(1024, ' '));
  const std::string megabyte = kPing + std::string(1 << 20, ' ');
  const auto started = Clock::now();
  int answered = 0;
  while (seconds_since(started) < 3.5 && answered < 10) {
    const HttpAnswer answer = post_mcp(port, megabyte);
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body, kPong);
    ++answered;
  }
  EXPECT_GE(answered, 1);
  slow.join();
  EXPECT_LT(slow.clients()[0].answered_after, 30.0);
}

}  // namespace
}  // namespace vantolin::app
