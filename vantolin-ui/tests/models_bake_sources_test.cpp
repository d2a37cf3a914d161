// Bake sources of model textures: their keys, which model an image is baked from, and geometry
// rebuilt only when a key changes.
#include "vantolin-ui/models/bake_sources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/model/gltf/scene/bake_scene.h"
#include "vantolin-ui/images/pipeline_worker.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/models_fixture.h"

namespace vantolin::ui {
namespace {

struct Rig {
  Rig()
      : models(ModelsRemote::run_inline(make_runner<ModelJob, ModelReply>([](ModelJob job) {
                 return run_models_job(ModelsWorkerContext{nullptr, nullptr}, std::move(job));
               })),
               nullptr) {}

  ModelEntry& open_grid(const std::string& name, std::uint64_t id) {
    models.next_model_id = id;
    EXPECT_TRUE(open_model_glb(models, name, std::nullopt, testing::textured_grid_glb(2, false), images,
                               core::codecless_codecs(), log));
    for (int i = 0; i < 8; ++i) update_models(models, now += 0.3, images, log);
    ModelEntry& model = *find_model(models, id);
    EXPECT_TRUE(model.flat);
    return model;
  }
  // The key of the image's bake source, "" without one.
  std::string key(std::uint64_t image) {
    const ImageEntry* e = find_image(images, image);
    return e && e->bake_source ? e->bake_source->key : "";
  }
  std::uint64_t frame() {
    const std::uint64_t built = model_bake_geometry_builds();
    sync_model_bake_sources(models, images);
    return model_bake_geometry_builds() - built;
  }

  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models;
  core::MessageLog log;
  double now = 0;
};

TEST(ModelBakeSources, OwnTextureKeyFollowsTheUvRevisionAndIsBuiltOnlyOnAChange) {
  Rig rig;
  ModelEntry& model = rig.open_grid("grid.glb", 3);
  const std::uint64_t image = *model.textures.at(0).image_id;
  EXPECT_EQ(rig.frame(), 1u);
  EXPECT_EQ(rig.key(image), "owner:3:0");
  EXPECT_EQ(rig.models.bake_source_keys.at(image), "owner:3:0");
  // Two triangles per quad of the 2 × 2 grid, all sampling the texture.
  const auto geometry = find_image(rig.images, image)->bake_source->geometry;
  EXPECT_EQ(geometry->triangle_count(), 8u);
  EXPECT_EQ(std::count(geometry->bake_flags.begin(), geometry->bake_flags.end(), 1), 8);
  EXPECT_EQ(rig.frame(), 0u);
  EXPECT_EQ(find_image(rig.images, image)->bake_source->geometry, geometry);
  // Written-back UVs: until their scene arrives the image has no source, then a new key.
  model.uv_bytes = model.source;
  model.uv_bytes_revision = 1;
  EXPECT_EQ(rig.frame(), 0u);
  EXPECT_EQ(rig.key(image), "");
  EXPECT_FALSE(rig.models.bake_source_keys.contains(image));
  model.uv_flat = model.flat;
  EXPECT_EQ(rig.frame(), 1u);
  EXPECT_EQ(rig.key(image), "owner:3:1");
}

TEST(ModelBakeSources, AssignedImagesListTheirPrimitivesAndTheFirstModelWins) {
  Rig rig;
  ModelEntry& first = rig.open_grid("a.glb", 3);
  rig.open_grid("b.glb", 4);
  ImageEntry extra{.id = 900};
  rig.images.entries.push_back(extra);
  for (ModelEntry& m : rig.models.models) {
    m.before_slots = {PrimitiveSlot{.name = "one", .primitives = {{1, 0}, {0, 2}}},
                      PrimitiveSlot{.name = "two", .primitives = {{1, 0}}}};
    m.slot_images = {{"one", 900}, {"two", 900}};
  }
  (void)first;
  EXPECT_EQ(rig.frame(), 3u);  // two own textures and the assigned image
  EXPECT_EQ(rig.key(900), "model:3:0:0:2,1:0");
  EXPECT_EQ(rig.frame(), 0u);
  // Without the first model the second one's rows take over.
  rig.models.models.erase(rig.models.models.begin());
  EXPECT_EQ(rig.frame(), 1u);
  EXPECT_EQ(rig.key(900), "model:4:0:0:2,1:0");
  // Removing the last user clears the source and its key.
  rig.models.models.clear();
  EXPECT_EQ(rig.frame(), 0u);
  EXPECT_EQ(rig.key(900), "");
  EXPECT_TRUE(rig.models.bake_source_keys.empty());
}

TEST(ModelBakeSources, AnOwnTextureEntryReplacesAnAssignmentOfAnEarlierModel) {
  Rig rig;
  ModelEntry& a = rig.open_grid("a.glb", 3);
  ModelEntry& b = rig.open_grid("b.glb", 4);
  const std::uint64_t own_b = *b.textures.at(0).image_id;
  ModelEntry& first = *find_model(rig.models, 3);
  (void)a;
  first.before_slots = {PrimitiveSlot{.name = "x", .primitives = {{0, 0}}}};
  first.slot_images = {{"x", own_b}};
  rig.frame();
  EXPECT_EQ(rig.key(own_b), "owner:4:0");
}

TEST(ModelBakeGeometry, SelectsByImageIndexOrByPrimitivePairs) {
  core::FlatScene scene;
  scene.nodes.push_back(core::FlatNode{.mesh = 0, .kind = core::NodeKind::Mesh});
  core::FlatMesh mesh;
  for (std::uint64_t material : {0, 1}) {
    core::FlatPrimitive p;
    p.material = material;
    p.source_primitive = material;
    p.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    p.indices = {0, 1, 2};
    p.uvs = std::vector<float>{0, 0, 1, 0, 0, 1};
    mesh.primitives.push_back(p);
  }
  scene.meshes.push_back(mesh);
  scene.materials.push_back(core::FlatMaterial{.base_color_image = 2});
  scene.materials.push_back(core::FlatMaterial{.base_color_image = 5});
  const core::AoModelSource bake = core::bake_scene_from_flat_scene(scene);
  struct Case {
    const char* what;
    BakeSelector selector;
    std::vector<std::uint8_t> flags;
  };
  const std::vector<Case> cases{
      {"image 2", OwnImage{2}, {1, 0}},
      {"image 5", OwnImage{5}, {0, 1}},
      {"an image nothing uses", OwnImage{3}, {0, 0}},
      {"pairs", Primitives{{{0, 1}, {3, 3}}}, {0, 1}},
      {"no pairs", Primitives{}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BakeGeometry g = model_bake_geometry(bake, c.selector);
    EXPECT_EQ(g.bake_flags, c.flags);  // every triangle still occludes
  }
}

}  // namespace
}  // namespace vantolin::ui
