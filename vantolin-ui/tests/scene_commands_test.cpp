// The scene texture, diffuse, material, undo and redo commands as the script and MCP call them.
#include "vantolin-ui/commands/scenes/scene_commands.h"

#include "vantolin-ui/commands/registry/image_target.h"
#include "vantolin-ui/tests/command_rig.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// Material 1, "paint", is on the quad and sets its own shininess and diffuse texture. Material 2,
// "stone", gives an id and nothing else and is on no mesh, so whatever is read from it before an
// edit is a default. The tests rely on this order when they name materials by number.
constexpr const char* kTwoMaterials =
    R"({"manifestVersion":9,"sceneName":"two","assets":{"meshes":[{"id":"quad","file":"quad.qesh","material":"paint"}],)"
    R"("materials":[{"id":"paint","shininess":20,"textureSlots":[{"kind":"diffuse","texture":"tex"}]},{"id":"stone"}],)"
    R"("textures":[{"id":"tex","path":"tex.zorb","embedded":true}]},"nodes":[{"i":0,"n":"quad","type":"mesh","mesh":"quad"}],"roots":[0]})";

class SceneCommandsTest : public testing::CommandRig {
 protected:
  // Puts the bundle on the fake host and opens it through the app's own scene opener. The wait()
  // has to follow before a test reads app.scenes.scene, which the helpers below dereference
  // unchecked.
  void open_two() {
    testing::put_tiny_bundle(host, "/b/two", kTwoMaterials);
    app.openers.scene(app, host, "/b/two");
    wait();
  }
  // Reads the second material, "stone", out of the open manifest and not out of a command's
  // answer, so a test can tell that an edit or an undo reached the document. It needs an open
  // scene and a key that exists, because both are dereferenced.
  std::string material_value(const std::string& key) {
    const auto& m = app.scenes.scene->bundle.document.manifest.materials[1];
    return material_value_text(core::material_field_value(m, *core::material_field_by_key(key)));
  }
};

// Undo and redo are read with text() and not failure(): an empty history is an ordinary answer,
// even with no scene open.
TEST_F(SceneCommandsTest, WithoutASceneTheyFailAndUndoSaysThereIsNothing) {
  // The dash is spelled as its three UTF-8 bytes. The space after \x94 has to stay: a hex escape
  // takes in every hex digit that follows, and the "a" of "app" is one.
  for (const char* name : {"scene.textures", "scene.material"})
    EXPECT_EQ(failure(name), "no scene is open \xE2\x80\x94 app.import a bundle's scene.json or its folder first");
  EXPECT_EQ(text("scene.undo"), "Nothing to undo.");
  EXPECT_EQ(text("scene.redo"), "Nothing to redo.");
}

TEST_F(SceneCommandsTest, MaterialValuesAreParsedByKindAndUndoable) {
  open_two();
  struct Case {
    std::string key, value, error;
  };
  // One refused value for each way of going wrong: out of range, not a number, too few colour
  // parts, a negative part, an enum word in the wrong case, a switch word with a leading space,
  // and no value. Set against the accepted "YES" below, " yes" shows that switch words ignore case
  // but are not trimmed.
  for (const Case& c : {Case{"shininess", "600", "shininess runs from 0 to 512"},
                        Case{"shininess", "lots", "shininess takes a number, not \"lots\""},
                        Case{"color", "1,0.5", "color takes \"r,g,b\" \xE2\x80\x94 three linear values, 0 to 1"},
                        Case{"color", "1,-0.5,0", "color takes \"r,g,b\" \xE2\x80\x94 three linear values, 0 to 1"},
                        Case{"cullMode", "Front", "cullMode takes one of: back, front, none"},
                        Case{"vertexColorModulate", " yes", "vertexColorModulate takes true or false"},
                        Case{"shininess", "", "give a value for shininess"}}) {
    CommandArgs args = {{"material", "2"}, {"key", c.key}};
    // The empty row leaves the argument out altogether, so it tests a missing value and not an
    // empty string.
    if (!c.value.empty()) args["value"] = c.value;
    EXPECT_EQ(failure("scene.material", args), c.error) << c.key << " " << c.value;
  }
  // None of the refused values may leave an undo entry behind; the count of 2 further down depends
  // on starting from zero here.
  EXPECT_TRUE(app.scenes.scene->edits.undo.empty());
  EXPECT_EQ(text("scene.material", {{"material", "2"}, {"key", "vertexColorModulate"}, {"value", "YES"}}),
            "stone.vertexColorModulate = true. scene.undo takes it back; scene.save writes it.");
  // "on" means the same as the "YES" before it, so the value does not change, the answer says so
  // and no undo entry is added.
  EXPECT_EQ(text("scene.material", {{"material", "stone"}, {"key", "vertexColorModulate"}, {"value", "on"}}),
            "stone.vertexColorModulate was already true.");
  // Colour parts may be split by commas, spaces or a run of both: "0.25 0.5,, 1" is read as three
  // numbers, not as five parts with empty ones between.
  EXPECT_EQ(text("scene.material", {{"material", "stone"}, {"key", "color"}, {"value", "0.25 0.5,, 1"}}),
            "stone.color = 0.25, 0.5, 1. scene.undo takes it back; scene.save writes it.");
  EXPECT_EQ(app.scenes.scene->edits.undo.size(), 2u);
  // There are two materials, so "3" is one past the end. Ids are matched by exact case, so "Stone"
  // does not find "stone".
  EXPECT_EQ(failure("scene.material", {{"material", "3"}}), "no material \"3\" \xE2\x80\x94 scene.material lists them");
  EXPECT_EQ(failure("scene.material", {{"material", "Stone"}}),
            "no material \"Stone\" \xE2\x80\x94 scene.material lists them");
  // Undo runs newest first: the first call takes back the colour, the second vertexColorModulate,
  // which returns to its default of false.
  EXPECT_EQ(text("scene.undo"), "Undone.");
  EXPECT_EQ(text("scene.undo"), "Undone.");
  EXPECT_EQ(material_value("vertexColorModulate"), "false");
  EXPECT_EQ(text("scene.undo"), "Nothing to undo.");
  // Redo starts with the edit undone last, so this one call brings back vertexColorModulate and
  // leaves the colour undone.
  EXPECT_EQ(text("scene.redo"), "Redone.");
  EXPECT_EQ(material_value("vertexColorModulate"), "true");
}

