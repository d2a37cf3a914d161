// Opening scenes on a fake host: bundle folders, their files and archives, lone QESH files,
// shared textures, the confirmation before unsaved changes go, and what reaches Images.
#include "vantolin-ui/scenes/open.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/dialog_routing.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/scenes/busy.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// Drives the scene opener as the app does, on files held by a fake host. Tests put files on the
// host, call open, then read the app's state and its log.
class SceneOpenTest : public ::testing::Test {
 protected:
  void open(const std::string& path) { app.openers.scene(app, host, path); }
  // Empties the log as it reads it, so a later call returns just the lines written since. Call it
  // before the step under test to drop earlier lines.
  std::vector<std::string> take_log() {
    std::vector<std::string> lines;
    for (const core::LogEntry& entry : app.log) lines.push_back(entry.text);
    app.log.clear();
    return lines;
  }
  // Dereferences without a check, so assert that app.scenes.scene is set before using it.
  const OpenScene& scene() const { return *app.scenes.scene; }
  std::size_t images_in(const std::string& group) const {
    std::size_t n = 0;
    for (const ImageEntry& e : app.images.entries) n += e.group == group;
    return n;
  }

  // Without worker threads the results of opening can be checked as soon as open returns, with
  // nothing to wait for.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(SceneOpenTest, ABundleFolderOpensWithItsTextureInImages) {
  testing::put_tiny_bundle(host, "/b/tiny");
  open("/b/tiny");
  ASSERT_TRUE(app.scenes.scene);
  // The whole log is compared, so an extra, missing or reordered line fails. The bundle's own
  // lines come before those about its texture being loaded into Images.
  EXPECT_EQ(take_log(), (std::vector<std::string>{
                            "Opening /b/tiny",
                            "tiny: 1 mesh(es), 1 texture(s), 1 node(s), manifest v9",
                            "This scene has no ambient light of its own; the Ambient slider is using neutral white so "
                            "the model stays readable",
                            "Loaded tex.zorb — 16×8, 34 B.",
                            "tex.zorb: kept its own 4-colour palette (it arrived indexed).",
                            "tiny: 1 texture(s) — 1 editable in Images",
                        }));
  EXPECT_EQ(scene().folder, "/b/tiny");
  EXPECT_EQ(scene().name, "tiny");
  EXPECT_EQ(scene().files, (std::vector<std::string>{"quad.qesh", "scene.json", "tex.zorb"}));
  EXPECT_EQ(app.scenes.scene_generation, 1u);
  EXPECT_FALSE(app.scenes.generated_manifest);
  ASSERT_EQ(scene().draw_meshes.size(), 1u);
  EXPECT_EQ(scene().draw_meshes.at("quad")->mesh->triangleCount, 2u);
  ASSERT_EQ(scene().draw_textures.size(), 1u);
  const SceneTextureDraw& texture = scene().draw_textures.at("tex");
  EXPECT_EQ(texture.width, 16u);
  EXPECT_EQ(texture.height, 8u);
  // Four bytes per pixel: 16 × 8 × 4 = 512.
  EXPECT_EQ(texture.pixels->size(), 16u * 8u * 4u);
  // Meshes and textures must not share a draw id, even though they are kept in separate maps.
  EXPECT_NE(texture.id, scene().draw_meshes.at("quad")->id);

  ASSERT_EQ(app.scenes.texture_links.size(), 1u);
  const SceneTextureLink& link = app.scenes.texture_links[0];
  EXPECT_EQ(link.usage, "paint · diffuse");
  EXPECT_FALSE(link.note);
  ASSERT_TRUE(link.image);
  // The link holds an id, not a pointer, so the image has to be looked up, and the lookup may come
  // back null.
  const ImageEntry* image = find_image(app.images, *link.image);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->name, "tex.zorb");
  // The group name is "scene:" plus the folder the scene was opened from. The tests below count a
  // scene's images by that name.
  EXPECT_EQ(image->group, "scene:/b/tiny");
  ASSERT_TRUE(image->origin);
  EXPECT_EQ(image->origin->first, "tiny");
  EXPECT_EQ(image->origin->second, "paint · diffuse");
  EXPECT_EQ(app.scenes.texture_hash, 1u);  // nothing shows from Images until the group is re-made
  EXPECT_FALSE(scenes_busy(app.scenes));
}

