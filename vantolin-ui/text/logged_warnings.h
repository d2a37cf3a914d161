// The warnings an opening logged, for the answer of the command that opened the file: a script or
// an agent reads no console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantolin-core/common/log.h"

namespace vantolin::ui {

// The warnings logged since the log had pushed `mark` lines, as far as it still holds them, each
// without a leading "{name}: ".
std::vector<std::string> warnings_logged_since(const core::MessageLog& log, std::uint64_t mark, std::string_view name);

// The newest error line logged since the log had pushed `mark` lines, while the log still holds it.
std::optional<std::string> error_logged_since(const core::MessageLog& log, std::uint64_t mark);

// "\n  warning: {}" for each: the lines an answer ends with.
std::string warning_lines(const std::vector<std::string>& warnings);

}  // namespace vantolin::ui
