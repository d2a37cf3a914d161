// Argument validation with the problem texts agents see.
#include "vantolin-app/mcp/arguments.h"

namespace vantolin::app {

std::string json_type_name(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "boolean";
    // nlohmann::json stores 5 as unsigned, -5 as integer and 5.5 as float; JSON itself has one
    // number type, so all three share a name.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "number";
    case nlohmann::json::value_t::string: return "string";
    case nlohmann::json::value_t::array: return "array";
    case nlohmann::json::value_t::object: return "object";
    default: return "null";  // binary and discarded never come from the reader
  }
}

namespace {

// Quotes each choice and joins them with bars: a and b give 'a' | 'b'. An empty list gives empty
// text.
std::string choices_text(const std::vector<std::string>& choices) {
  std::string text;
  for (const std::string& choice : choices) {
    if (!text.empty()) text += " | ";
    text += "'" + choice + "'";
  }
  return text;
}

// The problem of one present value, without the argument's name; empty when it passes.
std::string value_problem(const ui::ArgKind& kind, const nlohmann::json& value) {
  switch (kind.type) {
    case ui::ArgKind::Type::String:
      return value.is_string() ? "" : "Expected string, received " + json_type_name(value);
    case ui::ArgKind::Type::Number:
      return value.is_number() ? "" : "Expected number, received " + json_type_name(value);
    case ui::ArgKind::Type::Boolean:
      return value.is_boolean() ? "" : "Expected boolean, received " + json_type_name(value);
    case ui::ArgKind::Type::Choices: {
      // Both failure texts below quote the choices: the one for a wrong type and the one for an
      // unlisted string.
      const std::string expected = choices_text(kind.choices);
      if (!value.is_string()) return "Expected " + expected + ", received " + json_type_name(value);
      // get_ref throws on a value of another type, so the is_string test has to stay above it.
      const std::string& text = value.get_ref<const std::string&>();
      for (const std::string& choice : kind.choices) {
        // The match is exact, letter case included.
        if (choice == text) return "";
      }
      return "Invalid enum value. Expected " + expected + ", received '" + text + "'";
    }
  }
  // Reached only when the type is none of the cases above; such a value passes unchecked.
  return "";
}

}  // namespace

// Walks the declared arguments rather than the sent ones and collects every problem instead of
// stopping at the first. When problems is not empty, args holds just the part that passed, so look
// at problems before using args.
CheckedArguments check_tool_arguments(const ToolEntry& entry, const nlohmann::json& arguments) {
  CheckedArguments checked;
  for (const ToolArg& arg : entry.args) {
    const auto found = arguments.is_object() ? arguments.find(arg.name) : arguments.end();
    // Null arguments count as every argument being absent. A member sent with the value null is
    // present, though: for a string argument it yields "Expected string, received null at" plus
    // the name, even when the argument is optional.
    if (!arguments.is_object() || found == arguments.end()) {
      if (arg.required) checked.problems.push_back("Required at " + arg.name);
      continue;
    }
    std::string problem = value_problem(arg.kind, *found);
    if (!problem.empty()) {
      checked.problems.push_back(problem + " at " + arg.name);
      continue;
    }
    checked.args[arg.name] = *found;
  }
  return checked;
}

}  // namespace vantolin::app