TEST_F(SceneOpenTest, ItsSceneJsonATextureInItAndItsZipOpenTheSameBundle) {
  testing::put_tiny_bundle(host, "/b/tiny");
  testing::put_file(host, "/b/tiny.zip", testing::bundle_zip(host, "/b/tiny"));
  // A file inside the bundle leads to its folder, while an archive is itself the folder of the
  // scene it holds, so the expected group for it is "scene:/b/tiny.zip".
  for (const std::string path : {"/b/tiny/scene.json", "/b/tiny/tex.zorb", "/b/tiny.zip"}) {
    const std::string folder = path.ends_with(".zip") ? path : "/b/tiny";
    open(path);
    ASSERT_TRUE(app.scenes.scene) << path;
    EXPECT_EQ(scene().folder, folder) << path;
    EXPECT_EQ(scene().bundle.meshes.size(), 1u) << path;
    EXPECT_EQ(scene().draw_textures.size(), 1u) << path;
    ASSERT_EQ(app.scenes.texture_links.size(), 1u) << path;
    EXPECT_TRUE(app.scenes.texture_links[0].image) << path;
    // The scene before went, and its textures with it.
    EXPECT_EQ(app.images.entries.size(), 1u) << path;
    EXPECT_EQ(images_in("scene:" + folder), 1u) << path;
  }
  // The generation goes up by one for each scene that opens, also when the same folder is opened
  // again.
  EXPECT_EQ(app.scenes.scene_generation, 3u);
}

TEST_F(SceneOpenTest, LoneQeshFilesByTheirName) {
  // The extension is matched without regard to case and must end the name, with at least one
  // character before the dot. So "x.QeSh" passes, while ".qesh", "robotqesh" and "robot.qesh.zip"
  // don't.
  const struct {
    const char* name;
    bool qesh;
  } names[] = {{"Robot.QESH", true},      {"a.qesh", true}, {"x.QeSh", true},     {".qesh", false},
               {"robot.qesh.zip", false}, {"..", false},    {"robotqesh", false}, {"robot.qes", false}};
  for (const auto& n : names) EXPECT_EQ(is_qesh_file_name(n.name), n.qesh) << n.name;

  testing::put_file(host, "/q/Robot.QESH", testing::quad_qesh());
  open("/q/Robot.QESH");
  ASSERT_TRUE(app.scenes.scene);
  const std::vector<std::string> log = take_log();
  ASSERT_GE(log.size(), 2u);
  // A lone file is logged as its folder, an arrow and its name, where a bundle's line shows the
  // folder alone.
  EXPECT_EQ(log[0], "Opening /q → Robot.QESH");
  EXPECT_EQ(scene().name, "Robot");
  EXPECT_EQ(scene().folder, "/q");
  // Just the opened file belongs to the scene. Its folder is recorded, but other files there would
  // not be listed.
  EXPECT_EQ(scene().files, (std::vector<std::string>{"Robot.QESH"}));
  EXPECT_EQ(scene().draw_meshes.size(), 1u);
  // A lone mesh has no scene.json, so opening writes a manifest for it and keeps the text. For a
  // real bundle this stays empty, as checked further down.
  ASSERT_TRUE(app.scenes.generated_manifest);
  EXPECT_NE(app.scenes.generated_manifest->find("Robot.QESH"), std::string::npos);
  EXPECT_NE(app.scenes.generated_manifest->find("3.10.0"), std::string::npos);

  // The dot first: not a QESH file, so its folder must be a bundle.
  testing::put_file(host, "/r/.qesh", testing::quad_qesh());
  open("/r/.qesh");
  EXPECT_EQ(take_log(),
            (std::vector<std::string>{"No scene.json in /r — that directory is not an exported scene bundle."}));
  // A bundle's archive named like a QESH file is a bundle.
  testing::put_tiny_bundle(host, "/b/tiny");
  testing::put_file(host, "/b/robot.qesh.zip", testing::bundle_zip(host, "/b/tiny"));
  open("/b/robot.qesh.zip");
  EXPECT_EQ(scene().folder, "/b/robot.qesh.zip");
  EXPECT_FALSE(app.scenes.generated_manifest);

  // A file that is not QESH fails with the reader's words, and the open scene stays.
  testing::put_file(host, "/q/bad.qesh", {1, 2, 3});
  take_log();
  open("/q/bad.qesh");
  const std::vector<std::string> bad = take_log();
  // The second line is the reader's own message. Its wording isn't pinned here, just that one line
  // follows the opening line.
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(bad[0], "Opening /q → bad.qesh");
  EXPECT_EQ(scene().folder, "/b/robot.qesh.zip");
}

