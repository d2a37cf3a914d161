// The text lines that tell what a cooked .hubo holds and how far it lies from its source.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/cook/cook.h"

namespace vantolin::core {

// The summary line, one line per mesh, one per clip; the warnings are not among them.
std::vector<std::string> cook_report_lines(const CookReport& report);

// "—" when absent, "12b" for one width, "10–14b" for a range.
std::string bit_range_text(const std::optional<BitRange>& bits);

}  // namespace vantolin::core
