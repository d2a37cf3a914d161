// The message log: the lines shown in the console, oldest first, the newest 5000 kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantolin::core {

enum class LogLevel : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
  std::string text;  // shown unchanged; may be empty or hold line breaks
  LogLevel level = LogLevel::Info;
};

class MessageLog {
 public:
  static constexpr std::size_t kCapacity = 5000;

  // Appends a line; past the cap the oldest lines go, so the new one is always kept.
  void push(LogLevel level, std::string text);
  void push_str(LogLevel level, std::string_view text) { push(level, std::string(text)); }
  void clear() { entries_.clear(); }

  std::span<const LogEntry> entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  // Lines pushed since the log was made, those dropped or cleared since too.
  std::uint64_t pushed() const { return pushed_; }
  bool empty() const { return entries_.empty(); }
  std::vector<LogEntry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<LogEntry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<LogEntry> entries_;
  std::uint64_t pushed_ = 0;
};

}  // namespace vantolin::core
