// Tests of the profile commands through the command queue: naming a profile, the list, applying,
// saving, importing, exporting, renaming and deleting, and the profiles file read first.
#include "vantolin-ui/commands/shell/profile_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

// Runs each command by name through the application's own queue against a fake host. No workers
// are spawned, so a command that finishes at once has its result ready when the queue is drained.
// The tests then compare the reply text, the profile list in the app, and what the host's files
// hold. App and host are built anew for each test but carry over from call to call within one, so
// the order of calls in a test matters. With no user profiles, the list holds the five built-ins.
class ProfileCommandsTest : public ::testing::Test {
 protected:
  // The output of a call that finishes at once.
  CommandOutput run(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    queue_command_json(app, host, name, args);
    auto results = take_finished_commands(app);
    // The check is not fatal because ASSERT_EQ returns without a value and cannot stand in a
    // function that returns one. With no result, the default output below lets the caller's own
    // comparison report the failure.
    EXPECT_EQ(results.size(), 1u) << name;
    return results.empty() ? CommandOutput{} : results.back().output;
  }
  // The reply text, or "FAILED " and the message after the command's name.
  std::string reply(std::string_view name, const CommandArgs& args = nlohmann::json::object()) {
    const CommandOutput out = run(name, args);
    if (out.ok) return out.text;
    // A failed command's message is expected to begin with the command's name, so "profile.save: A
    // profile needs a name." comes back as "FAILED A profile needs a name.". A message without
    // that lead is marked "(no name)", which makes the caller's comparison fail visibly.
    const std::string lead = std::string(name) + ": ";
    return "FAILED " + (out.text.starts_with(lead) ? out.text.substr(lead.size()) : "(no name) " + out.text);
  }
  // A fatal assertion leaves only this helper: the test that called it goes on after a failed
  // write.
  void put(const std::string& path, std::string_view text) {
    ASSERT_TRUE(host.write_file(path, Bytes(text.begin(), text.end())).ok());
  }
  // A failed read becomes text too, so a comparison with the expected content fails and prints the
  // host's reason.
  std::string file(const std::string& path) {
    auto bytes = host.read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "MISSING " + bytes.error();
  }
  void open_png(const std::string& name) {
    ASSERT_TRUE(
        open_image_bytes(app.images, name, std::nullopt, testing::png_file(4, 4), core::codecless_codecs(), app.log));
  }
  // The ids keep the order of the list, so comparing the whole vector checks the order as well as
  // the members.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const core::Profile& p : app.profiles.profiles) out.push_back(p.id);
    return out;
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

core::Profile user(std::string id, std::string name) {
  core::Profile p;
  p.id = std::move(id);
  p.name = std::move(name);
  return p;
}

// An id must match exactly, while names are compared without regard to case. "Foo" is therefore
// not the id "foo", and as a whole name it fits both "Foo" and "foo": two matches. The empty query
// begins every name, the five built-ins and the three added here: eight. White space in the query
// is not trimmed, so " default" finds nothing.
TEST(ResolveProfile, ByIdWholeNameOrTheOneNameItBegins) {
  std::vector<core::Profile> list = core::builtin_profiles();
  list.push_back(user("foo", "Foo"));
  list.push_back(user("foo-2", "foo"));
  list.push_back(user("mask", "Ärger"));
  const struct {
    std::string query;
    std::string answer;
  } cases[] = {
      {"default", "default"},
      {"DEFAULT", "default"},  // no id, no whole name: the beginning of one name only
      {"tex", "texture-256"},
      {"ärger", "mask"},  // lower-cased beyond ASCII
      {"foo-2", "foo-2"},
      {"Foo", "\"Foo\" matches 2 profiles — be more specific"},
      {"", "\"\" matches 8 profiles — be more specific"},
      {" default", "no profile matching \" default\". Try profile.list."},
  };
  for (const auto& c : cases) {
    const core::Result<std::string> got = resolve_profile(list, c.query);
    // An id and an error message are both strings, so one comparison covers the found and the
    // refused queries.
    EXPECT_EQ(got ? *got : got.error(), c.answer) << c.query;
  }
}

TEST_F(ProfileCommandsTest, ListsEveryProfileWithTheUsersFromTheFileReadFirst) {
  // No frame has run yet: the command reads the profiles file itself.
  host.profiles = "[(name: \"Mine\"), (name: \"Long\", id: \"a-very-long-profile-id\")]\n";
  const std::string text = reply("profile.list");
  // Six line breaks mean seven rows, five built-ins and two from the file, with no break after the
  // last one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
  // Searching backwards from position 0 can match only at the very start, so this is a test of the
  // beginning. Ids are padded to 14 characters and followed by a space; the 22 characters of the
  // long id below just push its name to the right.
  EXPECT_EQ(text.rfind("  default        Default — 256 colours, Floyd–Steinberg  (built in)\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n  texture-256    Texture 256 — Lanczos blend, 32 colours, Bayer 4×4  (built in)\n"),
            std::string::npos);
  // A user profile has no mark; a longer id is written whole.
  EXPECT_TRUE(text.ends_with("(built in)\n  mine           Mine\n  a-very-long-profile-id Long")) << text;
}

TEST_F(ProfileCommandsTest, LoadRepliesWithTheImagesItReached) {
  EXPECT_EQ(reply("profile.load", {{"profile", "mask"}}),
            "Loaded. No images open yet — these are the settings anything you open will land in.");
  // The group takes the settings though it has no image yet: the mask profile's two colours are
  // what the next image opened there will start from.
  EXPECT_EQ(app.images.groups.at("images").settings.palette.size, 2);
  open_png("a.png");
  EXPECT_EQ(reply("profile.load", {{"profile", "tex"}}),
            "Loaded, and applied to 1 image. Call app.wait before reading the result.");
  open_png("b.png");
  open_png("c.png");
  // The count covers the images opened since as well as the first one: a.png, b.png and c.png all
  // move from the texture settings to the default ones.
  EXPECT_EQ(reply("profile.load", {{"profile", "default"}}),
            "Loaded, and applied to 3 images. Call app.wait before reading the result.");
  EXPECT_EQ(reply("profile.load", {{"profile", "nope"}}), "FAILED no profile matching \"nope\". Try profile.list.");
}

// The id is made from the name in lower case, with each run of spaces and punctuation turned into
// one hyphen, as the long built-in name below shows. Saving again under the same user name
// replaces that profile, but a built-in's name never touches the built-in.
TEST_F(ProfileCommandsTest, SaveRepliesWithTheIdAndKeepsOneProfilePerName) {
  EXPECT_EQ(reply("profile.save", {{"name", "   "}}), "FAILED A profile needs a name.");
  EXPECT_EQ(reply("profile.save", {{"name", "Foo"}}), "Saved profile \"foo\".");
  EXPECT_EQ(reply("profile.save", {{"name", "Foo"}}), "Saved profile \"foo\".");
  // Five built-ins and one "Foo": the second save replaced the first instead of adding "foo-2".
  EXPECT_EQ(ids().size(), 6u);
  // A built-in's name makes a profile of the user's own.
  EXPECT_EQ(reply("profile.save", {{"name", "Default — 256 colours, Floyd–Steinberg"}}),
            "Saved profile \"default-256-colours-floyd-steinberg\".");
  // The host has no profiles text until something is written, so this must hold before the next
  // line reads through it.
  ASSERT_TRUE(host.profiles);
  EXPECT_NE(host.profiles->find("name: \"Foo\""), std::string::npos) << *host.profiles;
}

// The unknown field keeps the file from being read. A save would then write a list that lacks the
// user's profiles over the file that still has them, so it is refused and the new profile is taken
// out of the list again.
TEST_F(ProfileCommandsTest, AProfilesFileThatDidNotReadIsNeverReplaced) {
  host.profiles = "[(name: \"Mine\", bogus: 1)]\n";
  const std::string before = *host.profiles;
  const std::string answer = reply("profile.save", {{"name", "X"}});
  // Only the beginning is compared; the reason that follows is left open.
  EXPECT_EQ(answer.rfind("FAILED Could not save the profiles: ", 0), 0u) << answer;
  EXPECT_EQ(*host.profiles, before);
  EXPECT_EQ(ids().size(), 5u) << "the profile that was not saved is not listed";

  // Clearing the flag by hand lets the next save through and puts "x" in the list. The rename and
  // delete after it need that profile, or they would fail on the lookup instead of on the write.
  app.profiles.file_unreadable = false;
  ASSERT_EQ(reply("profile.save", {{"name", "X"}}), "Saved profile \"x\".");
  host.profiles_write_error = "Read-only file system";
  EXPECT_EQ(reply("profile.rename", {{"profile", "x"}, {"name", "Y"}}),
            "FAILED Could not save the profiles: Read-only file system");
  EXPECT_EQ(reply("profile.delete", {{"profile", "x"}}), "FAILED Could not save the profiles: Read-only file system");
}

// A rename changes the name and never the id, so the replies go on saying "foo" while the profile
// is called Bar and then Baz.
TEST_F(ProfileCommandsTest, RenameAndDeleteAnswerWithTheIdAndRefuseBuiltIns) {
  ASSERT_EQ(reply("profile.save", {{"name", "Foo"}}), "Saved profile \"foo\".");
  // The new name is trimmed before it is stored and quoted: "  Bar " becomes "Bar".
  EXPECT_EQ(reply("profile.rename", {{"profile", "foo"}, {"name", "  Bar "}}), "Renamed \"foo\" to “Bar”.");
  // The id is still "foo", so "bar" is found through the name given by the rename before.
  EXPECT_EQ(reply("profile.rename", {{"profile", "bar"}, {"name", "Baz"}}), "Renamed \"foo\" to “Baz”.");
  EXPECT_EQ(reply("profile.rename", {{"profile", "mask-2"}, {"name", "M"}}),
            "FAILED “Mask map — 2 colours, nearest, no dither” ships with the app and cannot be renamed.");
  EXPECT_EQ(reply("profile.rename", {{"profile", "foo"}, {"name", " "}}), "FAILED A profile needs a name.");
  EXPECT_EQ(reply("profile.delete", {{"profile", "default"}}),
            "FAILED “Default — 256 colours, Floyd–Steinberg” ships with the app and cannot be deleted.");
  EXPECT_EQ(reply("profile.delete", {{"profile", "Baz"}}), "Deleted \"foo\".");
  EXPECT_EQ(ids().size(), 5u);
  // Built-ins are not stored in the file, so deleting the last user profile leaves an empty list
  // there, not a missing file.
  EXPECT_EQ(host.profiles, "[]\n");
}

// The cases share one application and run in order, and the ids expected at the end depend on it.
// The two Props of old.json become "props" and "props-2", and the one in mine.ron then becomes
// "props-3". Mine asks for the id "default", which a built-in holds, and gets "mine" from its
// name. In old.json the bare 7 is passed over without a note.
TEST_F(ProfileCommandsTest, ImportReadsJsonNotationAndOneRecipe) {
  const struct {
    const char* name;
    const char* text;
    const char* answer;
  } cases[] = {
      {"one.json", R"({"id": "x", "name": "X", "settings": {}})",
       "FAILED Nothing imported.\n  - Not a profiles file: expected a list of profiles."},
      {"old.json", R"([{"name": "Old", "mesh": true}, {"name": "Bare"}, 7, {"name": "Props", "settings": {}},
                       {"name": "Props", "settings": {"palette": {"size": 8}}}])",
       "Imported 2: Props, Props.\n  - “Old”: a Vantolin 1.x profile, which 3.0 does not convert — skipped. Import it "
       "with 2.x, then bring that file here.\n  - “Bare”: not a profile either app wrote — skipped."},
      {"broken.json", "{\"name\": ", "FAILED broken.json is not JSON."},
      {"mine.ron", "[(name: \"Props\"), (name: \"Mine\", id: \"default\")]", "Imported 2: Props, Mine."},
      {"crate.png.recipe.ron", "(name: \"Crate\", settings: (palette: (size: 8.0)))", "Imported 1: Crate."},
  };
  for (const auto& c : cases) {
    put(std::string("/in/") + c.name, c.text);
    // The file is given by its full path, but the message for broken.json names only the file,
    // without its folder.
    EXPECT_EQ(reply("profile.import", {{"path", std::string("/in/") + c.name}}), c.answer) << c.name;
  }
  // Every clash took a fresh id; nothing of the user's or the built-ins was replaced.
  const std::vector<std::string> expected = {"default", "mask-2",  "texture-256", "gui-alpha", "zorb-sprite",
                                             "props",   "props-2", "props-3",     "mine",      "crate"};
  EXPECT_EQ(ids(), expected);
  // Built-ins fill positions 0 to 4 and the first Props is at 5, so 6 is the second Props, the one
  // that came with a palette of 8.
  EXPECT_EQ(app.profiles.profiles[6].settings.palette.size, 8);

  // Nothing was put at this path, so the read itself fails; only the fact of a failure is checked.
  const std::string garbage = reply("profile.import", {{"path", "/in/x.ron"}});
  EXPECT_EQ(garbage.rfind("FAILED ", 0), 0u);
  put("/in/bad.ron", "[(name: 3)]");
  const std::string bad = reply("profile.import", {{"path", "/in/bad.ron"}});
  EXPECT_EQ(bad.rfind("FAILED bad.ron: ", 0), 0u) << bad;
}