TEST_F(SceneCommandsTest, AnEntryThatCannotBeAppliedFailsAndStaysInTheHistory) {
  open_two();
  // The entry is pushed straight into the history because no command would make it: it names a
  // material, "gone", that the scene does not have. Undo must then fail and keep the entry, so the
  // size stays 1.
  app.scenes.scene->edits.undo.push_back(
      scene_edit::Material{std::nullopt, "gone", "shininess", core::MaterialValue::number(3)});
  EXPECT_EQ(failure("scene.undo"), "the last edit could not be taken back; it stays in the history");
  EXPECT_EQ(app.scenes.scene->edits.undo.size(), 1u);
}

TEST_F(SceneCommandsTest, MaterialListingShowsEveryValueAndWhoUsesIt) {
  open_two();
  // Only the texture and the shininess of 20 come from the manifest; the other lines show the
  // defaults that apply when a material leaves a field out.
  EXPECT_EQ(text("scene.material", {{"material", "1"}}),
            "1. paint \xE2\x80\x94 on quad\n"
            "     diffuse texture: tex\n"
            "     color: 0.8, 0.8, 0.8\n"
            "     specularColor: 1, 1, 1\n"
            "     shininess: 20\n"
            "     halfLambert: 0\n"
            "     steepAngleDiffusion: 0\n"
            "     diffuseSpecularTint: 0\n"
            "     vertexColorModulate: false\n"
            "     shadingModel: blinn_phong\n"
            "     cullMode: back\n"
            "     transparency: opaque\n"
            "     alphaCutoff: 0.5");
  // Without a material argument all are listed. Stone has no user and no texture, so its heading
  // ends after the name and a dash stands for the texture.
  const std::string all = text("scene.material");
  EXPECT_NE(all.find("\n2. stone\n     diffuse texture: \xE2\x80\x94\n"), std::string::npos) << all;
}

