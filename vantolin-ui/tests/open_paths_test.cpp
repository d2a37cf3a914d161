// Tests of classifying paths by name and of what opening them reports when nothing opens.
#include "vantolin-ui/app/open_paths.h"

#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/memory_budget.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/recipe/folder_files.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/recording_openers.h"

namespace vantolin::ui {
namespace {

// Only the name is passed in, so the result cannot depend on what is on disk. Endings match in any
// letter case, while a bare "png" without its dot matches nothing. ".png" still counts as an
// image, which std::filesystem's extension() would not give, as it treats a leading dot as part of
// the stem. "a.zip" has no kind although open_paths opens archives, so archives have to be told
// apart outside this function.
TEST(FileKind, ByTheLowerCasedName) {
  struct Case {
    const char* name;
    std::optional<FileKind> kind;
  };
  const Case cases[] = {
      {"scene.json", FileKind::Scene},
      {"Scene.JSON", FileKind::Scene},
      {"scene.json.bak", std::nullopt},
      {"a.png", FileKind::Image},
      {"A.PNG", FileKind::Image},
      {"a.tga", FileKind::Image},
      {"a.jpg", FileKind::Image},
      {"a.jpeg", FileKind::Image},
      {"a.webp", FileKind::Image},
      {"a.zorb", FileKind::Image},
      {"a.hdr", FileKind::Image},
      {"a.exr", FileKind::Image},
      {"m.glb", FileKind::Model},
      {"m.GLB", FileKind::Model},
      {"m.qesh", FileKind::Scene},
      {"m.gltf", std::nullopt},
      {"notes.txt", std::nullopt},
      {"png", std::nullopt},
      {".png", FileKind::Image},
      {"a.", std::nullopt},
      {"", std::nullopt},
      {"a.zip", std::nullopt},
      {"other.json", std::nullopt},
  };
  // The name is streamed so that a failing row can be told from the others.
  for (const Case& c : cases) EXPECT_EQ(file_kind(c.name), c.kind) << c.name;
}

// Runs open_paths with the openers that start_with_workspaces leaves in the App, so the messages
// compared here are the real ones users read. gtest builds a new fixture for each test, so
// workspace and log changes do not carry over.
class OpenPathsTest : public ::testing::Test {
 protected:
  // Clears the log first, so the returned lines come from this call alone. A line at another level
  // fails the test but is still returned, which keeps the indexes of the later lines right.
  std::vector<std::string> open(std::vector<std::filesystem::path> paths) {
    app.log.clear();
    opened = open_paths(app, host, paths);
    std::vector<std::string> lines;
    for (const core::LogEntry& entry : app.log) {
      EXPECT_EQ(entry.level, core::LogLevel::Error) << entry.text;
      lines.push_back(entry.text);
    }
    return lines;
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  // Starts at a count no test here expects, so a 0 seen afterwards must have come from open_paths.
  std::size_t opened = 99;
};

// Eight paths fail at different stages: bytes that are present but not decodable, a folder without
// a scene, an unknown ending, files that are missing, and a damaged archive. One line per path, in
// the order given, shows that a failure does not stop the paths after it.
TEST_F(OpenPathsTest, EveryPathIsReportedInOrderAndNothingOpens) {
  host.fs.files["/art/a.png"] = {1};
  host.fs.files["/art/m.glb"] = {1};
  host.fs.files["/art/broken.zip"] = {1, 2, 3};
  host.fs.dirs.insert("/art/bundle");
  // Begins away from Scenes, so that the last check proves a switch took place.
  app.workspace = Workspace::Sheets;
  const std::vector<std::string> lines = open({"/art/a.png", "/art/m.glb", "/art/bundle", "/art/notes.txt",
                                               "/art/gone.png", "/art/gone.glb", "/art/scene.json", "/art/broken.zip"});
  EXPECT_EQ(opened, 0u);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "a.png is not an image this tool reads — PNG, TGA, JPEG, WebP or ZORB.");
  EXPECT_EQ(lines[1], "m.glb: not a usable GLB (no mesh geometry)");
  EXPECT_EQ(lines[2], "No scene.json in /art/bundle — that directory is not an exported scene bundle.");
  EXPECT_EQ(lines[3],
            "notes.txt is not a file Vantolin opens — PNG, TGA, JPEG, WebP, .zorb, .glb, a scene or a .zip of one.");
  // rfind with position 0 tests for a prefix. The reason after the colon is left open here, and is
  // printed when the check fails.
  EXPECT_EQ(lines[4].rfind("Could not read /art/gone.png: ", 0), 0u) << lines[4];
  EXPECT_EQ(lines[5].rfind("Couldn't read gone.glb: ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6], "No such file or directory");  // the folder of /art/scene.json is not there
  EXPECT_EQ(lines[7].rfind("broken.zip could not be opened: ", 0), 0u) << lines[7];
  // Nothing opened; a folder or scene still makes Scenes current before its opener runs.
  EXPECT_EQ(app.workspace, Workspace::Scenes);
}

// An empty list must still return a count: 0 replaces the 99 the fixture starts with, and the log
// stays empty.
TEST_F(OpenPathsTest, AnEmptyListDoesNothing) {
  EXPECT_TRUE(open({}).empty());
  EXPECT_EQ(opened, 0u);
}

// The string_view stops before a literal's closing NUL, so "junk" gives exactly four bytes.
Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A GLB holding only a JSON chunk.
Bytes glb_of(std::string json) {
  while (json.size() % 4) json += ' ';
  // The JSON has been padded with spaces to a multiple of four by now, as GLB requires of its
  // chunks. Padding must come before the lengths are written, because both of them count it.
  Bytes out;
  // GLB integers are little-endian, so the low byte goes out first: the version 2 becomes 02 00 00
  // 00.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  out.insert(out.end(), {'g', 'l', 'T', 'F'});
  u32(2);
  // The total covers the 12-byte file header, the 8-byte chunk header and the padded JSON. For
  // {"meshes":[{}]} the 15 characters are padded to 16, which gives 36.
  u32(static_cast<std::uint32_t>(12 + 8 + json.size()));
  u32(static_cast<std::uint32_t>(json.size()));
  out.insert(out.end(), {'J', 'S', 'O', 'N'});
  out.insert(out.end(), json.begin(), json.end());
  return out;
}

// The mesh has no primitives and the channel is an empty object, yet both count, since inspect_glb
// goes by the number of elements listed.
const char* kAnimatedWithMesh =
    R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[]}],"animations":[{"channels":[{}],"samplers":[]}]})";
