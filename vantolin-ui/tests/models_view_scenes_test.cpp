// The merged viewer pair, its change hash, the textures slots draw with, the one-model compare
// pair and the totals of the Models workspace.
#include "vantolin-ui/models/view_scenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/draw/fit.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/models_fixture.h"

namespace vantolin::ui {
namespace {

// Checks how open models and their images become the draw assets of the viewer pair, the compare
// pair and the workspace totals. Most tests open a small grid through Rig, change one field of a
// model or image directly, then ask the function under test again. The hash and the cached pair
// are tested together, because an equal hash must return the same pair. Keys identify textures, so
// the tests compare keys and pointers rather than pixel contents. The later tests build scenes by
// hand where a generated grid could not give the needed mix of materials, UVs and node indexes.
SharedPixels pixels(std::size_t n, std::uint8_t v) { return std::make_shared<const std::vector<std::uint8_t>>(n, v); }

// Holds the state that open_model_glb and update_models share: both workspaces, the log and a time
// that keeps rising. Both remotes come from run_inline, and tests get their results by running
// frames. A fresh Rig starts with no models and time 0.
struct Rig {
  Rig()
      : models(ModelsRemote::run_inline(make_runner<ModelJob, ModelReply>([](ModelJob job) {
                 return run_models_job(ModelsWorkerContext{nullptr, nullptr}, std::move(job));
               })),
               nullptr) {}

