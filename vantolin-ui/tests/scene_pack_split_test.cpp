// Packing saved bundles into an empty folder that then opens, splitting the open one as saved, the folder
// names, and the answers to the Combine scenes dialogs.
#include "vantolin-ui/scenes/pack_split.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/busy.h"
#include "vantolin-ui/scenes/ui/scene_combine.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/panel_window.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// GoogleTest builds a new fixture for each TEST_F, so the pack list, the log and the in-memory
// disk start fresh every time. Tests drive the pack and split functions through `app` and `host`,
// then read the outcome back from `host.fs` and the log.
class ScenePackTest : public ::testing::Test {
 protected:
  // Returns the texts and empties the log, so a call sees only the lines added since the one
  // before. Some tests call it just to drop earlier lines before they check an exact list.
  std::vector<std::string> take_log() {
    std::vector<std::string> lines;
    for (const core::LogEntry& entry : app.log) lines.push_back(entry.text);
    app.log.clear();
    return lines;
  }
  // Packs whatever app.scenes.pack_list holds and keeps only the file count of the result. A
  // SceneOpening goes along because a successful pack also opens the scene it wrote.
  core::Result<std::size_t> pack(const std::string& target) {
    auto packed = pack_scenes(app.scenes, host, target, app.log, SceneOpening{app.images, core::codecless_codecs()});
    if (!packed) return core::fail(packed.error());
    return packed->files;
  }
  // A missing path throws from at() and malformed text throws from parse(), so either one fails
  // the test instead of yielding an empty manifest.
  nlohmann::json json_at(const std::string& path) {
    const Bytes& bytes = host.fs.files.at(path);
    return nlohmann::json::parse(bytes.begin(), bytes.end());
  }
  // The slash added to the folder keeps a sibling such as /out/both2 out of the list for
  // /out/both. Results are relative, so /out/both/scene.json comes back as scene.json, in the
  // order the disk's container iterates.
  std::vector<std::string> files_under(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : host.fs.files)
      if (path.starts_with(folder + "/")) out.push_back(path.substr(folder.size() + 1));
    return out;
  }
  // The opener reports nothing to the caller here, so tests that need the scene check
  // app.scenes.scene afterwards.
  void open(const std::string& path) { app.openers.scene(app, host, path); }

  // Without worker threads, the tests can check state straight after each call instead of waiting
  // for it.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST(ScenePackNames, FolderNamesAndBundleNames) {
  // Each forbidden character becomes one underscore, so the eight between x and y give eight. The
  // two bytes \xc2\x85 are one control character and give a single underscore, while the é of café
  // is kept. Trailing dots and spaces are cut, and a name with nothing left becomes "part".
  const std::pair<const char*, const char*> parts[] = {{"Arm", "Arm"},
                                                       {"a:b.", "a_b"},
                                                       {". . ..", "part"},
                                                       {"", "part"},
                                                       {"x\"*/<>?\\|y", "x________y"},
                                                       {"tab\there", "tab_here"},
                                                       {"del\x7f", "del_"},
                                                       {"c1\xc2\x85!", "c1_!"},
                                                       {"café ", "café"}};
  for (const auto& [part, folder] : parts) EXPECT_EQ(part_folder_name(part), folder) << part;
  // The name comes from the folder or archive holding scene.json, less its last extension, which
  // is why v1.2 gives v1. With no named folder above it, the file's own stem "scene" is used.
  const std::pair<const char*, const char*> bundles[] = {{"/art/robot/scene.json", "robot"},
                                                         {"/art/robot.zip/scene.json", "robot"},
                                                         {"/scene.json", "scene"},
                                                         {"scene.json", "scene"},
                                                         {"/art/v1.2/scene.json", "v1"}};
  for (const auto& [path, name] : bundles) EXPECT_EQ(bundle_name(path), name) << path;
}

