// Diffuse textures of the open scene: bundle textures, Images images made into new ZORB textures
// with their names, dropping what no material uses, the chooser's wait, and picked files.
#include "vantolin-ui/scenes/diffuse.h"

#include <gtest/gtest.h>

#include "vantolin-core/common/json/json_writer.h"
#include "vantolin-core/model/scene/texture_edit.h"

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/scenes/picked_files.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// "tex" belongs to the bundle itself and is used by "paint"; "stone" starts with no diffuse
// texture. The tests use the difference between such a texture and one made from an image, which
// goes when its last user does.
constexpr const char* kTwoMaterials =
    R"({"manifestVersion":9,"sceneName":"two","assets":{"meshes":[{"id":"quad","file":"quad.qesh","material":"paint"}],)"
    R"("materials":[{"id":"paint","textureSlots":[{"kind":"diffuse","texture":"tex"}]},{"id":"stone"}],)"
    R"("textures":[{"id":"tex","path":"tex.zorb","embedded":true}]},"nodes":[{"i":0,"n":"quad","type":"mesh","mesh":"quad"}],"roots":[0]})";

class SceneDiffuseTest : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so app and host are ready. The log is
  // cleared at the end so that tests can count the lines they cause themselves.
  SceneDiffuseTest() {
    testing::put_tiny_bundle(host, "/b/two", kTwoMaterials);
    app.openers.scene(app, host, "/b/two");
    frames(3);
    app.log.clear();
  }
  // The clock is a member and moves on by 0.1 per frame, so time keeps rising over several calls
  // within one test.
  void frames(int n) {
    for (int i = 0; i < n; ++i) update_app_state(app, host, FrameInput{.now = (clock += 0.1)});
  }
  // Runs three frames after opening so that the image has its result by the time the caller uses
  // it. If opening fails, the test is marked failed and goes on with id 0.
  std::uint64_t open_image(const std::string& name, SharedBytes bytes) {
    const auto id = open_image_bytes(app.images, name, std::nullopt, std::move(bytes), codecs(), app.log);
    EXPECT_TRUE(id);
    frames(3);
    return id.value_or(0);
  }
  const core::ImageCodecs& codecs() const { return core::codecless_codecs(); }
  // Goes straight to the edit, without the chooser and its waiting. The answer has three forms: an
  // error, an empty optional when nothing changed, or the line that tells of the change.
  core::Result<std::optional<std::string>> from_image(const std::string& material, std::uint64_t image) {
    return set_scene_diffuse_from_image(app.scenes, material, image, app.images, codecs(), app.log);
  }
  OpenScene& scene() { return *app.scenes.scene; }
  // Serialises the raw JSON tree and not the parsed manifest, so comparing the text also checks
  // the order of keys and that entries not touched stay as they were.
  std::string texture_json() {
    const core::JsonValue* textures = scene().bundle.document.root.get("assets")->get("textures");
    return core::json_to_string_preserving(*textures, nullptr);
  }
  // Reads the parsed manifest, the other half of the document from texture_json. The id is copied
  // into a string, so it stays valid after later edits.
  std::optional<std::string> diffuse_of(const std::string& material) {
    auto t = core::material_diffuse_texture(scene().bundle.document.manifest, material);
    return t ? std::optional(std::string(*t)) : std::nullopt;
  }

  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  testing::FakeHost host;
  double clock = 0;
};

TEST(SceneTextureStem, NamesBecomeLowerCaseAsciiRunsJoinedByUnderscores) {
  struct Case {
    std::string name, stem;
  };
  // The third row goes: the folders "a/b\" and the extension are dropped, leaving "Çafé--Nº 2";
  // letters outside ASCII part the runs just as dashes and spaces do, which gives "af", "n" and
  // "2". A name with no usable run becomes "texture", text after a line break is lost, and 60
  // letters are cut to 48.
  for (const Case& c :
       {Case{"Brick Wall.zorb", "brick_wall"}, Case{"---.zorb", "texture"}, Case{"a/b\\Çafé--Nº 2.png", "af_n_2"},
        Case{"tex_Stone.zorb", "tex_stone"}, Case{"dots.in.name.", "dots_in_name"}, Case{"two\nlines.png", "two"},
        Case{std::string(60, 'x') + ".zorb", std::string(48, 'x')}}) {
    EXPECT_EQ(texture_stem(c.name), c.stem) << c.name;
  }
}

