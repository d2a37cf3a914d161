// The message log: the newest 5000 lines shown by the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantolin::core {

// Lines enter at the back and the oldest leave from the front once the capacity is passed, so
// entries() reads from oldest to newest.
enum class LogLevel : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
  std::string text;
  LogLevel level = LogLevel::Info;
};

class MessageLog {
 public:
  static constexpr std::size_t kCapacity = 5000;

  void push(LogLevel level, std::string text) {
    entries_.push_back(LogEntry{std::move(text), level});
    if (entries_.size() > kCapacity) {
      // Runs after the append, so the new line always stays; the 5001st line pushes out just the
      // first.
      entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - kCapacity));
    }
  }
  void push_str(LogLevel level, std::string_view text) { push(level, std::string(text)); }
  void clear() { entries_.clear(); }

  // The vector itself, not a snapshot: a push or clear can invalidate iterators and references to
  // its lines.
  const std::vector<LogEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<LogEntry> entries_;
};

}  // namespace vantolin::core