// An animation without channels does not make a file animated, so this one goes to the model
// opener alone.
const char* kEmptyChannels =
    R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[]}],"animations":[{"channels":[],"samplers":[]}]})";
const char* kAnimatedNoMesh = R"({"asset":{"version":"2.0"},"animations":[{"channels":[{}]}]})";

// Packs name and text pairs in the order given. The tests use that order to show that the scene
// chosen is not simply the first one in the archive.
Bytes archive_of(std::vector<std::pair<std::string, std::string>> members) {
  std::vector<core::ZipEntry> entries;
  for (const auto& [name, text] : members) {
    auto entry = core::ZipEntry::create(name, text_bytes(text), 0, 33);
    EXPECT_TRUE(entry.ok());
    entries.push_back(std::move(*entry));
  }
  auto out = core::write_zip(entries);
  EXPECT_TRUE(out.ok());
  return *out;
}

TEST(InspectGlb, CountsMeshesAndNonEmptyChannels) {
  struct Case {
    const char* json;
    bool readable;
    std::size_t meshes;
    bool animated;
  };
  // The last row has a number where the channel list belongs. That still reads as a GLB and simply
  // counts as not animated.
  const Case cases[] = {
      {kAnimatedWithMesh, true, 1, true},
      {kEmptyChannels, true, 1, false},
      {kAnimatedNoMesh, true, 0, true},
      {R"({"asset":{"version":"2.0"},"animations":[{"channels":7}]})", true, 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<GlbSummary> probe = inspect_glb(glb_of(c.json));
    // All rows expect a readable file, so an empty optional ends the test here, before the two
    // dereferences below.
    ASSERT_EQ(probe.has_value(), c.readable) << c.json;
    EXPECT_EQ(probe->mesh_count, c.meshes) << c.json;
    EXPECT_EQ(probe->has_animation_channels, c.animated) << c.json;
  }
  // Bytes without the GLB magic give no summary at all, which is a different answer from a summary
  // with zero meshes.
  EXPECT_FALSE(inspect_glb(text_bytes("not a glb")));
}

// Replaces the App's openers with recorders, so these tests see which opener open_paths picks, in
// what order, what it counts as opened and which workspace it leaves current. Opening files for
// real plays no part.
class OpenWithFakesTest : public ::testing::Test {
 protected:
  // The constructor body runs after all members are built, so app and fakes are ready here
  // although they are declared further down.
  OpenWithFakesTest() { fakes.install(app); }

  // Unlike the helper of the other fixture, this one does not clear the log, so tests that compare
  // the whole log clear it themselves.
  std::size_t open(std::vector<std::filesystem::path> paths) { return open_paths(app, host, paths); }
  // Puts the level's number before the text, so one comparison covers both: 0 is Info, 1 is
  // Warning and 2 is Error.
  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    for (const core::LogEntry& entry : app.log)
      lines.push_back(std::to_string(static_cast<int>(entry.level)) + " " + entry.text);
    return lines;
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  testing::RecordingOpeners fakes;
};

TEST_F(OpenWithFakesTest, EachPathGoesToItsOpenerInOrderAndTheLastOneDecides) {
  host.fs.files["/art/a.png"] = {1, 2, 3};
  // No animations are listed, so this file goes to the model opener without a clip call.
  host.fs.files["/art/m.glb"] = glb_of(R"({"meshes":[{}]})");
  host.fs.dirs.insert("/art/bundle");
  app.log.clear();
  EXPECT_EQ(open({"/art/a.png", "/art/m.glb", "/art/bundle"}), 3u);
  // The number that ends an image call is the size of the bytes handed over, 3 for the file above.
  // Images and models are followed by a recipe call for the same path, and the scene folder is
  // not.
  EXPECT_EQ(fakes.calls, (std::vector<std::string>{"image a.png /art/a.png 3", "recipe /art/a.png", "model m.glb",
                                                   "recipe /art/m.glb", "scene /art/bundle"}));
  // The image and the model each have a workspace of their own, but the folder came last, so
  // Scenes stays current.
  EXPECT_EQ(app.workspace, Workspace::Scenes);
  EXPECT_TRUE(app.log.empty());
}

TEST_F(OpenWithFakesTest, ScenesByNameAndWhatIsNotOpened) {
  host.fs.files["/art/Scene.JSON"] = {};
  host.fs.files["/art/scene.json.bak"] = {};
  app.log.clear();
  // m.QESH is not in the fake file system and still counts, because a scene is handed to its
  // opener by name, without being read first. The .bak name matches no kind and is the one path
  // left out of the 2.
  EXPECT_EQ(open({"/art/Scene.JSON", "/art/m.QESH", "/art/scene.json.bak"}), 2u);
  EXPECT_EQ(fakes.calls, (std::vector<std::string>{"scene /art/Scene.JSON", "scene /art/m.QESH"}));
  EXPECT_EQ(log(), (std::vector<std::string>{"2 scene.json.bak is not a file Vantolin opens — PNG, TGA, JPEG, WebP, "
                                             ".zorb, .glb, a scene or a .zip of one."}));
  EXPECT_EQ(app.workspace, Workspace::Scenes);
}

TEST_F(OpenWithFakesTest, AnImageThatDoesNotOpenKeepsTheWorkspaceButStillGetsItsRecipes) {
  // The recorder still notes the call but reports that the image did not open.
  fakes.images_open = false;
  app.workspace = Workspace::Sdf;
  host.fs.files["/art/a.png"] = {1};
  EXPECT_EQ(open({"/art/a.png", "/art/gone.png", "/art/gone.glb"}), 0u);
  // gone.png and gone.glb cannot be read, so no image or model call is made for them. Their recipe
  // calls come all the same: a recipe does not depend on its file having opened.
  EXPECT_EQ(fakes.calls, (std::vector<std::string>{"image a.png /art/a.png 1", "recipe /art/a.png",
                                                   "recipe /art/gone.png", "recipe /art/gone.glb"}));
  EXPECT_EQ(app.workspace, Workspace::Sdf);
}

TEST_F(OpenWithFakesTest, AnAnimatedGlbOpensInAnimationsAndItsMeshInModels) {
  host.fs.files["/art/m.glb"] = glb_of(kAnimatedWithMesh);
  // These are the lines the model opener logs. When the mesh opens they pass through at their own
  // levels, ahead of the note that the file is in both workspaces.
  fakes.model_lines = {{"m.glb: 1 mesh, 2 KB", core::LogLevel::Info}, {"m.glb: a note", core::LogLevel::Warning}};
  app.log.clear();
  // Two openers take the file, but the count is of paths, so it is 1.
  EXPECT_EQ(open({"/art/m.glb"}), 1u);
  EXPECT_EQ(fakes.calls, (std::vector<std::string>{"clip m.glb", "model m.glb", "recipe /art/m.glb"}));
  // The model call comes after the clip call and still does not take the workspace over.
  EXPECT_EQ(app.workspace, Workspace::Animations);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "0 m.glb: 1 mesh, 2 KB", "1 m.glb: a note",
                       "0 m.glb: its mesh and textures are in Models too — exporting from either writes one file with "
                       "the mesh, texture and animation results"}));
}