TEST_F(ScenePackTest, ChoicesBecomeOneScenePathEach) {
  testing::put_tiny_bundle(host, "/art/tiny");
  testing::put_file(host, "/art/packed.zip", testing::bundle_zip(host, "/art/tiny"));
  testing::put_file(host, "/art/notes.txt", testing::text_bytes("x"));
  // A folder gets scene.json appended, while a path already naming that file, in whatever letter
  // case, is returned as written.
  EXPECT_EQ(scene_json_path(host, "/art/tiny"), "/art/tiny/scene.json");
  EXPECT_EQ(scene_json_path(host, "/art/tiny/Scene.JSON"), "/art/tiny/Scene.JSON");
  // Nothing exists at this path: the zip suffix alone, matched without regard to case, makes it
  // count as an archive that holds a scene.json.
  EXPECT_EQ(scene_json_path(host, "/art/missing.ZIP"), "/art/missing.ZIP/scene.json");
  EXPECT_EQ(scene_json_path(host, "/art/notes.txt"), "/art/notes.txt");
  // Six choices leave two entries. The first three all come to /art/tiny/scene.json, the doubled
  // slash included, and the list keeps it once. The last two have no scene.json, and neither stops
  // the others from being added.
  add_scenes_to_pack(
      app.scenes, host,
      {"/art/tiny", "/art/tiny/scene.json", "/art//tiny/scene.json", "/art/packed.zip", "/art/notes.txt", "/art/gone"},
      app.log);
  EXPECT_EQ(app.scenes.pack_list, (std::vector<std::string>{"/art/tiny/scene.json", "/art/packed.zip/scene.json"}));
  // Only the choices without a scene.json are logged; the repeated ones are dropped silently.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"Pack: /art/notes.txt has no scene.json.",
                                                  "Pack: /art/gone has no scene.json."}));
}

TEST_F(ScenePackTest, TargetsMustBeAbsoluteAndHoldNoFiles) {
  // The file lies three levels down, so /out itself holds just a folder and must still count as
  // having files.
  testing::put_file(host, "/out/deep/er/file.bin", testing::text_bytes("x"));
  (void)host.fs.create_dirs("/empty");
  // A folder that does not exist yet is as good a target as an empty one.
  EXPECT_TRUE(check_empty_folder(host, "/new/folder").ok());
  EXPECT_TRUE(check_empty_folder(host, "/empty").ok());
  EXPECT_EQ(check_empty_folder(host, "/out").error(),
            "/out already has files: pick an empty folder (nothing is overwritten).");
  EXPECT_EQ(check_empty_folder(host, "out").error(), "\"out\" is not an absolute path");
  EXPECT_EQ(check_empty_folder(host, "").error(), "\"\" is not an absolute path");
  // A file where the folder should be cannot be listed: its error, not "empty".
  testing::put_file(host, "/plain", testing::text_bytes("x"));
  EXPECT_FALSE(check_empty_folder(host, "/plain").ok());

  // Refused before any bundle is read: a missing bundle would fail otherwise.
  EXPECT_EQ(pack("/anywhere").error(), "Add scenes to pack first.");
  // The list now has an entry, so the "Add scenes" refusal no longer applies and the target check
  // can be reached.
  app.scenes.pack_list = {"/nowhere/scene.json"};
  EXPECT_EQ(pack("/out").error(), "/out already has files: pick an empty folder (nothing is overwritten).");
  // /fresh passes the folder check, so this error comes from the missing bundle. The target must
  // not have been created by then.
  EXPECT_EQ(pack("/fresh").error().find("already"), std::string::npos);
  EXPECT_EQ(host.fs.kind("/fresh"), FileSystem::Kind::Missing);
}

// The quad mesh with its bounds, by which a bundle is placed side by side.
std::string with_bounds(std::string manifest) {
  // The match includes the mesh entry's closing brace, which the replacement puts back after the
  // bounds. If the fixture's text changed so that it was not found, replace() would throw
  // std::out_of_range.
  const std::string mesh = R"("material":"paint"})";
  manifest.replace(manifest.find(mesh), mesh.size(), R"("material":"paint","bounds":{"min":[-1,-1,0],"max":[1,1,0]}})");
  return manifest;
}

