/*
 * Exercises loading, saving, importing and exporting the list of profiles. Most tests drive
 * `load_profiles` and `save_profiles` through a `ProfilesStorage`, a pair of read and write
 * callbacks that is backed by strings in memory or by a real folder. Loading fills a
 * `ProfilesState`, reports trouble to a `MessageLog` and may write the file back in the notation.
 * Saving relies on what loading left in the state, including whether the file was unreadable, so
 * the tests load first. Import and export work on JSON without a storage.
 */
#include "vantolin-core/common/recipe/profiles_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-core/common/recipe/profile_notation.h"
#include "foundation/tests/scratch.h"

namespace vantolin::core {
namespace {

// A profiles file in memory, of the shape of the host's two operations.
struct MemoryProfiles {
  // Reads prefer this text over `json`, and writes go here alone, so `json` stays as the test set
  // it.
  std::optional<std::string> ron;
  std::optional<std::string> json;
  // When set, a write fails before it stores or counts anything, so `writes` counts successes.
  std::optional<std::string> write_error;
  std::optional<std::string> read_error;  // there, but unreadable
  int writes = 0;

  // The callbacks hold `this`, so the object must outlive the storage and stay where it is. A
  // field changed between two calls shows in the next read or write.
  ProfilesStorage storage() {
    return ProfilesStorage{[this]() -> Result<std::optional<std::string>> {
                             if (read_error) return fail(*read_error);
                             // With neither text set this is a success holding nothing, which
                             // means "no file" and differs from a failed read.
                             return ron ? ron : json;
                           },
                           [this](std::string_view text) -> Result<void> {
                             if (write_error) return fail(*write_error);
                             ++writes;
                             ron = std::string(text);
                             return ok();
                           }};
  }
};

MemoryProfiles with_ron(std::string text) {
  MemoryProfiles m;
  m.ron = std::move(text);
  return m;
}

MemoryProfiles with_json(std::string text) {
  MemoryProfiles m;
  m.json = std::move(text);
  return m;
}

std::vector<std::string> log_texts(const MessageLog& log) {
  std::vector<std::string> out;
  for (const LogEntry& e : log) out.push_back(e.text);
  return out;
}

std::vector<std::string> ids(const ProfilesState& state) {
  std::vector<std::string> out;
  for (const Profile& p : state.profiles) out.push_back(p.id);
  return out;
}

// Order matters, as whole id lists are compared. The five entries are also why the tests find the
// first user profile at index 5.
const std::vector<std::string> kBuiltinIds = {"default", "mask-2", "texture-256", "gui-alpha", "zorb-sprite"};

TEST(ProfilesFile, StartsWithTheBuiltins) {
  // A state holds the built-ins before any load, so a caller has profiles even if the file is
  // never read.
  ProfilesState state;
  EXPECT_EQ(ids(state), kBuiltinIds);
  EXPECT_FALSE(state.loaded);

  MemoryProfiles none;
  MessageLog log;
  // A missing file is no error: the state counts as loaded and nothing is logged.
  load_profiles(state, none.storage(), log);
  EXPECT_TRUE(state.loaded);
  EXPECT_EQ(ids(state), kBuiltinIds);
  EXPECT_TRUE(log.empty());

  MemoryProfiles empty = with_ron("[]\n");
  ProfilesState fresh;
  load_profiles(fresh, empty.storage(), log);
  EXPECT_EQ(ids(fresh), kBuiltinIds);
  EXPECT_TRUE(log.empty());
  // An empty list is not written back.
  EXPECT_EQ(empty.writes, 0);
}

TEST(ProfilesFile, JsonFileIsRewrittenInTheNotation) {
  MemoryProfiles file = with_json(R"({"id": "mine", "name": "Mine", "settings": {"palette": {"size": 8}}})");
  ProfilesState state;
  MessageLog log;
  load_profiles(state, file.storage(), log);
  ASSERT_EQ(state.profiles.size(), 6u);
  EXPECT_EQ(state.profiles[5].id, "mine");
  EXPECT_EQ(state.profiles[5].settings.palette.size, 8.0);
  EXPECT_EQ(file.writes, 1);
  // The id is left out because the name "Mine" gives "mine" again, and of the settings just the
  // palette size from the JSON appears.
  EXPECT_EQ(*file.ron, "[\n    (\n        name: \"Mine\",\n        settings: (palette: (size: 8.0)),\n    ),\n]\n");
  EXPECT_TRUE(log.empty());

  // The notation file now reads first and gives the same list; a second load does nothing.
  load_profiles(state, file.storage(), log);
  EXPECT_EQ(file.writes, 1);
  // A fresh state is needed to read the file again, since `state` is already marked loaded.
  ProfilesState again;
  load_profiles(again, file.storage(), log);
  EXPECT_EQ(ids(again), ids(state));
  EXPECT_EQ(again.profiles[5].settings, state.profiles[5].settings);
  EXPECT_EQ(file.writes, 1);
}

TEST(ProfilesFile, UserProfilesWithBuiltinIdsAreDropped) {
  // The first entry clashes through the id its name gives, "default", and the last through the id
  // it states.
  MemoryProfiles file = with_ron("[(name: \"Default\"), (name: \"Mine\"), (name: \"x\", id: \"mask-2\")]");
  ProfilesState state;
  MessageLog log;
  load_profiles(state, file.storage(), log);
  std::vector<std::string> expected = kBuiltinIds;
  expected.push_back("mine");
  EXPECT_EQ(ids(state), expected);
  // The "default" that remains is the built-in, not the user's entry.
  EXPECT_TRUE(state.profiles[0].built_in);
}

TEST(ProfilesFile, RepeatedIdsAreMadeUniqueOnLoad) {
  // Two id-less entries of one name, and a third whose own id repeats the first's.
  MemoryProfiles file = with_ron(
      "[(name: \"Props\"), (name: \"Props\", settings: (palette: (size: 8.0))), (name: \"Crate\", id: \"props\")]");
  ProfilesState state;
  MessageLog log;
  load_profiles(state, file.storage(), log);
  std::vector<std::string> expected = kBuiltinIds;
  // The third entry's id is made anew from its name, so it becomes "crate" rather than "props-3".
  for (const char* id : {"props", "props-2", "crate"}) expected.push_back(id);
  EXPECT_EQ(ids(state), expected);
  // Index 6 is the second "Props" (five built-ins, then one): it gets a new id but keeps its own
  // settings.
  EXPECT_EQ(state.profiles[6].settings.palette.size, 8.0);
  EXPECT_TRUE(log.empty());
}

// A user list of many entries of one name, one of them with an own id ("props-3") the
// numbering must step over.
std::vector<Profile> many_repeated_ids(std::size_t copies) {
  // `copies` must be at least 2, because the second entry is given its own id below. The result
  // has the built-ins in front of these entries.
  std::vector<Profile> user(copies);
  for (Profile& p : user) p.name = p.id = "props";
  user[1].id = "props-3";
  return profiles_with_builtins(user);
}
constexpr std::size_t kCopies = 300000;

// Numbering stays linear in the duplicates: a quadratic search would not finish this list.
TEST(ProfilesFile, ManyRepeatedIdsAreNumberedInOnePass) {
  const std::vector<Profile> list = many_repeated_ids(kCopies);
  ASSERT_EQ(list.size(), kBuiltinIds.size() + kCopies);
  const std::size_t first = kBuiltinIds.size();
  EXPECT_EQ(list[first].id, "props");
  EXPECT_EQ(list[first + 1].id, "props-3");
  // The third entry takes "-2", the fourth skips the taken "-3" and gets "-4". From there the
  // entry at index k gets k + 1, so the last of 300000, at index 299999, ends in "-300000".
  EXPECT_EQ(list[first + 2].id, "props-2");
  EXPECT_EQ(list[first + 3].id, "props-4");
  EXPECT_EQ(list.back().id, "props-" + std::to_string(kCopies));
}

// The imports are numbered on from the list's last number: a search from "-2" for each would
// try every id of the list for every import.
TEST(ProfilesFile, ImportsOfOneNameAreNumberedPastTheListInOnePass) {
  const std::vector<Profile> list = many_repeated_ids(kCopies);
  // An import reads each entry's settings, which costs far more than its id: fewer here, and a
  // search from "-2" would still try 750 million ids.
  constexpr std::size_t kImported = 2500;
  nlohmann::json file = nlohmann::json::array();
  // Each entry carries an empty settings object, since one without settings is not imported as a
  // profile.
  for (std::size_t i = 0; i < kImported; ++i)
    file.push_back({{"name", "Props"}, {"settings", nlohmann::json::object()}});
  const ProfilesImport imported = import_profiles_text(file, list);
  ASSERT_EQ(imported.profiles.size(), kImported);
  // The list already uses numbers up to 300000, so the 2500 imports run from 300001 to 302500.
  EXPECT_EQ(imported.profiles.front().id, "props-" + std::to_string(kCopies + 1));
  EXPECT_EQ(imported.profiles.back().id, "props-" + std::to_string(kCopies + kImported));
}

TEST(ProfilesFile, UnreadableFileIsLoggedAndNeverReplaced) {
  // Three ways to fail: JSON with no profile in it, an unknown field, and a value of the wrong
  // type. The last reports line and column: in `[(name: 3)]` the 3 is the ninth character, hence
  // "1:9".
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[1, 2]",
       "Could not read the profiles file: Not a Vantolin profile: it needs an id, a name and "
       "settings."},
      {"[(name: \"A\", colour: 1)]", "Could not read the profiles file: Not a field Vantolin knows: `[0].colour`."},
      {"[(name: 3)]", "Could not read the profiles file: 1:9: Expected a string."},
  };
  for (const auto& c : cases) {
    MemoryProfiles file = with_ron(c.text);
    ProfilesState state;
    MessageLog log;
    load_profiles(state, file.storage(), log);
    // A bad entry refuses the whole file, so the list stays at the built-ins.
    EXPECT_EQ(ids(state), kBuiltinIds) << c.text;
    ASSERT_EQ(log.size(), 1u) << c.text;
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
    EXPECT_EQ(log.entries()[0].text, c.message);

    // A later change must not overwrite the profiles the file still holds.
    Profile added;
    added.id = "new";
    added.name = "New";
    state.profiles.push_back(added);
    // The storage would accept this write, as no write error is set. The refusal comes from what
    // the failed load left in `state`.
    const Result<void> saved = save_profiles(state, file.storage());
    EXPECT_EQ(file.writes, 0) << c.text;
    EXPECT_EQ(*file.ron, c.text);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().rfind("Could not save the profiles: ", 0), 0u);
  }
  // A leading "{" sends the text to the JSON reader. Just the start of the message is compared,
  // because the rest is the parser's own wording.
  MemoryProfiles broken = with_ron("{not json");
  ProfilesState state;
  MessageLog log;
  load_profiles(state, broken.storage(), log);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.entries()[0].text.rfind("Could not read the profiles file: Not a Vantolin profile: ", 0), 0u);
}

