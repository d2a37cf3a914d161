// The scene's textures against Images: the paint state read each frame, painted pixels and
// moved texels handed back, and the labels of followed images.
#include "vantolin-ui/scenes/texture_sync.h"

#include <gtest/gtest.h>

#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/scenes/busy.h"
#include "vantolin-ui/scenes/store.h"
#include "vantolin-ui/tests/image_fixtures.h"
#include "vantolin-ui/tests/images_rig.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// Sets up an open scene and the Images workspace side by side, changes one of them by hand and
// checks what the sync functions carry across. A Rig gives each test a scene with a small
// manifest, and images opened from bytes in memory are then tied to textures by link records or
// paint sources. Those ties hold the id that opening returns, so an image has to be opened before
// it is tied. One call of refresh_scene_texture_views or sync_scene_textures does a frame's work,
// and its effects are read from the scene's maps and sets, the image entry and the log.
struct Rig {
  testing::HandWorker worker;
  // Built from worker, so worker has to stay declared above it: members are initialised in
  // declaration order.
  ImagesWorkspace images = testing::workspace_with(worker);
  testing::LossyFakeCodecs codecs;
  core::MessageLog log;
  ScenesWorkspace scenes;

  Rig() {
    OpenScene scene;
    scene.bundle.document = core::read_manifest_text(testing::tiny_manifest()).value();
    scenes.scene = std::move(scene);
  }
  // The returned id is dereferenced directly, so the bytes passed in must be a file that opens.
  std::uint64_t open(const std::string& name, SharedBytes bytes) {
    return *open_image_bytes(images, name, std::nullopt, std::move(bytes), codecs, log);
  }
  // Appends and never replaces, so two calls with one id leave two links. The reference returned
  // is to the stored element, not to the local l.
  SceneTextureLink& link(const std::string& id, bool follows, std::optional<std::uint64_t> image) {
    SceneTextureLink l;
    l.id = id;
    l.file = l.file_name = id + ".zorb";
    l.follows_image = follows;
    l.image = image;
    scenes.texture_links.push_back(l);
    return scenes.texture_links.back();
  }
};

TEST(SceneTextureSync, TwoPaintedTexturesReachImagesInOrderAndAFailureStopsNothing) {
  Rig rig;
  const std::uint64_t a = rig.open("a.png", testing::png_file(2, 2)), b = rig.open("b.png", testing::png_file(2, 2));
  OpenScene& scene = *rig.scenes.scene;
  for (auto [id, image] : {std::pair{"a", a}, std::pair{"b", b}}) {
    scene.paint_sources[id] = ImagePaintSource{find_image(rig.images, image)->source_pixels, image, 1, 2, 2};
    // Four texels for a 2 by 2 grid. The first and last byte of 0xFF0000FF are both 0xFF, so the
    // later check of the first pixel byte holds in either byte order.
    scene.paint_grids[id] = core::PaintGrid{
        core::PaintKind::Rgba, {}, std::vector<std::uint32_t>(4, 0xFF0000FFu), core::texture_grid(2, 2), 1};
  }
  scene.painted_textures = {"b", "a"};
  EXPECT_TRUE(scenes_busy(rig.scenes));  // painted pixels still to hand over
  // Closed only after its paint source was stored above, where find_image still had to find it.
  // The scene therefore holds the id of an image that is gone, and the hand-over of "a" fails.
  close_image(rig.images, a);
  // Emptied so that the single message expected below can only come from the sync.
  rig.log.clear();
  sync_scene_textures(rig.scenes, rig.images, rig.codecs, rig.log);
  // The failed texture loses its mark too. A mark left behind would keep scenes_busy true and
  // bring the same warning again with the next sync.
  EXPECT_TRUE(scene.painted_textures.empty());
  EXPECT_FALSE(scenes_busy(rig.scenes));
  ASSERT_EQ(rig.log.size(), 1u);
  EXPECT_EQ(rig.log.begin()->text, "Images could not take the painted pixels: that image is no longer open in Images");
  EXPECT_EQ(rig.log.begin()->level, core::LogLevel::Warning);
  const ImageEntry* painted = find_image(rig.images, b);
  EXPECT_EQ((*painted->source_pixels)[0], 0xFF);
  // After a successful hand-over the grid, the paint source and the image agree on one revision.
  // The grid of "a" keeps the 1 it was built with, because its pixels were not taken.
  EXPECT_EQ(scene.paint_grids.at("b").source_revision, painted->source_revision);
  EXPECT_EQ(scene.paint_sources.at("b").source_stamp, painted->source_revision);
  EXPECT_EQ(scene.paint_grids.at("a").source_revision, 1u);
  sync_scene_textures(rig.scenes, rig.images, rig.codecs, rig.log);  // not retried
  EXPECT_EQ(rig.log.size(), 1u);
}

