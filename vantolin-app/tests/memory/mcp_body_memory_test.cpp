// Hostile bodies of one request: what reading and parsing them takes at its peak stays within the
// README's figures, counted in bytes by a replaced operator new (at most what the request takes
// from the pool) and, outside the sanitizers' builds (their shadow memory is resident too), as the
// rise of the process's resident peak (VmHWM), which also holds what the allocator keeps of the
// reader's growing copies.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/request_memory.h"
#include "vantolin-core/tests/memory/counting_allocator.h"

namespace vantolin::app {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentPeakIsTheHeap = false;
#else
constexpr bool kResidentPeakIsTheHeap = true;
#endif

constexpr std::int64_t kMiB = 1 << 20;

// A "kB" line of /proc/self/status, in bytes.
std::int64_t status_bytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(std::string(name).size())) * 1024;
  return -1;
}

// How far the resident peak rose over what was resident before `work`; -1 when it cannot be reset.
std::int64_t resident_rise(const std::function<void()>& work) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::int64_t before = status_bytes("VmRSS:");
  if (status_bytes("VmHWM:") > before + 4 * kMiB) return -1;
  work();
  return status_bytes("VmHWM:") - before;
}

// `head`, then `item` repeated up to about 64 MiB, then `tail`.
std::string filled(const std::string& head, const std::string& item, const std::string& tail,
                   std::size_t size = kMaxBodyBytes) {
  std::string body = head;
  body.reserve(size);
  while (body.size() + item.size() + tail.size() <= size) body += item;
  return body += tail;
}

struct Shape {
  const char* what;
  std::string body;
  int status;
  const char* message;  // of the error, when there is one
};

TEST(BodyMemory, EveryHostileShapeStaysWithinWhatOneRequestMayHold) {
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)";
  const std::string too_large =
      "Invalid Request: The request would hold more than 32 MiB once read; send less in one request";
  std::string batch = "[";
  for (int i = 0; i < 100; ++i)
    batch += std::string(i ? "," : "") + R"({"jsonrpc":"2.0","method":"ping","id":")" + std::string(300'000, 'i') +
             std::to_string(i) + "\"}";
  batch += "]";
  const Shape shapes[] = {
      {"one 64 MiB string", filled(ping + R"({"s":")", "A", "\"}}"), 400, too_large.c_str()},
      {"a 29 MiB string padded with tabs", filled(ping + R"({"s":")" + std::string(29 * kMiB, 'A') + "\"}", "\t", "}"),
       200, nullptr},
      {"two 29 MiB strings",
       ping + R"({"s":")" + std::string(29 * kMiB, 'A') + R"(","t":")" + std::string(29 * kMiB, 'B') + "\"}}", 400,
       too_large.c_str()},
      {"a 29 MiB string, then not JSON", ping + R"({"s":")" + std::string(29 * kMiB, 'A') + "\"]]", 400,
       "Parse error: Invalid JSON"},
      {"a 29 MiB string of escapes", filled(ping + R"({"s":")", "\\n", "\"}}", 29 * kMiB) + std::string(30 * kMiB, ' '),
       200, nullptr},
      {"one 64 MiB number", filled(ping + R"({"n":0.)", "0", "1}}"), 400, too_large.c_str()},
      {"a 31 MiB string", ping + R"({"s":")" + std::string(31 * kMiB, 'A') + "\"}}", 400, too_large.c_str()},
      {"33 million small values", filled(ping + R"({"a":[0)", ",0", "]}}"), 400, too_large.c_str()},
      {"nesting 128 deep, over and over",
       filled(ping + R"({"a":[)", std::string(120, '[') + std::string(120, ']') + ",", "[]]}}"), 400,
       too_large.c_str()},
      {"a batch of 100 with 300 kB ids", batch, 400,
       "Invalid Request: The answers to a batch may hold at most 16 MiB; send its messages in smaller batches"},
  };
  const McpContext context;
  for (const Shape& shape : shapes) {
    HttpRequest request{"POST",
                        "/mcp",
                        {{"accept", "application/json, text/event-stream"}, {"content-type", "application/json"}},
                        shape.body};
    HttpReply reply;
    std::int64_t counted = 0;
    const std::int64_t resident = resident_rise(
        [&] { counted = core::testing::peak_heap_bytes([&] { reply = answer_mcp_request(context, request); }); });
    EXPECT_EQ(reply.status, shape.status) << shape.what;
    if (shape.message) {
      EXPECT_EQ(nlohmann::json::parse(reply.body.value_or("{}"))["error"]["message"], shape.message) << shape.what;
    }
    // The body is the request's own before the count begins.
    const std::int64_t held = counted + static_cast<std::int64_t>(request.body.capacity());
    EXPECT_LE(held, static_cast<std::int64_t>(request_bytes(request.body.size()))) << shape.what;
    if (kResidentPeakIsTheHeap) {
      EXPECT_GE(resident, 0) << "the resident peak could not be reset";
      EXPECT_LE(resident + static_cast<std::int64_t>(request.body.size()), 200 * kMiB) << shape.what;
    }
    std::printf("%s (%zu bytes): heap peak with the body %.1f MiB, resident rise with it %.1f MiB\n", shape.what,
                request.body.size(), static_cast<double>(held) / kMiB,
                static_cast<double>(resident + static_cast<std::int64_t>(request.body.size())) / kMiB);
  }
}

}  // namespace
}  // namespace vantolin::app