TEST_F(ScenePackTest, TwoBundlesPackSideBySideAndOpen) {
  testing::put_tiny_bundle(host, "/art/left", with_bounds(testing::tiny_manifest()));
  testing::put_tiny_bundle(host, "/art/right", with_bounds(testing::tiny_manifest("other")));
  add_scenes_to_pack(app.scenes, host, {"/art/left", "/art/right"}, app.log);
  // Taken before the pack so that the later check can show the generation rising by exactly one,
  // meaning one scene was opened.
  const std::uint64_t generation = app.scenes.scene_generation;
  const core::Result<std::size_t> packed = pack("/out/both");
  ASSERT_TRUE(packed.ok()) << packed.error();
  // The target was empty before, so everything under it was written by this pack and must match
  // the reported count.
  EXPECT_EQ(*packed, files_under("/out/both").size());
  const nlohmann::json manifest = json_at("/out/both/scene.json");
  ASSERT_EQ(manifest["roots"].size(), 2u);
  std::vector<std::string> names;
  std::vector<double> xs;
  for (const auto& root : manifest["roots"]) {
    // Entries in "roots" are indexes into "nodes", not nodes themselves.
    const auto& node = manifest["nodes"][root.get<std::size_t>()];
    names.push_back(node["n"]);
    // A node may leave out "t" when it is not moved, so a missing translation is read as x = 0.
    xs.push_back(node.contains("t") ? node["t"][0].get<double>() : 0.0);
  }
  // The root empties are named after the bundles' folders and keep the order of the pack list.
  EXPECT_EQ(names, (std::vector<std::string>{"left", "right"}));
  // With bounds two units wide in x, the second bundle has to land to the right of the first. Only
  // the order is checked, not the gap.
  EXPECT_LT(xs[0], xs[1]);
  const std::vector<std::string> log = take_log();
  EXPECT_NE(
      std::find(log.begin(), log.end(), "Packed 2 scene(s) into /out/both (" + std::to_string(*packed) + " file(s))."),
      log.end());
  EXPECT_EQ(app.scenes.scene_generation, generation + 1);
  EXPECT_EQ(app.scenes.scene->folder, "/out/both");
  EXPECT_EQ(app.scenes.pack_list.size(), 2u);  // left as it was

  // The packed scene splits back into one folder per root, each one a bundle that opens.
  const auto folders = split_scene_bundle(app.scenes, host, "/parts", app.log);
  ASSERT_TRUE(folders.ok()) << folders.error();
  EXPECT_EQ(folders->folders, (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(take_log().back(), "Split both into 2 scene(s) under /parts: left, right.");
  for (const std::string& folder : folders->folders) {
    // Opening each folder shows that a part carries its own files and does not lean on the packed
    // bundle.
    open("/parts/" + folder);
    ASSERT_TRUE(app.scenes.scene);
    EXPECT_EQ(app.scenes.scene->folder, "/parts/" + folder);
    EXPECT_EQ(app.scenes.scene->bundle.meshes.size(), 1u);
  }
}

// Four roots whose names make clashing or unsafe folders.
std::string four_roots() {
  std::string nodes, roots;
  // "Arm" and "arm" would be the same folder on a disk that ignores case. "a:b." needs its
  // characters replaced, and ". ." has nothing usable left.
  const char* names[] = {"Arm", "arm", "a:b.", ". ."};
  for (int i = 0; i < 4; ++i) {
    // The comma goes before every entry but the first, which keeps the JSON valid. For i = 1 this
    // adds ,{"i":1,"n":"arm","type":"mesh","mesh":"quad"} and the roots so far read 0,1.
    nodes += std::string(i ? "," : "") + R"({"i":)" + std::to_string(i) + R"(,"n":")" + names[i] +
             R"(","type":"mesh","mesh":"quad"})";
    roots += std::string(i ? "," : "") + std::to_string(i);
  }
  // All four nodes share one mesh, whose material uses one texture. Each part therefore needs
  // three files: the mesh, the texture and its scene.json. The test of failing writes counts on
  // this.
  return R"({"manifestVersion":9,"sceneName":"four","assets":{"meshes":[{"id":"quad","file":"quad.qesh",)"
         R"("material":"paint"}],"materials":[{"id":"paint","textureSlots":[{"kind":"diffuse","texture":"tex"}]}],)"
         R"("textures":[{"id":"tex","path":"tex.zorb","embedded":true}]},"nodes":[)" +
         nodes + R"(],"roots":[)" + roots + "]}";
}

