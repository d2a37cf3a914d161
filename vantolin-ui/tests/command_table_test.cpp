// The whole registry as help, the console's suggestions and the tool list see it: the order of the
// names, the console-only and rest-of-line flags, the shared argument texts and the tool schemas.
#include "vantolin-ui/commands/shell/table.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/commands/registry/describe.h"
#include "vantolin-ui/commands/registry/parse.h"
#include "vantolin-ui/text/help_text.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/command_rig.h"

namespace vantolin::ui {
namespace {

// Checks the command registry from two sides: plain tests walk the specs that build_command_table
// makes from the built-in workspaces, and fixture tests send calls or console lines through a
// headless App and read the answer. The table is built at first use and kept in a function static,
// so the references and pointers taken from it stay valid for the whole run. Helpers gather flags
// and texts into sets, which tests compare with lists written out by hand. A command added to the
// registry therefore also needs the totals near the end changed, and the lists when it takes a
// rest-of-line argument.
const std::vector<CommandSpec>& table() {
  static const std::vector<CommandSpec> built = build_command_table(builtin_workspaces());
  return built;
}

// Linear search of the shared table. The pointer leads into the static vector, so it may be kept;
// it is null when no command has the name, which lets a test report the missing name before using
// the result.
const CommandSpec* find(std::string_view name) {
  for (const CommandSpec& command : table())
    if (command.name == name) return &command;
  return nullptr;
}

// Byte by byte as unsigned bytes, the shorter first where one begins the other.
bool byte_less(std::string_view a, std::string_view b) {
  // Where char is signed, a byte of 0x80 or more would compare as negative and sort before ASCII
  // without the casts. Equal names give false, so a strict check with this also rejects
  // duplicates.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

using CommandArg = std::pair<std::string, std::string>;

// Every argument that takes the rest of a console line.
const std::set<CommandArg> kRestArgs = {
    {"echo", "text"},           {"app.import", "path"},   {"profile.save", "name"},   {"profile.import", "path"},
    {"profile.rename", "name"}, {"recipe.save", "file"},  {"recipe.folder", "file"},  {"recipe.load", "file"},
    {"model.bundle", "dir"},    {"scene.save", "dir"},    {"scene.export", "path"},   {"sdf.save", "path"},
    {"image.import", "path"},   {"env.save", "path"},     {"palette.lock", "colors"}, {"palette.fixed", "colors"},
    {"anim.save", "path"},      {"anim.bindpose", "path"}};

// Keyed by command and argument together, so "path" of sdf.save and "path" of env.save are two
// entries.
std::set<CommandArg> rest_args() {
  std::set<CommandArg> found;
  for (const CommandSpec& command : table())
    for (const ArgSpec& arg : command.args)
      if (arg.rest) found.insert({command.name, arg.name});
  return found;
}

// Descriptions that hold a plain vertical bar, as (command, argument); an empty argument is the command's own.
const std::set<CommandArg> kBarTexts = {{"capture.split", ""}, {"scene.pack", "scenes"}};

std::set<CommandArg> bar_texts() {
  std::set<CommandArg> found;
  for (const CommandSpec& command : table()) {
    // The empty second half marks the command's own description, apart from those of its
    // arguments.
    if (command.description.find('|') != std::string::npos) found.insert({command.name, ""});
    for (const ArgSpec& arg : command.args)
      if (arg.description.find('|') != std::string::npos) found.insert({command.name, arg.name});
  }
  return found;
}

TEST(CommandTable, NamesAreUniqueAndInByteOrderWithAPrefixFirst) {
  // Must stop the test here: front() on an empty vector is undefined.
  ASSERT_FALSE(table().empty());
  EXPECT_EQ(table().front().name, "adjust.get");
  // Comparing adjacent pairs is enough, since strict order carries over: it puts the whole table
  // in order and rules out equal names anywhere in it.
  for (std::size_t i = 1; i < table().size(); ++i)
    EXPECT_TRUE(byte_less(table()[i - 1].name, table()[i].name)) << table()[i - 1].name << " / " << table()[i].name;

  // Direct neighbours: each name with the one before it and the one after it.
  const struct {
    std::string_view before, name, after;
  } neighbours[] = {
      {"channels.set", "clear", "crop.get"},
      {"dither.set", "echo", "env.info"},
      {"export.zorb", "help", "image.combine"},
      {"model.split", "model.texture", "model.textures"},
      {"scene.split", "scene.texture", "scene.textures"},
  };
  // Each row also pins that nothing sorts in between: "clear" follows "channels.set" because 'l'
  // comes after 'h'. A new command that falls between two of these names fails here until its row
  // is changed.
  for (const auto& n : neighbours) {
    const auto at =
        std::find_if(table().begin(), table().end(), [&](const CommandSpec& c) { return c.name == n.name; });
    ASSERT_NE(at, table().end()) << n.name;
    // std::prev of the first element and a dereference of end() are both undefined, so the name
    // must have a neighbour on either side before the next two checks run.
    ASSERT_TRUE(at != table().begin() && std::next(at) != table().end()) << n.name;
    EXPECT_EQ(std::prev(at)->name, n.before) << n.name;
    EXPECT_EQ(std::next(at)->name, n.after) << n.name;
  }
}

TEST(CommandTable, OnlyHelpClearAndEchoAreConsoleOnly) {
  std::vector<std::string> console_only;
  for (const CommandSpec& command : table()) {
    // Names are collected in table order, so the expected list has to be in byte order as well.
    if (command.console_only) console_only.push_back(command.name);
    EXPECT_NE(command.handler, nullptr) << command.name;
    EXPECT_FALSE(command.description.empty()) << command.name;
  }
  EXPECT_EQ(console_only, (std::vector<std::string>{"clear", "echo", "help"}));
}

TEST(CommandTable, OnlyPathsNamesFilesAndColourListsTakeTheRestOfALine) {
  // Looks in one direction only, so that an unexpected argument is named in its own failure. A
  // listed argument that has lost its flag is caught by the set comparison in
  // HoldsEveryCommandOfEveryFamily.
  for (const CommandArg& found : rest_args())
    EXPECT_TRUE(kRestArgs.contains(found)) << found.first << " " << found.second;
  for (const CommandArg& found : bar_texts())
    EXPECT_TRUE(kBarTexts.contains(found)) << found.first << " " << found.second;
  for (const CommandSpec& command : table()) {
    // The literal is a single backslash. An escaped bar such as \| fails here even for the
    // commands that kBarTexts allows a bar.
    EXPECT_EQ(command.description.find('\\'), std::string::npos) << command.name;
    for (const ArgSpec& arg : command.args) EXPECT_EQ(arg.description.find('\\'), std::string::npos) << command.name;
  }
}

TEST(CommandTable, EveryTargetHasTheTextOfWhatItNames) {
  const std::string image = "Image id, name, or 1-based index. Omit for the selected one.";
  const std::string sdf =
      "Image id, name, or 1-based index. Omit for the one the SDF workspace works on (else the selected one).";
  const std::string mesh = "Mesh id, name, or 1-based index. Omit for the selected mesh.";
  const std::string clip = "Clip file id, name, or 1-based index. Omit for the selected one.";
  const std::set<std::string_view> required = {"image.select", "image.remove", "sheet.include", "mesh.select",
                                               "mesh.remove",  "mesh.assign",  "anim.select",   "anim.remove"};
  std::size_t targets = 0;
  for (const CommandSpec& command : table()) {
    const std::string_view name = command.name;
    // mesh.assign must be tested before the prefixes, or "mesh." would match it and ask for the
    // longer mesh text. Its branch is a literal while the others are strings, so the expression
    // makes a temporary string, which the reference keeps alive for the rest of the loop body.
    const std::string& wanted = name == "mesh.assign"                                     ? "Mesh id, name, or index."
                                : name.starts_with("sdf.")                                ? sdf
                                : name.starts_with("model.") || name.starts_with("mesh.") ? mesh
                                : name.starts_with("anim.")                               ? clip
                                                                                          : image;
    for (const ArgSpec& arg : command.args) {
      if (arg.name != "target") continue;
      ++targets;
      EXPECT_EQ(arg.description, wanted) << name;
      EXPECT_EQ(arg.kind.type, ArgKind::Type::String) << name;
      // Compares both ways: a target that became required without being in the set fails, and so
      // does a listed one that became optional.
      EXPECT_EQ(arg.required, required.contains(name)) << name;
      EXPECT_FALSE(arg.rest) << name;
    }
  }
  // Without a single target argument the loop above would check nothing and still pass.
  EXPECT_GT(targets, 0u);
}

TEST(CommandTable, FormatChoicesOfTheBatchRunAndOfTheImageOutput) {
  // When the command or its choices are absent, the lambda returns a sentence in place of the
  // words, so the comparison fails and prints the reason instead of following a null pointer.
  const auto format_words = [](std::string_view command) {
    const CommandSpec* spec = find(command);
    if (spec == nullptr) return std::vector<std::string>{"no " + std::string(command)};
    for (const ArgSpec& arg : spec->args)
      if (arg.name == "format" && arg.kind.type == ArgKind::Type::Choices) return arg.kind.choices;
    return std::vector<std::string>{"no format choices in " + std::string(command)};
  };
  // Vectors compare in order, so the order in which the choices are offered is pinned too. The
  // first word differs: "same" for the batch run, "source" for the image output.
  EXPECT_EQ(format_words("batch.run"), (std::vector<std::string>{"same", "png", "tga", "jpeg", "webp", "zorb"}));
  for (std::string_view command : {"output.set", "export.all"})
    EXPECT_EQ(format_words(command), (std::vector<std::string>{"source", "png", "tga", "jpeg", "webp", "zorb"}))
        << command;
}

TEST(CommandTable, EveryToolSchemaListsItsArgumentsAndTheRequiredOnesInOrder) {
  for (const CommandSpec& command : table()) {
    std::set<std::string> names;
    // Starts as an empty array, not null, so that a command with no required argument equals the
    // default used below when the schema has no "required" key.
    nlohmann::json required = nlohmann::json::array();
    for (const ArgSpec& arg : command.args) {
      // insert reports false in second when the name is already in the set, which is how a
      // repeated argument shows.
      EXPECT_TRUE(names.insert(arg.name).second) << command.name << " has two " << arg.name;
      if (arg.required) required.push_back(arg.name);
    }
    // Placed after the loop so that console-only commands still have their argument names checked
    // for repeats; they are skipped only for the tool schema.
    if (command.console_only) continue;
    const nlohmann::json tool = tool_json(command);
    // Command names hold dots, as in "mesh.assign", but the tool name must not.
    EXPECT_EQ(tool["name"].get<std::string>().find('.'), std::string::npos) << command.name;
    const nlohmann::json& schema = tool["inputSchema"];
    std::set<std::string> properties;
    for (const auto& [key, value] : schema["properties"].items()) properties.insert(key);
    EXPECT_EQ(properties, names) << command.name;
    EXPECT_EQ(schema.value("required", nlohmann::json::array()), required) << command.name;
  }
  // Where the argument order and the name order differ, the list keeps the argument order.
  const nlohmann::json rename = tool_json(*find("profile.rename"));
  // A json list of two plain strings is an array, not a key and value. Sorted by name it would
  // read "name", "profile", so this row tells the two orders apart.
  EXPECT_EQ(rename["inputSchema"]["required"], nlohmann::json({"profile", "name"}));
  const nlohmann::json assign = tool_json(*find("mesh.assign"));
  EXPECT_EQ(assign["inputSchema"]["required"], nlohmann::json({"target", "slot", "image"}));
}

// Every usage line of a command with a rest-of-line argument, written out as a user reads it
// (each <name> and [target] by position, a rest one with spaces and no quotes; each [--name] as
// an option, quoted when it has spaces), gives each argument the value written for it.
TEST(CommandTable, UsageLinesOfRestOfLineCommandsReadAsTheConsoleParses) {
  std::size_t checked = 0;
  for (const CommandSpec& command : table()) {
    if (std::none_of(command.args.begin(), command.args.end(), [](const ArgSpec& a) { return a.rest; })) continue;
    ++checked;
    // Split by the console's own splitter, which puts the command name at index 0 and the token
    // for args[i] at i + 1.
    std::vector<std::string> usage = split_command_line(usage_line(command));
    // Guards usage[i + 1] below, which would otherwise run past the end.
    ASSERT_EQ(usage.size(), command.args.size() + 1) << usage_line(command);
    std::string line = command.name;
    nlohmann::json wanted = nlohmann::json::object();
    for (std::size_t i = 0; i < command.args.size(); ++i) {
      const ArgSpec& arg = command.args[i];
      // The index makes plain words differ, so two swapped values show up in the comparison.
      std::string word = "w" + std::to_string(i);
      nlohmann::json value = word;
      if (arg.rest) {
        // Holds spaces on purpose: a rest argument in second place gets "/my folder/w1 b.png",
        // which must come back whole.
        word = "/my folder/w" + std::to_string(i) + " b.png";
        value = word;
      } else if (arg.kind.type == ArgKind::Type::Number) {
        word = "3";
        value = 3.0;
      } else if (arg.kind.type == ArgKind::Type::Boolean) {
        word = "true";
        value = true;
      } else if (arg.kind.type == ArgKind::Type::Choices) {
        // The parser may be given only a listed choice, so the first one stands in for the generic
        // word.
        word = arg.kind.choices.front();
        value = word;
      }
      const std::string& token = usage[i + 1];
      // Angle and square brackets differ in whether the argument is required, not in how it is
      // written: both go by position.
      if (token == "<" + arg.name + ">" || token == "[" + arg.name + "]") {
        line += " " + word;
      } else if (token == "[--" + arg.name + "]") {
        // An option's value is one word: spaces in it need quotes.
        line += " --" + arg.name + " " + (arg.rest ? "\"" + word + "\"" : word);
      } else {
        ADD_FAILURE() << command.name << ": " << token;
      }
      wanted[arg.name] = value;
    }
    const std::vector<std::string> words = split_command_line(line);
    // The first word is the command name, which parse_command_args does not take.
    const auto parsed = parse_command_args(command, std::vector<std::string>(words.begin() + 1, words.end()));
    ASSERT_TRUE(parsed.ok()) << line << ": " << parsed.error();
    EXPECT_EQ(*parsed, wanted) << usage_line(command) << "\n" << line;
  }
  // One side counts commands and the other pairs; they agree because each command in kRestArgs
  // appears there once. A command with two rest arguments would break this equality.
  EXPECT_EQ(checked, kRestArgs.size());
}

TEST(CommandTable, ATargetAfterARestOfLinePathIsShownAsAnOption) {
  for (const char* name : {"anim.save", "model.bundle", "sdf.save"}) {
    ASSERT_NE(find(name), nullptr) << name;
    EXPECT_NE(usage_line(*find(name)).find(" [--target]"), std::string::npos) << usage_line(*find(name));
  }
  // The contrast: no rest-of-line argument comes before this target, so it stays positional.
  EXPECT_EQ(usage_line(*find("sdf.info")), "sdf.info [target]");
}

// The call with the arguments given, as an agent or the script sends it.
struct RequiredCase {
  std::string_view command;
  nlohmann::json args;
  std::string_view missing;  // empty: the call reaches its handler
};

class CommandTableCalls : public testing::CommandRig {
 protected:
  // Runs the cases in order on the one App of the test, so a later row sees what earlier rows
  // changed. The assertion on an unknown command returns from this method only, dropping the
  // remaining rows.
  void expect(const std::vector<RequiredCase>& cases) {
    for (const RequiredCase& c : cases) {
      ASSERT_NE(find(c.command), nullptr) << c.command;
      const CommandOutput out = now(c.command, c.args);
      if (c.missing.empty()) {
        // Looks only for the absence of this message: a call that gets past the argument check and
        // then fails for another reason, such as nothing being open, still counts.
        EXPECT_EQ(out.text.find("missing required argument"), std::string::npos) << c.command << ": " << out.text;
      } else {
        EXPECT_EQ(out.text, std::string(c.command) + ": missing required argument \"" + std::string(c.missing) + "\"");
      }
    }
  }
};

TEST_F(CommandTableCalls, OneArgumentCommandsAreRefusedWithoutItAndOptionalOnesRunWithNothing) {
  const nlohmann::json none = nlohmann::json::object();
  // The two scene.diffuse rows each leave out a different argument, so both are shown to be
  // required on their own.
  expect({
      {"app.workspace", none, "workspace"},
      {"model.texture", {{"target", "mesh1"}}, "texture"},
      {"scene.texture", none, "texture"},
      {"scene.diffuse", {{"source", "a.png"}}, "material"},
      {"scene.diffuse", {{"material", "1"}}, "source"},
      {"profile.rename", {{"name", "New"}}, "profile"},
      {"model.view", none, ""},
      {"scene.material", none, ""},
      {"scene.reduce", none, ""},
      {"scene.play", none, ""},
      {"sdf.preview", none, ""},
      // A call that names no arguments at all (null, as a client may send them) is checked the same.
      {"app.workspace", nlohmann::json(), "workspace"},
      {"view.zoom", nlohmann::json(), "zoom"},
      {"model.view", nlohmann::json(), ""},
  });
}

// Rows that the viewer, animation and scene-file families bring.
TEST_F(CommandTableCalls, TheViewerAndSceneFileRowsAreRefusedOrRunAsTheirTablesSay) {
  const nlohmann::json none = nlohmann::json::object();
  // camera.set once lacks its last coordinate and once its first, so a check that stops after one
  // argument could not satisfy both rows.
  expect({
      {"camera.set", {{"px", 1}, {"py", 2}}, "pz"},
      {"camera.set", {{"py", 2}, {"pz", 3}}, "px"},
      {"view.shading", none, "mode"},
      {"view.grey", none, "on"},
      {"camera.preset", none, "preset"},
      {"scene.save", none, "dir"},
      {"light.set", none, ""},
      {"capture.single", none, ""},
      {"capture.split", none, ""},
  });
}

// A quoted path is one word, so the target after it is given by position; unquoted, the path
// takes the whole line as before.
TEST_F(CommandTableCalls, AQuotedRestOfLinePathLeavesTheNextWordToTheTarget) {
  import("/art/a.png", testing::png_file(4, 4));
  import("/art/sheet.png", testing::png_file(6, 6));
  const struct {
    const char* line;
    std::string answer;
    const char* written;  // the file written, if any
  } cases[] = {
      {"sdf.save \"/out/a.png\" \"nosuch.png\"", "sdf.save: no image matching \"nosuch.png\"", nullptr},
      {"sdf.save /out/a.png \"nosuch.png\"", "sdf.save: no image matching \"nosuch.png\"", nullptr},
      {"sdf.save \"/out/my b.png\" sheet.png", "Saved /out/my b.png", "/out/my b.png"},
      {"sdf.save /out/my c.png", "Saved /out/my c.png", "/out/my c.png"},
  };
  // The lines share one App, so the source picked by the third line is still in place when the
  // fourth runs without a target.
  for (const auto& c : cases) {
    submit_console_line(app, host, c.line);
    const auto results = take_finished_commands(app);
    ASSERT_EQ(results.size(), 1u) << c.line;
    EXPECT_TRUE(results[0].output.text.starts_with(c.answer)) << c.line << ": " << results[0].output.text;
    if (c.written) {
      EXPECT_TRUE(host.fs.files.contains(c.written)) << c.line;
    }
  }
  // If the unquoted path had swallowed the quoted word after it, the second line would have
  // written this file.
  EXPECT_FALSE(host.fs.files.contains("/out/a.png nosuch.png"));
  // sheet.png was imported second, hence entries[1].
  EXPECT_EQ(app.sdf.source, app.images.entries[1].id) << "the target named after the quoted path";
}

TEST(CommandTable, HoldsEveryCommandOfEveryFamily) {
  // A command added or removed changes this total, and the tool total below too unless it is
  // console-only: 139 less clear, echo and help is 136.
  EXPECT_EQ(table().size(), 139u);
  std::size_t tools = 0;
  for (const CommandSpec& command : table()) tools += command.console_only ? 0 : 1;
  EXPECT_EQ(tools, 136u);
  // Exact equality, which also finds entries listed but no longer in the table.
  EXPECT_EQ(rest_args(), kRestArgs);
  EXPECT_EQ(bar_texts(), kBarTexts);
}

TEST_F(CommandTableCalls, ARestOfLinePathIsWholeAndAnotherPathStopsAtItsFirstSpace) {
  // Written straight to the in-memory disk, not through the rig's import, so that app.import below
  // is what opens the image.
  host.fs.files["/art/my folder/a b.png"] = *testing::png_file(4, 4);
  submit_console_line(app, host, "app.import /art/my folder/a b.png");
  auto results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].output.text, "Opened a b.png. The Images workspace is showing.");
  ASSERT_EQ(app.images.entries.size(), 1u);

  // The first word is the path, the second the profile; a third is left over and dropped.
  submit_console_line(app, host, "profile.export /out/my texture-256 extra");
  results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].output.text, "Wrote 1 profile to /out/my.");
  EXPECT_TRUE(host.fs.files.contains("/out/my"));
}

}  // namespace
}  // namespace vantolin::ui