TEST_F(SceneOpenTest, WhatIsNotABundleIsRefusedAndTheOpenSceneStays) {
  testing::put_tiny_bundle(host, "/b/tiny");
  open("/b/tiny");
  take_log();
  // The bundle sits one level below the folder that will be opened. Opening looks for scene.json
  // in the folder itself and doesn't search the folders under it.
  testing::put_tiny_bundle(host, "/b/outer/inner");
  // This folder does have a scene.json, so it passes the first check and is refused later, when
  // the manifest is read. That is why it logs an "Opening" line and the other two don't.
  testing::put_file(host, "/b/broken/scene.json", testing::text_bytes("{\"manifestVersion\":8}"));
  open("/b/outer");
  open("/b/missing");
  open("/b/broken");
  const std::vector<std::string> log = take_log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "No scene.json in /b/outer — that directory is not an exported scene bundle.");
  EXPECT_EQ(log[1], "No scene.json in /b — that directory is not an exported scene bundle.");  // its folder
  EXPECT_EQ(log[2], "Opening /b/broken");
  EXPECT_TRUE(log[3].starts_with("manifestVersion 8")) << log[3];
  EXPECT_EQ(scene().folder, "/b/tiny");
  // Failed openings don't count: the generation still stands at 1 from /b/tiny, and that scene's
  // image is still in place.
  EXPECT_EQ(app.scenes.scene_generation, 1u);
  EXPECT_EQ(images_in("scene:/b/tiny"), 1u);
}

// A bundle at /assets/scenes/town whose textures are shared, at the given paths.
std::string shared_manifest(const std::vector<std::string>& paths) {
  // Builds the lists of textures and of slots side by side. The path at index i gets the id "s"
  // plus i and a diffuse slot naming that id, so a test can tell from the index which texture a
  // log line is about.
  std::string textures, slots;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string escaped;
    // A backslash has to be doubled to survive inside a JSON string. Quotes and control characters
    // are not escaped, so the given paths must not contain them.
    for (char c : paths[i]) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    textures += (i ? "," : "") + ("{\"id\":\"s" + std::to_string(i) + "\",\"path\":\"" + escaped + "\"}");
    slots += (i ? "," : "") + ("{\"kind\":\"diffuse\",\"texture\":\"s" + std::to_string(i) + "\"}");
  }
  // A shared texture is given by "path". One material, brick, uses them all, and the single node
  // draws with it.
  return R"({"manifestVersion":9,"sceneName":"town","assets":{"meshes":[{"id":"quad","file":"quad.qesh"}],)"
         R"("materials":[{"id":"brick","textureSlots":[)" +
         slots + R"(]}],"textures":[)" + textures + R"(]},"nodes":[{"n":"q","mesh":"quad","mat":"brick"}]})";
}

TEST_F(SceneOpenTest, SharedTexturesAreFoundUnderTheNearestAncestorHoldingThemAll) {
  testing::put_file(host, "/assets/scenes/town/scene.json",
                    testing::text_bytes(shared_manifest({"shared/brick.zorb"})));
  testing::put_file(host, "/assets/scenes/town/quad.qesh", testing::quad_qesh());
  // The path shared/brick.zorb exists under /assets but not under /assets/scenes or the bundle
  // itself, so the search has to climb two levels from town.
  testing::put_file(host, "/assets/shared/brick.zorb", testing::zorb_16x8());
  open("/assets/scenes/town");
  ASSERT_TRUE(app.scenes.scene);
  const std::vector<std::string> log = take_log();
  // The root is reported right after the opening line, before anything about the textures
  // themselves.
  EXPECT_EQ(log[1], "Shared textures resolved against /assets");
  EXPECT_EQ(scene().bundle.textures.size(), 1u);
  ASSERT_EQ(app.scenes.texture_links.size(), 1u);
  // A shared texture is not the bundle's to re-make: it is not opened in Images.
  EXPECT_EQ(app.scenes.texture_links[0].note,
            "shared at the assets root — saving a bundle does not write files other scenes use");
  EXPECT_FALSE(app.scenes.texture_links[0].image);
  // The texture is drawn with the scene but locked for editing, so Images stays empty and the
  // summary counts it as locked.
  EXPECT_TRUE(app.images.entries.empty());
  EXPECT_EQ(log.back(), "town: 1 texture(s) — 0 editable in Images, 1 locked");
}