TEST_F(ScenePackTest, SplitFolderNamesNeverClash) {
  testing::put_tiny_bundle(host, "/art/four", four_roots());
  open("/art/four");
  ASSERT_TRUE(app.scenes.scene);
  // Descriptions show the names as the scene has them; the changes for folder names come only with
  // the split.
  EXPECT_EQ(describe_scene_parts(app.scenes, host).value(), (std::vector<std::string>{"Arm", "arm", "a:b.", ". ."}));
  // The parts are read once per opened scene.
  host.fs.files.erase("/art/four/scene.json");
  EXPECT_TRUE(describe_scene_parts(app.scenes, host).ok());
  // Put back so that the split has the complete bundle on disk again.
  testing::put_file(host, "/art/four/scene.json", testing::text_bytes(four_roots()));
  // Marking the mesh as unsaved is enough to call up the warning; no real edit is needed.
  app.scenes.scene->edits.unsaved_meshes.insert("quad");
  // Drops what opening the scene logged, so that front() below is the split's own first line.
  take_log();
  const auto folders = split_scene_bundle(app.scenes, host, "/split", app.log);
  ASSERT_TRUE(folders.ok()) << folders.error();
  // "arm" gets the suffix _2 because "Arm" is already taken when case is ignored.
  EXPECT_EQ(folders->folders, (std::vector<std::string>{"Arm", "arm_2", "a_b", "part"}));
  EXPECT_EQ(take_log().front(), "Split: the scene as saved is split; its unsaved edits are not in the parts.");
  for (const char* f : {"Arm", "arm_2", "a_b", "part"})
    EXPECT_TRUE(host.fs.files.contains("/split/" + std::string(f) + "/scene.json")) << f;
  // The first split filled /split, so repeating it is refused by the same check that guards
  // packing.
  EXPECT_EQ(split_scene_bundle(app.scenes, host, "/split", app.log).error(),
            "/split already has files: pick an empty folder (nothing is overwritten).");
}

TEST_F(ScenePackTest, WhatCannotSplit) {
  const char* needs = "Open a scene bundle (with its scene.json) to split it.";
  EXPECT_EQ(describe_scene_parts(app.scenes, host).error(), needs);
  testing::put_file(host, "/lone/quad.qesh", testing::quad_qesh());
  // A lone mesh file does open as a scene, but it has no scene.json to split by, so the answer is
  // the same as with nothing open.
  open("/lone/quad.qesh");
  ASSERT_TRUE(app.scenes.scene);
  EXPECT_EQ(describe_scene_parts(app.scenes, host).error(), needs);
  EXPECT_EQ(split_scene_bundle(app.scenes, host, "/out", app.log).error(), needs);
  testing::put_tiny_bundle(host, "/art/tiny");
  open("/art/tiny");
  EXPECT_EQ(split_scene_bundle(app.scenes, host, "/out", app.log).error(),
            "The scene has only one part: nothing to split.");
  // Both refused splits named /out, and neither may leave an empty folder behind.
  EXPECT_EQ(host.fs.kind("/out"), FileSystem::Kind::Missing);
}

