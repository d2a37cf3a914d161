// Splitting command lines into words and parsing the words by a command's argument specs.
#include "vantolin-ui/commands/registry/parse.h"

#include <cmath>
#include <limits>
#include <optional>

#include "foundation/utf8.h"
#include "vantolin-core/common/js_space.h"
#include "vantolin-ui/commands/registry/number.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size()) {
      const core::Utf8Char ch = core::decode_utf8(line, pos);
      if (!core::is_js_space(ch.code_point)) break;
      pos += ch.length;
    }
    if (pos >= line.size()) break;
    const char first = line[pos];
    if (first == '"' || first == '\'') {
      const std::size_t close = line.find(first, pos + 1);
      if (close != std::string_view::npos) {
        words.emplace_back(line.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        continue;
      }
    }
    const std::size_t start = pos;
    while (pos < line.size()) {
      const core::Utf8Char ch = core::decode_utf8(line, pos);
      if (core::is_js_space(ch.code_point)) break;
      pos += ch.length;
    }
    words.emplace_back(line.substr(start, pos - start));
  }
  return words;
}

namespace {

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::optional<bool> boolean_word(std::string_view word) {
  const std::string lower = lower_case(word);
  if (lower == "1" || lower == "on" || lower == "yes" || lower == "true") return true;
  if (lower == "0" || lower == "no" || lower == "off" || lower == "false") return false;
  return std::nullopt;
}

const ArgSpec* find_arg_spec(const CommandSpec& spec, std::string_view name) {
  for (const ArgSpec& arg : spec.args) {
    if (arg.name == name) return &arg;
  }
  return nullptr;
}

}  // namespace

core::Result<nlohmann::json> parse_arg_value(const ArgSpec& arg, std::string_view word) {
  switch (arg.kind.type) {
    case ArgKind::Type::String: return nlohmann::json(std::string(word));
    case ArgKind::Type::Number: {
      double x = parse_js_number(word);
      if (std::isnan(x)) return core::fail(in_quotes(arg.name) + " must be a number (got " + in_quotes(word) + ")");
      if (std::isinf(x)) x = std::copysign(std::numeric_limits<double>::max(), x);
      return nlohmann::json(x);
    }
    case ArgKind::Type::Boolean: {
      const std::optional<bool> value = boolean_word(word);
      if (!value) return core::fail(in_quotes(arg.name) + " must be true/false (got " + in_quotes(word) + ")");
      return nlohmann::json(*value);
    }
    case ArgKind::Type::Choices:
      for (const std::string& choice : arg.kind.choices) {
        if (choice == word) return nlohmann::json(std::string(word));
      }
      return core::fail(in_quotes(arg.name) + " must be one of: " + join_texts(arg.kind.choices, ", ") + " (got " +
                        in_quotes(word) + ")");
  }
  return core::fail(in_quotes(arg.name) + " has an unknown kind");
}

core::Result<CommandArgs> parse_command_args(const CommandSpec& spec, const std::vector<std::string>& words) {
  CommandArgs args = CommandArgs::object();
  std::vector<std::string> positional;

  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() <= 2 || word.compare(0, 2, "--") != 0) {
      positional.push_back(word);
      continue;
    }
    const std::string name = word.substr(2);
    const ArgSpec* arg = find_arg_spec(spec, name);
    if (arg == nullptr) return core::fail("unknown flag \"--" + name + "\"");
    if (arg->kind.type == ArgKind::Type::Boolean) {
      if (i + 1 < words.size() && boolean_word(words[i + 1])) {
        auto value = parse_arg_value(*arg, words[i + 1]);
        if (!value) return core::fail(value.error());
        args[arg->name] = std::move(*value);
        ++i;
      } else {
        args[arg->name] = true;
      }
      continue;
    }
    if (i + 1 >= words.size()) return core::fail("flag \"--" + name + "\" needs a value");
    auto value = parse_arg_value(*arg, words[i + 1]);
    if (!value) return core::fail(value.error());
    args[arg->name] = std::move(*value);
    ++i;
  }

  std::size_t cursor = 0;
  for (const ArgSpec& arg : spec.args) {
    if (args.contains(arg.name)) continue;
    if (arg.rest) {
      if (cursor >= positional.size()) {
        if (arg.required) return core::fail("missing required argument " + in_quotes(arg.name));
        continue;
      }
      std::vector<std::string> tail(positional.begin() + static_cast<std::ptrdiff_t>(cursor), positional.end());
      args[arg.name] = join_texts(tail, " ");
      cursor = positional.size();
      continue;
    }
    if (cursor < positional.size()) {
      auto value = parse_arg_value(arg, positional[cursor]);
      if (!value) return core::fail(value.error());
      args[arg.name] = std::move(*value);
      ++cursor;
    }
  }

  for (const ArgSpec& arg : spec.args) {
    if (arg.required && !args.contains(arg.name)) return core::fail("missing required argument " + in_quotes(arg.name));
  }
  return args;
}

}  // namespace vantolin::ui
