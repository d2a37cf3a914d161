// Tests of the console panel's model: suggestions, argument hint, history browsing and key actions.
#include "vantolin-ui/app/console_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantolin::ui {
namespace {

// Drives the console model without any drawing: a test types text or presses an action, then
// checks the input, highlight and history that the shared ConsoleInput is left with. The commands
// are sorted by name because suggestions come back as indices into this list and keep its order
// within a group. The names are chosen so that some begin with "pal", others hold it further in
// and the rest lack it. One command, palette.set, has arguments, for the hint lines.
std::vector<CommandSpec> registry() {
  std::vector<std::string> names = {"adjust.get",       "alpha.set",   "image.palette",  "help",
                                    "palette.fixed",    "palette.get", "palette.list",   "palette.lock",
                                    "palette.saturate", "palette.set", "palette.weight", "zz.opal"};
  std::sort(names.begin(), names.end());
  std::vector<CommandSpec> commands;
  for (const std::string& name : names) {
    CommandSpec spec;
    spec.name = name;
    spec.description = "About " + name + ".";
    if (name == "palette.set") {
      spec.args = {ArgSpec{"Image id.", ArgKind::string(), "target", false, false},
                   ArgSpec{"Colour count.", ArgKind::number(), "size", true, false},
                   choice_arg("method", {"medianCut", "variance"}, "How to split.")};
    }
    commands.push_back(std::move(spec));
  }
  return commands;
}

// Turns the suggested indices into names. They are positions in the list that was passed in, so
// the same list has to be used to look them up.
std::vector<std::string> suggested_names(const ConsoleInput& console, const std::vector<CommandSpec>& commands) {
  std::vector<std::string> names;
  for (const std::size_t i : console_suggestions(console, commands)) names.push_back(commands[i].name);
  return names;
}

class ConsoleModelTest : public ::testing::Test {
 protected:
  // Typing replaces the input, as an edit by the user.
  void type(std::string text) {
    console.input = std::move(text);
    // Has to follow each change of the text: this is what ends history browsing and lifts an
    // earlier dismissal. Setting console.input alone would leave both as they were.
    console_input_edited(console);
  }
  // Gives a value when the action submits a line, and nothing when it only changes the console's
  // state.
  std::optional<std::string> press(ConsoleAction action) { return apply_console_action(console, commands, action); }

