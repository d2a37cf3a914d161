// Bake sources of model textures: their keys, which model an image is baked from, and geometry
// rebuilt only when a key changes.
#include "vantolin-ui/models/bake_sources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/model/gltf/scene/bake_scene.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/images/bakes.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/draw_fixture.h"
#include "vantolin-ui/tests/models_fixture.h"

namespace vantolin::ui {
namespace {

// The workspace runs with no thread and no real clock: both remotes are made with run_inline, the
// pipeline's clock returns 0, and time moves when a test advances now. open_grid gives a model
// ready to bake from, and frame does one sync.
struct Rig {
  Rig()
      : models(ModelsRemote::run_inline(make_runner<ModelJob, ModelReply>([](ModelJob job) {
                 return run_models_job(ModelsWorkerContext{nullptr, nullptr}, std::move(job));
               })),
               nullptr) {}

  // The id is set before opening, so the keys checked later, such as "owner:3:0", are known in
  // advance. The reference points into models.models, so look a model up again by id after another
  // one has been opened.
  ModelEntry& open_grid(const std::string& name, std::uint64_t id) {
    models.next_model_id = id;
    EXPECT_TRUE(open_model_glb(models, name, std::nullopt, testing::textured_grid_glb(2, false), images,
                               core::codecless_codecs(), log));
    // Eight updates 0.3 apart move the clock by 2.4, which leaves room for timed steps to pass
    // before flat is needed. Without flat there is no scene to bake from, so the helper checks it
    // here.
    for (int i = 0; i < 8; ++i) update_models(models, now += 0.3, images, log);
    ModelEntry& model = *find_model(models, id);
    EXPECT_TRUE(model.flat);
    return model;
  }
  // The key of the image's bake source, "" without one.
  std::string key(std::uint64_t image) {
    // An image that is not found and an image without a source both read as "", so a test cannot
    // tell them apart through this helper.
    const ImageEntry* e = find_image(images, image);
    return e && e->bake_source ? e->bake_source->key : "";
  }
  std::uint64_t frame() {
    // The build counter belongs to no Rig, so other tests may already have raised it. Comparing
    // before and after the sync counts this frame's builds.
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
  // The key holds the id of the owning model, then the revision of its UV bytes. Setting
  // uv_bytes_revision to 1 below turns "owner:3:0" into "owner:3:1".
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
  // The revision moves ahead of the scene here: uv_bytes is set but uv_flat is still empty. Baking
  // from the old scene in this gap would put the map on outdated UVs, so the source is dropped and
  // nothing is built.
  model.uv_bytes_revision = 1;
  EXPECT_EQ(rig.frame(), 0u);
  EXPECT_EQ(rig.key(image), "");
  EXPECT_FALSE(rig.models.bake_source_keys.contains(image));
  // The same scene is reused as the written-back one. The rebuild follows from the new revision in
  // the key, not from a difference in the geometry.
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
    // The slots give the pairs (1,0), (0,2) and (1,0) again. The key sorts them and keeps one of
    // each, which makes the ending "0:2,1:0", so neither slot order nor a shared primitive changes
    // the key.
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
  // The one build is for image 900, whose key now names model 4. That model's own texture keeps
  // its key and is not rebuilt.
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
  // Model 3 comes first in the list and assigns the texture that model 4 owns. By list order alone
  // model 3 would win, so this shows that ownership ranks above the first-model rule.
  first.before_slots = {PrimitiveSlot{.name = "x", .primitives = {{0, 0}}}};
  first.slot_images = {{"x", own_b}};
  rig.frame();
  EXPECT_EQ(rig.key(own_b), "owner:4:0");
}

TEST(ModelBakeGeometry, SelectsByImageIndexOrByPrimitivePairs) {
  core::FlatScene scene;
  scene.nodes.push_back(core::FlatNode{.mesh = 0, .kind = core::NodeKind::Mesh});
  core::FlatMesh mesh;
  // Each primitive is a single triangle, so bake_flags has one value per primitive. Primitive 0
  // uses material 0 and so image 2, primitive 1 uses material 1 and so image 5.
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
  // The pair {0, 1} picks the second primitive, while {3, 3} matches nothing and is passed over. A
  // selector without a match gives zeros for both triangles, not an empty list.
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

// A textured 2 × 2 floor in y = 0 (UVs over the whole texture) with a closed box standing on its
// left half; the box has no texture.
std::vector<std::uint8_t> floor_and_box_glb() {
  // The UVs follow the position as u = (x + 1) / 2 and v = (z + 1) / 2. The box spans x -0.8 to
  // -0.2 and z -0.3 to 0.3, so it covers u 0.1 to 0.4 and v 0.35 to 0.65.
  const std::vector<double> floor{-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
  const std::vector<double> normals{0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  const std::vector<double> uvs{0, 0, 1, 0, 1, 1, 0, 1};
  std::vector<double> box;
  for (double y : {0.0, 0.6})
    for (double z : {-0.3, 0.3})
      for (double x : {-0.8, -0.2}) box.insert(box.end(), {x, y, z});
  // Corners: bit 0 x, bit 1 z, bit 2 y.
  const std::vector<double> box_indices{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                        2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  // The accessor numbers in the JSON are positions in the list after it: 0 to 3 are the floor's
  // positions, normals, UVs and indices, 4 and 5 the box's positions and indices. Reordering that
  // list means renumbering the JSON.
  core::GltfDocument document = testing::document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],"nodes":[{"mesh":0},{"mesh":1}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3,"material":0}]},)"
      R"({"primitives":[{"attributes":{"POSITION":4},"indices":5,"material":1}]}],)"
      R"("materials":[{"name":"Floor","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},{"name":"Box"}],)"
      R"("textures":[{"source":0}]})",
      {testing::vec3(floor), testing::vec3(normals), testing::vec2(uvs), testing::scalar_u32({0, 2, 1, 0, 3, 2}),
       testing::vec3(box), testing::scalar_u32(box_indices)});
  document.images.push_back(core::GltfImage{.bytes = testing::png_image(16, 16), .mime_type = "image/png"});
  auto glb = core::write_glb(document);
  // ASSERT macros need a function that returns void, so a failure is recorded with EXPECT and the
  // return line gives empty bytes instead of reading a missing result.
  EXPECT_TRUE(glb) << glb.error();
  return glb ? *glb : std::vector<std::uint8_t>{};
}