TEST_F(SceneDiffuseTest, AnImageBecomesANamedZorbTextureAndASecondOfTheSameNameANumberedOne) {
  // Two images with one name but different sizes, so the names made from them collide while the
  // images stay distinct.
  const std::uint64_t first = open_image("Brick Wall.png", testing::png_file(8, 4));
  const std::uint64_t second = open_image("Brick Wall.png", testing::png_file(4, 4));
  const auto made = from_image("paint", first);
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made->value_or(""),
            "paint: diffuse texture is now brick_wall.zorb (tex_brick_wall), following Brick Wall.png in Images");
  const auto again = from_image("stone", second);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(diffuse_of("paint"), "tex_brick_wall");
  EXPECT_EQ(diffuse_of("stone"), "tex_brick_wall_2");
  // The number goes on the id and the path, which must be unique, but sourceName keeps the plain
  // stem in both. "tex" stays in the list although no material uses it any longer.
  EXPECT_EQ(texture_json(),
            R"([{"id":"tex","path":"tex.zorb","embedded":true},)"
            R"({"id":"tex_brick_wall","path":"brick_wall.zorb","sourceName":"brick_wall","embedded":true},)"
            R"({"id":"tex_brick_wall_2","path":"brick_wall_2.zorb","sourceName":"brick_wall","embedded":true}])");
  EXPECT_TRUE(scene().pending_files.count("brick_wall_2.zorb"));
  EXPECT_TRUE(scene().draw_textures.count("tex_brick_wall_2"));
  EXPECT_TRUE(scene().unsaved_material_edits);
  // Three links: the bundle's "tex" and the two made here. It is an ASSERT because the next lines
  // index into the list.
  ASSERT_EQ(app.scenes.texture_links.size(), 3u);
  EXPECT_EQ(app.scenes.texture_links[1].usage, "paint \xC2\xB7 diffuse");
  EXPECT_TRUE(app.scenes.texture_links[1].follows_image);
  // The same image again re-uses its texture.
  const auto reused = from_image("stone", first);
  ASSERT_TRUE(reused);
  EXPECT_EQ(diffuse_of("stone"), "tex_brick_wall");
  EXPECT_EQ(scene().bundle.textures.size(), 2u);  // tex_brick_wall_2 went with its last user
  EXPECT_FALSE(scene().pending_files.count("brick_wall_2.zorb"));
  EXPECT_EQ(std::count(scene().files.begin(), scene().files.end(), "brick_wall_2.zorb"), 0);
  EXPECT_EQ(app.scenes.texture_links.size(), 2u);
  // A name without letters or digits gives the plain stem.
  const auto plain = from_image("stone", open_image("---.png", testing::png_file(2, 2)));
  ASSERT_TRUE(plain);
  EXPECT_EQ(diffuse_of("stone"), "tex_texture");
  EXPECT_TRUE(scene().pending_files.count("texture.zorb"));
}

TEST_F(SceneDiffuseTest, MovingBackToABundleTextureKeepsTheBundlesOwnAndAnEqualChoiceChangesNothing) {
  const std::uint64_t image = open_image("Brick Wall.png", testing::png_file(8, 4));
  ASSERT_TRUE(from_image("paint", image));
  // Paint was the only user of the texture made from the image, so going back to "tex" also
  // removes that texture and its pending file, and the JSON is again what the bundle came with.
  const auto back = set_scene_diffuse_texture(app.scenes, "paint", "tex", app.images);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->value_or(""), "paint: diffuse texture is now tex (tex.zorb)");
  EXPECT_EQ(texture_json(), R"([{"id":"tex","path":"tex.zorb","embedded":true}])");
  EXPECT_TRUE(scene().pending_files.empty());
  const std::uint64_t count = scene().edit_count;
  // Choosing the texture already in use succeeds with an empty answer and must not raise
  // edit_count.
  const auto same = set_scene_diffuse_texture(app.scenes, "paint", "tex", app.images);
  ASSERT_TRUE(same);
  EXPECT_FALSE(*same);
  EXPECT_EQ(scene().edit_count, count);
  // The bundle's own texture stays even with no user.
  ASSERT_TRUE(from_image("paint", image));
  EXPECT_TRUE(scene().bundle.document.manifest.texture_index.contains("tex"));
  struct Case {
    std::string material, texture, error;
  };
  // Each row has one wrong name, so each error can come from one lookup only.
  for (const Case& c : {Case{"wood", "tex", "no material 'wood' in this scene"},
                        Case{"paint", "nope", "no texture 'nope' in this scene"}}) {
    const auto failed = set_scene_diffuse_texture(app.scenes, c.material, c.texture, app.images);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.error);
  }
  // No open image has the id 999, and the edit must say so instead of using another image.
  EXPECT_FALSE(from_image("paint", 999));
  EXPECT_EQ(from_image("paint", 999).error(), "that image is no longer open in Images");
}

