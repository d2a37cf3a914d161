// The message log: the lines shown in the console, oldest first, the newest 5000 kept.
#include "vantolin-core/common/log.h"

namespace vantolin::core {

void MessageLog::push(LogLevel level, std::string text) {
  entries_.push_back(LogEntry{std::move(text), level});
  ++pushed_;
  if (entries_.size() > kCapacity) {
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - kCapacity));
  }
}

}  // namespace vantolin::core
