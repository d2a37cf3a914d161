// The report of profile.show: one line per settings section, then the mesh and animation lines.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::ui {

// Nine lines joined by "\n", each led by its label padded to nine characters.
std::string describe_profile(const core::Profile& profile);

// The value found by following `keys` through nested objects; null where one is missing.
nlohmann::json json_path_value(const nlohmann::json& value, std::span<const std::string_view> keys);

// null "undefined", a number as JavaScript writes it, a string without its quotes, arrays and
// objects as compact JSON.
std::string json_value_report_text(const nlohmann::json& value);

}  // namespace vantolin::ui
