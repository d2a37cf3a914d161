// The open scene built from a loaded bundle, its unsaved-change facts, adopting saved texture
// bytes, and the texture links with their usage notes.
#include "vantolin-ui/scenes/workspace.h"

#include <gtest/gtest.h>

#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::ui {
namespace {

// Builds scenes from small hand-made bundles and checks what opening one yields and which facts
// are kept about it afterwards. The path starts with a manifest text and textures of one flat
// colour, runs through OpenScene::from_bundle, and ends in draw meshes, draw textures and a list
// of failures. Later tests change the scene's pending files and edit marks, then ask whether
// anything is unsaved. The last tests go over to Images, where texture links are described, groups
// report a change and job generations feed a hash. Meshes and textures have to be pushed into the
// bundle before from_bundle, because the bundle is moved into the scene.
zorb::ZorbImage image_of(std::uint32_t w, std::uint32_t h, std::uint8_t red) {
  zorb::ZorbImage image;
  image.palette = {red, 0, 0, 255};
  image.indices.assign(std::size_t{w} * h, 0);
  image.width = w;
  image.height = h;
  return image;
}

// The text has to be a readable manifest, since the parse result is unwrapped without a check. The
// bundle comes back with no meshes and no textures; a test adds those itself.
core::LoadedBundle bundle_of(const std::string& manifest_text) {
  core::LoadedBundle bundle;
  bundle.document = core::read_manifest_text(manifest_text).value();
  return bundle;
}

TEST(SceneRecords, MeshesThatCannotBeTriangulatedAreLeftOutAndNamed) {
  core::LoadedBundle bundle = bundle_of(testing::tiny_manifest());
  qesh::QeshModel broken = core::testing::qesh_quad_grid(1, 1);
  broken.sideEdges.pop_back();  // the last side lost an edge
  // Both meshes share the broken model, so a failure on the first must not stop the second from
  // being tried and reported.
  bundle.meshes.push_back(core::BundleMesh{"a", "a.qesh", broken});
  bundle.meshes.push_back(core::BundleMesh{"b", "b.qesh", broken});
  auto [scene, failures] = OpenScene::from_bundle(std::move(bundle), "/s", "s", {"scene.json"});
  EXPECT_TRUE(scene.draw_meshes.empty());
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_TRUE(failures[0].starts_with("a: model is inconsistent")) << failures[0];
  EXPECT_TRUE(failures[1].starts_with("b: ")) << failures[1];
  // Only the draw side leaves the meshes out. The bundle still holds both, and leaving them out
  // counts neither as an edit nor as an unsaved change.
  EXPECT_EQ(scene.bundle.meshes.size(), 2u);
  EXPECT_EQ(scene.edit_count, 0u);
  EXPECT_FALSE(has_unsaved_changes(scene));
}

TEST(SceneRecords, TexturesAreDrawnOnePerIdTheLastInSortedOrder) {
  core::LoadedBundle bundle = bundle_of(testing::tiny_manifest());
  // The sizes 2 × 2, 3 × 1 and 1 × 4 and the red values 1, 2 and 3 all differ, so the checks can
  // tell which of the two "a" textures was drawn.
  bundle.textures.push_back(core::BundleTexture{"z", "z.zorb", image_of(2, 2, 1)});
  bundle.textures.push_back(core::BundleTexture{"a", "a1.zorb", image_of(3, 1, 2)});
  bundle.textures.push_back(core::BundleTexture{"a", "a2.zorb", image_of(1, 4, 3)});
  auto [scene, failures] = OpenScene::from_bundle(std::move(bundle), "/s", "s", {});
  ASSERT_EQ(scene.draw_textures.size(), 2u);
  const SceneTextureDraw& a = scene.draw_textures.at("a");
  EXPECT_EQ(a.width, 1u);
  EXPECT_EQ(a.height, 4u);
  // Every index is 0, so the first pixel byte is the red of palette entry 0. The value 3 belongs
  // to a2.zorb, as do the width 1 and height 4.
  EXPECT_EQ((*a.pixels)[0], 3);
  EXPECT_NE(a.id, scene.draw_textures.at("z").id);
}

TEST(SceneRecords, SavingAndAdoptingTextureBytes) {
  core::LoadedBundle bundle = bundle_of(testing::tiny_manifest());
  bundle.textures.push_back(core::BundleTexture{"tex", "tex.zorb", image_of(2, 2, 9)});
  auto [scene, failures] = OpenScene::from_bundle(std::move(bundle), "/s", "s", {});
  // Kept to show later that adoption makes a new draw texture and does not reuse the old id.
  const std::uint64_t before = scene.draw_textures.at("tex").id;

  // Bytes the scene does not hold in memory are not taken.
  EXPECT_FALSE(adopt_texture_bytes(scene, "tex", testing::zorb_16x8()));
  // Here the id itself is unknown, while "tex" above exists but has no entry in pending_files.
  // Both cases are refused although the bytes are a readable ZORB.
  EXPECT_FALSE(adopt_texture_bytes(scene, "nope", testing::zorb_16x8()));
  // The key is the texture's file name, not its id. With this entry in place the bytes passed in
  // decide whether adoption succeeds.
  scene.pending_files["tex.zorb"] = {1};
  EXPECT_FALSE(adopt_texture_bytes(scene, "tex", {0, 1, 2}));  // not ZORB
  // A refused adoption must leave the earlier pending bytes and the edit count alone, so the
  // decoding has to succeed before anything is replaced.
  EXPECT_EQ(scene.pending_files.at("tex.zorb"), (core::BundleBytes{1}));
  EXPECT_EQ(scene.edit_count, 0u);
  EXPECT_TRUE(adopt_texture_bytes(scene, "tex", testing::zorb_16x8()));
  // A successful adoption changes four things together: the pending bytes, the decoded image in
  // the bundle, the draw texture with its id, and the edit count, which goes from 0 to 1.
  EXPECT_EQ(scene.pending_files.at("tex.zorb"), testing::zorb_16x8());
  EXPECT_EQ(scene.bundle.textures[0].image.width, 16u);
  EXPECT_EQ(scene.draw_textures.at("tex").width, 16u);
  EXPECT_NE(scene.draw_textures.at("tex").id, before);
  EXPECT_EQ(scene.edit_count, 1u);

  // A material edit alone: saved, it is no longer unsaved, but the scene stays edited since opening.
  scene.unsaved_material_edits = scene.material_edits = true;
  // Now both a material flag and a texture mark stand for unsaved work, and one mark_scene_saved
  // call has to settle them together.
  scene.edits.unsaved_textures.insert("tex");
  EXPECT_TRUE(has_unsaved_changes(scene));
  mark_scene_saved(scene);
  EXPECT_FALSE(has_unsaved_changes(scene));
  EXPECT_TRUE(edited_since_opening(scene));
}

TEST(SceneRecords, TheFirstScenesRequestIdFollowsTheRangeStart) {
  ScenesWorkspace scenes;
  // The start is 2 to the power 40, or 1,099,511,627,776. Code that raises the counter before
  // using it gets 1,099,511,627,777 as its first id.
  EXPECT_EQ(scenes.next_request_id, std::uint64_t{1} << 40);
  // The monostate alternative stands for no dialog being waited for.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(scenes.pending_dialog));
  EXPECT_EQ(scenes.scene_generation, 0u);
  EXPECT_EQ(scenes.texture_hash, 0u);
}

TEST(SceneTextureLinks, UsageAndNotes) {
  // The texture "both" is a normal map in one material and a diffuse map in the other, "shared"
  // has no embedded flag, and "unused" appears in no slot. Between them they lead to each usage
  // and note checked below.
  const std::string manifest =
      R"({"manifestVersion":9,"sceneName":"s","assets":{"materials":[)"
      R"({"id":"wall","textureSlots":[{"kind":"normal","texture":"both"},{"kind":"diffuse","texture":"shared"}]},)"
      R"({"id":"floor","textureSlots":[{"kind":"diffuse","texture":"both"},{"kind":"roughness","texture":"shared"}]}],)"
      R"("textures":[{"id":"unused","path":"unused.zorb","embedded":true},)"
      R"({"id":"both","path":"maps/both.zorb","embedded":true},{"id":"shared","path":"lib/shared.zorb"}]}})";
  core::LoadedBundle bundle = bundle_of(manifest);
  // Only "both" gets a folder in its path, which gives file_name something to cut off:
  // "maps/both.zorb" becomes "both.zorb".
  for (const char* id : {"unused", "both", "shared"})
    bundle.textures.push_back(core::BundleTexture{
        id, std::string(id) == "both" ? "maps/both.zorb" : std::string(id) + ".zorb", image_of(1, 1, 0)});
  auto [scene, failures] = OpenScene::from_bundle(std::move(bundle), "/s", "s", {});
  const std::vector<SceneTextureLink> links = describe_scene_textures(scene);
  ASSERT_EQ(links.size(), 3u);
  // The whole link is compared, so the members not named here must still have their default
  // values, an empty note among them.
  EXPECT_EQ(links[0],
            (SceneTextureLink{
                .id = "unused", .file = "unused.zorb", .file_name = "unused.zorb", .usage = "not used by a material"}));
  EXPECT_EQ(links[1].file_name, "both.zorb");
  // Uses are joined in manifest order, wall before floor, each as material and slot kind.
  EXPECT_EQ(links[1].usage, "wall · normal, floor · diffuse");
  // A single normal slot is enough for this note, even though floor uses the same texture as
  // diffuse.
  EXPECT_EQ(links[1].note, "used as a normal map — data maps are locked for now and saved as they are");
  EXPECT_EQ(links[2].usage, "wall · diffuse, floor · roughness");
  EXPECT_EQ(links[2].note, "shared at the assets root — saving a bundle does not write files other scenes use");
  for (const SceneTextureLink& link : links) {
    EXPECT_FALSE(link.image);
    EXPECT_FALSE(link.follows_image);
  }
}

TEST(SceneTextureLinks, RemadeTexturesAndTheirHash) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  // The answer needs a scene, a group under that scene's key and a changed flag on the group. The
  // steps below add these one at a time, and the answer turns true with the last.
  EXPECT_FALSE(scene_textures_remade(app.scenes, app.images));
  app.scenes.scene = testing::counted_scene("s", "s", 0, 0, 0, "/s");
  EXPECT_FALSE(scene_textures_remade(app.scenes, app.images));
  // The key is "scene:" followed by the folder the scene was opened from, here "/s".
  app.images.groups["scene:/s"].changed = false;
  EXPECT_FALSE(scene_textures_remade(app.scenes, app.images));
  app.images.groups["scene:/s"].changed = true;
  EXPECT_TRUE(scene_textures_remade(app.scenes, app.images));