  ConsoleInput console;
  const std::vector<CommandSpec> commands = registry();
};

TEST_F(ConsoleModelTest, SuggestionsPutNamesThatBeginWithTheWordFirst) {
  type("pal");
  // Seven names begin with "pal" and keep the registry's order. image.palette follows them,
  // although it sorts earlier, because it holds the word further in.
  const std::vector<std::string> eight = {"palette.fixed",    "palette.get", "palette.list",   "palette.lock",
                                          "palette.saturate", "palette.set", "palette.weight", "image.palette"};
  EXPECT_EQ(suggested_names(console, commands), eight);  // zz.opal is the ninth and is cut
  type("PAL");
  EXPECT_EQ(suggested_names(console, commands), eight);
  type("LOC\xE2\x84\xAA");  // the Kelvin sign lower-cases to k
  EXPECT_EQ(suggested_names(console, commands), std::vector<std::string>{"palette.lock"});
  // Spaces before the name are not part of the word that is matched.
  type("  opal");
  EXPECT_EQ(suggested_names(console, commands), std::vector<std::string>{"zz.opal"});
  type("palette.get");
  // A name typed in full still suggests itself, so Enter has to tell a whole name from a partial
  // one.
  EXPECT_EQ(suggested_names(console, commands).front(), "palette.get");
  type("");
  EXPECT_TRUE(console_suggestions(console, commands).empty());
  // Blank text has no word to match and suggests nothing, rather than everything.
  type("   ");
  EXPECT_TRUE(console_suggestions(console, commands).empty());
  type("nothing");
  EXPECT_TRUE(console_suggestions(console, commands).empty());
}

TEST_F(ConsoleModelTest, ASpaceAfterTheNameShowsTheCommandAndEscapeHidesIt) {
  type("palette.set ");
  // The space ends the name, so the list gives way to the hint for that command.
  EXPECT_TRUE(console_suggestions(console, commands).empty());
  ASSERT_NE(current_command(console, commands), nullptr);
  EXPECT_EQ(current_command(console, commands)->name, "palette.set");
  // The question mark stands for an optional argument; size below is required and has none.
  EXPECT_EQ(argument_hint_line(current_command(console, commands)->args[0]), "target  string?  Image id.");
  EXPECT_EQ(argument_hint_line(current_command(console, commands)->args[1]), "size  number  Colour count.");
  EXPECT_EQ(argument_hint_line(current_command(console, commands)->args[2]),
            "method  medianCut|variance?  How to split.");

  press(ConsoleAction::Dismiss);
  EXPECT_TRUE(console.dismissed);
  EXPECT_EQ(current_command(console, commands), nullptr);
  type("palette.set 1");
  EXPECT_FALSE(console.dismissed);
  EXPECT_NE(current_command(console, commands), nullptr);

  // The hint needs an exact name: one letter too many and there is no command to show.
  type("palette.sett 1");
  EXPECT_EQ(current_command(console, commands), nullptr);
  press(ConsoleAction::Dismiss);  // nothing shown: nothing to dismiss
  EXPECT_FALSE(console.dismissed);

  // Dismissing works on the suggestion list as well as on the hint.
  type("pal");
  press(ConsoleAction::Dismiss);
  EXPECT_TRUE(console_suggestions(console, commands).empty());
}

TEST_F(ConsoleModelTest, ArrowsMoveTheHighlightAndTabCompletes) {
  type("pal");
  press(ConsoleAction::Up);
  EXPECT_EQ(console.selection, 0u);
  // Twelve steps down a list of eight stop at index 7; the highlight does not wrap round.
  for (int i = 0; i < 12; ++i) press(ConsoleAction::Down);
  EXPECT_EQ(console.selection, 7u);
  press(ConsoleAction::Up);
  EXPECT_EQ(console.selection, 6u);
  EXPECT_FALSE(press(ConsoleAction::Complete));
  // Index 6 of the eight is palette.weight. The added space ends the name, so the arguments can be
  // typed at once.
  EXPECT_EQ(console.input, "palette.weight ");
  EXPECT_EQ(console.selection, 0u);

  type("palette.ge");
  console.selection = 5;  // used clamped to the one suggestion
  EXPECT_EQ(clamped_selection(console, console_suggestions(console, commands).size()), 0u);
  press(ConsoleAction::Complete);
  EXPECT_EQ(console.input, "palette.get ");

  // With no suggestion to take, Tab leaves the text alone.
  type("zzz");
  press(ConsoleAction::Complete);
  EXPECT_EQ(console.input, "zzz");
}

TEST_F(ConsoleModelTest, EnterCompletesAPartialNameAndSubmitsAWholeOne) {
  type("palette.ge");
  // On a partial name Enter completes and submits nothing; a second Enter is needed to run the
  // command.
  EXPECT_FALSE(press(ConsoleAction::Submit));
  EXPECT_EQ(console.input, "palette.get ");
  type("palette.get");
  EXPECT_EQ(press(ConsoleAction::Submit), "palette.get");
  EXPECT_EQ(console.input, "");
  // The spaces at both ends are cut from the submitted line and from the history entry.
  type("  palette.set 16  ");
  EXPECT_EQ(press(ConsoleAction::Submit), "palette.set 16");
  EXPECT_EQ(console.history, (std::vector<std::string>{"palette.get", "palette.set 16"}));
  type("palette.set 16");
  press(ConsoleAction::Submit);
  EXPECT_EQ(console.history.size(), 2u);  // the same line again is not added twice
  // A blank line is neither submitted nor stored, and the text stays in the field.
  type("   ");
  EXPECT_FALSE(press(ConsoleAction::Submit));
  EXPECT_EQ(console.input, "   ");
  EXPECT_EQ(console.history.size(), 2u);
  type("nope");  // a name nothing suggests is submitted as typed
  EXPECT_EQ(press(ConsoleAction::Submit), "nope");
}

TEST_F(ConsoleModelTest, HistoryBrowsingAndTheSavedInput) {
  // Entries run from oldest to newest. No command here matches "echo", so no suggestions open and
  // the arrows keep browsing.
  console.history = {"echo a", "echo b"};
  press(ConsoleAction::Up);
  EXPECT_EQ(console.input, "echo b");
  EXPECT_EQ(console.history_cursor, 1u);
  press(ConsoleAction::Up);
  EXPECT_EQ(console.input, "echo a");
  press(ConsoleAction::Up);
  EXPECT_EQ(console.input, "echo a");  // stays on the oldest
  press(ConsoleAction::Down);
  EXPECT_EQ(console.input, "echo b");
  // Down from the newest entry leaves the history and brings back the text saved when browsing
  // began, here empty.
  press(ConsoleAction::Down);
  EXPECT_EQ(console.input, "");
  EXPECT_FALSE(console.history_cursor);
  press(ConsoleAction::Down);
  EXPECT_EQ(console.input, "");

  type("draft ");
  press(ConsoleAction::Up);
  EXPECT_EQ(console.input, "echo b");
  type("echo b!");  // an edit ends browsing
  EXPECT_FALSE(console.history_cursor);
  // Browsing starts afresh at the newest entry and saves the edited text, so Down returns "echo
  // b!" and not "draft ".
  press(ConsoleAction::Up);
  EXPECT_EQ(console.input, "echo b");
  press(ConsoleAction::Down);
  EXPECT_EQ(console.input, "echo b!");
}

TEST_F(ConsoleModelTest, ARecalledBareNameShowsSuggestionsSoUpMovesTheHighlight) {
  console.history = {"help", "palette"};
  press(ConsoleAction::Up);
  EXPECT_EQ(console.input, "palette");
  // The recalled text is a bare name with suggestions, so the arrows now move the highlight while
  // the cursor stays on entry 1.
  press(ConsoleAction::Down);
  EXPECT_EQ(console.selection, 1u);
  press(ConsoleAction::Up);
  EXPECT_EQ(console.selection, 0u);
  EXPECT_EQ(console.input, "palette");
  EXPECT_EQ(console.history_cursor, 1u);
}

TEST_F(ConsoleModelTest, SubmittingEndsBrowsingAndClearsTheState) {
  console.history = {"echo a"};
  type("x ");
  press(ConsoleAction::Up);
  // The recalled line is the one submitted; the saved "x " is dropped, and the history does not
  // grow because the line equals its last entry.
  EXPECT_EQ(press(ConsoleAction::Submit), "echo a");
  EXPECT_FALSE(console.history_cursor);
  EXPECT_EQ(console.saved_input, "");
  EXPECT_EQ(console.history.size(), 1u);
}

TEST(ConsoleModelTexts, RowsAndErrorCounts) {
  CommandSpec spec;
  spec.name = "alpha.set";
  spec.description = "Set alpha.";
  spec.args = {choice_arg("mode", {"full", "binary"}, "d")};
  EXPECT_EQ(suggestion_row(spec), "alpha.set [--mode]  Set alpha.");
  EXPECT_EQ(error_count_text(1), "1 error");
  EXPECT_EQ(error_count_text(3), "3 errors");
  // U+0085 and U+2003 count as white space. The literal is split because a hex escape would
  // otherwise take in the a, b, c or d, e, f after it as more digits.
  EXPECT_EQ(command_word(" \xC2\x85"
                         "abc\xE2\x80\x83"
                         "def"),
            "abc");
  EXPECT_TRUE(typing_name("  abc"));
  EXPECT_FALSE(typing_name("abc "));
  EXPECT_FALSE(typing_name(""));
}

}  // namespace
}  // namespace vantolin::ui