TEST_F(ScenePackTest, FilesNamedOutsideTheBundleAreNeverCarriedOut) {
  // The mesh file climbs out of its bundle; a file sits beside the bundle's folder.
  testing::put_tiny_bundle(host, "/art/sly", testing::tiny_manifest("sly"));
  std::string manifest = testing::tiny_manifest("sly");
  // 9 is the length of "quad.qesh", so exactly that name is swapped for the climbing path.
  manifest.replace(manifest.find("quad.qesh"), 9, "../secret.qesh");
  testing::put_file(host, "/art/sly/scene.json", testing::text_bytes(manifest));
  // The climbing path leads to a file that really exists, so the outcome does not hinge on it
  // being missing.
  testing::put_file(host, "/art/secret.qesh", testing::quad_qesh());
  testing::put_tiny_bundle(host, "/art/fine");
  // Set directly, since this test is about packing and not about how choices are added.
  app.scenes.pack_list = {"/art/sly/scene.json", "/art/fine/scene.json"};
  const std::vector<std::string> before = files_under("/art");
  // The pack may succeed or be refused; the checks below hold either way, so the result is not
  // asserted.
  const core::Result<std::size_t> packed = pack("/art/out");
  std::vector<std::string> after = files_under("/art");
  // The pack's own output is left out, so the comparison shows whether any file appeared or
  // vanished elsewhere under /art.
  std::erase_if(after, [](const std::string& p) { return p.starts_with("out/"); });
  EXPECT_EQ(after, before);
  for (const std::string& f : files_under("/art/out")) EXPECT_EQ(f.find(".."), std::string::npos) << f;
  if (packed) EXPECT_FALSE(host.fs.files.contains("/art/out/../secret.qesh"));
}

TEST_F(ScenePackTest, RepliesGoToTheRequestThatAsked) {
  testing::put_tiny_bundle(host, "/art/tiny");
  // Stands in for the dialog's answer: the id says which request it belongs to, and an empty list
  // means the dialog was cancelled.
  auto reply = [&](std::uint64_t id, std::vector<std::filesystem::path> chosen) {
    on_scene_pack_reply(app.scenes, id, chosen, host, app.log, SceneOpening{app.images, core::codecless_codecs()});
  };
  app.scenes.pack_request = ScenePackRequest{7, ScenePackKind::Add};
  // A stored request alone makes the scenes busy, until a reply clears it.
  EXPECT_TRUE(scenes_busy(app.scenes));
  reply(8, {"/art/tiny"});  // another request: dropped, and the stored one with it
  EXPECT_FALSE(app.scenes.pack_request);
  EXPECT_TRUE(app.scenes.pack_list.empty());
  app.scenes.pack_request = ScenePackRequest{9, ScenePackKind::Add};
  reply(9, {});  // cancelled
  EXPECT_TRUE(app.scenes.pack_list.empty());
  app.scenes.pack_request = ScenePackRequest{10, ScenePackKind::Add};
  reply(10, {"/art/tiny"});
  EXPECT_EQ(app.scenes.pack_list, std::vector<std::string>{"/art/tiny/scene.json"});
  take_log();
  testing::put_file(host, "/full/x", testing::text_bytes("x"));
  // The list still holds /art/tiny from the Add above, so this Pack gets as far as the folder
  // check.
  app.scenes.pack_request = ScenePackRequest{11, ScenePackKind::Pack};
  reply(11, {"/full"});
  app.scenes.pack_request = ScenePackRequest{12, ScenePackKind::Split};
  // /full has files as well, yet the logged reason is the missing scene: a split looks at the open
  // scene before the folder.
  reply(12, {"/full"});
  EXPECT_EQ(take_log(),
            (std::vector<std::string>{"Pack: /full already has files: pick an empty folder (nothing is overwritten).",
                                      "Split: Open a scene bundle (with its scene.json) to split it."}));
  // Each reply above cleared its request, the failed ones included, so nothing keeps the scenes
  // busy.
  EXPECT_FALSE(scenes_busy(app.scenes));
}

}  // namespace
}  // namespace vantolin::ui