TEST_F(OpenWithFakesTest, AMeshThatFailsIsOneWarningWithTheLastErrorsReason) {
  struct Case {
    std::vector<core::LogEntry> lines;
    std::string warning;
  };
  // The reason is the text of the last Error, with the file's name and a following colon or space
  // removed. In the first row that is the second line, since the Info after it does not count. A
  // text without the name is kept whole, and when there is no Error a fixed phrase stands in.
  const Case cases[] = {
      {{{"m.glb: first", core::LogLevel::Error},
        {"m.glb: not a usable GLB (no mesh geometry)", core::LogLevel::Error},
        {"m.glb: later info", core::LogLevel::Info}},
       "m.glb: its mesh did not open in Models — not a usable GLB (no mesh geometry)"},
      {{{"m.glb is too large", core::LogLevel::Error}}, "m.glb: its mesh did not open in Models — is too large"},
      {{{"Out of memory", core::LogLevel::Error}}, "m.glb: its mesh did not open in Models — Out of memory"},
      {{{"m.glb: odd", core::LogLevel::Warning}}, "m.glb: its mesh did not open in Models — it could not be read"},
  };
  host.fs.files["/art/m.glb"] = glb_of(kAnimatedWithMesh);
  fakes.models_open = false;
  for (const Case& c : cases) {
    fakes.model_lines = c.lines;
    app.log.clear();
    open({"/art/m.glb"});
    // The whole log is compared, so the model opener's own lines must be gone and only the one
    // warning left.
    EXPECT_EQ(log(), (std::vector<std::string>{"1 " + c.warning}));
    // The clip did open, so a mesh that fails does not keep Animations from becoming current.
    EXPECT_EQ(app.workspace, Workspace::Animations);
  }
}

