// The JSON value of a settings record written out as text, compact or indented, keys in the value's order.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vantolin::core {

// Floats as the settings forms write them ("256.0", "1e21", null when not finite), never
// through nlohmann's own number printing.
std::string json_value_text(const nlohmann::json& value);

// The same laid out one member or element a line, each level indented by `indent` spaces, a
// space after each colon; empty arrays and objects stay "[]" and "{}".
std::string json_value_indented_text(const nlohmann::json& value, int indent);

}  // namespace vantolin::core
