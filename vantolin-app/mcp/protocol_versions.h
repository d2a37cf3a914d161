// The MCP protocol versions the endpoint speaks, the preferred one first.
#pragma once

#include <array>
#include <string_view>

namespace vantolin::app {

inline constexpr std::array<std::string_view, 5> kSupportedVersions = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                                       "2024-11-05", "2024-10-07"};

inline constexpr std::string_view kSupportedVersionsText = "2025-11-25, 2025-06-18, 2025-03-26, 2024-11-05, 2024-10-07";

inline bool is_supported_version(std::string_view version) {
  for (std::string_view known : kSupportedVersions) {
    if (known == version) return true;
  }
  return false;
}

}  // namespace vantolin::app