TEST_F(OpenWithFakesTest, GlbsThatAreNotBothClipAndMesh) {
  host.fs.files["/art/still.glb"] = glb_of(kEmptyChannels);
  host.fs.files["/art/walk.glb"] = glb_of(kAnimatedNoMesh);
  // inspect_glb can tell nothing about these bytes, so the file goes to the model opener, as a GLB
  // without animation does.
  host.fs.files["/art/junk.glb"] = text_bytes("junk");
  EXPECT_EQ(open({"/art/still.glb"}), 1u);
  EXPECT_EQ(app.workspace, Workspace::Models);
  // walk.glb has channels but no mesh, so it gets a clip call and no model call.
  EXPECT_EQ(open({"/art/walk.glb", "/art/junk.glb"}), 2u);
  EXPECT_EQ(fakes.calls, (std::vector<std::string>{"model still.glb", "recipe /art/still.glb", "clip walk.glb",
                                                   "recipe /art/walk.glb", "model junk.glb", "recipe /art/junk.glb"}));

  // The recorder gathers calls over several opens, so they are dropped before the second half.
  fakes.calls.clear();
  fakes.clip_error = "no usable animation";
  app.workspace = Workspace::Images;
  app.log.clear();
  host.fs.files["/art/m.glb"] = glb_of(kAnimatedWithMesh);
  // A clip that fails ends the attempt: the mesh in the same file is not offered to the model
  // opener. The recipe call is still made, the error carries the file's name, and the workspace
  // stays on Images.
  EXPECT_EQ(open({"/art/m.glb"}), 0u);
  EXPECT_EQ(fakes.calls, (std::vector<std::string>{"clip m.glb", "recipe /art/m.glb"}));
  EXPECT_EQ(log(), (std::vector<std::string>{"2 m.glb: no usable animation"}));
  EXPECT_EQ(app.workspace, Workspace::Images);
}