TEST_F(SceneOpenTest, SharedPathsThatCouldLeaveTheirRootRejectEveryRoot) {
  // The lists cover a leading slash or backslash, a drive letter, and ".." with both kinds of
  // separator. One unsuitable path rejects the roots for its whole list, so the harmless ok.zorb
  // goes unresolved along with its neighbour.
  const std::vector<std::vector<std::string>> lists = {
      {"/shared/brick.zorb"},
      {"\\shared\\brick.zorb"},
      {"c:shared/brick.zorb"},
      {"../town/brick.zorb"},
      {"shared\\..\\..\\brick.zorb"},
      {"ok.zorb", "shared/../brick.zorb"},
      // Under different ancestors: no one root holds both.
      {"near.zorb", "far.zorb"},
  };
  // These files lie where a plain join would land. From the bundle folder,
  // "shared\..\..\brick.zorb" would come out at /assets/scenes/brick.zorb, which exists, so a
  // missing texture here means the path was refused and not that no file was there.
  for (const std::string file :
       {"/assets/scenes/town/brick.zorb", "/assets/brick.zorb", "/assets/scenes/brick.zorb", "/shared/brick.zorb",
        "/assets/scenes/town/ok.zorb", "/assets/far.zorb", "/assets/scenes/near.zorb"})
    testing::put_file(host, file, testing::zorb_16x8());
  testing::put_file(host, "/assets/scenes/town/quad.qesh", testing::quad_qesh());
  for (const auto& paths : lists) {
    // The manifest is replaced for each list and the same folder opened again, while the mesh and
    // the planted textures stay as they are.
    testing::put_file(host, "/assets/scenes/town/scene.json", testing::text_bytes(shared_manifest(paths)));
    open("/assets/scenes/town");
    ASSERT_TRUE(app.scenes.scene) << paths[0];
    std::vector<std::string> expected;
    // One line is expected per texture, in manifest order, with the path as written and not as it
    // was escaped for JSON.
    for (std::size_t i = 0; i < paths.size(); ++i)
      expected.push_back("Shared texture 's" + std::to_string(i) + "' (" + paths[i] +
                         ") is not under any parent of this bundle; materials using it render untextured");
    std::vector<std::string> reported;
    // Other lines are passed over, since opening also logs about the scene itself.
    for (const std::string& line : take_log())
      if (line.starts_with("Shared texture")) reported.push_back(line);
    EXPECT_EQ(reported, expected) << paths[0];
    EXPECT_TRUE(scene().bundle.textures.empty()) << paths[0];
  }
}

TEST_F(SceneOpenTest, ATexturePathLeavingTheBundleIsNeitherReadNorOpened) {
  // The path leads from /b/tiny to /b/secret/tex.zorb, which is put on the host below. The texture
  // is therefore missing because of its path and not for want of a file.
  testing::put_tiny_bundle(host, "/b/tiny", testing::tiny_manifest("tiny", "../secret/tex.zorb"));
  testing::put_file(host, "/b/secret/tex.zorb", testing::zorb_16x8());
  open("/b/tiny");
  ASSERT_TRUE(app.scenes.scene);
  EXPECT_TRUE(scene().bundle.textures.empty());
  EXPECT_TRUE(app.scenes.texture_links.empty());
  EXPECT_TRUE(app.images.entries.empty());

  // The reader refuses it outright, and serves the generated manifest and pending files first.
  const std::optional<std::string> manifest = std::string("{}");
  // Stands in for an open scene with a file not yet saved. The reader gets pointers to it and to
  // the manifest text, so both must live as long as the reader is used.
  OpenScene held;
  held.pending_files["tex.zorb"] = {7};
  const SceneBundleReader reader(host, "/b/tiny", &manifest, &held);
  // A path must be relative and not empty. Even /b/tiny/tex.zorb, which lies inside the bundle, is
  // refused for being absolute, and backslashes and drive letters are treated like their
  // forward-slash forms.
  for (const char* path : {"../secret/tex.zorb", "/b/tiny/tex.zorb", "\\x", "c:x", "a\\..\\..\\x", ""}) {
    auto read = reader.read(path);
    ASSERT_FALSE(read) << path;
    EXPECT_EQ(read.error(), std::string("Refusing to read outside the bundle: ") + path);
  }
  // The host has a scene.json and a tex.zorb of its own in this folder, so getting "{}" and the
  // single byte 7 shows that the text and the pending file win over the disk.
  EXPECT_EQ(reader.read("scene.json").value(), testing::text_bytes("{}"));
  EXPECT_EQ(reader.read("tex.zorb").value(), (core::BundleBytes{7}));
  EXPECT_EQ(reader.read("quad.qesh").value(), testing::quad_qesh());
  // A leading "./" stays inside the bundle and is accepted, reading the same file as the plain
  // name.
  EXPECT_EQ(reader.read("./quad.qesh").value(), testing::quad_qesh());
}