TEST_F(SceneCommandsTest, TexturesAreListedAndSelectedByIndexNameOrId) {
  open_two();
  const std::string listed = text("scene.textures");
  // Start, end and one middle piece are checked separately, so the details between them and the
  // number in the image id are left open.
  EXPECT_TRUE(listed.starts_with("two \xE2\x80\x94 its texture settings are untouched:\n  1. tex.zorb \xE2\x80\x94 "))
      << listed;
  EXPECT_TRUE(
      listed.ends_with("Select one with scene.texture and change any image setting to opt the whole group in."));
  EXPECT_NE(listed.find(", 0.0 KB; written back as it is (or with its painted pixels) [image img"), std::string::npos)
      << listed;
  // Starts in Scenes so that the switch to Images below is the command's doing. The file name is
  // matched without regard to case.
  app.workspace = Workspace::Scenes;
  EXPECT_EQ(text("scene.texture", {{"texture", "TEX.ZORB"}}),
            "Selected tex.zorb in Images. Image commands now edit two's textures.");
  EXPECT_EQ(app.workspace, Workspace::Images);
  EXPECT_EQ(app.images.selection, app.scenes.texture_links[0].image);
  // With one texture, "0" and "2" lie just outside the valid range of 1 to 1. The row of nines
  // does not fit in 64 bits and must be refused, not wrapped round to a valid index.
  for (const char* wrong : {"0", "2", "99999999999999999999999", "nope"})
    EXPECT_EQ(failure("scene.texture", {{"texture", wrong}}), "no texture \"" + std::string(wrong) + "\" in two");
  // A link without an image is a locked texture, and its note is given as the reason.
  app.scenes.texture_links[0].image.reset();
  app.scenes.texture_links[0].note = "shared at the assets root";
  EXPECT_EQ(failure("scene.texture", {{"texture", "1"}}), "tex.zorb is locked: shared at the assets root");
}

TEST_F(SceneCommandsTest, DiffuseTakesABundleTextureAnImageOrAPathAndWaitsForTheImage) {
  open_two();
  // "TEX" finds the bundle texture "tex", as ids are matched here without regard to case. Asking
  // again by file name finds the same texture, so the second answer reports no change and does not
  // mention saving.
  EXPECT_EQ(text("scene.diffuse", {{"material", "stone"}, {"source", "TEX"}}),
            "stone: diffuse texture is now tex (tex.zorb). scene.save writes it.");
  EXPECT_EQ(text("scene.diffuse", {{"material", "stone"}, {"source", "tex.zorb"}}),
            "stone already draws with tex.zorb");
  // A source with a slash is tried as a path and gives the file system's error, while a bare word
  // that matches nothing gets the message listing what a source may be.
  EXPECT_EQ(failure("scene.diffuse", {{"material", "stone"}, {"source", "/nowhere/a.png"}}),
            "No such file or directory");
  EXPECT_EQ(failure("scene.diffuse", {{"material", "stone"}, {"source", "wood"}}),
            "\"wood\" is not a texture of this scene, an image open in Images, or a path");
  host.fs.files["/pics/Brick Wall.png"] = *testing::png_file(8, 4);
  // Queued by hand and not sent through text(), because the answer comes only after the image has
  // been made, some frames later. The id picks this command's answer out of the finished ones.
  const std::uint64_t id =
      queue_command_json(app, host, "scene.diffuse", {{"material", "2"}, {"source", "/pics/Brick Wall.png"}});
  std::optional<CommandOutput> answer;
  // Runs until the answer arrives, with 20 frames as the limit so that a command that never
  // finishes fails the test and does not hang it.
  for (int frame = 0; frame < 20 && !answer; ++frame) {
    update_app_state(app, host, FrameInput{.now = 50 + frame * 0.1});
    for (const CommandResult& r : take_finished_commands(app))
      if (r.id == id) answer = r.output;
  }
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok) << answer->text;
  EXPECT_EQ(answer->text,
            "stone: diffuse texture is now brick_wall.zorb (tex_brick_wall), following Brick Wall.png in Images. "
            "scene.save writes it.");
  // An image that settled without a result fails the command instead of waiting for ever.
  ImageEntry& made = app.images.entries.back();
  // Taking the result away from an image that has settled leaves the command nothing to wait for.
  made.result.reset();
  const std::uint64_t stuck =
      queue_command_json(app, host, "scene.diffuse", {{"material", "1"}, {"source", "Brick Wall.png"}});
  std::optional<CommandOutput> refused;
  // The clock starts at 60, after the last time used above, so it does not run backwards.
  for (int frame = 0; frame < 5 && !refused; ++frame) {
    update_app_state(app, host, FrameInput{.now = 60 + frame * 0.1});
    for (const CommandResult& r : take_finished_commands(app))
      if (r.id == stuck) refused = r.output;
  }
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->text,
            "scene.diffuse: Brick Wall.png has no result \xE2\x80\x94 Images could not make it; the console says why");
  // The image by its id text, exactly so; a different case is taken as a name.
  const std::string img = image_id_text(app.images.entries.back().id);
  // The upper-case copy differs from the real id, so it is looked up as a name and no image has
  // that name.
  std::string upper = img;
  for (char& c : upper) c = char(std::toupper(c));
  EXPECT_EQ(failure("scene.diffuse", {{"material", "1"}, {"source", upper}}),
            "\"" + upper + "\" is not a texture of this scene, an image open in Images, or a path");
}

}  // namespace
}  // namespace vantolin::ui