  // The entries get ids 4 and 5 with generations 40 and 50, so each term in the hash can be traced
  // to its image.
  for (std::uint64_t id : {4, 5}) {
    ImageEntry entry;
    entry.id = id;
    entry.job.generation = id * 10;
    app.images.entries.push_back(entry);
  }
  // Image 4 exists but is not followed, 5 is followed, 99 has no entry and the last link names no
  // image. The last two add nothing to either hash.
  const std::vector<SceneTextureLink> links = {SceneTextureLink{.image = 4},
                                               SceneTextureLink{.follows_image = true, .image = 5},
                                               SceneTextureLink{.image = 99}, SceneTextureLink{}};
  // The hash starts at 1, and each counted link multiplies it by 1000003 and adds the generation.
  // With false just the followed image 5 counts, giving 1000003 + 50 = 1000053.
  EXPECT_EQ(texture_hash_of(links, app.images, false), 1u * 1000003u + 50u);
  // With true image 4 counts as well and comes first: 1000043 × 1000003 + 50 = 1000046000179. That
  // no longer fits 32 bits, hence the wider literals.
  EXPECT_EQ(texture_hash_of(links, app.images, true), (1000003ull + 40u) * 1000003ull + 50u);
}

}  // namespace
}  // namespace vantolin::ui
