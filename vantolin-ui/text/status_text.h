// The pieces every workspace's app.status lines share: the continuation indent, counts and changes in percent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantolin::ui {

inline constexpr std::string_view kStatusIndent = "         ";  // continues a block under its nine-character label

inline std::string status_count(std::uint64_t n) { return std::to_string(n); }

// The change from `before` to `after` with one decimal, "—" from nothing.
std::string status_percent(std::uint64_t before, std::uint64_t after);

}  // namespace vantolin::ui