namespace vantolin::ui {
namespace {

TEST_F(ScenePackTest, CombineSectionListsAsksAndSplits) {
  testing::put_tiny_bundle(host, "/art/left");
  app.scenes.pack_list = {"/art/left/scene.json"};
  // The section is drawn from `app` by reference, so later changes to the pack list, the mode or
  // the open scene show up the next time the panel is drawn.
  testing::PanelWindow panel([&] { combine_scenes_section(app.scenes, host); });
  std::string text = panel.texts();
  for (const char* piece :
       {"Combine scenes", "Pack", "Split", "each a root empty named after its folder", "× left", "Add scenes…",
        "side by side", "at the origin", "Leave out", "cameras", "lights", "Pack 1 scene(s) into…"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
  EXPECT_EQ(text.find("Add the open scene"), std::string::npos);  // nothing open

  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"combine scenes", "Add scenes…"})));
  ASSERT_TRUE(app.scenes.pack_request);
  EXPECT_EQ(app.scenes.pack_request->kind, ScenePackKind::Add);
  ASSERT_FALSE(host.requests.empty());
  const auto* files = std::get_if<dialog::PickFiles>(&host.requests.back());
  ASSERT_TRUE(files);
  EXPECT_EQ(files->title, "Add scenes to pack");
  // Replies are matched by id, so the dialog must carry the one that was stored or its answer
  // would be dropped.
  EXPECT_EQ(files->id, app.scenes.pack_request->id);
  EXPECT_EQ(files->filters, (std::vector<FileFilter>{{"Scene bundle", {"json", "zip"}}}));

  // No reply has been delivered for the Add request, so it is still stored; this click replaces
  // it.
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"combine scenes", "Pack 1 scene(s) into…"})));
  EXPECT_EQ(app.scenes.pack_request->kind, ScenePackKind::Pack);
  EXPECT_EQ(std::get<dialog::PickFolder>(host.requests.back()).title, "Pack the scenes into folder");

  // Split: the open scene's parts as saved.
  open("/art/left");
  app.scenes.combine_mode = SceneCombineMode::Split;
  text = panel.texts();
  EXPECT_NE(text.find("The open scene has one part: nothing to split."), std::string::npos) << text;
  EXPECT_NE(text.find("Reset transform"), std::string::npos);
  // The single part does not stop the button from asking for a folder; it is split_scene_bundle
  // that refuses such a scene.
  ASSERT_TRUE(panel.click(testing::PanelWindow::id({"combine scenes", "Split into…"})));
  EXPECT_EQ(app.scenes.pack_request->kind, ScenePackKind::Split);
  EXPECT_EQ(std::get<dialog::PickFolder>(host.requests.back()).title, "Split the scene into folder");
}

}  // namespace
}  // namespace vantolin::ui

namespace vantolin::ui {
namespace {

// The fake host's disk, whose writes fail from the given one on.
class FailingStaging final : public testing::MemoryStaging {
 public:
  // The counter is held by reference because a new staging object is made for each bundle, while
  // the allowance must run on across all of them.
  FailingStaging(const testing::MemoryFileSystem& fs, int& writes_left) : MemoryStaging(fs), left_(writes_left) {}
  core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    // With 2 left, two writes pass and the third fails. The counter keeps falling below zero, so
    // every later write fails too until a test sets it again.
    if (left_-- <= 0) return core::fail("No space left on device");
    return MemoryStaging::write(path, bytes);
  }

