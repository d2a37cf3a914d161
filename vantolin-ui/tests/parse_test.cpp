// Tests of command-line splitting and argument parsing.
#include "vantolin-ui/commands/registry/parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantolin::ui {
namespace {

using Words = std::vector<std::string>;

// A quote only opens a quoted word at the start of a word and when its partner follows. So `a"b
// c"` keeps its quotes and splits at the space, and the unclosed `"a b` gives `"a` and `b`. The
// closing quote ends the word at once, which makes `"ab"cd` two words.
TEST(SplitCommandLine, WordsAndQuotes) {
  struct Case {
    std::string line;
    Words words;
  };
  // Blank input gives no words, while an empty pair of quotes gives one empty word. The escaped
  // bytes are UTF-8 for U+00A0, U+FEFF, U+3000 and U+2028, which all separate words.
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"  image.import  \"C:/My Files/a.png\"  ", {"image.import", "C:/My Files/a.png"}},
      {"echo '\"x\" y'", {"echo", "\"x\" y"}},
      {"echo \"it's\"", {"echo", "it's"}},
      {"echo \"a b", {"echo", "\"a", "b"}},
      {"echo \"ab\"cd", {"echo", "ab", "cd"}},
      {"echo a\"b c\"", {"echo", "a\"b", "c\""}},
      {"echo \"\" ''", {"echo", "", ""}},
      {"a\xC2\xA0"
       "b\xEF\xBB\xBF"
       "c",
       {"a", "b", "c"}},
      {"a\xC2\x85"
       "b",
       {"a\xC2\x85"
        "b"}},  // U+0085 is no JavaScript white space
      {"a\xE3\x80\x80\xE2\x80\xA8"
       "b",
       {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_command_line(c.line), c.words) << c.line;
}

// The order of `args` matters: words without a flag fill the arguments in this order.
CommandSpec spec_with(std::vector<ArgSpec> args) {
  CommandSpec spec;
  spec.name = "test.cmd";
  spec.args = std::move(args);
  return spec;
}

// The helper takes the name before the kind, but the braces pass the kind first, because brace
// values are matched by position.
ArgSpec arg(std::string name, ArgKind kind, bool required = false, bool rest = false) {
  return ArgSpec{"d", std::move(kind), std::move(name), required, rest};
}

// One optional argument of each kind, so a test can leave out any of them and the empty word list
// parses to an empty object.
const CommandSpec& mixed_spec() {
  // Static, so the pointers that the message cases take to this spec stay valid and all name the
  // same object.
  static const CommandSpec spec = spec_with({
      arg("target", ArgKind::string()),
      arg("size", ArgKind::number()),
      arg("all", ArgKind::boolean()),
      choice_arg("mode", {"full", "binary", "opaque"}, "d"),
  });
  return spec;
}

// A boolean flag takes the next word only if it reads as a boolean. `--all no` stores false, but
// in `--all maybe` the flag is true and `maybe` goes on to fill `target`. An argument set by its
// flag is skipped by position, so in `--target t 7` the 7 lands in `size`.
TEST(ParseCommandArgs, OptionsPositionalsAndKinds) {
  struct Case {
    Words words;
    nlohmann::json args;
  };
  // Numbers may be hexadecimal, padded or empty (0), and infinities become the largest finite
  // double of their sign. A repeated flag keeps its last value, `-5` and `--` count as plain
  // words, and a word beyond the last argument is dropped.
  const Case cases[] = {
      {{}, nlohmann::json::object()},
      {{"img1", "16"}, {{"target", "img1"}, {"size", 16.0}}},
      {{"--size", "0x1F"}, {{"size", 31.0}}},
      {{"--size", "1e3"}, {{"size", 1000.0}}},
      {{"--size", " 12 "}, {{"size", 12.0}}},
      {{"--size", ""}, {{"size", 0.0}}},
      {{"--size", "Infinity"}, {{"size", 1.7976931348623157e308}}},
      {{"--size", "-Infinity"}, {{"size", -1.7976931348623157e308}}},
      {{"--all"}, {{"all", true}}},
      {{"--all", "no"}, {{"all", false}}},
      {{"--all", "OFF"}, {{"all", false}}},
      {{"--all", "Yes"}, {{"all", true}}},
      {{"--all", "maybe"}, {{"all", true}, {"target", "maybe"}}},
      {{"--all", "--size", "3"}, {{"all", true}, {"size", 3.0}}},
      {{"--mode", "binary", "x"}, {{"mode", "binary"}, {"target", "x"}}},
      {{"--size", "1", "--size", "2"}, {{"size", 2.0}}},
      {{"-5"}, {{"target", "-5"}}},
      {{"--"}, {{"target", "--"}}},
      {{"x", "5", "on", "opaque", "ignored"}, {{"target", "x"}, {"size", 5.0}, {"all", true}, {"mode", "opaque"}}},
      {{"--target", "t", "7"}, {{"target", "t"}, {"size", 7.0}}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_command_args(mixed_spec(), c.words);
    // ASSERT rather than EXPECT, because the next line reads the value, which a failed parse does
    // not have.
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(*parsed, c.args) << testing::PrintToString(c.words);
  }
}

TEST(ParseCommandArgs, NumbersFromALineAreDoubles) {
  const auto parsed = parse_command_args(mixed_spec(), {"x", "3"});
  ASSERT_TRUE(parsed.ok());
  // Checked by type, since nlohmann::json treats the integer 3 and the double 3.0 as equal and a
  // comparison would not tell them apart.
  EXPECT_TRUE((*parsed)["size"].is_number_float());
}

TEST(ParseCommandArgs, Messages) {
  // With both arguments missing, the message names `path`, the first one declared.
  const CommandSpec required = spec_with({
      arg("path", ArgKind::string(), true, true),
      arg("count", ArgKind::number(), true),
  });
  struct Case {
    const CommandSpec* spec;
    Words words;
    std::string message;
  };
  // Flags match whole and by case, so `--size=3` is an unknown flag and is not split at the equals
  // sign. A wrong value is reported under the argument's name, whether it came by flag or by
  // position. By position `maybe` is an error for `all`, unlike after `--all`.
  const Case cases[] = {
      {&mixed_spec(), {"--nope", "1"}, "unknown flag \"--nope\""},
      {&mixed_spec(), {"--size=3"}, "unknown flag \"--size=3\""},
      {&mixed_spec(), {"--Size", "3"}, "unknown flag \"--Size\""},
      {&mixed_spec(), {"--size"}, "flag \"--size\" needs a value"},
      {&mixed_spec(), {"--mode"}, "flag \"--mode\" needs a value"},
      {&mixed_spec(), {"--size", "12px"}, "\"size\" must be a number (got \"12px\")"},
      {&mixed_spec(), {"--size", "-0x10"}, "\"size\" must be a number (got \"-0x10\")"},
      {&mixed_spec(), {"--size", "--all"}, "\"size\" must be a number (got \"--all\")"},  // the value is the next word
      {&mixed_spec(), {"a", "b"}, "\"size\" must be a number (got \"b\")"},
      {&mixed_spec(), {"x", "1", "maybe"}, "\"all\" must be true/false (got \"maybe\")"},
      {&mixed_spec(), {"x", "1", "TRUE", "Full"}, "\"mode\" must be one of: full, binary, opaque (got \"Full\")"},
      {&mixed_spec(), {"--mode", "FULL"}, "\"mode\" must be one of: full, binary, opaque (got \"FULL\")"},
      {&required, {}, "missing required argument \"path\""},
      {&required, {"--count", "2"}, "missing required argument \"path\""},
      {&required, {"--path", "p"}, "missing required argument \"count\""},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_command_args(*c.spec, c.words);
    ASSERT_FALSE(parsed.ok()) << testing::PrintToString(c.words);
    EXPECT_EQ(parsed.error(), c.message) << testing::PrintToString(c.words);
  }
}

TEST(ParseCommandArgs, RestTakesEveryRemainingPositionalWord) {
  const CommandSpec spec = spec_with({arg("path", ArgKind::string(), true, true)});
  auto parsed = parse_command_args(spec, {"a", "b", "c"});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ((*parsed)["path"], "a b c");
  // Given by its flag, a rest argument takes just one word. The `y` finds no argument left and is
  // dropped.
  parsed = parse_command_args(spec, {"--path", "x", "y"});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(*parsed, (nlohmann::json{{"path", "x"}}));

  // A rest argument takes its words without a kind check, and an optional one may stay absent.
  const CommandSpec numbered = spec_with({arg("n", ArgKind::number(), false, true), arg("m", ArgKind::number())});
  parsed = parse_command_args(numbered, {"a", "b"});
  ASSERT_TRUE(parsed.ok());
  // `n` is a number argument yet stores the string "a b", and `m` gets nothing because the rest
  // took both words.
  EXPECT_EQ(*parsed, (nlohmann::json{{"n", "a b"}}));
  parsed = parse_command_args(numbered, {});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(*parsed, nlohmann::json::object());
}

// Where an argument follows a rest-of-line one, a quoted word is one value and never joined to
// the words around it; unquoted words and a rest argument that ends the list join as before.
TEST(ParseCommandWords, AQuotedWordIsOneValueWhereAnotherArgumentFollows) {
  const CommandSpec save = spec_with({arg("path", ArgKind::string(), true, true), arg("target", ArgKind::string())});
  // Nothing follows the rest here, so quoted words are joined too, keeping the spaces inside their
  // quotes.
  const CommandSpec echo = spec_with({arg("text", ArgKind::string(), false, true)});
  // Only a target is given by position after a rest of the line; another argument never cuts it.
  const CommandSpec lock = spec_with({arg("colors", ArgKind::string(), true, true), arg("clear", ArgKind::boolean())});
  struct Case {
    const CommandSpec* spec;
    std::string line;
    nlohmann::json args;
  };
  // For `save`, a quoted word marks where the path ends: `/out/arm.glb 'blender arm.glb'` gives a
  // path and a target, while the same kind of line without quotes becomes one long path. Once
  // `--target` has set the target, the path joins its words again, as in `/my out/a.glb b`.
  const Case cases[] = {
      {&save, "\"/out/arm.glb\" \"blender_arm.glb\"", {{"path", "/out/arm.glb"}, {"target", "blender_arm.glb"}}},
      {&save, "\"/out/arm.glb\" blender_arm.glb", {{"path", "/out/arm.glb"}, {"target", "blender_arm.glb"}}},
      {&save, "/out/arm.glb 'blender arm.glb'", {{"path", "/out/arm.glb"}, {"target", "blender arm.glb"}}},
      {&save, "\"/my out/arm.glb\"", {{"path", "/my out/arm.glb"}}},
      {&save, "/my out/arm.glb", {{"path", "/my out/arm.glb"}}},
      {&save, "/my out/arm.glb blender_arm.glb", {{"path", "/my out/arm.glb blender_arm.glb"}}},
      {&save, "\"/my out/a.glb\" b --target t", {{"path", "/my out/a.glb b"}, {"target", "t"}}},
      {&save, "--target t /my out/a.glb", {{"path", "/my out/a.glb"}, {"target", "t"}}},
      {&echo, "\"a  b\" c", {{"text", "a  b c"}}},
      {&echo, "a \"b  c\"", {{"text", "a b  c"}}},
      {&lock, "\"#c08a6a\" \"#3a2a22\"", {{"colors", "#c08a6a #3a2a22"}}},
  };
  for (const Case& c : cases) {
    // The words must come from split_command_words, which records whether each was quoted. The
    // plain strings of split_command_line carry no such mark.
    const auto parsed = parse_command_words(*c.spec, split_command_words(c.line));
    ASSERT_TRUE(parsed.ok()) << c.line << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.args) << c.line;
  }
  const auto missing = parse_command_words(save, split_command_words("--target t"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "missing required argument \"path\"");
  // Words the target cannot take would leave the line acting on another item than it names.
  for (const char* line : {"\"/o/x.png\" Logo Copy", "/my out/arm.glb \"2\" extra"}) {
    // In the first line the path is `/o/x.png`, the target is `Logo`, and `Copy` is left over.
    // Here that is an error, whereas parse_command_args drops a surplus word.
    const auto left = parse_command_words(save, split_command_words(line));
    ASSERT_FALSE(left.ok()) << line;
    EXPECT_NE(left.error().find("words left after the target: "), std::string::npos) << left.error();
  }
}

TEST(SplitCommandWords, TellsTheQuotedWords) {
  // The unclosed `"f` keeps its quote character and counts as unquoted, and the `e` touching `'d'`
  // is an unquoted word of its own.
  EXPECT_EQ(split_command_words("a \"b c\" 'd'e \"f"),
            (std::vector<CommandWord>{{"a", false}, {"b c", true}, {"d", true}, {"e", false}, {"\"f", false}}));
}

TEST(ParseArgValue, BooleanWordsIgnoreCaseAndChoicesDoNot) {
  const ArgSpec flag = arg("on", ArgKind::boolean());
  for (const char* word : {"1", "on", "YES", "True"}) EXPECT_EQ(*parse_arg_value(flag, word), true) << word;
  for (const char* word : {"0", "No", "oFF", "FALSE"}) EXPECT_EQ(*parse_arg_value(flag, word), false) << word;
  // Only the full words and the digits count, so the single letter is refused.
  EXPECT_FALSE(parse_arg_value(flag, "y").ok());
  const ArgSpec none = choice_arg("mode", {}, "d");
  const auto refused = parse_arg_value(none, "x");
  ASSERT_FALSE(refused.ok());
  // With no choices to list, every word is refused, and the empty list leaves two spaces in the
  // message.
  EXPECT_EQ(refused.error(), "\"mode\" must be one of:  (got \"x\")");
}

}  // namespace
}  // namespace vantolin::ui