TEST(ProfilesFile, AFileThatCannotBeReadIsNeverReplaced) {
  // The text itself would read well, but the read error comes first, so "mine" does not reach the
  // list.
  MemoryProfiles locked = with_ron("[(name: \"Mine\")]\n");
  locked.read_error = "Permission denied";
  ProfilesState state;
  MessageLog log;
  load_profiles(state, locked.storage(), log);
  EXPECT_EQ(ids(state), kBuiltinIds);
  // This flag carries the failed read over to the save below.
  EXPECT_TRUE(state.file_unreadable);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "Could not read the profiles file: Permission denied");
  EXPECT_FALSE(save_profiles(state, locked.storage()).ok());
  EXPECT_EQ(locked.writes, 0);
}

TEST(ProfilesFile, SavesTheUserProfiles) {
  MemoryProfiles file;
  ProfilesState state;
  MessageLog log;
  // Loading from an empty storage first leaves a state that may be saved, since a missing file is
  // not an unreadable one.
  load_profiles(state, file.storage(), log);
  Profile p;
  p.id = "mine";
  p.name = "Mine";
  state.profiles.push_back(p);
  EXPECT_TRUE(save_profiles(state, file.storage()).ok());
  // The list passed in still starts with the built-ins, yet the text holds "Mine" alone: the
  // notation leaves built-ins out.
  EXPECT_EQ(*file.ron, profiles_to_notation(state.profiles));
  EXPECT_EQ(*file.ron, "[\n    (\n        name: \"Mine\",\n    ),\n]\n");

  // The failure is handed back, not only logged, and the list in memory stays.
  file.write_error = "No space left on device";
  const Result<void> saved = save_profiles(state, file.storage());
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Could not save the profiles: No space left on device");
  EXPECT_EQ(state.profiles.back().id, "mine");
  EXPECT_TRUE(log.empty());
}