TEST_F(SceneDiffuseTest, TheChooserWaitsForTheImageAndGivesUpAfter120Frames) {
  const std::uint64_t image = open_image("Brick Wall.png", testing::png_file(8, 4));
  // The image already has a result, but a busy job makes it count as unfinished, which keeps the
  // chooser waiting for as long as the test wants.
  find_image(app.images, image)->job.busy = true;  // still being made
  app.log.clear();
  queue_texture_choice(app.scenes, "stone", texture_choice::Image{image});
  // The chooser is called directly, so one call stands for one frame. After 120 calls the choice
  // is still held and nothing is logged; call 121 below gives up, drops the choice and logs a
  // single line.
  for (int i = 0; i < 120; ++i) scene_texture_chooser(app.scenes, host, app.images, codecs(), app.log);
  EXPECT_TRUE(app.scenes.diffuse_from_image);
  EXPECT_TRUE(app.log.empty());
  scene_texture_chooser(app.scenes, host, app.images, codecs(), app.log);
  EXPECT_FALSE(app.scenes.diffuse_from_image);
  ASSERT_EQ(app.log.size(), 1u);
  EXPECT_EQ(app.log.begin()->text,
            "Diffuse texture: Brick Wall.png has no result yet \xE2\x80\x94 wait for Images to finish");
  EXPECT_EQ(diffuse_of("stone"), std::nullopt);

  // Once the image is no longer busy, a new choice is applied in a single call.
  find_image(app.images, image)->job.busy = false;
  app.log.clear();
  queue_texture_choice(app.scenes, "stone", texture_choice::Image{image});
  scene_texture_chooser(app.scenes, host, app.images, codecs(), app.log);
  EXPECT_EQ(diffuse_of("stone"), "tex_brick_wall");
  // A closed image cannot become ready, so the chooser reports it on the first call and does not
  // wait out the 120.
  close_image(app.images, image);
  queue_texture_choice(app.scenes, "paint", texture_choice::Image{image});
  scene_texture_chooser(app.scenes, host, app.images, codecs(), app.log);
  EXPECT_EQ(app.log.entries().back().text, "Diffuse texture: that image is no longer open in Images");
}

TEST_F(SceneDiffuseTest, APickedFileIsOpenedInImagesAndAppliedOnceMade) {
  // Browse does not change the material yet: the chooser asks the host for a file and keeps the
  // request's id with the material in texture_dialog until the reply comes.
  queue_texture_choice(app.scenes, "stone", texture_choice::Browse{});
  scene_texture_chooser(app.scenes, host, app.images, codecs(), app.log);
  ASSERT_TRUE(app.scenes.texture_dialog);
  const auto* asked = std::get_if<dialog::PickFile>(&host.requests.back());
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "Choose a diffuse texture");
  // It is an ASSERT because the next line reads the second filter.
  ASSERT_EQ(asked->filters.size(), 3u);
  EXPECT_EQ(asked->filters[1], (FileFilter{"ZORB texture", {"zorb"}}));
  const std::uint64_t id = app.scenes.texture_dialog->first;
  // Another request's answer is dropped, even with a path.
  testing::put_file(host, "/pics/Brick Wall.png", *testing::png_file(8, 4));
  const std::size_t open = app.images.entries.size();
  // The id does not match the request being waited for, so the dialog stays open and no image is
  // opened, as the count taken above shows.
  on_scene_overlay_reply(app.scenes, id + 50, std::filesystem::path("/pics/Brick Wall.png"), host, app.images, codecs(),
                         app.log);
  EXPECT_TRUE(app.scenes.texture_dialog);
  EXPECT_EQ(app.images.entries.size(), open);
  // The matching reply closes the dialog and opens the file as an image, but the image has no
  // result yet. The choice becomes a waiting one, and the frames below make the image and apply
  // it.
  on_scene_overlay_reply(app.scenes, id, std::filesystem::path("/pics/Brick Wall.png"), host, app.images, codecs(),
                         app.log);
  EXPECT_FALSE(app.scenes.texture_dialog);
  ASSERT_TRUE(app.scenes.diffuse_from_image);
  frames(4);
  EXPECT_EQ(diffuse_of("stone"), "tex_brick_wall");
}

