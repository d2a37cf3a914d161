// Writing a typed-record JSON value as compact text.
#include "vantolin-core/settings/json_value_text.h"

#include <nlohmann/json.hpp>

#include "vantolin-core/settings/json_text_writer.h"

namespace vantolin::core {
namespace {

// Walks a JSON value depth first and appends its text, without spaces, to one string that the
// recursive calls share. json_value_text starts that string empty and returns it. Objects keep the
// value's own iteration order, which nlohmann::json sorts by key, so {"b":[1,true],"a":null} gives
// {"a":null,"b":[1,true]}.
void write(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: out += "null"; break;
    case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    // Unsigned values have a branch of their own because those above INT64_MAX, such as
    // 18446744073709551615, would not survive a read as std::int64_t.
    case nlohmann::json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case nlohmann::json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case nlohmann::json::value_t::number_float: append_json_float(out, value.get<double>()); break;
    case nlohmann::json::value_t::string: append_json_string(out, value.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        // The comma goes before each element but the first, so an empty array gives [] and none
        // trails.
        if (!first) out += ',';
        first = false;
        write(out, element);
      }
      out += ']';
      break;
    }
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, it.key());
        out += ':';
        write(out, it.value());
      }
      out += '}';
      break;
    }
    default: out += "null"; break;  // binary and discarded values never occur in settings
  }
}

}  // namespace

std::string json_value_text(const nlohmann::json& value) {
  std::string out;
  write(out, value);
  return out;
}

}  // namespace vantolin::core