TEST_F(SceneOpenTest, AmbientLightOfItsOwnSilencesTheNeutralWhiteNote) {
  const std::string note =
      "This scene has no ambient light of its own; the Ambient slider is using neutral white so the model stays "
      "readable";
  // Ambient colours that are entirely zero count as having none. A single component of 0.01 is
  // enough to silence the note.
  const struct {
    const char* ambient;
    bool noted;
  } cases[] = {{"", true},
               {R"(,"ambient":{"skyColor":[0,0,0],"groundColor":[0,0,0]})", true},
               {R"(,"ambient":{"skyColor":[0,0,0],"groundColor":[0,0,0.01]})", false}};
  for (const auto& c : cases) {
    testing::put_tiny_bundle(host, "/b/tiny", testing::tiny_manifest("tiny", "tex.zorb", c.ambient));
    open("/b/tiny");
    const std::vector<std::string> log = take_log();
    EXPECT_EQ(std::find(log.begin(), log.end(), note) != log.end(), c.noted) << c.ambient;
  }
}

// A scene's textures clamp at the edge, so a face whose UVs tile its texture shows the texture's edge
// pixels stretched: opening says so, naming the mesh, where the plain-looking face is seen. UVs
// within 0–1, or a mesh drawn without a texture, say nothing.
TEST_F(SceneOpenTest, AMeshWhoseUvsLeaveItsTextureIsNamedOnOpening) {
  const std::string note =
      "quad: its UVs run outside 0–1, but a scene's textures clamp at the edge: its faces show the texture's edge "
      "pixels stretched, not the texture repeated";
  qesh::QeshModel tiling = core::testing::qesh_quad_grid(1, 1);
  // The grid's own UVs run from 0 to 1, so multiplying them by 6 spreads them to 6 and leaves the
  // shape of the mesh alone.
  for (float& v : std::get<qesh::F32Values>(tiling.loopAttributes.get("UV")->values)) v *= 6;
  const Bytes tiled = qesh::write_qesh(tiling).value();
  std::string untextured = testing::tiny_manifest();
  const std::string slots = R"("textureSlots":[{"kind":"diffuse","texture":"tex"}])";
  // Relies on the slots being written in the fixture exactly as in the text above. If that text
  // changes there, find returns npos and replace throws instead of quietly testing the textured
  // case twice.
  untextured.replace(untextured.find(slots), slots.size(), R"("textureSlots":[])");
  const struct {
    const char* what;
    Bytes mesh;
    std::string manifest;
    bool noted;
  } cases[] = {{"UVs within 0–1", testing::quad_qesh(), testing::tiny_manifest(), false},
               {"UVs to 6, textured", tiled, testing::tiny_manifest(), true},
               {"UVs to 6, untextured", tiled, untextured, false}};
  for (const auto& c : cases) {
    testing::put_tiny_bundle(host, "/b/tiny", c.manifest);
    // Has to come after put_tiny_bundle, which puts a quad.qesh of its own that would overwrite
    // this one.
    testing::put_file(host, "/b/tiny/quad.qesh", c.mesh);
    open("/b/tiny");
    ASSERT_TRUE(app.scenes.scene) << c.what;
    // Searches app.log directly because the level is checked too, and take_log hands back just the
    // texts.
    const auto said =
        std::find_if(app.log.begin(), app.log.end(), [&](const core::LogEntry& e) { return e.text == note; });
    EXPECT_EQ(said != app.log.end(), c.noted) << c.what;
    if (said != app.log.end()) {
      EXPECT_EQ(said->level, core::LogLevel::Warning);
    }
    // Clears the log before the next case, which would otherwise find the note left by this one.
    take_log();
  }
}

