// The MCP endpoint's body path: the grammar check and the read with white space collapsed, on a
// large body of many members, and a large body gathered over a loopback connection by the
// server's heads thread before a request thread answers it.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/json_check.h"
#include "vantolin-app/mcp/server.h"

namespace {

using namespace vantolin::app;

// About `size` bytes of one ping whose params hold short strings, numbers and white space.
std::string members_body(std::size_t size) {
  std::string body = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":[)";
  for (int i = 0; body.size() < size; ++i)
    body += (i ? ",\n  " : "") + std::string(R"({"k":"value\n)") + std::to_string(i) + R"(","n":-12.5e3})";
  return body + "]}}";
}

void BM_McpCheckJsonBody(benchmark::State& state) {
  const std::string body = members_body(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(check_json_body(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_McpCheckJsonBody)->ArgName("MiB")->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: nlohmann's reader alone on the same body, what the check runs before.
void BM_NlohmannParseBody(benchmark::State& state) {
  const std::string body = members_body(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(body, nullptr, false));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_NlohmannParseBody)->ArgName("MiB")->Arg(1)->Unit(benchmark::kMillisecond);

void BM_McpAnswerBody(benchmark::State& state) {
  const McpContext context;
  HttpRequest request{"POST",
                      "/mcp",
                      {{"accept", "application/json, text/event-stream"}, {"content-type", "application/json"}},
                      members_body(static_cast<std::size_t>(state.range(0)) << 20)};
  for (auto _ : state) {
    const HttpReply reply = answer_mcp_request(context, request);
    if (reply.status != 200) {
      state.SkipWithError(("answered " + std::to_string(reply.status) + ": " + reply.body.value_or("")).c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.body.size()));
}
BENCHMARK(BM_McpAnswerBody)->ArgName("MiB")->Arg(1)->Unit(benchmark::kMillisecond);

// One POST of `MiB` megabytes of white space after a ping, sent and answered over loopback.
void BM_McpGatherBodyOverLoopback(benchmark::State& state) {
  vantolin::core::MessageLog log;
  McpServer server({}, SocketAddress{"127.0.0.1", 0}, [] {});
  server.set_enabled(true, log);
  const std::string text = server.connect_command();
  const auto port = static_cast<std::uint16_t>(std::stoi(text.substr(text.rfind(':') + 1)));
  const std::string body =
      R"({"jsonrpc":"2.0","id":1,"method":"ping"})" + std::string(static_cast<std::size_t>(state.range(0)) << 20, ' ');
  const std::string request =
      "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: application/json, text/event-stream\r\n"
      "Content-Type: application/json\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  for (auto _ : state) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      state.SkipWithError("no connection");
      ::close(fd);
      break;
    }
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (reply.rfind("HTTP/1.1 200", 0) != 0) state.SkipWithError("not answered 200");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * request.size()));
  server.set_enabled(false, log);
}
BENCHMARK(BM_McpGatherBodyOverLoopback)->ArgName("MiB")->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