TEST(ProfilesFile, TextLooksLikeJson) {
  // A leading "{" is enough even if the rest does not parse, while text starting with "[" must be
  // JSON as a whole: "[()]" and "[] []" are not. White space in front is skipped, the no-break
  // space included.
  const struct {
    const char* text;
    bool json;
  } cases[] = {
      {"[]", true},   {" \n [1, {\"a\": 2}]\n", true}, {"{oops", true},  {"[()]", false}, {"[] []", false}, {"", false},
      {"   ", false}, {"(name: \"a\")", false},        {"\u00a0{", true}};
  for (const auto& c : cases) EXPECT_EQ(text_looks_like_json(c.text), c.json) << c.text;
}

TEST(ProfilesFile, JsonExportAndImportCarryEverySection) {
  // Built-ins are left out of the export too, so a list of nothing else gives an empty array.
  EXPECT_EQ(profiles_to_json(builtin_profiles()), "[]");

  Profile p;
  p.id = "sdf-one";
  p.name = "SDF one";
  p.settings.sdf.enabled = true;
  p.settings.sdf.padding = 3;
  p.settings.channels.enabled = true;
  // The mesh section is kept as plain JSON, so the small number in it has to survive both writing
  // and parsing.
  p.mesh = nlohmann::json::object({{"error", 1e-7}, {"ratio", 0.25}});
  std::vector<Profile> list = builtin_profiles();
  list.push_back(p);
  const std::string text = profiles_to_json(list);
  // Numbers as JavaScript writes them ("1e-7", where the JSON library writes "1e-07").
  EXPECT_EQ(
      text.rfind(
          "[\n  {\n    \"id\": \"sdf-one\",\n    \"mesh\": {\n      \"error\": 1e-7,\n      \"ratio\": 0.25\n    },\n"
          "    \"name\": \"SDF one\",\n    \"settings\": {",
          0),
      0u)
      << text;
  EXPECT_NE(text.find("\"sdf\""), std::string::npos);

  // The id is free among the built-ins, so the profile comes back under "sdf-one".
  ProfilesImport imported = import_profiles_text(nlohmann::json::parse(text), builtin_profiles());
  ASSERT_EQ(imported.profiles.size(), 1u);
  EXPECT_TRUE(imported.messages.empty());
  EXPECT_EQ(imported.profiles[0].id, "sdf-one");
  EXPECT_EQ(imported.profiles[0].settings, p.settings);
  EXPECT_EQ(imported.profiles[0].mesh, p.mesh);
}