TEST_F(SceneOpenTest, UnsavedChangesAreAskedAboutFirst) {
  testing::put_tiny_bundle(host, "/b/tiny");
  testing::put_tiny_bundle(host, "/b/other", testing::tiny_manifest("other"));
  open("/b/tiny");
  // The state an edit would leave behind is set by hand: a mesh marked unsaved and edited, and a
  // file waiting to be written.
  app.scenes.scene->edits.unsaved_meshes.insert("quad");
  app.scenes.scene->pending_files["new.zorb"] = {1, 2};
  app.scenes.scene->edits.edited_meshes.insert("quad");
  take_log();

  // With unsaved changes this call does no more than ask. The opening itself waits in
  // pending_dialog until the matching answer arrives.
  open("/b/other");
  ASSERT_EQ(host.requests.size(), 1u);
  // Points into host.requests, which grows when the next question is asked, so it is used just up
  // to that open. The second question's id is copied out instead.
  const auto* ask = std::get_if<dialog::Confirm>(&host.requests[0]);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->title, "Open another scene?");
  EXPECT_EQ(ask->message, "tiny has unsaved changes.");
  EXPECT_EQ(ask->detail, "Opening another scene discards them. Save Scene As first to keep them.");
  EXPECT_EQ(ask->confirm_label, "Discard and Open");
  // Scene questions are numbered from 1ULL << 40: this one gets that plus 1 and the next one plus
  // 2, so an answer to an earlier question can't be taken for a later one.
  EXPECT_EQ(ask->id, (1ULL << 40) + 1);
  EXPECT_TRUE(scenes_busy(app.scenes));
  EXPECT_TRUE(app.requests->awaits(ask->id));
  // Sends the reply through the app's own dialog routing, so the matching of ids is tested along
  // with what the answer does.
  const auto answer = [&](std::uint64_t id, bool yes) { route_dialog_reply(app, host, dialog::Confirmed{id, yes}); };

  // An answer to another request is not this one's.
  app.requests->record(ask->id + 1);
  answer(ask->id + 1, true);
  // The foreign id was recorded as awaited and answered with yes, yet the question must still be
  // pending under its own id and the old scene still open.
  const auto* waiting = std::get_if<scene_dialog::ConfirmOpen>(&app.scenes.pending_dialog);
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->id, ask->id);
  EXPECT_EQ(scene().folder, "/b/tiny");

  // Cancel: everything of the old scene stays, and nothing is logged.
  answer(ask->id, false);
  // Cancelling has to clear the pending question too. Otherwise the scenes would stay busy after
  // the user chose to keep working.
  EXPECT_FALSE(scenes_busy(app.scenes));
  EXPECT_EQ(scene().folder, "/b/tiny");
  EXPECT_EQ(scene().edits.unsaved_meshes, (std::set<std::string>{"quad"}));
  EXPECT_EQ(scene().pending_files.at("new.zorb"), (core::BundleBytes{1, 2}));
  EXPECT_EQ(images_in("scene:/b/tiny"), 1u);
  EXPECT_TRUE(take_log().empty());

  // Asked again with the next id; this time it goes ahead.
  open("/b/other");
  ASSERT_EQ(host.requests.size(), 2u);
  const std::uint64_t second = std::get<dialog::Confirm>(host.requests[1]).id;
  EXPECT_EQ(second, (1ULL << 40) + 2);
  answer(second, true);
  EXPECT_EQ(scene().folder, "/b/other");
  // The new scene starts without the old one's pending files, so they can't end up written into
  // /b/other.
  EXPECT_TRUE(scene().pending_files.empty());
  EXPECT_EQ(images_in("scene:/b/tiny"), 0u);
  // The group itself has to go along with its images, or an empty group would be left behind.
  EXPECT_FALSE(app.images.groups.contains("scene:/b/tiny"));
  EXPECT_EQ(images_in("scene:/b/other"), 1u);

  // Edited since opening but saved: no question.
  mark_scene_saved(*app.scenes.scene);
  // Set after saving, so the scene counts as edited with nothing unsaved. The question depends on
  // unsaved work, so the number of requests stays at two and /b/tiny opens at once.
  app.scenes.scene->material_edits = true;
  open("/b/tiny");
  EXPECT_EQ(host.requests.size(), 2u);
  EXPECT_EQ(scene().folder, "/b/tiny");
}

}  // namespace
}  // namespace vantolin::ui