TEST(SceneTextureSync, MovedTexelsOfAnIndexedTextureReplaceTheImagesSourceAsZorb) {
  Rig rig;
  const Bytes file = testing::zorb_16x8();
  const std::uint64_t image = rig.open("tex.zorb", std::make_shared<const std::vector<std::uint8_t>>(file));
  OpenScene& scene = *rig.scenes.scene;
  scene.bundle.textures.push_back({"tex", "tex.zorb", zorb::decode_zorb(file).value()});
  scene.bundle.meshes.push_back({"quad", "quad.qesh", core::testing::qesh_quad_grid(1, 1)});
  // The link names an image but does not follow it; moved texels are handed back all the same.
  rig.link("tex", false, image);
  const std::uint64_t revision = find_image(rig.images, image)->source_revision;

  // A half turn of the whole quad moves every texel.
  SceneStore store(std::nullopt, scene, 1);
  const std::vector<std::uint64_t> all{0, 1, 2, 3};
  auto moved = store.transform("quad", all, core::TurnKind::HalfTurn, "tex", true, 0);
  // Both halves are needed: a result that is present but holds false would pass the first one
  // alone.
  ASSERT_TRUE(moved && *moved);
  EXPECT_EQ(scene.texel_changed_textures, std::set<std::string>{"tex"});
  sync_scene_textures(rig.scenes, rig.images, rig.codecs, rig.log);
  EXPECT_TRUE(scene.texel_changed_textures.empty());
  const ImageEntry* entry = find_image(rig.images, image);
  EXPECT_GT(entry->source_revision, revision);
  EXPECT_EQ(*entry->source_pixels, scene.bundle.textures[0].image.to_rgba());
  // Keeps the comparison above from passing on an unchanged texture: the file decoded afresh still
  // has the old texels, so a difference proves that the turn moved them.
  EXPECT_NE(*entry->source_pixels, zorb::decode_zorb(file).value().to_rgba());
}

TEST(SceneTextureSync, RefreshNotesClosedAndSdfImagesAndLabelsThem) {
  Rig rig;
  const std::uint64_t open = rig.open("open.png", testing::png_file(4, 4));
  const std::uint64_t closed = rig.open("gone.png", testing::png_file(2, 2));
  const std::uint64_t sdf = rig.open("sdf.png", testing::png_file(8, 8));
  close_image(rig.images, closed);
  ImageEntry& with_plane = *find_image(rig.images, sdf);
  // The PNG is given its SDF plane by hand. Its result is then set to 4 by 4 while the source is 8
  // by 8, so the size checked below can only have come from the result.
  with_plane.source_info.sdf.emplace();
  FieldPreview half;
  half.width = half.height = 4;
  with_plane.result = half;
  rig.link("open", true, open);
  rig.link("closed", true, closed);
  rig.link("sdf", true, sdf);
  rig.link("unlinked", true, std::nullopt);
  refresh_scene_texture_views(rig.scenes, rig.images);
  const OpenScene& scene = *rig.scenes.scene;

  ASSERT_EQ(scene.paint_sources.size(), 1u);
  EXPECT_EQ(scene.paint_sources.at("open").image, open);
  EXPECT_EQ(scene.paint_sources.at("open").pixels, find_image(rig.images, open)->source_pixels);  // shared
  EXPECT_EQ(scene.paint_notes.at("closed"),
            "'closed' follows an image that is no longer open in Images, so there is nothing to paint");
  EXPECT_EQ(scene.paint_notes.at("unlinked"),
            "'unlinked' follows an image that is no longer open in Images, so there is nothing to paint");
  // The expected text is exactly 30 characters long, so the rest of the note is left unchecked.
  EXPECT_EQ(scene.paint_notes.at("sdf").substr(0, 30), "'sdf' has an SDF alpha plane, ");
  EXPECT_EQ(scene.result_sizes.at("sdf"), (std::pair<std::uint32_t, std::uint32_t>{4, 4}));
  EXPECT_FALSE(scene.paint_notes.contains("open"));

  // The file name in a label comes from the manifest without its folder: "maps/gone.zorb" gives
  // "gone.zorb", although the link itself says "closed.zorb". The three escaped bytes are a left
  // arrow in UTF-8, and an id the manifest lacks is its own label.
  const std::vector<core::ManifestTexture> textures{{"closed", "maps/gone.zorb"}, {"open", "open.zorb"}};
  EXPECT_EQ(texture_display_label(textures, rig.scenes.texture_links, rig.images, "closed"),
            "gone.zorb \xE2\x86\x90 closed image");
  EXPECT_EQ(texture_display_label(textures, rig.scenes.texture_links, rig.images, "open"),
            "open.zorb \xE2\x86\x90 open.png");
  EXPECT_EQ(texture_display_label(textures, rig.scenes.texture_links, rig.images, "other"), "other");

  // No scene: nothing is refreshed or handed over.
  rig.scenes.scene.reset();
  refresh_scene_texture_views(rig.scenes, rig.images);
  sync_scene_textures(rig.scenes, rig.images, rig.codecs, rig.log);
  EXPECT_FALSE(rig.scenes.scene);
}

