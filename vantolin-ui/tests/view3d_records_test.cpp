// The 3D view's records without a GPU: filtering keywords and samplers, material runs, draw
// strides and commands, the camera's uniforms, bounds, grid and selection lines, the mip chain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/tests/view3d_fixture.h"
#include "vantolin-ui/view3d/bounds.h"
#include "vantolin-ui/view3d/camera.h"
#include "vantolin-ui/view3d/draw_list.h"
#include "vantolin-ui/view3d/filtering.h"
#include "vantolin-ui/view3d/lines.h"
#include "vantolin-ui/view3d/mips.h"
#include "vantolin-ui/view3d/vec_math.h"

namespace vantolin::ui {
namespace {

using testing::assets_of;
using testing::cube_mesh;
using testing::mesh_node;
using testing::scaling;
using testing::translation;
using testing::triangle_mesh;

// Checks the plain data that the 3D view prepares for drawing, from small scenes built in code.
// For draw lists, a mesh's triangles are grouped into material runs, visible nodes are grouped
// into batches, and build_view_draws turns both into commands, uniform records and instance
// matrices; record_at follows a command's offset back to its record. Batches describe the scene as
// it was when they were made, so a later change to the scene can make them stale. Camera, bounds
// and line results are compared with values worked out by hand, and the mip code with the sRGB
// formula and with ImageMagick.
TEST(TextureFilteringTest, ParsesExactlyTheEightKeywords) {
  struct Case {
    const char* text;
    std::optional<TextureFiltering> want;
  };
  // Matching is exact: another case, a leading space or an anisotropy level outside 2, 4, 8 and 16
  // gives no value instead of a nearby choice.
  const Case cases[] = {
      {"file", TextureFiltering{TextureFiltering::AsFile, 0}},
      {"point", TextureFiltering{TextureFiltering::Point, 0}},
      {"bilinear", TextureFiltering{TextureFiltering::Bilinear, 0}},
      {"trilinear", TextureFiltering{TextureFiltering::Trilinear, 0}},
      {"aniso2", TextureFiltering::anisotropic(2)},
      {"aniso4", TextureFiltering::anisotropic(4)},
      {"aniso8", TextureFiltering::anisotropic(8)},
      {"aniso16", TextureFiltering::anisotropic(16)},
      {"Point", std::nullopt},
      {" point", std::nullopt},
      {"tri linear", std::nullopt},
      {"aniso3", std::nullopt},
      {"aniso32", std::nullopt},
      {"aniso", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = TextureFiltering::parse(c.text);
    // Once this holds, a parsed value implies an expected one, so c.want can be dereferenced
    // below.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->kind, c.want->kind) << c.text;
      EXPECT_EQ(got->level, c.want->level) << c.text;
    }
  }
  // The label holds the UTF-8 bytes of a multiplication sign. The literal is split because a hex
  // escape takes in all the hex digits that follow, so \x97 directly before 16 would be read as
  // one oversized escape.
  EXPECT_EQ(TextureFiltering::label(TextureFiltering::anisotropic(16)),
            "Anisotropic \xC3\x97"
            "16");
  EXPECT_EQ(TextureFiltering::label({}), "As the file says");
  EXPECT_EQ(shading_model_label(ShadingModel::BlinnPhong), "Blinn\xE2\x80\x93Phong (engine)");
  // The level matters just for the anisotropic kind; two point choices are the same whatever level
  // they carry.
  EXPECT_TRUE(same_choice({TextureFiltering::Point, 3}, {TextureFiltering::Point, 9}));
  EXPECT_FALSE(same_choice(TextureFiltering::anisotropic(4), TextureFiltering::anisotropic(8)));
}

TEST(TextureFilteringTest, EffectiveSamplersKeepTheAddressModes) {
  // The two address modes differ, so a result that swapped or reset them would fail. The
  // initializer also shows the member order that the positional keys below rely on.
  SamplerKey own{.anisotropy = 1, .mip_mode = 1, .address_u = 2, .address_v = 0, .mag_filter = 0, .min_filter = 1};
  struct Case {
    TextureFiltering filtering;
    SamplerKey want;
  };
  // Point, bilinear and trilinear differ in mip mode, 2, 0 and 1, and point also sets both filters
  // to 0. Anisotropic takes the trilinear settings plus its level, and a level of 0 is raised to
  // 1.
  const Case cases[] = {
      {{TextureFiltering::AsFile, 0}, own},
      {{TextureFiltering::Point, 0}, {1, 2, 2, 0, 0, 0}},
      {{TextureFiltering::Bilinear, 0}, {1, 0, 2, 0, 1, 1}},
      {{TextureFiltering::Trilinear, 0}, {1, 1, 2, 0, 1, 1}},
      {TextureFiltering::anisotropic(8), {8, 1, 2, 0, 1, 1}},
      {TextureFiltering::anisotropic(0), {1, 1, 2, 0, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(effective_sampler_key(own, c.filtering), c.want) << c.filtering.kind;
}

TEST(MeshRunsTest, ConsecutiveMaterialsMergeAndMissingOnesAreZero) {
  DrawMesh mesh;
  mesh.indices.assign(18, 0);
  mesh.triangle_materials = {0, 0, 1, 1, 1, 0};
  EXPECT_EQ(mesh_runs(mesh), (std::vector<MeshRun>{{0, 2, 0}, {2, 3, 1}, {5, 1, 0}}));
  // One material is listed for six triangles, so triangle 0 keeps material 3 and the other five
  // form a run of material 0.
  mesh.triangle_materials = {3};
  EXPECT_EQ(mesh_runs(mesh), (std::vector<MeshRun>{{0, 1, 3}, {1, 5, 0}}));
  // The triangle count comes from the indices, so the material entry left behind makes no run.
  mesh.indices.clear();
  EXPECT_TRUE(mesh_runs(mesh).empty());
}

TEST(DrawListTest, StrideFollowsTheOffsetAlignment) {
  // The stride is the record's 208 bytes rounded up to a multiple of the alignment: 208 is already
  // 13 × 16, the next multiple of 32 is 224, and for both 64 and 256 it is 256.
  EXPECT_EQ(draw_stride(256), 256u);
  EXPECT_EQ(draw_stride(64), 256u);
  EXPECT_EQ(draw_stride(32), 224u);
  EXPECT_EQ(draw_stride(16), 208u);
}

// The draws of a scene with every mesh uploaded.
ViewDraws draws_of(const SingleViewFrame& frame, std::uint64_t stride = 256) {
  // build_view_draws asks for runs by mesh id and takes a null pointer to mean that the mesh is
  // not uploaded. The map outlives that call, so the pointers into it stay valid throughout.
  std::map<std::uint64_t, std::vector<MeshRun>> runs;
  for (const auto& mesh : frame.scene->meshes) runs[mesh->id] = mesh_runs(*mesh);
  return build_view_draws(
      frame,
      [&](std::uint64_t id) -> const std::vector<MeshRun>* {
        auto found = runs.find(id);
        return found == runs.end() ? nullptr : &found->second;
      },
      stride);
}

// The index is that of a command; its uniform_offset finds the record, so this works for whichever
// stride the draws were built with. The bytes are copied out because a byte buffer cannot simply
// be read as a DrawUniform.
DrawUniform record_at(const ViewDraws& draws, std::size_t i) {
  DrawUniform d;
  std::memcpy(&d, draws.records.data() + draws.commands[i].uniform_offset, sizeof d);
  return d;
}

TEST(DrawListTest, PipelinesFollowCullingAndMirroring) {
  DrawMaterial cull0, cull1, cull2;
  cull1.cull = 1;
  cull2.cull = 2;
  const Mat4 flip = scaling(-1, 1, 1);
  struct Case {
    DrawMaterial material;
    Mat4 world;
    int pipeline;
  };
  // A mirrored world reverses the triangles' winding, so pipelines 0 and 1 change places, while
  // cull 2 keeps pipeline 2 either way. A scale of 0 has a zero determinant, which does not count
  // as mirrored.
  const Case cases[] = {{cull0, core::kMat4Identity, 0},
                        {cull0, flip, 1},
                        {cull1, core::kMat4Identity, 1},
                        {cull1, flip, 0},
                        {cull2, flip, 2},
                        {cull0, scaling(0, 1, 1), 0}};
  for (const Case& c : cases) {
    SingleViewFrame frame;
    frame.scene = assets_of({cube_mesh()}, {mesh_node(0, c.world, c.material)});
    const ViewDraws draws = draws_of(frame);
    ASSERT_EQ(draws.commands.size(), 1u);
    EXPECT_EQ(draws.commands[0].pipeline, c.pipeline) << int(c.material.cull);
    EXPECT_EQ(draws.commands[0].index_count, 36u);
    // Wireframe ignores culling and takes six indices a triangle.
    frame.view_mode = 1;
    const ViewDraws wire = draws_of(frame);
    EXPECT_EQ(wire.commands[0].pipeline, 3);
    EXPECT_EQ(wire.commands[0].index_count, 72u);
  }
}

TEST(DrawListTest, InstancesRunsAndRecordsInOrder) {
  auto mesh = cube_mesh();
  // Material 0 comes back for the last two triangles. Runs are consecutive, so that makes a third
  // run and is not merged with the first.
  mesh->triangle_materials = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0};
  mesh->colors = std::vector<std::uint8_t>(24 * 4, 200);
  DrawMaterial textured;
  textured.texture = 0;
  textured.diffuse = {0.5f, 0.25f, 1};
  textured.vertex_color_modulate = 1;
  DrawMaterial past;
  past.texture = 7;  // no such texture
  DrawNode node = mesh_node(0, translation(1, 0, 0), textured);
  node.materials.push_back(past);
  node.instances = std::make_shared<const std::vector<Mat4>>(
      std::vector<Mat4>{translation(0, 1, 0), translation(0, 2, 0), scaling(2, 1, 1)});
  // Neither the hidden node nor the one without a mesh may add a command or an instance to the
  // counts below.
  DrawNode hidden = mesh_node(0);
  hidden.visible = 0;
  DrawNode no_mesh;
  auto assets = assets_of({mesh}, {node, hidden, no_mesh});
  assets->textures.push_back(DrawTexture{.key = 42, .width = 1, .height = 1});
  SingleViewFrame frame;
  frame.scene = assets;
  frame.frame.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
  frame.filtering = {TextureFiltering::Point, 0};
  const ViewDraws draws = draws_of(frame, 208);
  ASSERT_EQ(draws.commands.size(), 3u);  // 3 runs, each over the 3 instances
  // There is one record per command, not per instance: 3, not 9. The instance matrices are in a
  // list of their own, which the three commands share from index 0.
  EXPECT_EQ(draws.records.size(), 3u * 208);
  ASSERT_EQ(draws.instances.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(draws.commands[i].uniform_offset, i * 208);
    const MeshRun want = std::vector<MeshRun>{{0, 4, 0}, {4, 6, 1}, {10, 2, 0}}[i];
    EXPECT_EQ(draws.commands[i].first_index, 3 * want.first_triangle);
    EXPECT_EQ(draws.commands[i].index_count, 3 * want.triangle_count);
    EXPECT_EQ(draws.commands[i].texture.has_value(), want.material == 0);
    EXPECT_EQ(draws.commands[i].first_instance, 0u);
    EXPECT_EQ(draws.commands[i].instance_count, 3u);
  }
  ASSERT_TRUE(draws.commands[0].texture);
  EXPECT_EQ(draws.commands[0].texture->key, 42u);
  EXPECT_EQ(draws.commands[0].texture->sampler.mip_mode, 2);  // Point
  // world = node × instance, model-view = view × world; a record holds its first instance's.
  const DrawUniform first = record_at(draws, 0);
  // The node's x of 1 and the first instance's y of 1 combine, and the view adds z −5. Matrices
  // are column-major, so the translation is in elements 12 to 14.
  for (const Mat4f& model_view : {first.model_view, draws.instances[0].model_view}) {
    EXPECT_FLOAT_EQ(model_view[12], 1);
    EXPECT_FLOAT_EQ(model_view[13], 1);
    EXPECT_FLOAT_EQ(model_view[14], -5);
  }
  EXPECT_FLOAT_EQ(draws.instances[1].model_view[13], 2);
  EXPECT_EQ(first.normal, draws.instances[0].normal);
  // The second element of p1 tells whether a texture applies: 1 here, but 0 for the next record
  // and in vertex-colour mode.
  EXPECT_EQ(first.p1, (Vec4f{0.5f, 1, 1, 0}));
  EXPECT_EQ(first.p2, (Vec4f{0, 0, 1, 0}));
  EXPECT_EQ(record_at(draws, 1).p1[1], 0.0f);  // the texture past the list: no map
  // The normal matrix of the stretched instance is the inverse transpose.
  const DrawInstance& stretched = draws.instances[2];
  EXPECT_FLOAT_EQ(stretched.normal[0], 0.5f);
  EXPECT_FLOAT_EQ(stretched.normal[5], 1);
  EXPECT_FLOAT_EQ(stretched.normal[15], 1);
  EXPECT_FLOAT_EQ(stretched.normal[3], 0);
  // Vertex-colour mode: unlit, untextured, in the vertex colours.
  frame.view_mode = 2;
  const ViewDraws colours = draws_of(frame);
  EXPECT_FALSE(colours.commands[0].texture);
  EXPECT_EQ(record_at(colours, 0).p2, (Vec4f{1, 1, 1, 0}));
  EXPECT_EQ(record_at(colours, 0).p1[1], 0.0f);
}

// Nodes that share a mesh and their materials are drawn together whatever lies between them: one
// command per run for all their instances, each instance's matrices in node, then instance order.
// Another material, a mirrored world or another mesh makes a batch of its own, ordered by its first
// node; a hidden node or one without a mesh is no instance at all.
TEST(DrawListTest, InstancesOfOneMeshAndMaterialShareTheirDraws) {
  DrawMaterial red, blue;
  red.diffuse = {1, 0, 0};
  blue.diffuse = {0, 0, 1};
  std::vector<DrawNode> nodes;
  std::vector<Mat4> red_cubes;
  for (int i = 0; i < 1000; ++i) {
    // Places run in rows of 40, so i = 47 is at (7, 1). No two values of i share a place, which
    // lets the matrix comparison at the end catch a wrong order.
    const Mat4 at = translation(i % 40, i / 40, 0);
    const int kind = i % 10;  // 7 blue, 8 mirrored, 9 the other mesh, else a red cube
    if (kind == 7) nodes.push_back(mesh_node(0, at, blue));
    if (kind == 8) nodes.push_back(mesh_node(0, core::mat4_mul(at, scaling(-1, 1, 1)), red));
    if (kind == 9) nodes.push_back(mesh_node(1, at, red));
    if (kind < 7) nodes.push_back(mesh_node(0, at, red));
    if (kind < 7) red_cubes.push_back(at);
    // This happens at i = 50, 150 and so on, where i % 10 is 0, so the extra nodes fall between
    // red cubes and would shift their instances if they were counted.
    if (i % 100 == 50) {
      DrawNode hidden = mesh_node(0, at, red);
      hidden.visible = 0;
      nodes.push_back(hidden);
      nodes.push_back(DrawNode{});
    }
  }
  // A node of three instances draws them after the nodes before it.
  DrawNode copies = mesh_node(0, translation(0, 0, 5), red);
  copies.instances = std::make_shared<const std::vector<Mat4>>(
      std::vector<Mat4>{translation(1, 0, 0), translation(2, 0, 0), translation(3, 0, 0)});
  nodes.push_back(copies);
  // World is node × instance, so these copies end up at (k, 0, 5). They are last in the node list
  // yet belong to the first batch, after its 700 single cubes.
  for (int k = 1; k <= 3; ++k) red_cubes.push_back(translation(k, 0, 5));
  SingleViewFrame frame;
  frame.scene = assets_of({cube_mesh(), triangle_mesh()}, nodes);
  frame.frame.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -50, 1};
  const ViewDraws draws = draws_of(frame);
  ASSERT_EQ(draws.commands.size(), 4u);
  EXPECT_EQ(draws.records.size(), 4u * 256);
  struct Want {
    std::uint64_t mesh_id;
    std::uint32_t first_instance, instance_count;
    std::uint8_t pipeline;
    float blue;
  };
  // Batches are ordered by their first node: red at i = 0, blue at 7, mirrored at 8, triangles at
  // 9. Instance ranges follow on from one another, so after 703 red cubes the others start at 703,
  // 803 and 903. The mirrored batch has the red material but pipeline 1.
  const Want wants[] = {{frame.scene->meshes[0]->id, 0, 703, 0, 0},
                        {frame.scene->meshes[0]->id, 703, 100, 0, 1},
                        {frame.scene->meshes[0]->id, 803, 100, 1, 0},
                        {frame.scene->meshes[1]->id, 903, 100, 0, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    const DrawCommand& c = draws.commands[i];
    EXPECT_EQ(c.mesh_id, wants[i].mesh_id) << i;
    EXPECT_EQ(c.first_instance, wants[i].first_instance) << i;
    EXPECT_EQ(c.instance_count, wants[i].instance_count) << i;
    EXPECT_EQ(c.pipeline, wants[i].pipeline) << i;
    EXPECT_EQ(record_at(draws, i).diffuse[2], wants[i].blue) << i;
  }
  ASSERT_EQ(draws.instances.size(), 1003u);  // every instance, once
  ASSERT_EQ(red_cubes.size(), 703u);
  const Mat4 view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -50, 1};
  for (std::size_t k = 0; k < red_cubes.size(); ++k) {
    // The product is formed in double and narrowed afterwards. The comparison is exact, so
    // multiplying matrices already narrowed to float could fail here.
    const Mat4 model_view = core::mat4_mul(view, red_cubes[k]);
    EXPECT_EQ(draws.instances[k].model_view, vec::to_f32(model_view)) << k;
    EXPECT_EQ(draws.instances[k].normal, normal_matrix_of(model_view)) << k;
  }
}

// A scene changed in place after it was batched: a member that moved is drawn where it is now;
// one that no longer belongs to its batch makes the draws stale instead of drawn as it was.
TEST(DrawListTest, BatchesOfASceneChangedInPlaceFollowOrTurnStale) {
  struct Case {
    const char* what;
    std::function<void(DrawAssets&)> change;
    bool stale;
  };
  // The three nodes start as one batch of four instances. Moving a node leaves its mesh, material,
  // winding and instance count alone, so the batch still holds; the other changes break one of
  // these or remove a node the batch refers to.
  const Case cases[] = {
      {"moved", [](DrawAssets& a) { a.nodes[1].world = translation(0, 3, 0); }, false},
      {"hidden", [](DrawAssets& a) { a.nodes[1].visible = 0; }, true},
      {"another colour",
       [](DrawAssets& a) {
         a.nodes[1].materials[0].diffuse = {0, 1, 0};
       },
       true},
      {"mirrored", [](DrawAssets& a) { a.nodes[1].world = scaling(-1, 1, 1); }, true},
      {"another mesh", [](DrawAssets& a) { a.nodes[1].mesh = 1; }, true},
      {"an instance fewer",
       [](DrawAssets& a) { a.nodes[2].instances = std::make_shared<const std::vector<Mat4>>(1, core::kMat4Identity); },
       true},
      {"nodes gone", [](DrawAssets& a) { a.nodes.resize(1); }, true},
  };
  for (const Case& c : cases) {
    DrawNode copies = mesh_node(0);
    copies.instances = std::make_shared<const std::vector<Mat4>>(2, translation(1, 0, 0));
    auto assets = assets_of({cube_mesh(), triangle_mesh()}, {mesh_node(0), mesh_node(0, translation(2, 0, 0)), copies});
    // The batches have to be taken before the change, since the test is about using them on a
    // scene that has moved on. Each case builds its own scene because the change alters it in
    // place.
    const std::vector<DrawBatch> batches = view_batches(*assets);
    ASSERT_EQ(batches.size(), 1u);
    c.change(*assets);
    SingleViewFrame frame;
    frame.scene = assets;
    frame.frame.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::map<std::uint64_t, std::vector<MeshRun>> runs;
    for (const auto& mesh : assets->meshes) runs[mesh->id] = mesh_runs(*mesh);
    const ViewDraws draws = build_view_draws(
        frame, batches, [&](std::uint64_t id) { return &runs.at(id); }, 256);
    EXPECT_EQ(draws.stale, c.stale) << c.what;
    // Stale draws come back without commands, so a caller must rebuild the batches to get a
    // picture.
    EXPECT_EQ(draws.commands.empty(), c.stale) << c.what;
    // Instance 1 belongs to node 1, whose new y of 3 is read from the scene and not from the
    // batch.
    if (!c.stale) EXPECT_EQ(draws.instances[1].model_view[13], 3.0f) << c.what;
  }
}

TEST(DrawListTest, DefaultMaterialAndMissingMeshes) {
  auto mesh = triangle_mesh();
  // Triangle material 5 is past the node's single material, so the run is still drawn, with the
  // default values checked below.
  mesh->triangle_materials = {5};
  DrawNode out_of_range;
  // The scene has one mesh, so index 3 refers to nothing and the node is passed over.
  out_of_range.mesh = 3;
  SingleViewFrame frame;
  frame.scene = assets_of({mesh}, {mesh_node(0), out_of_range});
  const ViewDraws draws = draws_of(frame);
  ASSERT_EQ(draws.commands.size(), 1u);
  const DrawUniform d = record_at(draws, 0);
  EXPECT_EQ(d.diffuse, (Vec4f{0.8f, 0.8f, 0.8f, 0}));
  EXPECT_EQ(d.specular, (Vec4f{1, 1, 1, 0}));
  EXPECT_EQ(d.p0, (Vec4f{32, 0, 0, 0}));
  EXPECT_EQ(d.p1, (Vec4f{0.5f, 0, 0, 0}));
  // A mesh the view has not uploaded is skipped.
  const ViewDraws none = build_view_draws(
      frame, [](std::uint64_t) { return nullptr; }, 256);
  EXPECT_TRUE(none.commands.empty());
}

TEST(OrbitCameraTest, FrameUniformMatchesTheLookAtAndTheLights) {
  View3dState state;
  state.camera = {{1, 2, 3}, 4, 0.3, -0.2};
  state.sun = 2.5;
  state.ambient = 0.25;
  const FrameUniform f = frame_uniform(state, 2.0);
  // 2.41421 is 1 / tan(22.5°), for a vertical field of view of 45°; the horizontal scale is that
  // divided by the aspect of 2.
  EXPECT_FLOAT_EQ(f.projection[0], static_cast<float>(2.414213562373095 / 2.0));
  EXPECT_FLOAT_EQ(f.projection[5], 2.414213562373095f);
  // These follow from a near plane at 0.01, a far plane at 1000 and depth from 0 to 1: 1000 /
  // (0.01 − 1000) is about −1.00001, and 0.01 times that is −0.0100001.
  EXPECT_EQ(f.projection[10], -1.00001f);
  EXPECT_EQ(f.projection[11], -1.0f);
  EXPECT_EQ(f.projection[14], -0.0100001f);
  // The target sits on the view's −Z axis at the camera's distance.
  const Mat4 view = orbit_view_matrix(state.camera);
  const double z = view[2] * 1 + view[6] * 2 + view[10] * 3 + view[14];
  EXPECT_NEAR(z, -4, 1e-12);
  EXPECT_NEAR(view[0] * 1 + view[4] * 2 + view[8] * 3 + view[12], 0, 1e-12);
  // The light is fixed in the world: (3, 5, 2) carried into view space.
  const double n = std::sqrt(38.0);
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(f.light_dir[r], (view[r] * 3 + view[4 + r] * 5 + view[8 + r] * 2) / n, 1e-6);
  EXPECT_EQ(f.light_color, (Vec4f{2.5f, 2.5f, 2.5f, 1}));
  EXPECT_EQ(f.sky, (Vec4f{0.25f, 0.25f, 0.25f, 0}));
  // The scene's colours once one of them is above 0; all ≤ 0 counts as none.
  auto assets = std::make_shared<DrawAssets>();
  // The sky colour comes first, then the ground. Each is scaled by the state's ambient of 0.25, so
  // a sky red of 0.5 becomes 0.125 and a ground blue of 1 becomes 0.25.
  assets->ambient = AmbientColours{{0.5, 0, 0}, {0, 0, 1}};
  state.scene = assets;
  EXPECT_EQ(frame_uniform(state, 1).sky, (Vec4f{0.125f, 0, 0, 0}));
  EXPECT_EQ(frame_uniform(state, 1).ground, (Vec4f{0, 0, 0.25f, 0}));
  // With no component above 0, the grey of the plain ambient strength is used again, not a black
  // or negative light.
  assets->ambient = AmbientColours{{-1, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(frame_uniform(state, 1).ground, (Vec4f{0.25f, 0.25f, 0.25f, 0}));
}

TEST(OrbitCameraTest, PickRaysStartAtTheNearPlaneAndPassThroughTheTarget) {
  View3dState state;
  state.camera = {{0.5, -1, 2}, 10, 1.0, 0.4};
  const Ray centre = pick_ray(state, 1.5, {0, 0});
  const auto eye = state.camera.eye();
  // The target is 10 from the eye, so dividing by 10 gives a unit vector; this checks the
  // direction's length as well as its heading.
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(centre.direction[a], (state.camera.target[a] - eye[a]) / 10, 1e-9);
  double gap = 0;
  for (int a = 0; a < 3; ++a) gap += (centre.origin[a] - eye[a]) * (centre.origin[a] - eye[a]);
  // The ray starts 0.01 from the eye, the near distance that the projection also uses.
  EXPECT_NEAR(std::sqrt(gap), 0.01, 1e-9);
  // A corner ray leaves at the field of view: 22.5° above the axis at the top edge.
  const Ray top = pick_ray(state, 1.5, {0, 1});
  // Both directions are unit vectors, so their dot product is the cosine of the angle between
  // them.
  double cosine = 0;
  for (int a = 0; a < 3; ++a) cosine += top.direction[a] * centre.direction[a];
  EXPECT_NEAR(std::acos(cosine), 22.5 * M_PI / 180, 1e-9);
}

TEST(BoundsTest, SubtreesInstancesAndEmptyMeshes) {
  auto cube = cube_mesh(2.0);
  auto tiny = std::make_shared<DrawMesh>();
  tiny->positions = {1, 2};  // fewer than 3 floats: nothing
  auto with_nan = std::make_shared<DrawMesh>();
  // Just the bad y may be left out: this vertex's x of 0 is what brings the child's box down to 0,
  // since the other vertex has x 4 and the cube spans 19 to 21.
  with_nan->positions = {0, std::numeric_limits<float>::quiet_NaN(), 0, 4, 1, 0};
  DrawNode root = mesh_node(0, translation(10, 0, 0));
  DrawNode child = mesh_node(0, translation(20, 0, 0));
  child.parent = 0;
  child.visible = 0;  // hidden, still counted
  DrawNode grandchild = mesh_node(2, translation(0, 0, 0));
  grandchild.parent = 1;
  DrawNode other = mesh_node(1);
  DrawNode instanced = mesh_node(0);
  instanced.instances =
      std::make_shared<const std::vector<Mat4>>(std::vector<Mat4>{translation(0, -100, 0), scaling(3, 1, 1)});
  const auto scene = assets_of({cube, tiny, with_nan}, {root, child, grandchild, other, instanced});
  // A node's box takes in its descendants, so the grandchild counts here. Node matrices are
  // already in world space: the child's cube ends at 21, not at 31 as it would with the parent's
  // 10 added.
  const auto child_box = Bounds::add_draw_item(*scene, 1);
  ASSERT_TRUE(child_box);
  EXPECT_EQ(child_box->min, (std::array<double, 3>{0, -1, -1}));
  EXPECT_EQ(child_box->max, (std::array<double, 3>{21, 1, 1}));
  const auto root_box = Bounds::add_draw_item(*scene, 0);
  EXPECT_EQ(root_box->min, (std::array<double, 3>{0, -1, -1}));
  EXPECT_FALSE(Bounds::add_draw_item(*scene, 3));
  // The first copy spans y −101 to −99 and the second x −3 to 3; the box is the union of both,
  // without a copy at the node's own place.
  const auto instances = Bounds::add_draw_item(*scene, 4);
  EXPECT_EQ(instances->min, (std::array<double, 3>{-3, -101, -1}));
  EXPECT_EQ(instances->max, (std::array<double, 3>{3, 1, 1}));
  const auto all = scene_bounds(*scene);
  EXPECT_EQ(all->min, (std::array<double, 3>{-3, -101, -1}));
  EXPECT_EQ(all->max, (std::array<double, 3>{21, 1, 1}));
  EXPECT_FALSE(scene_bounds(DrawAssets{}));
}

TEST(LinesTest, GridAndSelectionBox) {
  const auto grid = grid_lines(2.0);
  // There are 21 steps of two lines, one along x and one along z, which makes 84 vertices; the
  // three axes add 6. With 4 vertices a step, the centre lines of step 10 start at 40, and the
  // axes' far ends are at 85, 87 and 89.
  ASSERT_EQ(grid.size(), 90u);
  EXPECT_EQ(grid[0].position, (std::array<float, 3>{-10, 0, -10}));
  EXPECT_EQ(grid[1].position, (std::array<float, 3>{10, 0, -10}));
  EXPECT_EQ(grid[2].position, (std::array<float, 3>{-10, 0, -10}));
  EXPECT_EQ(grid[3].position, (std::array<float, 3>{-10, 0, 10}));
  // The colours are linear light: 0.017641954 is sRGB byte 36 and 0.033104766 is byte 51.
  EXPECT_NEAR(grid[0].color[0], 0.017641954, 1e-8);
  EXPECT_NEAR(grid[0].color[2], 0.033104766, 1e-8);
  EXPECT_NEAR(grid[40].color[1], 0.051269457, 1e-8);  // the centre lines
  EXPECT_NEAR(grid[40].color[2], 0.080219820, 1e-8);
  EXPECT_EQ(grid[85].position, (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(grid[85].color, (Vec4f{1, 0.6f, 0, 1}));
  EXPECT_EQ(grid[89].position, (std::array<float, 3>{0, 0, 1}));
  // The tip of the upright axis is the one vertex allowed off the ground plane. It is recognised
  // by address, so the loop has to take the vertices by reference.
  for (const auto& v : grid) EXPECT_EQ(v.position[1] == 0 || &v == &grid[87], true);

  // Three different side lengths let an edge's length tell its axis: a box has 12 edges, so
  // lengths 1, 2 and 3 must each turn up four times.
  const auto box = selection_box_lines({0, 0, 0}, {1, 2, 3});
  ASSERT_EQ(box.size(), 24u);
  int lengths[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < box.size(); i += 2) {
    double d = 0;
    for (int a = 0; a < 3; ++a) d += std::abs(box[i + 1].position[a] - box[i].position[a]);
    lengths[static_cast<int>(d)]++;
  }
  EXPECT_EQ(lengths[1], 4);
  EXPECT_EQ(lengths[2], 4);
  EXPECT_EQ(lengths[3], 4);
  EXPECT_EQ(box[0].position, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(box[1].position, (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(box[0].color, (Vec4f{0.06847816705703735f, 0.23839756846427917f, 0.68668532371521f, 1.0f}));
}

// The sRGB byte by the curve itself, as the threshold table must give it.
std::uint8_t slow_byte(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  // The curve is linear near black and a power above that. For 0.5 it gives about 0.7354, which is
  // 187.5 in bytes and rounds to 188.
  const float e = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::clamp(std::round(e * 255.0f), 0.0f, 255.0f));
}

TEST(MipChainTest, ThresholdEncodingEqualsTheCurve) {
  // A fixed seed keeps the generator's sequence the same from run to run, so a failing value can
  // be found again.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 200000; ++i) {
    const float c = unit(random);
    ASSERT_EQ(linear_to_srgb_byte(c), slow_byte(c)) << c;
  }
  // Every sum of four table values the box filter can make near each byte boundary.
  const auto& table = srgb_to_linear_table();
  for (int b = 0; b < 256; ++b) {
    // The neighbouring floats on both sides are tried too. Stepping up aims at 2 so that the entry
    // for 255 also gets a neighbour above it, which the clamp then brings back.
    for (float c : {table[b], std::nextafter(table[b], 0.0f), std::nextafter(table[b], 2.0f)})
      ASSERT_EQ(linear_to_srgb_byte(c), slow_byte(c)) << b;
    EXPECT_EQ(linear_to_srgb_byte(table[b]), b);
  }
  EXPECT_EQ(linear_to_srgb_byte(-1), 0);
  EXPECT_EQ(linear_to_srgb_byte(7), 255);
}

TEST(MipChainTest, BoxHalvingInLinearLight) {
  const auto& table = srgb_to_linear_table();
  // A 3 × 1 row: the third column is not used; alpha is a plain average, halves away from zero.
  const std::vector<std::uint8_t> row = {0, 0, 0, 0, 255, 255, 255, 1, 9, 9, 9, 9};
  // Height 1 cannot be halved, so the single row is read twice. Black and white average to 0.5 in
  // linear light, which encodes to 188; averaging the bytes would give about 128.
  const MipLevel half = downsample_mip(row, 3, 1, table);
  EXPECT_EQ(half.width, 1u);
  EXPECT_EQ(half.height, 1u);
  EXPECT_EQ(half.rgba, (std::vector<std::uint8_t>{188, 188, 188, 1}));  // linear 0.5; (0+1+0+1)/4 = 0.5 → 1
  // A 1 by 1 image stays that size and averages four copies of one pixel, so decoding and encoding
  // again must not drift.
  const MipLevel again = downsample_mip(half.rgba, 1, 1, table);
  EXPECT_EQ(again.rgba, half.rgba);
}

TEST(MipChainTest, LevelCountsAndBadPixels) {
  struct Case {
    std::uint32_t w, h;
    bool mipmaps;
    std::size_t levels;
  };
  // Sides halve rounding down but not below 1, and the chain ends at 1 by 1. So 3 gives 3, 1; 5
  // gives 5, 2, 1; and 256 by 64 takes nine levels, the short side waiting at 1.
  const Case cases[] = {{3, 3, true, 2}, {256, 64, true, 9}, {256, 64, false, 1}, {1, 1, true, 1}, {5, 1, true, 3}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> pixels(std::size_t{c.w} * c.h * 4, 77);
    const auto levels = texture_levels(pixels, c.w, c.h, c.mipmaps, 4096);
    ASSERT_EQ(levels.size(), c.levels) << c.w << "x" << c.h;
    EXPECT_EQ(levels.back().width * levels.back().height, c.mipmaps ? 1u : c.w * c.h);
    for (const auto& level : levels) EXPECT_EQ(level.rgba.size(), std::size_t{level.width} * level.height * 4);
  }
  // 60 bytes for a 4 × 4 texture: one white pixel, no chain.
  const auto white = texture_levels(std::vector<std::uint8_t>(60, 3), 4, 4, true, 4096);
  ASSERT_EQ(white.size(), 1u);
  EXPECT_EQ(white[0].rgba, (std::vector<std::uint8_t>{255, 255, 255, 255}));
  // A width of 0 also falls back to a single pixel, so there is a level to use even without an
  // image.
  EXPECT_EQ(texture_levels({}, 0, 4, true, 4096)[0].width, 1u);
  // Larger than the device takes: halved until it fits.
  const auto fitted = texture_levels(std::vector<std::uint8_t>(std::size_t{40} * 10 * 4, 5), 40, 10, false, 16);
  // Against a limit of 16, the width goes 40, 20, 10 and the height 10, 5, 2. The halving happens
  // although mipmaps are off, and the fitted image becomes level 0.
  EXPECT_EQ(fitted[0].width, 10u);
  EXPECT_EQ(fitted[0].height, 2u);
}

}  // namespace
}  // namespace vantolin::ui

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;

// A photo-like opaque image: soft light, a few blobs and sensor grain.
std::vector<std::uint8_t> photo(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> out(std::size_t{w} * h * 4);
  std::mt19937 random(5);
  std::normal_distribution<double> grain(0, 6);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double u = double(x) / w, v = double(y) / h;
      const double light = 0.5 + 0.4 * std::sin(3 * u + 1) * std::cos(2 * v);
      const double blob = std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)) * 40);
      const double rgb[3] = {light * 200 + blob * 55, light * 150 + 60 * v, 90 + blob * 120 + 80 * u};
      // Clamping comes before the cast because converting a double outside the byte's range is
      // undefined, and the grain has no fixed bound.
      for (int c = 0; c < 3; ++c)
        out[(std::size_t{y} * w + x) * 4 + c] =
            static_cast<std::uint8_t>(std::clamp(rgb[c] + grain(random), 0.0, 255.0));
      // Full alpha everywhere means that a resize which weights colour by alpha gives the same
      // result as one that does not.
      out[(std::size_t{y} * w + x) * 4 + 3] = 255;
    }
  return out;
}

TEST(MipChainTest, HalvingAPhotoMatchesImageMagicksLinearLightBox) {
  // Without the tool the test fails here; it is not skipped.
  ASSERT_TRUE(core::testing::have_tool("convert")) << "ImageMagick comes from scripts/install-deps.sh";
  const fs::path dir = core::testing::scratch_dir("view3d-mips");
  constexpr std::uint32_t kW = 256, kH = 192;
  const auto pixels = photo(kW, kH);
  core::testing::write_file(dir / "in.rgba", pixels);
  // Raw pixels carry no header, so the size in the command repeats kW and kH and must change with
  // them. Converting to linear RGB before the box filter and back to sRGB after it matches the
  // light in which downsample_mip averages.
  ASSERT_EQ(core::testing::run("convert -size 256x192 -depth 8 rgba:'" + (dir / "in.rgba").string() +
                               "' -colorspace RGB -filter box -resize 50% -colorspace sRGB -depth 8 rgba:'" +
                               (dir / "out.rgba").string() + "'"),
            0);
  const auto theirs = core::testing::read_file(dir / "out.rgba");
  const MipLevel ours = downsample_mip(pixels, kW, kH, srgb_to_linear_table());
  ASSERT_EQ(ours.width, kW / 2);
  // Equal sizes are required before the loop, which indexes both buffers by the length of one.
  ASSERT_EQ(theirs.size(), ours.rgba.size());
  int worst = 0;
  for (std::size_t i = 0; i < theirs.size(); ++i) worst = std::max(worst, std::abs(int(theirs[i]) - int(ours.rgba[i])));
  // One step of difference per byte is allowed, which leaves room for the two programs to round
  // differently.
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace vantolin::ui