// Without a named profile, the export holds the user's own profiles and leaves the built-ins out,
// which is why a new application writes none. The extension chooses the format without regard to
// case.
TEST_F(ProfileCommandsTest, ExportWritesJsonByExtensionAndOneProfileAlone) {
  EXPECT_EQ(reply("profile.export", {{"path", "/out/none.ron"}}), "Wrote 0 profiles to /out/none.ron.");
  EXPECT_EQ(file("/out/none.ron"), "[]\n");
  EXPECT_EQ(reply("profile.export", {{"path", "/out/NONE.JSON"}}), "Wrote 0 profiles to /out/NONE.JSON as JSON.");
  // The empty JSON list has no line break at its end, unlike the notation above.
  EXPECT_EQ(file("/out/NONE.JSON"), "[]");

  ASSERT_EQ(reply("profile.save", {{"name", "Bar"}}), "Saved profile \"bar\".");
  EXPECT_EQ(reply("profile.export", {{"path", "/out/p.json"}}), "Wrote 1 profile to /out/p.json as JSON.");
  const nlohmann::json written = nlohmann::json::parse(file("/out/p.json"));
  ASSERT_TRUE(written.is_array());
  EXPECT_EQ(written[0]["id"], "bar");
  // The JSON library compares whole and floating numbers by value, so this holds whether the file
  // says 256 or 256.0.
  EXPECT_EQ(written[0]["settings"]["palette"]["size"], 256.0);
  // ".json" alone is a name without an extension: the notation.
  EXPECT_EQ(reply("profile.export", {{"path", "/out/.json"}}), "Wrote 1 profile to /out/.json.");
  EXPECT_EQ(file("/out/.json").rfind("[\n    (\n        name: \"Bar\",\n", 0), 0u) << file("/out/.json");

  // One profile, a built-in too, as one recipe.
  EXPECT_EQ(reply("profile.export", {{"path", "/out/t.ron"}, {"profile", "texture-256"}}),
            "Wrote 1 profile to /out/t.ron.");
  // In the notation, a single named profile is written as a bare recipe that opens with "(", not
  // as a list of one.
  EXPECT_EQ(file("/out/t.ron").rfind("(\n    name: \"Texture 256", 0), 0u) << file("/out/t.ron");
  EXPECT_EQ(reply("profile.export", {{"path", "/out/t.json"}, {"profile", "texture-256"}}),
            "Wrote 1 profile to /out/t.json as JSON.");
  // JSON keeps the list around a single profile, and import needs that: it refuses a JSON object
  // that stands alone.
  EXPECT_EQ(nlohmann::json::parse(file("/out/t.json"))[0]["id"], "texture-256");
  // The exports above used /out as a folder, so writing a file of that name fails, and the message
  // gives the path.
  EXPECT_EQ(reply("profile.export", {{"path", "/out"}, {"profile", "bar"}}).rfind("FAILED Could not write /out: ", 0),
            0u);
  EXPECT_EQ(reply("profile.export", {{"path", "/out/x.ron"}, {"profile", "q"}}),
            "FAILED no profile matching \"q\". Try profile.list.");

  // The notation export imports into a fresh application as it was.
  App fresh{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost fresh_host;
  // The new host gets the exported files but not the stored profiles, so Bar can reach the new
  // list only through the import.
  fresh_host.fs = host.fs;
  queue_command_json(fresh, fresh_host, "profile.import", {{"path", "/out/.json"}});
  const auto results = take_finished_commands(fresh);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].output.text, "Imported 1: Bar.");
  // An import adds at the end, and "bar" is free in the new list, so the id comes through without
  // a number.
  EXPECT_EQ(fresh.profiles.profiles.back().id, "bar");
}

