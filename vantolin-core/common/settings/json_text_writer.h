// Pieces of the compact JSON text of settings records.
#pragma once

#include <string>
#include <string_view>

namespace vantolin::core {

// A JSON string: quotation mark, backslash and control characters escaped.
void append_json_string(std::string& out, std::string_view text);

// A float as its JSON number text, or null when it is not finite.
void append_json_float(std::string& out, double x);

}  // namespace vantolin::core
