// The compare view's uniforms and draw list: the split columns, sides and scissors, the two
// shading looks, grey, unlit, wireframe and overlay draws, culling, ordering and the line batches.
#include "vantolin-ui/view3d/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "vantolin-ui/tests/view3d_fixture.h"

namespace vantolin::ui {
namespace {

using testing::assets_of;
using testing::cube_mesh;
using testing::mesh_node;
using testing::scaling;
using testing::translation;

// Small cube scenes go through two build steps: build_compare_draw turns a frame into uniforms,
// and build_compare_draws turns that, with a target size, a mesh lookup and a record stride, into
// draws, uniform records and line batches. The tests read those lists directly or copy a draw's
// uniforms back out of the record bytes. A scene has to be uploaded to the fixture before the
// second step, since a mesh the lookup does not know yields no draw.
constexpr std::uint64_t kStride = 256;

// Plays the part of the view's uploaded meshes, keyed by mesh id, so that draw lists can be built
// from plain data.
struct Fixture {
  std::map<std::uint64_t, std::vector<MeshRun>> uploaded;
  UploadedRuns runs() {
    // The lambda holds this and hands out pointers into the map, so the fixture has to outlive
    // both the lookup and the use of its results. An unknown id gives null.
    return [this](std::uint64_t id) -> const std::vector<MeshRun>* {
      auto f = uploaded.find(id);
      return f == uploaded.end() ? nullptr : &f->second;
    };
  }
  void upload(const DrawAssets& scene) {
    for (const auto& mesh : scene.meshes) uploaded[mesh->id] = mesh_runs(*mesh);
  }
};

// Either side may be null, for a frame with one scene or none. The eye sits at z 5 and looks at
// the origin, which the view-space depth expected further down relies on.
ViewFrame frame_of(std::shared_ptr<const DrawAssets> before, std::shared_ptr<const DrawAssets> after, float split) {
  ViewFrame f;
  f.before = std::move(before);
  f.after = std::move(after);
  f.view = compare_look_at({0, 0, 5}, {0, 0, 0});
  f.projection = compare_projection(2.0);
  f.split = split;
  return f;
}

// T has to be the uniform type of the draw's look: DrawUniform for Blinn–Phong,
// StandardDrawUniform for the standard look and for overlay edges. The copy avoids reading a T
// through a pointer into the record buffer.
template <typename T>
T block(const CompareDraws& d, const CompareDrawRecord& r) {
  T out;
  std::memcpy(&out, d.records.data() + r.uniform_offset, sizeof out);
  return out;
}

TEST(CompareSplitTest, ColumnsForOddAndEvenWidths) {
  // 101 × 0.5 is 50.5 and gives column 50, so at this odd width the after side gets the extra
  // column.
  EXPECT_EQ(compare_split_column(101, 0.5f), 50u);
  EXPECT_EQ(compare_split_column(100, 0.5f), 50u);
  // Splits outside 0 to 1 are clamped: 1.5 gives the full width of 100, not 150.
  EXPECT_EQ(compare_split_column(100, 1.5f), 100u);
  EXPECT_EQ(compare_split_column(100, -1.0f), 0u);
  EXPECT_EQ(compare_split_column(7, 0.02f), 0u);
}

TEST(CompareDrawTest, UniformsFromTheFrame) {
  ViewFrame f = frame_of(nullptr, nullptr, 0.5f);
  f.light = {2.0, 0.4};
  f.shading = ShadingModel::Pbr;
  const CompareDraw d = build_compare_draw(f, {0, 0, 0, 0});
  EXPECT_EQ(d.uniforms.light_color, (Vec4f{2, 2, 2, 1}));
  EXPECT_EQ(d.uniforms.sky, (Vec4f{0.4f, 0.4f, 0.4f, 0}));
  EXPECT_EQ(d.uniforms.ground, d.uniforms.sky);
  // Looking down −Z from +Z the view rotation is the identity: the light is (4, 6, 5) normalised.
  const double n = std::sqrt(16.0 + 36 + 25);
  // n is √77, about 8.775, so the direction is near (0.456, 0.684, 0.570).
  EXPECT_NEAR(d.uniforms.light_dir[0], 4 / n, 1e-6);
  EXPECT_NEAR(d.uniforms.light_dir[1], 6 / n, 1e-6);
  EXPECT_NEAR(d.uniforms.light_dir[2], 5 / n, 1e-6);
  // x and z are those of the eye at (0, 0, 5), while y holds the same −0.55 as the first entry of
  // params.
  EXPECT_NEAR(d.grid.camera[0], 0, 1e-9);
  EXPECT_EQ(d.grid.camera[1], -0.55f);
  EXPECT_NEAR(d.grid.camera[2], 5, 1e-5);
  EXPECT_EQ(d.grid.params, (Vec4f{-0.55f, 14.0f, 1.0f, 0}));
  EXPECT_EQ(d.grid.cell[3], 0.25f);
  EXPECT_EQ(d.grid.section[3], 1.0f);
  EXPECT_FLOAT_EQ(d.uniforms.projection[14], -0.1000100010001f);
}

TEST(CompareDrawTest, SidesScissorsAndSkippedSides) {
  Fixture fx;
  auto before = assets_of({cube_mesh()}, {mesh_node(0)});
  auto after = assets_of({cube_mesh()}, {mesh_node(0), mesh_node(0, translation(1, 0, 0))});
  fx.upload(*before);
  fx.upload(*after);
  const auto d =
      build_compare_draws(build_compare_draw(frame_of(before, after, 0.5f), {}), 101, 40, fx.runs(), kStride);
  // One node before and two after make three draws, the before side's first.
  ASSERT_EQ(d.draws.size(), 3u);
  EXPECT_EQ(d.opaque, 3u);
  EXPECT_EQ(d.draws[0].scissor, (PixelRect{0, 0, 50, 40}));
  EXPECT_EQ(d.draws[0].mesh_id, before->meshes[0]->id);
  // The split falls on column 50 of 101, so the after side starts there and is 101 − 50 = 51 wide,
  // with no gap or overlap.
  EXPECT_EQ(d.draws[1].scissor, (PixelRect{50, 0, 51, 40}));
  EXPECT_EQ(d.draws[2].scissor, (PixelRect{50, 0, 51, 40}));
  // Each draw has its own record, padded to the stride.
  EXPECT_EQ(d.records.size(), 3 * kStride);
  EXPECT_EQ(d.draws[0].index_count, 36u);
  // Split 1: only before; split 0: only after.
  EXPECT_EQ(build_compare_draws(build_compare_draw(frame_of(before, after, 1.0f), {}), 101, 40, fx.runs(), kStride)
                .draws.size(),
            1u);
  // At split 0 the before column has no width, and its draw is left out altogether instead of
  // getting an empty scissor.
  EXPECT_EQ(build_compare_draws(build_compare_draw(frame_of(before, after, 0.0f), {}), 101, 40, fx.runs(), kStride)
                .draws.size(),
            2u);
  // Meshes not uploaded for this view draw nothing.
  Fixture none;
  EXPECT_TRUE(build_compare_draws(build_compare_draw(frame_of(before, after, 0.5f), {}), 101, 40, none.runs(), kStride)
                  .draws.empty());
}

TEST(CompareDrawTest, LooksAndModes) {
  Fixture fx;
  DrawMaterial own;
  own.diffuse = {1, 0, 0};
  own.texture = 0;
  own.unlit = 0;
  PbrValues pbr;
  // Green here against the red diffuse above shows which set of values a look reads.
  pbr.color = {0, 1, 0, 0.5f};
  pbr.roughness = 0.3f;
  pbr.blended = 1;
  pbr.cull = 2;
  DrawMaterial with_pbr = own;
  with_pbr.pbr = pbr;
  auto scene = assets_of({cube_mesh()}, {mesh_node(0, core::kMat4Identity, own)});
  // The material's texture 0 is an index into this list, so the entry has to come first; its key
  // 77 is what the draw reports.
  scene->textures.push_back(DrawTexture{77, nullptr, 1, 1, {}});
  auto pbr_scene = assets_of(
      {cube_mesh()}, {mesh_node(0, translation(0, 0, -2), with_pbr), mesh_node(0, core::kMat4Identity, with_pbr)});
  fx.upload(*scene);
  fx.upload(*pbr_scene);

  // Blinn–Phong, shaded: the texture, no unlit, back faces culled.
  ViewFrame f = frame_of(scene, nullptr, 1.0f);
  auto d = build_compare_draws(build_compare_draw(f, {}), 64, 64, fx.runs(), kStride);
  ASSERT_EQ(d.draws.size(), 1u);
  ASSERT_TRUE(d.draws[0].texture);
  EXPECT_EQ(d.draws[0].texture->key, 77u);
  // The key starts with the cull mode: 1 culls back faces, 0 front faces (the mirrored test) and 2
  // none.
  EXPECT_EQ(d.draws[0].key, (CompareKey{1, 0, 0, 0, 0}));
  auto u = block<DrawUniform>(d, d.draws[0]);
  EXPECT_EQ(u.diffuse, (Vec4f{1, 0, 0, 0}));
  EXPECT_EQ(u.p1[1], 1.0f);
  EXPECT_EQ(u.p2[0], 0.0f);
  // Unlit forces unlit, but not with the grey material, which also drops the texture.
  f.render_mode = RenderMode::Unlit;
  d = build_compare_draws(build_compare_draw(f, {}), 64, 64, fx.runs(), kStride);
  EXPECT_EQ(block<DrawUniform>(d, d.draws[0]).p2[0], 1.0f);
  // The render mode is still Unlit here, so the 0 expected below shows that the grey material wins
  // over the mode.
  f.grey_material = grey_override_material();
  d = build_compare_draws(build_compare_draw(f, {}), 64, 64, fx.runs(), kStride);
  u = block<DrawUniform>(d, d.draws[0]);
  EXPECT_EQ(u.p2[0], 0.0f);
  EXPECT_FALSE(d.draws[0].texture);
  EXPECT_FLOAT_EQ(u.diffuse[0], 0.4564110338687897f);
  // The frame is reused, so the grey has to go before the next modes are tried on the node's own
  // material.
  f.grey_material.reset();
  // Wireframe: edges, six indices a triangle.
  f.render_mode = RenderMode::Wireframe;
  d = build_compare_draws(build_compare_draw(f, {}), 64, 64, fx.runs(), kStride);
  // The cube's 12 triangles have 3 edges of 2 indices each: 72 instead of 36.
  EXPECT_EQ(d.draws[0].index_count, 72u);
  EXPECT_EQ(d.draws[0].key.wireframe, 1);
  // Overlay: the shaded run with depth bias, then its edges blended in the overlay colour.
  f.render_mode = RenderMode::Overlay;
  d = build_compare_draws(build_compare_draw(f, {}), 64, 64, fx.runs(), kStride);
  ASSERT_EQ(d.draws.size(), 2u);
  EXPECT_EQ(d.opaque, 1u);
  // The last number is the depth bias, which keeps the fill from hiding edges that lie on the same
  // surface.
  EXPECT_EQ(d.draws[0].key, (CompareKey{1, 0, 0, 0, 1}));
  EXPECT_EQ(d.draws[1].key, (CompareKey{2, 1, 1, 1, 0}));
  EXPECT_EQ(d.draws[1].index_count, 72u);
  EXPECT_FALSE(d.draws[1].texture);
  // The edges use the standard uniform block although the frame's look is Blinn–Phong, so reading
  // them as DrawUniform would give wrong fields.
  const auto edges = block<StandardDrawUniform>(d, d.draws[1]);
  EXPECT_EQ(edges.color, (Vec4f{0.34191441535949707f, 0.5972017645835876f, 1.0f, 0.6f}));
  EXPECT_EQ(edges.p1, (Vec4f{1, 0, 0, 1}));

  // The standard look with PBR values: blended, double-sided, sorted far to near after the opaque.
  ViewFrame p = frame_of(pbr_scene, nullptr, 1.0f);
  p.shading = ShadingModel::Pbr;
  d = build_compare_draws(build_compare_draw(p, {}), 64, 64, fx.runs(), kStride);
  ASSERT_EQ(d.draws.size(), 2u);
  EXPECT_EQ(d.opaque, 0u);
  EXPECT_EQ(d.draws[0].key, (CompareKey{2, 1, 0, 1, 0}));
  const auto far = block<StandardDrawUniform>(d, d.draws[0]);
  // From the eye at z 5 this node lies at −2 − 5 = −7 and the other at −5. Blended faces need the
  // farther one drawn first, so that the nearer blends over it.
  EXPECT_FLOAT_EQ(far.model_view[14], -7.0f);  // the node at z −2 first
  EXPECT_EQ(far.color, (Vec4f{0, 1, 0, 0.5f}));
  EXPECT_EQ(far.surface[0], 0.3f);
  EXPECT_EQ(far.p0[3], 1.0f);
  EXPECT_EQ(far.p1, (Vec4f{0, 1, 0, 1}));
  // Without PBR values: the Blinn–Phong colour, opaque, roughness 0.75.
  p.before = scene;
  d = build_compare_draws(build_compare_draw(p, {}), 64, 64, fx.runs(), kStride);
  const auto plain = block<StandardDrawUniform>(d, d.draws[0]);
  EXPECT_EQ(plain.color, (Vec4f{1, 0, 0, 1}));
  EXPECT_EQ(plain.surface[0], 0.75f);
  EXPECT_EQ(d.opaque, 1u);
}

TEST(CompareDrawTest, MirroredCullsFrontFacesAndLinesBatchPerSide) {
  Fixture fx;
  auto scene = assets_of({cube_mesh()}, {mesh_node(0, scaling(-1, 1, 1))});
  fx.upload(*scene);
  ViewFrame f = frame_of(scene, scene, 0.25f);
  auto lines = std::make_shared<std::vector<LineVertex>>(4);
  f.before_lines = lines;
  f.after_lines = std::make_shared<std::vector<LineVertex>>(2);
  const auto d = build_compare_draws(build_compare_draw(f, {}), 80, 10, fx.runs(), kStride);
  ASSERT_EQ(d.draws.size(), 2u);
  // Scaling x by −1 reverses the winding of the triangles, so culling back faces as usual would
  // remove the outside of the cube.
  EXPECT_EQ(d.draws[0].key.cull, 0u);
  ASSERT_EQ(d.batches.size(), 2u);
  // Both sides share one vertex list: the before lines fill 0 to 4 and the after lines the two
  // that follow, with end exclusive.
  EXPECT_EQ(d.lines.size(), 6u);
  EXPECT_EQ(d.batches[0].first, 0u);
  EXPECT_EQ(d.batches[0].end, 4u);
  EXPECT_EQ(d.batches[0].scissor, (PixelRect{0, 0, 20, 10}));
  EXPECT_EQ(d.batches[1].scissor, (PixelRect{20, 0, 60, 10}));
  // A hidden node and an empty instance list draw nothing.
  auto hidden = assets_of({cube_mesh()}, {mesh_node(0), mesh_node(0)});
  hidden->nodes[0].visible = 0;
  hidden->nodes[1].instances = std::make_shared<const std::vector<Mat4>>();
  // Uploaded, so that the empty result comes from the nodes and not from a missing mesh.
  fx.upload(*hidden);
  EXPECT_TRUE(build_compare_draws(build_compare_draw(frame_of(hidden, hidden, 0.5f), {}), 80, 10, fx.runs(), kStride)
                  .draws.empty());
}

}  // namespace
}  // namespace vantolin::ui
