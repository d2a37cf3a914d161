// libFuzzer target: one HTTP request to the MCP endpoint from any bytes (method, target, header
// lines, a blank line, then the body), answered against the program's own tool table. The
// answer never throws, has a known status, and its body, when there is one, is JSON.
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/fuzz_seeds.h"
#include "vantolin-app/fuzz/fuzz_endpoint.h"
#include "vantolin-app/mcp/endpoint.h"

using namespace vantolin::app;

namespace {

// The request's lines: "METHOD TARGET", then "name: value" lines up to an empty line.
HttpRequest request_of(std::string_view bytes) {
  HttpRequest request;
  auto line = [&]() {
    const std::size_t end = bytes.find('\n');
    std::string_view got = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!got.empty() && got.back() == '\r') got.remove_suffix(1);
    return got;
  };
  const std::string_view first = line();
  const std::size_t space = first.find(' ');
  request.method = std::string(first.substr(0, space));
  request.url = space == std::string_view::npos ? "" : std::string(first.substr(space + 1));
  while (!bytes.empty()) {
    const std::string_view header = line();
    if (header.empty()) break;
    const std::size_t colon = header.find(':');
    std::string name(header.substr(0, colon));
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string_view value = colon == std::string_view::npos ? "" : header.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.emplace_back(std::move(name), std::string(value));
  }
  request.body = std::string(bytes);
  return request;
}

std::string post(std::string_view body, std::string_view extra = "") {
  return "POST /mcp\nAccept: application/json, text/event-stream\nContent-Type: application/json\n" +
         std::string(extra) + "\n" + std::string(body);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds;
  for (const fuzzing::SeedCall& call : fuzzing::kSeedCalls)
    seeds.push_back(post(call.body, call.header.empty() ? "" : std::string(call.header) + "\n"));
  seeds.push_back("GET /mcp?x=1\naccept: */*\n\n");
  vantolin::core::write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::Endpoint endpoint;
  static const std::set<int> statuses = {200, 202, 400, 403, 404, 405, 406, 415};
  const HttpReply reply =
      answer_mcp_request(*endpoint.context, request_of(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (!statuses.count(reply.status)) std::abort();
  if (reply.body && nlohmann::json::parse(*reply.body, nullptr, false).is_discarded()) std::abort();
  endpoint.drop_calls();
  return 0;
}
