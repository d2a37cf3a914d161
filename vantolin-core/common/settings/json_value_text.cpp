// Writing a typed-record JSON value as compact text.
#include "vantolin-core/common/settings/json_value_text.h"

#include <nlohmann/json.hpp>

#include "vantolin-core/common/settings/json_text_writer.h"

namespace vantolin::core {
namespace {

// `indent` < 0: compact; else the nesting `depth` sets each new line's indentation.
void write(std::string& out, const nlohmann::json& value, int indent, int depth) {
  const bool pretty = indent >= 0;
  // Does nothing in compact form, so the array and object cases below serve both layouts. With
  // indent 2, level 2 starts a line with four spaces.
  auto new_line = [&](int level) {
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(level), ' ');
  };
  switch (value.type()) {
    case nlohmann::json::value_t::null: out += "null"; break;
    case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    // Unsigned and signed integers are read through their own types, since a value above the
    // signed 64-bit maximum would not survive the other one.
    case nlohmann::json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case nlohmann::json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case nlohmann::json::value_t::number_float: append_json_float(out, value.get<double>()); break;
    case nlohmann::json::value_t::string: append_json_string(out, value.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        new_line(depth + 1);
        write(out, element, indent, depth + 1);
      }
      // The closing bracket gets its own line, at the container's own level, only if something was
      // written; an empty array stays "[]".
      if (!first) new_line(depth);
      out += ']';
      break;
    }
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        // The comma goes before each member but the first, so none trails at the end.
        if (!first) out += ',';
        first = false;
        new_line(depth + 1);
        append_json_string(out, it.key());
        out += pretty ? ": " : ":";
        write(out, it.value(), indent, depth + 1);
      }
      if (!first) new_line(depth);
      out += '}';
      break;
    }
    default: out += "null"; break;  // binary and discarded values never occur in settings
  }
}

}  // namespace

std::string json_value_text(const nlohmann::json& value) {
  std::string out;
  write(out, value, -1, 0);
  return out;
}

std::string json_value_indented_text(const nlohmann::json& value, int indent) {
  std::string out;
  // A negative indent would mean compact to write(), so it is raised to 0, which still breaks
  // lines but adds no leading spaces.
  write(out, value, indent < 0 ? 0 : indent, 0);
  return out;
}

}  // namespace vantolin::core