TEST(ModelBakeSources, ThroughImagesBakeTheFloorIsDarkerUnderTheBox) {
  namespace tools = core::testing;
  ASSERT_TRUE(tools::have_pil()) << "python3-pil comes from scripts/install-deps.sh";
  Rig rig;
  rig.models.next_model_id = 1;
  ASSERT_TRUE(open_model_glb(rig.models, "floor.glb", std::nullopt, floor_and_box_glb(), rig.images,
                             core::codecless_codecs(), rig.log));
  for (int i = 0; i < 8; ++i) update_models(rig.models, rig.now += 0.3, rig.images, rig.log);
  const ModelEntry& model = rig.models.models.at(0);
  ASSERT_TRUE(model.flat);
  const std::uint64_t id = *model.textures.at(0).image_id;
  ImageEntry& image = *find_image(rig.images, id);
  image.settings.adjust.enabled = true;
  image.settings.adjust.ao = true;
  image.settings.adjust.aoSamples = 64;
  image.settings.adjust.aoDistance = 0.4;
  // Time is simulated: at most 600 steps of 0.05, ending early once the bake is done. The sync
  // comes before the bake step because it is what gives the image its source. A bake that never
  // finishes is caught by the assertion after the loop.
  for (double t = 0; t < 30 && !std::holds_alternative<BakeDone>(image.bake_status); t += 0.05) {
    rig.images.now = t;
    sync_model_bake_sources(rig.models, rig.images);
    step_image_bakes(rig.images);
  }
  ASSERT_TRUE(std::holds_alternative<BakeDone>(image.bake_status));
  ASSERT_TRUE(image.baked_maps);
  const std::vector<std::uint8_t>& ao = image.baked_maps->ao;
  // One byte per texel of the 16 × 16 texture. The encoder below takes four channels, so each
  // value is repeated as grey with full alpha.
  ASSERT_EQ(ao.size(), 256u);
  std::vector<std::uint8_t> rgba;
  for (std::uint8_t v : ao) rgba.insert(rgba.end(), {v, v, v, 255});
  auto png = core::encodeRgba8(rgba, 16, 16, 6);
  ASSERT_TRUE(png);
  const auto dir = tools::scratch_dir("models-floor-bake");
  tools::write_file(dir / "ao.png", *png);
  // The box covers u 0.1..0.4 around v 0.5; u 0.9 is open floor farther than the bake distance.
  tools::write_text(dir / "check.py", R"(import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('L')
under = sum(im.getpixel((x, y)) for x in (3, 4) for y in (7, 8)) / 4
open_ = sum(im.getpixel((x, y)) for x in (14, 15) for y in (7, 8)) / 4
print(under, open_)
sys.exit(0 if under + 60 < open_ else 1)
)");
  EXPECT_EQ(
      tools::run(std::string(tools::kPython) + " " + (dir / "check.py").string() + " " + (dir / "ao.png").string()), 0);
}

}  // namespace
}  // namespace vantolin::ui