  // Opens a textured grid and runs frames until its preview and first optimisation are in.
  ModelEntry& open_grid(const std::string& name, std::uint32_t n = 2) {
    // EXPECT rather than ASSERT, because the fatal gtest macros need a function that returns void
    // and this one returns a reference.
    EXPECT_TRUE(open_model_glb(models, name, std::nullopt, testing::textured_grid_glb(n, false), images,
                               core::codecless_codecs(), log));
    // The id is kept and the entry looked up again after the frames, so the returned reference
    // does not depend on the list staying still during the updates.
    const std::uint64_t id = models.models.back().id;
    // Time is advanced before each call, so the first frame sees 0.3 and the eighth 2.4. A second
    // open_grid on the same Rig goes on from there and never turns time back.
    for (int i = 0; i < 8; ++i) update_models(models, now += 0.3, images, log);
    ModelEntry& model = *find_model(models, id);
    EXPECT_TRUE(model.before_scene);
    return model;
  }
  // Needs a model whose first texture is linked to an image that is still open: at() throws on an
  // empty list, but an unset id or a closed image would be dereferenced unchecked.
  ImageEntry& image_of(const ModelEntry& model) { return *find_image(images, *model.textures.at(0).image_id); }

  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models;
  core::MessageLog log;
  double now = 0;
};

TEST(ViewerScenes, NoModelsGiveTheBasisTwoEmptyAssetsAndNoTotals) {
  Rig rig;
  // The hash of nothing is its bare starting value. Mixing in something unconditional, such as a
  // model count of 0, would already break this.
  EXPECT_EQ(view_hash(rig.models, rig.images), 0xcbf29ce484222325ull);
  const auto [before, after] = viewer_scenes(rig.models, rig.images);
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(before->nodes.empty() && before->meshes.empty() && before->textures.empty());
  EXPECT_TRUE(after->nodes.empty() && after->meshes.empty() && after->textures.empty());
  EXPECT_EQ(viewer_scenes(rig.models, rig.images).first, before);  // cached
  // Empty totals are an absent value, not a zero count, while output_bytes below has no such state
  // and returns 0.
  EXPECT_FALSE(model_totals(rig.models, false));
  EXPECT_FALSE(model_totals(rig.models, true));
  EXPECT_EQ(output_bytes(rig.models, rig.images), 0u);
}

TEST(ViewerScenes, WhatMovesTheHashAndWhatDoesNot) {
  // One row is one edit made to a freshly opened grid; moves tells whether the view hash must
  // differ afterwards.
  struct Case {
    const char* what;
    std::function<void(Rig&, ModelEntry&)> change;
    bool moves;
  };
  // A 2 by 2 result needs 2 * 2 * 4 = 16 bytes. The version is raised along with it, as a new
  // result is told from an old one by its number.
  const auto result = [](Rig& rig, ModelEntry& m) {
    ImageEntry& image = rig.image_of(m);
    image.result = FieldPreview{pixels(16, 9), 2, 2, {}, ""};
    image.result_version += 1000;
  };
  // The rows marked false matter as much as the others. Swapping source_pixels alone keeps the
  // cached pair, so code that changes pixels must also raise source_revision or the viewer goes on
  // showing the old ones.
  const std::vector<Case> cases{
      {"hidden", [](Rig&, ModelEntry& m) { m.visible = false; }, true},
      {"a slot entry", [](Rig&, ModelEntry& m) { m.slot_images["Other"] = std::nullopt; }, true},
      {"a slot back to its own texture", [](Rig&, ModelEntry& m) { m.slot_images.begin()->second.reset(); }, true},
      {"the image closed",
       [](Rig& rig, ModelEntry& m) {
         // Removes the image but leaves the slot entry pointing at its id, so the hash has to
         // notice that the lookup now fails, not just that the slot map is the same.
         std::erase_if(rig.images.entries, [&](const ImageEntry& e) { return e.id == m.textures[0].image_id; });
       },
       true},
      {"the group changed", [](Rig& rig, ModelEntry& m) { rig.images.groups.at(rig.image_of(m).group).changed = true; },
       true},
      {"a new result", result, true},
      {"a new paint", [](Rig& rig, ModelEntry& m) { rig.image_of(m).source_revision += 1; }, true},
      {"a new after scene",
       [](Rig&, ModelEntry& m) { m.after_scene = std::make_shared<const DrawScene>(*m.before_scene); }, true},
      {"a new before scene at the same place",
       [](Rig&, ModelEntry& m) {
         // The entry drops its scene before the new one is allocated, so the allocator may hand
         // out the freed address again. A hash built on the pointer alone could then miss the
         // change.
         const DrawScene copy = *m.before_scene;
         m.before_scene.reset();
         m.before_scene = std::make_shared<const DrawScene>(copy);
       },
       true},
      {"the name", [](Rig&, ModelEntry& m) { m.name = "renamed.glb"; }, false},
      {"the recipe", [](Rig&, ModelEntry& m) { m.recipe.decimate = !m.recipe.decimate; }, false},
      {"the counts",
       [](Rig&, ModelEntry& m) {
         m.before_counts = ModelCounts{1, 2};
       },
       false},
      {"the image's pixels alone", [](Rig& rig, ModelEntry& m) { rig.image_of(m).source_pixels = pixels(64, 1); },
       false},
      {"an image no slot uses", [](Rig& rig, ModelEntry&) { rig.images.entries.push_back(ImageEntry{.id = 999}); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    ModelEntry& model = rig.open_grid("grid.glb");
    // Several rows edit slot_images.begin(), so the grid must have exactly one slot for them to
    // hit the one that is drawn.
    ASSERT_EQ(model.slot_images.size(), 1u);
    const std::uint64_t h = view_hash(rig.models, rig.images);
    // The pair is held across the change, so its assets stay alive and a newly built pair cannot
    // reuse their address and pass for the cached one.
    const auto pair = viewer_scenes(rig.models, rig.images);
    c.change(rig, model);
    EXPECT_EQ(view_hash(rig.models, rig.images) != h, c.moves);
    // An equal hash hands back the very same pair; a moved one builds a new pair.
    EXPECT_EQ(viewer_scenes(rig.models, rig.images).first == pair.first, !c.moves);
  }
}

TEST(ViewerScenes, AModelWithoutPreviewIsLeftOutButCountsInTheHash) {
  Rig rig;
  const std::uint64_t empty = view_hash(rig.models, rig.images);
  // Only the id is set, so before_scene is null, as for a model whose preview has not arrived.
  ModelEntry waiting;
  waiting.id = 5;
  rig.models.models.push_back(waiting);
  EXPECT_NE(view_hash(rig.models, rig.images), empty);
  const auto [before, after] = viewer_scenes(rig.models, rig.images);
  EXPECT_TRUE(before->nodes.empty() && after->nodes.empty());
}

TEST(ViewerScenes, AfterSideFollowsTheCurrentScene) {
  Rig rig;
  ModelEntry& model = rig.open_grid("grid.glb");
  // The grid is unchanged by the default recipe: no after scene, the after side is the before.
  ASSERT_FALSE(model.after_scene);
  const auto first = viewer_scenes(rig.models, rig.images);
  // Compares lists of shared pointers, so both sides must refer to the same mesh objects, not to
  // equal copies.
  EXPECT_EQ(first.second->meshes, first.first->meshes);
  DrawScene other = model.before_scene->clone();
  // Meshes are shared between scenes and const. The test copies one and swaps the pointer in the
  // clone; the before scene keeps its own mesh and must not show the id 4242.
  auto mesh = std::make_shared<DrawMesh>(*other.assets.meshes.at(0));
  mesh->id = 4242;
  other.assets.meshes[0] = mesh;
  model.after_scene = std::make_shared<const DrawScene>(std::move(other));
  const auto second = viewer_scenes(rig.models, rig.images);
  EXPECT_EQ(second.second->meshes.at(0)->id, 4242u);
  EXPECT_EQ(second.first->meshes, first.first->meshes);  // meshes shared, never copied
  model.after_scene = nullptr;
  EXPECT_EQ(viewer_scenes(rig.models, rig.images).second->meshes, first.first->meshes);
}

TEST(ViewerScenes, ModelsMergeWithOffsetIndexesAndOnlyTheFirstIsFitted) {
  Rig rig;
  ModelEntry& a = rig.open_grid("a.glb");
  // Opening the second model grows the list and may move its entries, so the first is found again
  // by id instead of through the reference a.
  const std::uint64_t a_id = a.id;
  rig.open_grid("b.glb", 3);
  ModelEntry& first = *find_model(rig.models, a_id);
  ModelEntry& second = rig.models.models.back();
  // A hidden model still takes its place in the merge, with its nodes marked visible 0. The node
  // and mesh counts below therefore include it.
  second.visible = false;
  const auto [before, after] = viewer_scenes(rig.models, rig.images);
  const DrawScene& sa = *first.before_scene;
  const DrawScene& sb = *second.before_scene;
  ASSERT_EQ(before->nodes.size(), sa.assets.nodes.size() + sb.assets.nodes.size());
  ASSERT_EQ(before->meshes.size(), sa.assets.meshes.size() + sb.assets.meshes.size());
  // One frame, taken from the first model's centre and size, is applied to both models, which
  // keeps their positions relative to each other.
  const Mat4 frame = unit_frame_matrix(sa.center, sa.size);
  const std::size_t na = sa.assets.nodes.size();
  // Each model's slot shows its Images texture: one texture entry per model, offset in the merge.
  const std::size_t xa = sa.assets.textures.size() + 1;
  for (std::size_t i = 0; i < sb.assets.nodes.size(); ++i) {
    const DrawNode& merged = before->nodes[na + i];
    ASSERT_TRUE(merged.mesh && sb.assets.nodes[i].mesh);
    // Mesh indexes are local to a scene, so those of the second model are shifted by the number of
    // meshes in the first.
    EXPECT_EQ(*merged.mesh, *sb.assets.nodes[i].mesh + sa.assets.meshes.size());
    EXPECT_EQ(merged.world, core::mat4_mul(frame, sb.assets.nodes[i].world));  // framed by the first
    EXPECT_EQ(merged.visible, 0);
    // If each model had one texture of its own, the merged list would be: 0 first model's own, 1
    // its Images texture, 2 second model's own, 3 its Images texture. Then xa is 1 + 1 = 2 and the
    // expected index 2 + 1 = 3.
    EXPECT_EQ(merged.materials.at(0).texture, std::optional<std::uint64_t>(xa + sb.assets.textures.size()));
  }
  EXPECT_EQ(before->nodes[0].materials.at(0).texture, std::optional<std::uint64_t>(sa.assets.textures.size()));
  EXPECT_EQ(before->nodes[0].visible, 1);
  EXPECT_EQ(before->nodes[0].world, core::mat4_mul(frame, sa.assets.nodes[0].world));
  EXPECT_EQ(after->nodes.size(), before->nodes.size());
  // Without the first model the second frames the view.
  rig.models.models.erase(rig.models.models.begin());
  // sb refers to the scene behind the shared pointer, which survives the erase. The references
  // first and second refer to list entries and must not be used from here on.
  const auto alone = viewer_scenes(rig.models, rig.images).first;
  EXPECT_EQ(alone->nodes.at(0).world, core::mat4_mul(unit_frame_matrix(sb.center, sb.size), sb.assets.nodes[0].world));
}

TEST(ResolveDrawTexture, SidesPickSourcePaintedOrResult) {
  Rig rig;
  ModelEntry& model = rig.open_grid("grid.glb");
  const DrawPrimitive record = model.before_scene->primitives.at(0);
  ImageEntry& image = rig.image_of(model);
  // Picks the slot list that belongs to the side and returns 0 when no Images texture is found.
  const auto key = [&](bool after, bool processed) {
    const auto t = resolve_draw_texture(model, after ? model.after_slots : model.before_slots, record, after, processed,
                                        rig.images);
    return t ? t->key : 0;
  };
  const std::uint64_t source = source_texture_key(image);
  // The low 24 bits of a source key carry the image id, and the top two bits are 01.
  EXPECT_EQ(source & 0xFFFFFF, image.id);
  EXPECT_EQ(source >> 62, 1u);
  EXPECT_EQ(key(false, false), source);
  EXPECT_EQ(key(true, true), source);
  // A result waits for the group to be changed.
  image.result = FieldPreview{pixels(16, 200), 2, 2, {}, ""};
  image.result_version = 77;
  // The result is there, but the group is not marked changed, so the processed side still shows
  // the source.
  EXPECT_EQ(key(true, true), source);
  rig.images.groups.at(image.group).changed = true;
  // Results and draw ids both count from 1: the top bit keeps a result from meeting a model's own texture.
  EXPECT_EQ(key(true, true), 0x8000000000000000ull | 77u);
  EXPECT_EQ(key(false, false), source);
  // Painted pixels show before; a second paint is a new key.
  image.before_pixels = pixels(64, 3);
  const std::uint64_t painted = key(false, false);
  // Here the top three bits are 001. Source keys start with 01 and result keys with 1, so the
  // three kinds cannot collide whatever their lower bits hold.
  EXPECT_EQ(painted >> 61, 1u);
  image.source_revision += 1;
  EXPECT_NE(key(false, false), painted);
  // Painting raises source_revision but not result_version, so the processed side keeps its key
  // until a new result arrives.
  EXPECT_EQ(key(true, true), result_texture_key(image));
  const auto t = resolve_draw_texture(model, model.before_slots, record, false, false, rig.images);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->sampler, (SamplerKey{1, 1, 1, 1, 1, 1}));
  // A pointer comparison: even with before_pixels set, the texture hands out the very buffer held
  // in source_pixels.
  EXPECT_EQ(t->pixels, image.source_pixels);
  // No slot entry, an unknown record, a closed image: the model's own texture.
  DrawPrimitive stranger = record;
  stranger.gltf_mesh = 99;
  EXPECT_FALSE(resolve_draw_texture(model, model.before_slots, stranger, false, false, rig.images));
  // The slot entry exists but names an id that no open image has.
  model.slot_images.begin()->second = 12345;
  EXPECT_FALSE(resolve_draw_texture(model, model.before_slots, record, false, false, rig.images));
  model.slot_images.clear();
  EXPECT_FALSE(resolve_draw_texture(model, model.before_slots, record, false, false, rig.images));
}

TEST(ResolveDrawTexture, AnImageThatIsNotTheModelsOwnShowsItsSourceBefore) {
  Rig rig;
  ModelEntry& model = rig.open_grid("grid.glb");
  ImageEntry other{.id = 50};
  other.source_pixels = pixels(16, 1);
  other.size = {2, 2};
  other.before_pixels = pixels(16, 2);  // painted, but not this model's texture
  rig.images.entries.push_back(other);
  // Only the slot is pointed at image 50; the model's textures still list the grid's own image.
  // That difference decides between the painted and the source key.
  model.slot_images.begin()->second = 50;
  const auto t =
      resolve_draw_texture(model, model.before_slots, model.before_scene->primitives.at(0), false, false, rig.images);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->key, source_texture_key(rig.images.entries.back()));
}

// A scene of two nodes: node 0 with two materials (the second with PBR values), node 1 without UVs.
DrawScene two_node_scene() {
  DrawScene scene;
  scene.assets.meshes.push_back(std::make_shared<const DrawMesh>());
  DrawNode a;
  a.mesh = 0;
  // Node b starts as a copy of a and is then cut to one material, so it shares the mesh and the
  // shift of 2 along x but loses the material with PBR values.
  a.materials.resize(2);
  a.materials[1].pbr = PbrValues{};
  a.world[12] = 2;
  DrawNode b = a;
  b.materials.resize(1);
  scene.assets.nodes = {a, b};
  scene.assets.textures.push_back(DrawTexture{.key = 1});
  // The last record names node 7 in a scene of two nodes. It has UVs and a slot, so only a check
  // of the node index keeps it from writing outside the list.
  scene.primitives = {{.material = 0, .node = 0, .slot = 0, .gltf_primitive = 0, .has_uvs = true},
                      {.material = 1, .node = 0, .slot = 1, .gltf_primitive = 1, .has_uvs = true},
                      {.material = 0, .node = 1, .slot = 0, .gltf_mesh = 1, .has_uvs = false},
                      {.material = 0, .node = 7, .slot = 0, .gltf_mesh = 2, .has_uvs = true}};
  return scene;
}

TEST(CollectModelDraws, OneImageOnTwoMaterialsIsOneEntryAndNoUvsKeepTheirTexture) {
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ImageEntry image{.id = 8};
  image.source_pixels = pixels(16, 5);
  image.size = {2, 2};
  images.entries.push_back(image);
  ModelEntry model;
  model.id = 1;
  model.before_scene = std::make_shared<const DrawScene>(two_node_scene());
  model.after_slots = {PrimitiveSlot{.name = "A"}, PrimitiveSlot{.name = "B"}, PrimitiveSlot{.name = "A"},
                       PrimitiveSlot{.name = "A"}};
  // Two slot names lead to the same image, which is what makes sharing one texture entry possible.
  model.slot_images = {{"A", 8}, {"B", 8}};
  for (std::uint8_t side : {0, 1}) {
    const DrawScene out = collect_model_draws(*model.before_scene, model, side, images);
    // Entry 0 is the scene's own texture and entry 1 the image, added once although two materials
    // use it.
    ASSERT_EQ(out.assets.textures.size(), 2u);
    EXPECT_EQ(out.assets.nodes[0].materials[0].texture, std::optional<std::uint64_t>(1));
    EXPECT_EQ(out.assets.nodes[0].materials[1].texture, std::optional<std::uint64_t>(1));
    // The PBR values carry a texture index of their own, which must be redirected together with
    // the material's.
    EXPECT_EQ(out.assets.nodes[0].materials[1].pbr->pbr_texture, std::optional<std::uint64_t>(1));
    EXPECT_FALSE(out.assets.nodes[1].materials[0].texture);  // no UVs
    EXPECT_EQ(out.assets.meshes, model.before_scene->assets.meshes);
  }
  // A texture equal in key but sampled otherwise is an entry of its own.
  DrawScene with_clamp = two_node_scene();
  // The scene's own texture gets the image's key but another address_u. Matching by key alone
  // would reuse entry 0 and leave one texture; with the sampler compared, the image becomes entry
  // 1.
  with_clamp.assets.textures[0] = DrawTexture{.key = source_texture_key(image), .sampler = SamplerKey{.address_u = 0}};
  model.before_scene = std::make_shared<const DrawScene>(with_clamp);
  const DrawScene out = collect_model_draws(*model.before_scene, model, 0, images);
  EXPECT_EQ(out.assets.textures.size(), 2u);
  EXPECT_EQ(out.assets.nodes[0].materials[0].texture, std::optional<std::uint64_t>(1));
}

TEST(FitTransform, UnitSceneAtTheOriginKeepsItsMatricesOtherBoxesMapToEdgeOne) {
  const DrawScene scene = two_node_scene();
  const DrawAssets same = fit_transform(scene, true, {0, 0, 0}, 1);
  EXPECT_EQ(same.nodes[0].world, scene.assets.nodes[0].world);
  EXPECT_EQ(same.meshes, scene.assets.meshes);
  const DrawAssets moved = fit_transform(scene, true, {2, 4, 0}, 4);
  // The node's origin sits at x = 2: (2 - 2) / 4 = 0; a unit along x becomes 1/4.
  EXPECT_DOUBLE_EQ(moved.nodes[0].world[12], 0);
  // Along y the centre is 4, so the origin lands at (0 - 4) / 4 = -1.
  EXPECT_DOUBLE_EQ(moved.nodes[0].world[13], -1);
  EXPECT_DOUBLE_EQ(moved.nodes[0].world[0], 0.25);
  // False keeps the nodes and marks them hidden, while an absent value, tested next, gives no
  // nodes.
  EXPECT_EQ(fit_transform(scene, false, {0, 0, 0}, 1).nodes[1].visible, 0);
  EXPECT_TRUE(fit_transform(scene, std::nullopt, {0, 0, 0}, 1).nodes.empty());
  // A point-sized scene is only moved, never scaled by infinity.
  EXPECT_DOUBLE_EQ(fit_transform(scene, true, {0, 0, 0}, 0).nodes[0].world[0], 1);
}

TEST(CompareScenes, OneSceneDrawnTwiceDifferingInTextures) {
  Rig rig;
  ModelEntry& model = rig.open_grid("grid.glb");
  ImageEntry& image = rig.image_of(model);
  image.result = FieldPreview{pixels(16, 200), 2, 2, {}, ""};
  image.result_version = 31;
  // Without this mark the after side would show the source key as well, and the two sides would
  // not differ.
  rig.images.groups.at(image.group).changed = true;
  const auto pair = compare_scenes(rig.models, model.id, rig.images);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->before.meshes, pair->after.meshes);
  ASSERT_EQ(pair->before.nodes.size(), pair->after.nodes.size());
  EXPECT_EQ(pair->before.nodes[0].world, pair->after.nodes[0].world);
  // Follows the first material's index into that side's own texture list. The index alone says
  // little, as each side numbers its textures for itself.
  const auto shown = [](const DrawAssets& a) { return a.textures.at(*a.nodes[0].materials[0].texture).key; };
  EXPECT_EQ(shown(pair->before), source_texture_key(image));
  EXPECT_EQ(shown(pair->after), result_texture_key(image));
  EXPECT_EQ(pair->triangles, model.before_scene->triangle_count);
  EXPECT_EQ(pair->vertices, model.before_scene->vertex_count);
  EXPECT_FALSE(compare_scenes(rig.models, 999, rig.images));
  // A known model without a preview gives no pair, the same answer as an unknown id.
  model.before_scene = nullptr;
  EXPECT_FALSE(compare_scenes(rig.models, model.id, rig.images));
}

TEST(ModelTotals, AfterTakesAfterCountsOrBeforeCountsUntilAnOutputExists) {
  Rig rig;
  ModelEntry a, b, c, d;
  a.before_counts = ModelCounts{10, 30};
  a.after_counts = ModelCounts{4, 12};
  b.before_counts = ModelCounts{100, 300};  // no output yet: counts with its before figures
  c.before_counts = ModelCounts{1000, 3000};
  c.optimized = core::OptimizeOutput{};  // an output without counts adds nothing
  rig.models.models = {a, b, c, d};
  // 10 + 100 + 1000 = 1110 and 30 + 300 + 3000 = 3330; d has no counts and adds nothing.
  EXPECT_EQ(model_totals(rig.models, false), (ModelCounts{1110, 3330}));
  // a gives its after counts 4 and 12, b its before counts 100 and 300, and c nothing: 104 and
  // 312.
  EXPECT_EQ(model_totals(rig.models, true), (ModelCounts{104, 312}));
  rig.models.models = {c, d};
  // The list holds copies, so the entry is changed in the list and not through c. With no counts
  // left to add, the total is absent rather than zero.
  rig.models.models[0].before_counts.reset();
  EXPECT_FALSE(model_totals(rig.models, true));
}

TEST(OutputBytes, ReEncodedTexturesCountWhenTheGroupChangedOrTheImageWasReplaced) {
  Rig rig;
  ModelEntry model;
  model.id = 4;
  model.optimized = core::OptimizeOutput{};
  model.optimized->output.resize(1000);
  model.textures.push_back(ModelTexture{.image_id = 9, .embedded_size = 500});
  rig.models.models.push_back(model);
  // The group name ends in the model's id 4, and the image id 9 is the one its texture refers to.
  ImageEntry image{.id = 9, .group = "model:4"};
  image.encoded = EncodedSummary{.size = 200, .format = core::ImageFormat::Png};
  rig.images.entries.push_back(image);
  rig.images.groups["model:4"] = SettingsGroup{};
  EXPECT_EQ(output_bytes(rig.models, rig.images), 1000u);
  rig.images.groups["model:4"].changed = true;
  // The embedded 500 bytes are replaced by the encoded 200: 1000 - 500 + 200 = 700.
  EXPECT_EQ(output_bytes(rig.models, rig.images), 700u);
  // A Tga encoding does not replace the embedded texture, so the full output counts again.
  rig.images.entries[0].encoded->format = core::ImageFormat::Tga;
  EXPECT_EQ(output_bytes(rig.models, rig.images), 1000u);
  rig.images.entries[0].encoded->format = core::ImageFormat::Webp;
  rig.images.entries[0].encoded->refused = true;
  EXPECT_EQ(output_bytes(rig.models, rig.images), 1000u);
  rig.images.entries[0].encoded->refused = false;
  rig.images.groups["model:4"].changed = false;
  // The group is unchanged now, so the replacement alone makes the encoding count. Its 3 bytes do
  // not enter the sum, which uses the encoded 200.
  rig.images.entries[0].painted_bytes = std::make_shared<const std::vector<std::uint8_t>>(3);
  EXPECT_EQ(output_bytes(rig.models, rig.images), 700u);
  // Savings beyond the model's weight stop at 0.
  rig.models.models[0].textures[0].embedded_size = 50000;
  // 1000 - 50000 + 200 is below zero; in unsigned arithmetic it would wrap to a huge size if it
  // were not held at 0.
  EXPECT_EQ(output_bytes(rig.models, rig.images), 0u);
  // Without an output the source counts.
  rig.models.models[0].optimized.reset();
  rig.models.models[0].textures.clear();
  rig.models.models[0].source = std::make_shared<const std::vector<std::uint8_t>>(321);
  EXPECT_EQ(output_bytes(rig.models, rig.images), 321u);
}

}  // namespace
}  // namespace vantolin::ui
