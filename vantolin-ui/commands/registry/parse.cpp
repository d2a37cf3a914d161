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

// Turns a typed line into JSON arguments in two stages. split_command_words cuts the line into
// words and remembers which were quoted. parse_command_words then takes the "--name" options out
// first and hands the words left over to the arguments still unset, in the order the spec declares
// them. Values pass through parse_arg_value, except rest-of-line text and a bare boolean flag, and
// the first fault ends the parse with its message.
std::vector<CommandWord> split_command_words(std::string_view line) {
  std::vector<CommandWord> words;
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size()) {
      const core::Utf8Char ch = core::decode_utf8(line, pos);
      if (!core::is_js_space(ch.code_point)) break;
      pos += ch.length;
    }
    if (pos >= line.size()) break;
    const char first = line[pos];
    // A quote counts only at the start of a word and only when it is closed later. Otherwise it is
    // an ordinary character: "a b without its closing quote gives the two words "a and b.
    if (first == '"' || first == '\'') {
      const std::size_t close = line.find(first, pos + 1);
      if (close != std::string_view::npos) {
        words.push_back(CommandWord{std::string(line.substr(pos + 1, close - pos - 1)), true});
        // The next word may start right after the closing quote, so "a"b gives a and then b.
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
    words.push_back(CommandWord{std::string(line.substr(start, pos - start)), false});
  }
  return words;
}

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> texts;
  for (CommandWord& word : split_command_words(line)) texts.push_back(std::move(word.text));
  return texts;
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

// Whether a target after the argument at `index`, not given as an option, could take a positional
// word: only a target follows a rest of the line by position, as the usage line shows it.
bool target_after(const CommandSpec& spec, std::size_t index, const CommandArgs& given) {
  for (std::size_t i = index + 1; i < spec.args.size(); ++i)
    if (spec.args[i].name == "target" && !given.contains("target")) return true;
  return false;
}

}  // namespace

core::Result<nlohmann::json> parse_arg_value(const ArgSpec& arg, std::string_view word) {
  switch (arg.kind.type) {
    case ArgKind::Type::String: return nlohmann::json(std::string(word));
    case ArgKind::Type::Number: {
      double x = parse_js_number(word);
      if (std::isnan(x)) return core::fail(in_quotes(arg.name) + " must be a number (got " + in_quotes(word) + ")");
      // JSON has no infinity, so an infinite value becomes the largest finite double of the same
      // sign.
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
        // Choices are compared exactly, upper and lower case included, unlike the boolean words.
        if (choice == word) return nlohmann::json(std::string(word));
      }
      return core::fail(in_quotes(arg.name) + " must be one of: " + join_texts(arg.kind.choices, ", ") + " (got " +
                        in_quotes(word) + ")");
  }
  return core::fail(in_quotes(arg.name) + " has an unknown kind");
}

// With no word marked as quoted, a rest-of-line argument runs to the last positional word even
// when a target is declared after it. Such a target can then be given only as "--target".
core::Result<CommandArgs> parse_command_args(const CommandSpec& spec, const std::vector<std::string>& words) {
  std::vector<CommandWord> plain;
  plain.reserve(words.size());
  for (const std::string& word : words) plain.push_back(CommandWord{word, false});
  return parse_command_words(spec, plain);
}

core::Result<CommandArgs> parse_command_words(const CommandSpec& spec, const std::vector<CommandWord>& words) {
  CommandArgs args = CommandArgs::object();
  std::vector<CommandWord> positional;

  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i].text;
    // A bare "--" names no option and stays positional, as does a word with a single dash such as
    // -5.
    if (word.size() <= 2 || word.compare(0, 2, "--") != 0) {
      positional.push_back(words[i]);
      continue;
    }
    const std::string name = word.substr(2);
    const ArgSpec* arg = find_arg_spec(spec, name);
    if (arg == nullptr) return core::fail("unknown flag \"--" + name + "\"");
    if (arg->kind.type == ArgKind::Type::Boolean) {
      // A boolean option takes the next word only when that reads as a boolean. "--flag off x"
      // sets false and leaves x positional; "--flag x" sets true and also leaves x.
      if (i + 1 < words.size() && boolean_word(words[i + 1].text)) {
        auto value = parse_arg_value(*arg, words[i + 1].text);
        if (!value) return core::fail(value.error());
        args[arg->name] = std::move(*value);
        ++i;
      } else {
        args[arg->name] = true;
      }
      continue;
    }
    // The next word is the value whatever it looks like, so a string option followed by "--other"
    // gets that text. A repeated option overwrites the earlier value.
    if (i + 1 >= words.size()) return core::fail("flag \"--" + name + "\" needs a value");
    auto value = parse_arg_value(*arg, words[i + 1].text);
    if (!value) return core::fail(value.error());
    args[arg->name] = std::move(*value);
    ++i;
  }

  // `cursor` is the first positional word not yet taken. This pass waits until all options are
  // read, so an argument given as an option is skipped below even when its option stands at the
  // end of the line.
  std::size_t cursor = 0;
  bool cut = false;  // a rest of the line stopped at a quoted word
  for (std::size_t a = 0; a < spec.args.size(); ++a) {
    const ArgSpec& arg = spec.args[a];
    if (args.contains(arg.name)) continue;
    if (arg.rest) {
      if (cursor >= positional.size()) {
        if (arg.required) return core::fail("missing required argument " + in_quotes(arg.name));
        continue;
      }
      std::size_t end = positional.size();
      if (target_after(spec, a, args)) {
        // A quoted word is one value; unquoted words, as many as come before the next quoted one.
        end = cursor + 1;
        if (!positional[cursor].quoted)
          while (end < positional.size() && !positional[end].quoted) ++end;
      }
      std::vector<std::string> taken;
      // Words are joined by one space each, so runs of spaces between unquoted words are not kept;
      // those inside a quoted word are.
      for (std::size_t i = cursor; i < end; ++i) taken.push_back(positional[i].text);
      args[arg.name] = join_texts(taken, " ");
      // Take a rest argument followed by a target, and the words "a b" c d. The rest gets a b and
      // sets `cut`, the target gets c, and d is left over, which makes the line fail below.
      cut = end < positional.size();
      cursor = end;
      continue;
    }
    // When the words run out the argument stays unset, and the final loop reports it if it is
    // required.
    if (cursor < positional.size()) {
      auto value = parse_arg_value(arg, positional[cursor].text);
      if (!value) return core::fail(value.error());
      args[arg.name] = std::move(*value);
      ++cursor;
    }
  }

  // The words a target could not take would name another item than the one the line acts on.
  if (cut && cursor < positional.size())
    return core::fail("words left after the target: " + in_quotes(positional[cursor].text) +
                      " (put a name with spaces in quotes)");
  for (const ArgSpec& arg : spec.args) {
    if (arg.required && !args.contains(arg.name)) return core::fail("missing required argument " + in_quotes(arg.name));
  }
  return args;
}

}  // namespace vantolin::ui