TEST(SceneTextureSync, ExportPixelsComeFromImagesWhereShownElseTheScenesOwn) {
  Rig rig;
  const std::uint64_t followed = rig.open("f.png", testing::png_file(2, 2));
  const std::uint64_t waiting = rig.open("w.png", testing::png_file(2, 2));
  ImagePreview preview;
  // 2 * 3 * 4 = 24 bytes for a result 2 wide and 3 high. The source is 2 by 2, so a height of 3
  // shows that the result was used.
  preview.output.image = std::make_shared<const std::vector<std::uint8_t>>(2 * 3 * 4, 5);
  preview.output.width = 2;
  preview.output.height = 3;
  find_image(rig.images, followed)->result = preview;
  rig.link("followed", true, followed);
  rig.link("waiting", true, waiting);  // no result yet: the scene's own pixels
  OpenScene& scene = *rig.scenes.scene;
  const auto own = std::make_shared<const std::vector<std::uint8_t>>(4 * 4, 9);
  scene.draw_textures["waiting"] = SceneTextureDraw{own, 77, 2, 2};
  // Shares its pixels with "waiting", so only the keys 77 and 78 tell the two apart in the answer.
  scene.draw_textures["own"] = SceneTextureDraw{own, 78, 2, 2};
  scene.draw_textures["empty"] = SceneTextureDraw{nullptr, 79, 2, 2};

  const std::vector<std::string> ids{"own", "missing", "followed", "waiting", "empty"};
  const auto pixels = scene_texture_pixels(rig.scenes, rig.images, ids);
  ASSERT_EQ(pixels.size(), 3u);  // in the order asked; ids with no pixels left out
  EXPECT_EQ(pixels[0].first, "own");
  EXPECT_EQ(pixels[0].second.key, 78u);
  EXPECT_EQ(pixels[0].second.pixels, own);
  EXPECT_EQ(pixels[1].first, "followed");
  EXPECT_EQ(pixels[1].second.pixels, preview.output.image);
  EXPECT_EQ(pixels[1].second.height, 3u);
  EXPECT_EQ(pixels[2].first, "waiting");
  EXPECT_EQ(pixels[2].second.key, 77u);
  EXPECT_EQ(pixels[1].second.sampler, pixels[2].second.sampler);

  // Destroys the object that scene refers to, so scene must not be read after this. The links
  // belong to the workspace and stay, which is how "followed" is still found.
  rig.scenes.scene.reset();
  EXPECT_EQ(scene_texture_pixels(rig.scenes, rig.images, ids).size(), 1u);  // Images alone still answers
}

}  // namespace
}  // namespace vantolin::ui