TEST(ProfilesFile, ImportMessagesAndFreshIds) {
  nlohmann::json file = nlohmann::json::parse(R"([
    {"name": "Props", "settings": {}},
    {"name": "Props", "id": "ignored", "settings": {}},
    {"name": "Old", "mesh": true},
    {"name": "Tex", "texture": {"a": 1}},
    {"name": "Off", "mesh": false, "texture": null},
    {"name": 3},
    "text",
    {"name": "Bad", "settings": {"palette": 1}}
  ])");
  // The clash is on the id alone: this profile has no name, yet "props" counts as taken.
  Profile existing;
  existing.id = "props";
  ProfilesImport imported = import_profiles_text(file, std::vector<Profile>{existing});
  // Of eight entries three are imported and three get a message. The one with a numeric name and
  // the bare string are dropped without one. "Bad" is imported although its palette does not read.
  ASSERT_EQ(imported.profiles.size(), 3u);
  EXPECT_EQ(imported.profiles[0].id, "props-2");
  // The id stated in the file, "ignored", is not used: an import gets its id from the name, here
  // with the next free number.
  EXPECT_EQ(imported.profiles[1].id, "props-3");
  EXPECT_EQ(imported.profiles[2].id, "bad");
  EXPECT_EQ(imported.messages,
            (std::vector<std::string>{"“Old”: a Vantolin 1.x profile, which 3.0 does not convert — skipped. Import it "
                                      "with 2.x, then bring that file here.",
                                      "“Tex”: a Vantolin 1.x profile, which 3.0 does not convert — skipped. Import it "
                                      "with 2.x, then bring that file here.",
                                      "“Off”: not a profile either app wrote — skipped."}));
  ProfilesImport not_list = import_profiles_text(nlohmann::json::object(), {});
  EXPECT_TRUE(not_list.profiles.empty());
  EXPECT_EQ(not_list.messages, std::vector<std::string>{"Not a profiles file: expected a list of profiles."});
}

