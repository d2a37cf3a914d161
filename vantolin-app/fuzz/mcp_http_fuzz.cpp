// libFuzzer target: any bytes as what a client sends on a connection to the MCP endpoint, read by
// the server's own HTTP reading (request line, headers, Content-Length, chunked or plain body) over
// a socket pair. Whatever comes back is either nothing (the connection closed unanswered) or one
// well-formed HTTP response of a known status, its body as long as it says, JSON when it says so,
// every error a JSON-RPC error; a body shorter than its stated length is never answered as read.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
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

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Sends `request` and then keeps the sending side open (a half-closed client is not answered),
// reading the reply until the server closes. What did not fit the socket's buffer before the
// server started is sent here too.
std::string exchange(ConnectionServer& server, std::string_view request) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
  const int client = pair[0];
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(client, request.data() + sent, request.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  std::thread reader([&] {
    while (sent < request.size()) {
      const ssize_t n = ::send(client, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(n));
    }
  });
  server.serve(pair[1]);
  reader.join();
  ::close(client);
  return reply;
}

// The first Content-Length of a head whose every line ends in CRLF and that has no
// Transfer-Encoding: the one length the server must have read; none otherwise.
std::optional<std::uint64_t> stated_length(std::string_view request, std::size_t& head_size) {
  const std::size_t end = request.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  head_size = end + 4;
  std::string_view head = request.substr(0, end + 2);
  std::optional<std::uint64_t> length;
  bool first_line = true;
  while (!head.empty()) {
    const std::size_t eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    head.remove_prefix(eol + 2);
    if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos) return std::nullopt;
    if (first_line) {
      first_line = false;
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string name = lower(line.substr(0, colon));
    if (name == "transfer-encoding") return std::nullopt;
    if (name != "content-length" || length) continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (value.empty() || value.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    length = n;
  }
  return length;
}

[[noreturn]] void fail(std::string_view reply, const char* why) {
  std::fprintf(stderr, "%s:\n%.*s\n", why, static_cast<int>(std::min<std::size_t>(reply.size(), 2000)), reply.data());
  std::abort();
}

void check_reply(std::string_view request, std::string_view reply) {
  // 414 and 416: the library's own refusals of a target too long and of a range it cannot read,
  // before anything of ours runs.
  static const std::set<int> statuses = {200, 202, 400, 403, 404, 405, 406, 414, 415, 416};
  if (reply.empty()) return;
  if (!reply.starts_with("HTTP/1.1 ") || reply.size() < 12) fail(reply, "not an HTTP/1.1 status line");
  const std::string code(reply.substr(9, 3));
  for (char c : code)
    if (c < '0' || c > '9') fail(reply, "status not three digits");
  const int status = std::stoi(code);
  if (!statuses.count(status)) fail(reply, "unknown status");
  const std::size_t head_end = reply.find("\r\n\r\n");
  if (head_end == std::string_view::npos) fail(reply, "no end of head");
  std::string_view head = reply.substr(0, head_end + 2);
  head.remove_prefix(head.find("\r\n") + 2);
  std::optional<std::string> length;
  std::string type;
  while (!head.empty()) {
    const std::size_t eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    head.remove_prefix(eol + 2);
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos || colon == 0) fail(reply, "bad header line");
    const std::string name = lower(line.substr(0, colon));
    if (name == "content-length") length = std::string(line.substr(colon + 2));
    if (name == "content-type") type = std::string(line.substr(colon + 2));
  }
  const std::string_view body = reply.substr(head_end + 4);
  // A HEAD is told the length a GET would get, without the body.
  const bool head_only = request.starts_with("HEAD ");
  if (head_only ? !body.empty() : length && *length != std::to_string(body.size())) fail(reply, "body length differs");
  if (type == "application/json" && !head_only) {
    const nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded()) fail(reply, "body not JSON");
    // Every refusal with a body is a JSON-RPC error.
    if (status >= 400 && !(value.contains("error") && value["error"].contains("code") &&
                           value["error"]["code"].is_number_integer() && value["error"]["code"].get<int>() < 0))
      fail(reply, "error without JSON-RPC error");
  }
  std::size_t head_size = 0;
  if (status == 200 || status == 202)
    if (const auto stated = stated_length(request, head_size); stated && *stated > request.size() - head_size)
      fail(reply, "a short body answered as read");
}

std::string post(std::string_view body, std::string_view extra = "") {
  return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nAccept: application/json, text/event-stream\r\n"
         "Content-Type: application/json\r\n" +
         std::string(extra) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds;
  for (const fuzzing::SeedCall& call : fuzzing::kSeedCalls)
    seeds.push_back(post(call.body, call.header.empty() ? "" : std::string(call.header) + "\r\n"));
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const std::string head =
      "POST /mcp HTTP/1.1\r\nAccept: application/json, text/event-stream\r\nContent-Type: application/json\r\n";
  seeds.push_back(head + "Transfer-Encoding: chunked\r\n\r\n" + "10\r\n" + ping.substr(0, 16) + "\r\n" + "1a\r\n" +
                  ping.substr(16) + "\r\n0\r\n\r\n");
  seeds.push_back(head + "Content-Length: 100\r\n\r\n" + ping);
  seeds.push_back(head + "Content-Length: -5\r\n\r\n" + ping);
  seeds.push_back(head + "Content-Length: 99999999999999999999\r\n\r\n");
  seeds.push_back(head + "Accept-Encoding: gzip\r\nConnection: keep-alive\r\n\r\n");
  seeds.push_back("GET /mcp?x=1 HTTP/1.1\r\nAccept: */*\r\n\r\n");
  seeds.push_back("DELETE /mcp HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc");
  seeds.push_back("OPTIONS * HTTP/1.1\n\n");
  vantolin::core::write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::Endpoint endpoint;
  // All of a request is in the socket before the server reads: a wait is only ever for bytes
  // that never come, so it can be short.
  static ConnectionServer server(endpoint.context, std::chrono::milliseconds(1));
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  check_reply(request, exchange(server, request));
  endpoint.drop_calls();
  return 0;
}