TEST_F(OpenWithFakesTest, ArchivesOpenTheSceneTheyHold) {
  // The scene at the root wins over the one in a folder, although that one was packed first.
  host.fs.files["/art/b.zip"] = archive_of({{"extra/scene.json", "{}"}, {"scene.json", "{}"}, {"a.png", "x"}});
  // z and a are equally deep and both shallower than a/c, so the name decides and a/scene.json is
  // opened. a/Scene.json does not add a fourth scene to the count.
  host.fs.files["/art/deep.zip"] =
      archive_of({{"z/scene.json", ""}, {"a/c/scene.json", ""}, {"a/scene.json", ""}, {"a/Scene.json", ""}});
  // With no scene.json in the archive a .qesh is taken instead, and having two of them logs no
  // warning.
  host.fs.files["/art/q.zip"] = archive_of({{"meshes/a.qesh", "q"}, {"meshes/b.QESH", "q"}});
  // Near misses: "qesh" has no dot, and scene.json.txt only begins like a scene.
  host.fs.files["/art/none.zip"] = archive_of({{"a.png", "x"}, {"qesh", "q"}, {"scene.json.txt", ""}});
  // A real folder whose name ends in .zip is searched like an archive, and the scene in its
  // subfolder is found.
  host.fs.dirs.insert("/art/art.zip");
  host.fs.dirs.insert("/art/art.zip/sub");
  host.fs.files["/art/art.zip/sub/scene.json"] = {};
  app.log.clear();
  EXPECT_EQ(open({"/art/b.zip", "/art/deep.zip", "/art/q.zip", "/art/art.zip", "/art/none.zip"}), 4u);
  // For a scene.json the opener gets the folder that holds it, which is the archive itself when
  // the scene is at the root. For a .qesh it gets the file.
  EXPECT_EQ(fakes.calls, (std::vector<std::string>{"scene /art/b.zip", "scene /art/deep.zip/a",
                                                   "scene /art/q.zip/meshes/a.qesh", "scene /art/art.zip/sub"}));
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "1 b.zip holds 2 scenes; opening scene.json. Not opened: extra/scene.json",
                       "1 deep.zip holds 3 scenes; opening a/scene.json. Not opened: z/scene.json, a/c/scene.json",
                       "2 none.zip has no scene.json and no .qesh — it is not a packed scene bundle."}));
  EXPECT_EQ(app.workspace, Workspace::Scenes);
}

// A path may lead through an archive to a member, which is then read like a file: the trailing 4
// is the length of "abcd".
TEST_F(OpenWithFakesTest, PathsInsideArchivesAndArchivesThatDoNotOpen) {
  host.fs.files["/art/p.zip"] = archive_of({{"img/a.png", "abcd"}, {"in.zip", "PK"}});
  host.fs.files["/art/bad.zip"] = text_bytes("not an archive");
  app.log.clear();
  // The image comes first and the three failures after it leave Images current. in.zip is refused
  // for where it is, before its contents matter.
  EXPECT_EQ(open({"/art/p.zip/img/a.png", "/art/gone.zip", "/art/bad.zip", "/art/p.zip/in.zip"}), 1u);
  EXPECT_EQ(fakes.calls,
            (std::vector<std::string>{"image a.png /art/p.zip/img/a.png 4", "recipe /art/p.zip/img/a.png"}));
  EXPECT_EQ(app.workspace, Workspace::Images);
  EXPECT_EQ(log(),
            (std::vector<std::string>{
                "2 gone.zip could not be opened: No such file or directory",
                "2 bad.zip could not be opened: not a zip archive (no end of central directory record)",
                "2 in.zip could not be opened: it is inside another archive, and nested archives are not opened"}));
}