TEST_F(ProfileCommandsTest, ShowDescribesTheNamedProfile) {
  // The first three lines take 13 characters each, 39 together, and the fortieth is the start of
  // the next line. The rest of the description is left open.
  EXPECT_EQ(reply("profile.show", {{"profile", "zorb"}}).substr(0, 40), "resize:  off\ncrop:    off\nadjust:  off\np");
  EXPECT_EQ(reply("profile.show", {{"profile", ""}}), "FAILED \"\" matches 5 profiles — be more specific");
}

TEST(ProfileCommandRows, TheRegistryHoldsTheProfileBatchAndRecipeCommands) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  std::vector<std::string> names;
  // The names are collected in the registry's own order and compared as a list, so these commands
  // must stand there alphabetically. A new command with either prefix has to be added to the
  // expected names.
  for (const CommandSpec& spec : app.commands.registry)
    if (spec.name.starts_with("profile.") || spec.name.starts_with("recipe.") || spec.name == "batch.run")
      names.push_back(spec.name);
  const std::vector<std::string> expected = {"batch.run",    "profile.delete", "profile.export", "profile.import",
                                             "profile.list", "profile.load",   "profile.rename", "profile.save",
                                             "profile.show", "recipe.folder",  "recipe.load",    "recipe.save"};
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace vantolin::ui