 private:
  int& left_;
};

// The fake host but for its bundle writes.
class FailingHost final : public Host {
 public:
  // Holds a reference only, so the inner host must outlive this one. Reads and plain writes pass
  // through to it, which lets tests look at host.fs for the results.
  explicit FailingHost(testing::FakeHost& inner) : in_(inner) {}
  core::Result<Bytes> read_file(const std::filesystem::path& p) const override { return in_.read_file(p); }
  core::Result<void> write_file(const std::filesystem::path& p, std::span<const std::uint8_t> b) const override {
    return in_.write_file(p, b);
  }
  bool exists(const std::filesystem::path& p) const override { return in_.exists(p); }
  core::Result<void> write_new_file(const std::filesystem::path& p, std::span<const std::uint8_t> b) const override {
    return in_.write_new_file(p, b);
  }
  void show_dialog(const DialogRequest& r) override { in_.show_dialog(r); }
  core::Result<std::optional<std::string>> read_profiles() const override { return in_.read_profiles(); }
  core::Result<void> write_profiles(std::string_view t) const override { return in_.write_profiles(t); }
  core::Result<std::vector<FolderEntry>> read_dir(const std::filesystem::path& p) const override {
    return in_.read_dir(p);
  }
  bool is_dir(const std::filesystem::path& p) const override { return in_.is_dir(p); }
  std::optional<std::filesystem::path> recipe_root(const std::filesystem::path& p) const override {
    return in_.recipe_root(p);
  }
  std::optional<std::string> stored_recipe(const std::filesystem::path& p) const override {
    return in_.stored_recipe(p);
  }
  std::optional<std::string> archive_error(const std::filesystem::path& p) const override {
    return in_.archive_error(p);
  }
  std::string now() const override { return in_.now(); }
  bool can_quit() const override { return false; }
  void quit() override {}
  McpControl* mcp() override { return nullptr; }
  core::Result<void> write_bundle_files(const std::filesystem::path& folder,
                                        std::span<const BundleFile> files) const override {
    // Uses the shared staging routine over the inner host's disk, so the clean-up under test is
    // the routine's own and only the writes are made to fail.
    return write_staged_files(FailingStaging(in_.fs, writes_left), folder, files);
  }
  // Mutable because write_bundle_files is const yet has to use up the count. At its starting value
  // of 0 the very first write fails.
  mutable int writes_left = 0;

 private:
  testing::FakeHost& in_;
};

TEST_F(ScenePackTest, AWriteFailingPartWayLeavesNoHalfFolder) {
  testing::put_tiny_bundle(host, "/art/four", four_roots());
  open("/art/four");
  ASSERT_TRUE(app.scenes.scene);
  FailingHost failing(host);
  // The sixth write is the one that fails, which is the last file of the second part.
  failing.writes_left = 5;  // the first part's three files, then two of the second's
  const auto split = split_scene_bundle(app.scenes, failing, "/split", app.log);
  ASSERT_FALSE(split.ok());
  EXPECT_TRUE(split.error().starts_with("could not write ")) << split.error();
  // The part written before stays whole; nothing of the one that failed is left, not even its stage.
  std::vector<std::string> left = files_under("/split");
  EXPECT_EQ(left, (std::vector<std::string>{"Arm/quad.qesh", "Arm/scene.json", "Arm/tex.zorb"}));
  for (const std::string& dir : host.fs.dirs) EXPECT_EQ(dir.find("staging"), std::string::npos) << dir;
  // When the first part fails, the folder the split made for its parts goes as well.
  failing.writes_left = 2;
  const auto none = split_scene_bundle(app.scenes, failing, "/art/split", app.log);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "could not write tex.zorb: No space left on device");
  EXPECT_EQ(host.fs.kind("/art/split"), testing::MemoryFileSystem::Kind::Missing);

  app.scenes.pack_list = {"/art/four/scene.json"};
  // One packed bundle also takes more than two writes, so this fails part way as well and must
  // leave no target folder.
  failing.writes_left = 2;
  const auto packed =
      pack_scenes(app.scenes, failing, "/packed", app.log, SceneOpening{app.images, core::codecless_codecs()});
  ASSERT_FALSE(packed.ok());
  EXPECT_EQ(host.fs.kind("/packed"), testing::MemoryFileSystem::Kind::Missing);
  EXPECT_EQ(app.scenes.scene->folder, "/art/four");  // nothing opened
}

}  // namespace
}  // namespace vantolin::ui
