// Tests of usage lines, one command's help and the list of all.
#include "vantolin-ui/text/help_text.h"

#include <gtest/gtest.h>

namespace vantolin::ui {
namespace {

// Fixes the exact text made from a CommandSpec at three levels: the usage line, the help of one
// command and the padded list. Two small builders supply a command with optional arguments and one
// with a required rest-of-line path, and the tests add bare specs where an edge needs one. The
// expectations compare whole strings, so spacing, brackets and the absence of a final newline are
// part of what is checked.
CommandSpec alpha_set() {
  CommandSpec spec;
  spec.name = "alpha.set";
  spec.description = "Set the alpha.";
  spec.args = {
      choice_arg("mode", {"full", "binary", "opaque"}, "full, binary or opaque."),
      ArgSpec{"Cut-off.", ArgKind::number(), "threshold", false, false},
      ArgSpec{"Levels.", ArgKind::number(), "levels", false, false},
      ArgSpec{"Matte colour.", ArgKind::string(), "matte", false, false},
  };
  return spec;
}

CommandSpec image_import() {
  CommandSpec spec;
  spec.name = "image.import";
  spec.description = "Open an image.";
  spec.args = {ArgSpec{"Absolute file path.", ArgKind::string(), "path", true, true}};
  return spec;
}

TEST(UsageLine, RequiredTargetAndOptions) {
  EXPECT_EQ(usage_line(image_import()), "image.import <path>");
  EXPECT_EQ(usage_line(alpha_set()), "alpha.set [--mode] [--threshold] [--levels] [--matte]");
  CommandSpec targeted;
  targeted.name = "palette.get";
  // The plain name "target" goes without dashes, while "target2" gets them, so the name must match
  // in full. The fourth field makes an argument required and turns square brackets into angle
  // ones.
  targeted.args = {ArgSpec{"d", ArgKind::string(), "target", false, false},
                   ArgSpec{"d", ArgKind::string(), "target2", false, false},
                   ArgSpec{"d", ArgKind::string(), "target", true, false}};
  EXPECT_EQ(usage_line(targeted), "palette.get [target] [--target2] <target>");
  CommandSpec bare;
  bare.name = "clear";
  EXPECT_EQ(usage_line(bare), "clear");

  // A rest-of-line path takes the words a positional target would have had.
  CommandSpec saved;
  saved.name = "anim.save";
  saved.args = {ArgSpec{"d", ArgKind::string(), "path", true, true},
                ArgSpec{"d", ArgKind::string(), "target", false, false}};
  // With the path taking the rest of the line, the optional target is written as --target instead
  // of [target].
  EXPECT_EQ(usage_line(saved), "anim.save <path> [--target]");
  EXPECT_EQ(command_help(saved).substr(0, command_help(saved).find('\n')), "anim.save <path> [--target]");
}

TEST(CommandHelp, OneLinePerArgument) {
  EXPECT_EQ(command_help(alpha_set()),
            "alpha.set [--mode] [--threshold] [--levels] [--matte]\n"
            "  Set the alpha.\n"
            "  - mode (enum, optional) (full, binary, opaque): full, binary or opaque.\n"
            "  - threshold (number, optional): Cut-off.\n"
            "  - levels (number, optional): Levels.\n"
            "  - matte (string, optional): Matte colour.");
  EXPECT_EQ(command_help(image_import()),
            "image.import <path>\n  Open an image.\n  - path (string, required): Absolute file path.");
  CommandSpec bare;
  bare.name = "clear";
  bare.description = "Clear the console.";
  EXPECT_EQ(command_help(bare), "clear\n  Clear the console.");
}

TEST(CommandList, PadsUsageLinesTo34) {
  CommandSpec long_one;
  long_one.name = "a.very.long.command.name.indeed.yes";  // 35 characters: not cut
  long_one.description = "Long.";
  CommandSpec echo;
  echo.name = "echo";
  echo.description = "Print.";
  echo.console_only = true;
  // Usage text is padded to 34 columns and followed by one space: "echo" gets 30 + 1 spaces, the
  // 35-character name just the one. A console-only command is listed too.
  EXPECT_EQ(command_list({image_import(), echo, long_one}),
            "  image.import <path>                Open an image.\n"
            "  echo                               Print.\n"
            "  a.very.long.command.name.indeed.yes Long.");
  EXPECT_EQ(command_list({}), "");
}

}  // namespace
}  // namespace vantolin::ui