TEST(ListFolderFiles, EveryFileBelowSortedWithSlashes) {
  testing::FakeHost host;
  host.fs.files["/b/z.txt"] = {};
  host.fs.files["/b/a/y.txt"] = {};
  host.fs.files["/b/a/deep/x.txt"] = {};
  host.fs.files["/b/B.txt"] = {};
  // The fake host keeps folders apart from files, so each level has to be added. /b/empty holds no
  // file and must not show up in the list.
  for (const char* dir : {"/b", "/b/a", "/b/a/deep", "/b/empty"}) host.fs.dirs.insert(dir);
  auto files = list_folder_files(host, "/b");
  ASSERT_TRUE(files.ok());
  // Sorting goes by character code over the whole relative path: "B" comes before "a", and
  // "a/deep" before "a/y".
  EXPECT_EQ(*files, (std::vector<std::string>{"B.txt", "a/deep/x.txt", "a/y.txt", "z.txt"}));
  host.fs.files["/art/x.zip"] = archive_of({{"s/scene.json", ""}, {"a.png", ""}});
  EXPECT_EQ(*list_folder_files(host, "/art/x.zip"), (std::vector<std::string>{"a.png", "s/scene.json"}));
  // A missing folder is a failed result and not an empty list.
  EXPECT_FALSE(list_folder_files(host, "/missing").ok());
}

}  // namespace
}  // namespace vantolin::ui

namespace vantolin::ui {
namespace {

// Running out of memory while one path opens fails that path, in the user's words, naming the file
// and what it needed; the paths after it still open, and app.import says the same.
TEST(OpenPathsOutOfMemory, EveryOpenPathReportsItAndGoesOn) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  testing::RecordingOpeners fakes;
  fakes.install(app);
  // Copied before the slot is overwritten, so the wrapper below can pass other files on to the
  // recorder. Fetching it from the App later would make the wrapper call itself.
  auto image_opener = app.openers.image;
  app.openers.image = [image_opener](App& app, const std::string& name, const Path& path,
                                     std::shared_ptr<const Bytes> bytes) {
    // The refused request for 3 << 30 bytes is where the message gets its figure: 3221225472 /
    // 1048576 = 3072.00 MB. The exception then leaves the opener as a failed allocation would.
    if (name == "huge.png") {
      (void)core::check_memory_for(std::uint64_t{3} << 30, "A 16384×16384 PNG");
      throw std::bad_alloc();
    }
    return image_opener(app, name, path, std::move(bytes));
  };
  host.fs.files["/art/huge.png"] = {1};
  host.fs.files["/art/small.png"] = {2};
  const std::string words =
      "huge.png could not be opened: there is not enough free memory (it needs about 3072.00 MB).";

  const std::vector<std::filesystem::path> paths = {"/art/huge.png", "/art/small.png"};
  // small.png counts although the path before it threw, so the exception has to be caught per path
  // and not around the whole list.
  EXPECT_EQ(open_paths(app, host, paths), 1u);
  ASSERT_FALSE(app.log.empty());
  EXPECT_EQ(app.log.entries()[0].text, words);
  EXPECT_EQ(app.log.entries()[0].level, core::LogLevel::Error);

  app.log.clear();
  // Runs the same file through the command queue, where the words must arrive both in the
  // command's result and in the log.
  queue_command_json(app, host, "app.import", {{"path", "/art/huge.png"}});
  const std::vector<CommandResult> finished = take_finished_commands(app);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_FALSE(finished[0].output.ok);
  // The command's name is put before the words in the result only, and the log line below stays
  // without it.
  EXPECT_EQ(finished[0].output.text, "app.import: " + words);
  EXPECT_EQ(app.log.entries()[0].text, words);
}

}  // namespace
}  // namespace vantolin::ui