// The same two operations over a real folder: read ".ron", else ".json"; write ".ron" through
// a temporary file and a rename.
struct FolderProfiles {
  std::filesystem::path folder;

  // Nothing comes back when the file cannot be opened, whether it is missing or locked. Binary
  // mode keeps line ends as stored, so texts compare byte for byte.
  static std::optional<std::string> slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ProfilesStorage storage() const {
    return ProfilesStorage{[this]() -> Result<std::optional<std::string>> {
                             // The JSON file is tried only when the notation file cannot be
                             // opened, so once a load has written ".ron" the older file no longer
                             // counts.
                             if (auto ron = slurp(folder / "vantolin-profiles.ron")) return ron;
                             return slurp(folder / "vantolin-profiles.json");
                           },
                           [this](std::string_view text) -> Result<void> {
                             std::filesystem::create_directories(folder);
                             const auto temporary = folder / "vantolin-profiles.ron.tmp";
                             {
                               // The inner block closes the stream before the rename, so the text
                               // is flushed by then. Windows would also refuse to rename a file
                               // that is still open.
                               std::ofstream out(temporary, std::ios::binary);
                               out << text;
                               if (!out) return fail("Could not write " + temporary.string());
                             }
                             std::error_code ec;
                             // The overload with an error code turns a failed rename into a failed
                             // Result instead of an exception.
                             std::filesystem::rename(temporary, folder / "vantolin-profiles.ron", ec);
                             if (ec) return fail(ec.message());
                             return ok();
                           }};
  }
};

// Each name gives its part of the test a folder of its own, so files of one part are not read by
// another.
std::filesystem::path temporary_folder(const char* name) {
  return testing::scratch_dir(std::string("profiles-file-") + name);
}

TEST(ProfilesFile, InATemporaryFolder) {
  FolderProfiles json{temporary_folder("json")};
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the load reads it.
  std::ofstream(json.folder / "vantolin-profiles.json")
      << R"([{"id": "old", "name": "Old one", "settings": {"dither": {"method": "atkinson"}}}])";
  ProfilesState state;
  MessageLog log;
  load_profiles(state, json.storage(), log);
  ASSERT_EQ(state.profiles.size(), 6u);
  EXPECT_EQ(state.profiles[5].id, "old");
  EXPECT_TRUE(log.empty());
  // Here the id is written out, because the name "Old one" would give "old-one" and not "old".
  EXPECT_EQ(FolderProfiles::slurp(json.folder / "vantolin-profiles.ron"),
            "[\n    (\n        name: \"Old one\",\n        id: \"old\",\n"
            "        settings: (dither: (method: atkinson)),\n    ),\n]\n");
  // The JSON file is left in place beside the new one.
  EXPECT_TRUE(std::filesystem::exists(json.folder / "vantolin-profiles.json"));
  ProfilesState again;
  load_profiles(again, json.storage(), log);
  EXPECT_EQ(again.profiles[5].settings.dither.method, DitherMethod::Atkinson);

  FolderProfiles empty{temporary_folder("empty")};
  std::ofstream(empty.folder / "vantolin-profiles.ron") << "[]\n";
  ProfilesState quiet;
  load_profiles(quiet, empty.storage(), log);
  EXPECT_EQ(ids(quiet), kBuiltinIds);
  EXPECT_TRUE(log.empty());

  FolderProfiles broken{temporary_folder("broken")};
  const std::string kept = "[(name: \"Mine\", settings: (palette: (size: 8.0, bogus: 1)))]\n";
  std::ofstream(broken.folder / "vantolin-profiles.ron") << kept;
  ProfilesState refused;
  load_profiles(refused, broken.storage(), log);
  // The log is shared by all three parts, so this also shows that the first two logged nothing.
  EXPECT_EQ(log_texts(log), std::vector<std::string>{"Could not read the profiles file: Not a field Vantolin knows: "
                                                     "`[0].settings.palette.bogus`."});
  EXPECT_FALSE(save_profiles(refused, broken.storage()).ok());
  EXPECT_EQ(FolderProfiles::slurp(broken.folder / "vantolin-profiles.ron"), kept);
}

}  // namespace
}  // namespace vantolin::core
