// libFuzzer target: any bytes sent on a connection to the MCP server as it reads a request (the
// library's request line and headers, our Content-Length check and body read) and answered
// against the program's own tool table. The server always closes the connection; what it sends
// back is an HTTP reply, and a JSON reply's body is JSON.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/fuzz_seeds.h"
#include "vantolin-app/fuzz/fuzz_endpoint.h"
#include "vantolin-app/mcp/http_server.h"

using namespace vantolin::app;

namespace {

std::string post(std::string_view body, std::string_view extra = "") {
  return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nAccept: application/json, text/event-stream\r\n"
         "Content-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + std::string(extra) + "\r\n" + std::string(body);
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string receive_all(int fd) {
  std::string got;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds;
  for (const fuzzing::SeedCall& call : fuzzing::kSeedCalls)
    seeds.push_back(post(call.body, call.header.empty() ? "" : std::string(call.header) + "\r\n"));
  const std::string_view initialize = fuzzing::kSeedCalls[0].body;
  seeds.insert(
      seeds.end(),
      {"POST /mcp HTTP/1.1\r\nContent-Type: application/json\r\nAccept: application/json, text/event-stream\r\n"
       "Transfer-Encoding: "
       "chunked\r\n\r\n10\r\n{\"jsonrpc\":\"2.0\"\r\n18\r\n,\"id\":4,\"method\":\"ping\"}\r\n0\r\n\r\n",
       "POST /mcp HTTP/1.1\r\nContent-Length: -5\r\n\r\n{}",
       "POST /mcp HTTP/1.1\r\nContent-Length: 400\r\n\r\n{\"jsonrpc\":",
       "GET /mcp HTTP/1.1\nAccept: text/event-stream\n\n", "OPTIONS * HTTP/1.0\r\n\r\n",
       "DELETE /mcp HTTP/1.1\r\nContent-Length: 2\r\nMcp-Session-Id: x\r\n\r\n{}" + post(initialize)});
  vantolin::core::write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::Endpoint endpoint;
  static const std::shared_ptr<McpHttpServer> server = make_connection_server(endpoint.context);
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  // The client sends everything and closes its side, then reads the answer on a thread of its
  // own, so neither side waits on a full socket buffer.
  std::string reply;
  std::thread client([&] {
    send_all(ends[0], std::string_view(reinterpret_cast<const char*>(data), size));
    ::shutdown(ends[0], SHUT_WR);
    reply = receive_all(ends[0]);
  });
  serve_connection(*server, ends[1]);
  client.join();
  ::close(ends[0]);
  endpoint.drop_calls();

  if (reply.empty()) return 0;
  if (!reply.starts_with("HTTP/1.1 ") || reply.size() < 12) std::abort();
  const std::size_t head_end = reply.find("\r\n\r\n");
  if (head_end == std::string::npos) std::abort();
  const std::string_view head = std::string_view(reply).substr(0, head_end);
  if (head.find("Content-Type: application/json") != std::string_view::npos &&
      nlohmann::json::parse(reply.substr(head_end + 4), nullptr, false).is_discarded()) {
    std::abort();
  }
  return 0;
}
