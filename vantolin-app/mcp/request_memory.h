// What one request and all the requests under way may hold while their bodies are read and parsed.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace vantolin::app {

// One request's parsed JSON holds at most this, counted before it is read: every value and
// member name as kJsonValueBytes, a string's or number's text as sent besides.
inline constexpr std::size_t kMaxParsedBytes = 32 * 1024 * 1024;
// One string's or number's text holds at most this: the reader's two growing copies of it and
// the value made from it then stay within 32 MiB each (its buffers grow to 15 × 2^k bytes).
inline constexpr std::size_t kMaxTokenBytes = 30 * 1024 * 1024;
// At least what nlohmann's tree takes for one value or member name, its slot and node included.
inline constexpr std::size_t kJsonValueBytes = 128;

// The most a request whose body holds `body` bytes takes while it is read and parsed: the body,
// the reader's two copies of the string or number it reads (each at most the body and the parsed
// bound), and its parsed JSON (a value and a comma for every two bytes at most, strings within the
// text). 160 MiB for a body of 64 MiB.
constexpr std::size_t request_bytes(std::size_t body) {
  const std::size_t token = body < kMaxParsedBytes ? body : kMaxParsedBytes;
  const std::size_t parsed = (body / 2 + 1) * kJsonValueBytes + body;
  return body + 2 * token + (parsed < kMaxParsedBytes ? parsed : kMaxParsedBytes);
}

// What every request under way takes together while being read and parsed; a request past it is
// answered 503 before its body is kept.
inline constexpr std::size_t kMaxRequestsBytes = 192 * 1024 * 1024;

// The answer to a request the pool has no room for.
inline constexpr const char* kNoRoomText = "Service Unavailable: too much request data at once";

// The bytes the requests under way hold, bounded; safe from any thread.
class RequestMemory {
 public:
  explicit RequestMemory(std::size_t capacity) : capacity_(capacity) {}
  bool try_take(std::size_t bytes);
  void give_back(std::size_t bytes) { used_.fetch_sub(bytes); }

 private:
  const std::size_t capacity_;
  std::atomic<std::size_t> used_{0};
};

// A request's part of the pool, given back when it goes; without a pool it holds no bound.
class MemoryShare {
 public:
  explicit MemoryShare(std::shared_ptr<RequestMemory> pool) : pool_(std::move(pool)) {}
  MemoryShare(const MemoryShare&) = delete;
  MemoryShare& operator=(const MemoryShare&) = delete;
  ~MemoryShare() {
    if (pool_) pool_->give_back(held_);
  }
  // False when the pool cannot spare `bytes` more.
  bool grow(std::size_t bytes);

 private:
  std::shared_ptr<RequestMemory> pool_;
  std::size_t held_ = 0;
};

}  // namespace vantolin::app
