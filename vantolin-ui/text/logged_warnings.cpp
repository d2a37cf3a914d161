// The warnings an opening logged, as the lines of a command's answer.
#include "vantolin-ui/text/logged_warnings.h"

#include <algorithm>
#include <span>

namespace vantolin::ui {

namespace {

// The entries pushed since the log had pushed `mark`, as far as it still holds them.
std::span<const core::LogEntry> entries_since(const core::MessageLog& log, std::uint64_t mark) {
  const std::span<const core::LogEntry> entries = log.entries();
  const std::uint64_t since = log.pushed() >= mark ? log.pushed() - mark : 0;
  return entries.subspan(entries.size() - static_cast<std::size_t>(std::min<std::uint64_t>(since, entries.size())));
}

}  // namespace

std::vector<std::string> warnings_logged_since(const core::MessageLog& log, std::uint64_t mark, std::string_view name) {
  const std::string prefix = std::string(name) + ": ";
  std::vector<std::string> warnings;
  for (const core::LogEntry& entry : entries_since(log, mark)) {
    if (entry.level != core::LogLevel::Warning) continue;
    std::string_view text = entry.text;
    if (!name.empty() && text.starts_with(prefix)) text.remove_prefix(prefix.size());
    warnings.emplace_back(text);
  }
  return warnings;
}

std::optional<std::string> error_logged_since(const core::MessageLog& log, std::uint64_t mark) {
  const std::span<const core::LogEntry> fresh = entries_since(log, mark);
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
    if (it->level == core::LogLevel::Error) return it->text;
  return std::nullopt;
}

std::string warning_lines(const std::vector<std::string>& warnings) {
  std::string lines;
  for (const std::string& warning : warnings) lines += "\n  warning: " + warning;
  return lines;
}

}  // namespace vantolin::ui