TEST_F(SceneDiffuseTest, PickedFilesAreRefusedByTheirSizeAbove64MiB) {
  // Tests both sides of the limit: exactly at it is accepted, one byte more is refused. That one
  // byte vanishes in rounding, so the refusal shows 64.0 MB beside a limit of 64 MB.
  for (const auto& [size, accepted] : {std::pair{kPickedFileLimit, true}, std::pair{kPickedFileLimit + 1, false}}) {
    host.fs.files["/pics/huge.png"] = Bytes(size, 0);
    // Sets the pending request by hand, so no dialog has to be opened first; the reply is matched
    // by its id, 77.
    app.scenes.texture_dialog.emplace(77, "stone");
    app.log.clear();
    on_scene_overlay_reply(app.scenes, 77, std::filesystem::path("/pics/huge.png"), host, app.images, codecs(),
                           app.log);
    ASSERT_FALSE(app.log.empty());
    if (accepted) {
      // Read and handed to Images, which cannot make a picture of zeros.
      EXPECT_NE(app.log.entries().back().text.find("huge.png"), std::string::npos);
      EXPECT_EQ(app.log.entries().back().text.find("the limit"), std::string::npos);
    } else {
      EXPECT_EQ(app.log.entries().back().text,
                "Diffuse texture: huge.png is 64.0 MB; the limit for an image picked here is 64 MB");
    }
    // The same reply function also serves the UV overlay, told apart by the request id. The size
    // limit holds here too, but the messages differ: an accepted file reaches the decoder, which
    // fails on zeros.
    app.scenes.overlay_request = 78;
    app.log.clear();
    on_scene_overlay_reply(app.scenes, 78, std::filesystem::path("/pics/huge.png"), host, app.images, codecs(),
                           app.log);
    EXPECT_FALSE(app.scenes.overlay_request);
    ASSERT_EQ(app.log.size(), 1u);
    if (accepted)
      EXPECT_TRUE(app.log.begin()->text.starts_with("That image would not decode: ")) << app.log.begin()->text;
    else
      EXPECT_EQ(app.log.begin()->text,
                "Could not read that image: huge.png is 64.0 MB; the limit for an image picked here is 64 MB");
  }
  host.fs.files.erase("/pics/huge.png");
}

TEST_F(SceneDiffuseTest, TheOverlayLoadsIntoTheUvEditorAndACancelChangesNothing) {
  testing::put_file(host, "/pics/layout.png", *testing::png_file(6, 3));
  set_scene_uv_overlay(app.scenes, host, "/pics/layout.png", codecs(), app.log);
  ASSERT_TRUE(app.scenes.uv_editor.overlay_image);
  EXPECT_EQ(app.scenes.uv_editor.overlay_image->name, "layout.png");
  EXPECT_EQ(app.scenes.uv_editor.overlay_image->width, 6u);
  EXPECT_EQ(app.log.entries().back().text, "\tOverlay: /pics/layout.png");
  // A reply without a path is a cancelled dialog. It ends the request but leaves the overlay
  // loaded before in place.
  app.scenes.overlay_request = 5;
  on_scene_overlay_reply(app.scenes, 5, std::nullopt, host, app.images, codecs(), app.log);
  EXPECT_FALSE(app.scenes.overlay_request);
  EXPECT_EQ(app.scenes.uv_editor.overlay_image->name, "layout.png");
  // A file that cannot be read is logged and the earlier overlay stays, so a failed load does not
  // empty the editor.
  set_scene_uv_overlay(app.scenes, host, "/pics/missing.png", codecs(), app.log);
  EXPECT_EQ(app.log.entries().back().text, "Could not read that image: No such file or directory");
  EXPECT_EQ(app.scenes.uv_editor.overlay_image->name, "layout.png");
}

}  // namespace
}  // namespace vantolin::ui
