// scene.keys, scene.reduce and scene.play on the skinned strip; scene.pack, scene.parts and scene.split on
// bundles of a fake host, through their handlers.
#include "vantolin-ui/commands/scenes/scene_pack_commands.h"

#include <gtest/gtest.h>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/history.h"
#include "vantolin-ui/scenes/store.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/scene_anim_fixture.h"

namespace vantolin::ui {
namespace {

// Calls the command handlers directly with JSON arguments, as the console would after parsing, and
// compares the text they answer with. The scenes, files and options live in the app and the fake
// host.
class ScenePackCommandsTest : public ::testing::Test {
 protected:
  void open(const std::string& path) { app.openers.scene(app, host, path); }
  // The answer, or "error: " and the failure.
  std::string run(CommandHandler handler, const nlohmann::json& args = nlohmann::json::object()) {
    // An outcome is finished, failed or still running. The last comes back as "not finished", so a
    // command that unexpectedly waits fails the comparison instead of hanging the test.
    CommandOutcome outcome = handler(app, host, args);
    if (auto* ok = std::get_if<CommandOutcome::Done>(&outcome.value)) return ok->output.text;
    if (auto* no = std::get_if<CommandOutcome::Failed>(&outcome.value)) return "error: " + no->message;
    return "not finished";
  }
  // When there is no line break, find returns npos and substr gives the whole text.
  std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
};

TEST_F(ScenePackCommandsTest, WithoutAScene) {
  const std::string none = "error: no scene is open — app.import a bundle's scene.json or its folder first";
  // Three handlers share the message that tells the user how to open a scene. Parts and split have
  // their own, since they need a bundle with its scene.json.
  for (CommandHandler h : {scene_keys_command, scene_reduce_command, scene_play_command}) EXPECT_EQ(run(h), none);
  const std::string needs = "error: Open a scene bundle (with its scene.json) to split it.";
  EXPECT_EQ(run(scene_parts_command), needs);
  EXPECT_EQ(run(scene_split_command, {{"dir", "/out"}}), needs);
}

TEST_F(ScenePackCommandsTest, KeysReduceAndUndo) {
  testing::put_anim_bundle(host, "/b/rig");
  open("/b/rig");
  const std::string keys = run(scene_keys_command);
  EXPECT_EQ(keys, "rig — 1 animated mesh(es):\n  strip — 3 bones, 60 frames, 3 clip(s); 300 keys, 2.9 KB");

  // The translation of 80 is clamped to 50 mm. The rotation isn't given, so its default of 0.25°
  // is used and shows in the first line.
  const std::string reduced = run(scene_reduce_command, {{"translation", 80}});
  EXPECT_EQ(first_line(reduced), "Within 50 mm and 0.25°:");
  EXPECT_TRUE(reduced.ends_with("\nscene.undo takes it back; scene.save writes it.")) << reduced;
  EXPECT_NE(reduced.find("\n  strip: 300 → "), std::string::npos) << reduced;
  EXPECT_EQ(app.scenes.key_translation_mm, 50);
  ASSERT_TRUE(app.scenes.last_key_reduction);
  EXPECT_EQ(app.scenes.last_key_reduction->first, "strip");
  // After a reduction the listing still knows how many keys the mesh had when opened, 300, beside
  // the current count.
  EXPECT_NE(run(scene_keys_command).find("(300 as opened)"), std::string::npos);
  // The same tolerances again: the same answer and still one step.
  EXPECT_EQ(run(scene_reduce_command), reduced);
  // Without arguments the second reduction used the stored tolerances. It started again from the
  // animation as opened, so it reports "300 → " again, and it added no step because nothing
  // changed.
  EXPECT_EQ(app.scenes.scene->edits.undo.size(), 1u);
  ASSERT_TRUE(step_scene_history(*app.scenes.scene, true));
  // One undo restores the listing exactly, without the "as opened" remark.
  EXPECT_EQ(run(scene_keys_command), keys);

  // Tolerances are stored before the mesh is checked; a still mesh is no animated mesh.
  EXPECT_EQ(run(scene_reduce_command, {{"rotation", -3}, {"mesh", "quad"}}),
            "error: no animated mesh \"quad\" — scene.keys lists them");
  // -3 is clamped to 0 and kept, although the command then failed on the mesh name.
  EXPECT_EQ(app.scenes.key_rotation_deg, 0);
  // 99 is clamped to 10°, and the text "5" is not a number, so the translation stays at 50. The 27
  // counts bytes, not characters: the degree sign takes two in UTF-8.
  EXPECT_EQ(run(scene_reduce_command, {{"rotation", 99}, {"translation", "5"}}).substr(0, 27),
            "Within 50 mm and 10°:\n  st");
}

TEST_F(ScenePackCommandsTest, PlayPicksMeshClipAndFrame) {
  testing::put_anim_bundle(host, "/b/rig");
  open("/b/rig");
  // Starts on another tab, so the check after the loop shows that playing switches to Scenes.
  app.workspace = Workspace::Images;
  struct Case {
    nlohmann::json args;
    std::string answer;
  };
  // The cases run in order on one app and build on each other: "+1" steps on from what was played
  // before. The first has null arguments, not an empty object. A frame inside the clip's range is
  // taken as it stands, so 25 stays 25 in walk. One below the range counts from the clip's start,
  // so 10 gives 20 + 10 = 30, and -5 is held at the start, 20. Stopping ignores the mesh name.
  const Case cases[] = {
      {{}, "Playing strip: idle (0–19, loops), 0.667 s, its animation."},
      {{{"clip", "all"}}, "Playing strip: whole timeline (0–59, loops), 2 s, its animation."},
      {{{"clip", "+1"}}, "Playing strip: walk (20–39, loops), 0.667 s, its animation."},
      {{{"clip", "walk"}, {"frame", 10}}, "Paused strip on frame 30 of walk (20–39, loops), its animation."},
      {{{"clip", "walk"}, {"frame", 25}}, "Paused strip on frame 25 of walk (20–39, loops), its animation."},
      {{{"clip", "walk"}, {"frame", -5}}, "Paused strip on frame 20 of walk (20–39, loops), its animation."},
      {{{"clip", "wave"}, {"frame", 2.5}}, "Paused strip on frame 42.5 of wave (40–59, holds), its animation."},
      {{{"clip", "99"}}, "error: strip has no clip \"99\" — its clips: idle, walk, wave"},
      {{{"mesh", "quad"}}, "error: no animated mesh \"quad\" — scene.keys lists them"},
      {{{"stop", true}, {"mesh", "nothing"}}, "Stopped: every mesh is at rest."},
  };
  for (const Case& c : cases) EXPECT_EQ(run(scene_play_command, c.args), c.answer) << c.args.dump();
  EXPECT_FALSE(app.scenes.playback);  // stopped last
  EXPECT_EQ(app.workspace, Workspace::Scenes);

  ASSERT_EQ(run(scene_play_command, {{"clip", "walk"}, {"frame", 10}}).substr(0, 6), "Paused");
  // Giving a frame pauses on it. Playing again without one sets the playback going, as checked
  // below.
  EXPECT_FALSE(app.scenes.playback->playing);
  // Reduces the mesh during playback. The next play then uses the reduced keys unless asOpened
  // asks for the earlier ones.
  run(scene_reduce_command, {{"translation", 5}, {"rotation", 2}});
  EXPECT_TRUE(run(scene_play_command).ends_with(", the reduced animation."));
  EXPECT_TRUE(run(scene_play_command, {{"asOpened", true}}).ends_with(", the animation as opened."));
  EXPECT_TRUE(app.scenes.playback->as_opened);
  EXPECT_TRUE(app.scenes.playback->playing);

  // A failure leaves the playback and the tab alone.
  app.workspace = Workspace::Images;
  // Lookup gives a const mesh, but the scene itself isn't const, so the cast may be used to take
  // parts away from the mesh in place.
  core::BundleMesh& strip = const_cast<core::BundleMesh&>(*find_scene_mesh(*app.scenes.scene, "strip"));
  strip.model.cornerAttributes = {};
  EXPECT_EQ(run(scene_play_command), "error: strip can't play: it has no bone weights, so the game draws it unskinned");
  strip.model.skeleton.reset();
  // The weights are still gone as well, so this answer shows that the skeleton is checked first.
  EXPECT_EQ(run(scene_play_command), "error: strip can't play: it has no skeleton");
  EXPECT_TRUE(app.scenes.playback->as_opened);
  EXPECT_EQ(app.workspace, Workspace::Images);
  // Without clips and animation the mesh no longer counts as animated. Listing then answers
  // plainly, as there is nothing to list, while playing and reducing fail.
  strip.model.clips.clear();
  strip.model.animation.reset();
  EXPECT_EQ(run(scene_play_command), "error: rig has no animated meshes");
  EXPECT_EQ(run(scene_keys_command), "rig has no animated meshes.");
  EXPECT_EQ(run(scene_reduce_command), "error: this scene has no animated meshes");
}

TEST_F(ScenePackCommandsTest, PackPartsAndSplit) {
  testing::put_tiny_bundle(host, "/art/a");
  testing::put_tiny_bundle(host, "/art/b", testing::tiny_manifest("b"));
  testing::put_tiny_bundle(host, "/art/c", testing::tiny_manifest("c"));
  EXPECT_EQ(run(scene_pack_command, {{"dir", "/out"}}), "error: Add scenes to pack first.");
  app.scenes.pack_list = {"/old/scene.json"};
  // The list given replaces the panel's; options are stored even when the pack then fails.
  testing::put_file(host, "/full/x", testing::text_bytes("x"));
  // The scene list is split at ";" and "|", trimmed and stripped of blank entries, where the wide
  // space U+3000 counts as blank too. A folder gets "/scene.json" added, and a path that already
  // ends in it stays as it is.
  EXPECT_EQ(run(scene_pack_command, {{"dir", "/full"},
                                     {"scenes", " /art/a ;| \u3000 |/art/b/scene.json;/art/c"},
                                     {"gap", 25},
                                     {"sideBySide", false},
                                     {"dropLights", true}}),
            "error: /full already has files: pick an empty folder (nothing is overwritten).");
  EXPECT_EQ(app.scenes.pack_list,
            (std::vector<std::string>{"/art/a/scene.json", "/art/b/scene.json", "/art/c/scene.json"}));
  // The gap of 25 is clamped to 10, and the -1 further down to 0.
  EXPECT_EQ(app.scenes.pack_options.gap, 10);
  EXPECT_FALSE(app.scenes.pack_options.side_by_side);
  EXPECT_TRUE(app.scenes.pack_options.drop_lights);
  // No scenes are given here, so the panel's list from the call before is left in place.
  run(scene_pack_command, {{"dir", "/full"}, {"gap", -1}, {"sideBySide", "yes"}});
  EXPECT_EQ(app.scenes.pack_options.gap, 0);
  EXPECT_FALSE(app.scenes.pack_options.side_by_side);  // a string is no boolean

  // Takes /art/c off the list, which leaves a and b to be packed without a scenes argument.
  app.scenes.pack_list.pop_back();
  const std::string packed = run(scene_pack_command, {{"dir", "/out/ab"}});
  EXPECT_TRUE(packed.starts_with("Packed 2 scene(s) into /out/ab (")) << packed;
  EXPECT_TRUE(packed.ends_with(" file(s)), and opened it.")) << packed;
  // Packing opened the new bundle, so parts now lists the scenes it was made from.
  EXPECT_EQ(run(scene_parts_command), "2 part(s)\n  a\n  b");

  // Over unsaved changes the opening asks first, and the answer says so.
  app.scenes.scene->edits.unsaved_meshes.insert("quad");
  EXPECT_TRUE(run(scene_pack_command, {{"dir", "/out/again"}})
                  .ends_with("; it opens once the question in the window is answered."));
  // Drops the unanswered question, so it isn't left pending for the split below. The scene still
  // open is the one in /out/ab.
  app.scenes.pending_dialog = std::monostate{};

  EXPECT_EQ(run(scene_split_command, {{"dir", "/parts"}, {"resetTransform", true}}),
            "Split into 2 scene(s) under /parts: a, b.");
  EXPECT_TRUE(app.scenes.split_options.reset_transform);
  EXPECT_TRUE(host.fs.files.contains("/parts/b/scene.json"));
  // A relative folder is refused, as there is no directory it could sensibly be taken from.
  EXPECT_EQ(run(scene_split_command, {{"dir", "relative/parts"}}), "error: \"relative/parts\" is not an absolute path");
}

// A bundle asked for that is not there is named, and nothing is packed without it.
TEST_F(ScenePackCommandsTest, PackNamesTheBundleThatIsMissing) {
  testing::put_tiny_bundle(host, "/art/a");
  app.scenes.pack_list = {"/art/a/scene.json"};
  // The check runs before anything is stored or written, so a wrong path costs the user neither
  // the panel's list nor a half-made folder.
  EXPECT_EQ(run(scene_pack_command, {{"dir", "/out"}, {"scenes", "/nonexistent"}}),
            "error: /nonexistent has no scene.json.\nNothing was packed.");
  // The missing bundles are gathered and reported together, one per line. /art is a real folder
  // but has no scene.json itself, so it is named as well.
  EXPECT_EQ(run(scene_pack_command, {{"dir", "/out"}, {"scenes", "/art/a|/art/none|/art"}}),
            "error: /art/none has no scene.json.\n/art has no scene.json.\nNothing was packed.");
  EXPECT_FALSE(host.fs.dirs.contains("/out"));
  // Compare PackPartsAndSplit, where the named bundles exist and the list is replaced even though
  // the pack then fails on its folder.
  EXPECT_EQ(app.scenes.pack_list, std::vector<std::string>{"/art/a/scene.json"}) << "the panel's list is kept";
}

// A split that stops at a part it cannot write says which parts are already written.
TEST_F(ScenePackCommandsTest, SplitStoppedPartWaySaysWhatItWrote) {
  testing::put_tiny_bundle(host, "/art/a");
  testing::put_tiny_bundle(host, "/art/b", testing::tiny_manifest("b"));
  run(scene_pack_command, {{"dir", "/ab"}, {"scenes", "/art/a|/art/b"}});
  int before = host.fs.writes;
  // A full split to another folder measures how many writes one part takes. It is asserted,
  // because the failure point below is worked out from it.
  ASSERT_EQ(run(scene_split_command, {{"dir", "/whole"}}), "Split into 2 scene(s) under /whole: a, b.");
  // Both parts come from the same fixture and differ in name, so half the writes belong to each.
  const int per_part = (host.fs.writes - before) / 2;
  before = host.fs.writes;
  // If the counter stood at 20 and a part took 3 writes, the first part would use 21 to 23 and
  // write 24 would fail.
  host.fs.fail_at_write = before + per_part + 1;  // the first file of the second part
  const std::string answer = run(scene_split_command, {{"dir", "/half"}});
  // rfind with position 0 matches at the very start or not at all, so this is a prefix check. The
  // file's name follows and is left open.
  EXPECT_EQ(answer.rfind("error: could not write ", 0), 0u) << answer;
  EXPECT_TRUE(answer.ends_with(" — 1 of 2 part(s) written under /half: a")) << answer;
  EXPECT_TRUE(host.fs.files.contains("/half/a/scene.json"));
}

// A mesh file that climbs out of its bundle is left out of the packed scene, and both the answer and
// the log say so; the written scene.json names no file outside its folder.
TEST_F(ScenePackCommandsTest, PackLeavesOutAMeshOutsideItsBundle) {
  std::string manifest = testing::tiny_manifest("a");
  // The 9 is the length of "quad.qesh". From /art/a the new path climbs to /escape.qesh, which is
  // put on the host below, so the mesh is left out for where it lies and not for being absent.
  manifest.replace(manifest.find("quad.qesh"), 9, "../../escape.qesh");
  testing::put_tiny_bundle(host, "/art/a", manifest);
  testing::put_tiny_bundle(host, "/art/b", testing::tiny_manifest("b"));
  testing::put_file(host, "/escape.qesh", testing::quad_qesh());
  const std::string note = "a: mesh ../../escape.qesh lies outside its bundle, so it is left out";
  // One bad mesh doesn't stop the pack: the command still succeeds, and the note follows on a line
  // of its own.
  EXPECT_EQ(run(scene_pack_command, {{"dir", "/out"}, {"scenes", "/art/a|/art/b"}}),
            "Packed 2 scene(s) into /out (3 file(s)), and opened it.\n" + note);
  bool logged = false;
  // The log has the same words with "Pack: " in front, as a warning. Both text and level must
  // match on a single entry.
  for (const core::LogEntry& entry : app.log)
    logged = logged || (entry.text == "Pack: " + note && entry.level == core::LogLevel::Warning);
  EXPECT_TRUE(logged);
  const Bytes& written = host.fs.files.at("/out/scene.json");
  const std::string text(written.begin(), written.end());
  // The raw text is searched instead of the parsed fields, so the path would be found wherever it
  // turned up in the manifest.
  EXPECT_EQ(text.find("escape"), std::string::npos) << text;
  EXPECT_EQ(text.find(".."), std::string::npos) << text;
  EXPECT_NE(text.find(R"("file":"quad.qesh")"), std::string::npos) << "b's mesh is carried";
}

// A mesh whose file was not read (gone, or no regular file) is left out of a pack and of a split, and the
// answer names it: the packed scene.json never names a file the folder lacks, nor one file twice.
TEST_F(ScenePackCommandsTest, PackAndSplitLeaveOutAMeshThatWasNotRead) {
  testing::put_tiny_bundle(host, "/art/a", testing::tiny_manifest("a"));
  // Removed after the bundle was put, so the manifest still names a file that the host no longer
  // has.
  host.fs.files.erase("/art/a/quad.qesh");
  testing::put_tiny_bundle(host, "/art/b", testing::tiny_manifest("b"));
  const std::string note = "a: mesh quad.qesh was not read, so it is left out";
  EXPECT_EQ(run(scene_pack_command, {{"dir", "/out"}, {"scenes", "/art/a|/art/b"}}),
            "Packed 2 scene(s) into /out (3 file(s)), and opened it.\n" + note);
  const Bytes& written = host.fs.files.at("/out/scene.json");
  const nlohmann::json manifest = nlohmann::json::parse(written.begin(), written.end());
  // Both bundles name a mesh "quad" in "quad.qesh". Since a's is left out, b's keeps its id and
  // file name, and one entry is written.
  ASSERT_EQ(manifest["assets"]["meshes"].size(), 1u);
  EXPECT_EQ(manifest["assets"]["meshes"][0]["id"], "quad");
  EXPECT_EQ(host.fs.files.at("/out/quad.qesh"), testing::quad_qesh());
  // Node 1 comes from a: it stays in the scene but loses its mesh reference, which would otherwise
  // pick up b's mesh of the same id. Node 3 is b's and still names "quad".
  EXPECT_FALSE(manifest["nodes"][1].contains("mesh")) << manifest["nodes"][1].dump();
  EXPECT_EQ(manifest["nodes"][3]["mesh"], "quad");

  // put_tiny_bundle supplies quad.qesh but no gone.qesh, so the second mesh can't be read.
  testing::put_tiny_bundle(
      host, "/art/two",
      R"({"manifestVersion":9,"sceneName":"two","assets":{"meshes":[)"
      R"({"id":"quad","file":"quad.qesh"},{"id":"gone","file":"gone.qesh"}]},)"
      R"("nodes":[{"n":"kept","type":"mesh","mesh":"quad"},{"n":"lost","type":"mesh","mesh":"gone"}]})");
  open("/art/two");
  ASSERT_TRUE(app.scenes.scene);
  // The node whose mesh is missing still becomes a part of its own, so two scenes are written and
  // the note says what the second one lacks.
  EXPECT_EQ(run(scene_split_command, {{"dir", "/parts"}}),
            "Split into 2 scene(s) under /parts: kept, lost.\ntwo: mesh gone.qesh was not read, so it is left out");
  const Bytes& lost = host.fs.files.at("/parts/lost/scene.json");
  // The part is called "lost" and its mesh "gone", so finding "gone" in the text could only come
  // from a leftover mesh reference.
  EXPECT_EQ(std::string(lost.begin(), lost.end()).find("gone"), std::string::npos);
}

TEST(SceneCommandRows, SixRowsInOrder) {
  std::vector<std::string> names;
  for (const CommandSpec& row : scene_pack_commands()) {
    names.push_back(row.name);
    EXPECT_FALSE(row.console_only);
    // An argument is required exactly when it is named "dir". Everything else has a default or a
    // stored value to fall back on.
    for (const ArgSpec& a : row.args) EXPECT_EQ(a.required, a.name == "dir") << row.name << " " << a.name;
  }
  // The order is compared too, so adding or moving a command means changing this list.
  EXPECT_EQ(names, (std::vector<std::string>{"scene.keys", "scene.reduce", "scene.play", "scene.pack", "scene.parts",
                                             "scene.split"}));
}

}  // namespace
}  // namespace vantolin::ui
