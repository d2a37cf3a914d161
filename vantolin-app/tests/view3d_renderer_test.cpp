// The 3D renderer in a real OpenGL 3.3 context (surfaceless EGL): a cube's coverage and shading
// against its projection, the copy into Dear ImGui's frame, texture filtering and the caches,
// picking against what was drawn, and no GL error after any frame.
#include "vantolin-app/view3d/gl_renderer.h"

#include <gtest/gtest.h>

#include <glad/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>

#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/view3d/gl_shaders.h"
#include "vantolin-ui/tests/headless_imgui.h"
#include "vantolin-ui/tests/view3d_fixture.h"
#include "vantolin-ui/view3d/picking.h"
#include "vantolin-ui/view3d/widget.h"

namespace vantolin::app {
namespace {

using ui::testing::assets_of;
using ui::testing::cube_mesh;
using ui::testing::mesh_node;

constexpr std::uint32_t kW = 160;
constexpr std::uint32_t kH = 120;

struct Image {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0, height = 0;
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &rgba[(std::size_t{y} * width + x) * 4]; }
  bool clear_at(std::uint32_t x, std::uint32_t y) const {
    const std::uint8_t* p = at(x, y);
    return p[0] == 20 && p[1] == 22 && p[2] == 27;
  }
};

// Every pixel of an unlit white mesh that fills the view: nothing left out at any edge.
void expect_all_lit(const Image& image) {
  ASSERT_EQ(image.rgba.size(), std::size_t{kW} * kH * 4);
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) ASSERT_EQ(image.at(x, y)[0], 255) << x << "," << y;
}

int srgb_byte(double linear) {
  const double e = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(std::clamp(e, 0.0, 1.0) * 255));
}

class View3dRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto gl = testing::EglContext::shared(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    while (glGetError() != GL_NO_ERROR) {
    }
    auto made = GlView3dRenderer::create();
    ASSERT_TRUE(made.ok()) << made.error();
    renderer_ = std::move(*made);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    state_.viewer_id = ui::next_viewer_id();
    state_.camera = {{0, 0, 0}, 3, 0, 0};
    state_.ambient = 0.5;
    state_.sun = 1;
  }
  void TearDown() override { renderer_.reset(); }

  // The view drawn off screen at kW × kH without the grid, then read back.
  Image draw(std::uint32_t w = kW, std::uint32_t h = kH) {
    ui::SingleViewFrame frame =
        ui::single_view_frame(state_, ImVec2(0, 0), ImVec2(static_cast<float>(w), static_cast<float>(h)), {});
    frame.grid_lines.clear();
    renderer_->draw_view(frame, w, h);
    Image image;
    image.rgba = renderer_->read_view(state_.viewer_id, &image.width, &image.height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return image;
  }

  std::unique_ptr<GlView3dRenderer> renderer_;
  ui::View3dState state_;
};

TEST_F(View3dRendererTest, ACubeHeadOnCoversItsProjectionWithAmbientPlusLambert) {
  ui::DrawMaterial grey;
  grey.diffuse = {0.3f, 0.3f, 0.3f};
  state_.scene = assets_of({cube_mesh()}, {mesh_node(0, core::kMat4Identity, grey)});
  const Image image = draw();
  ASSERT_EQ(image.width, kW);
  ASSERT_EQ(image.height, kH);
  // The front face at depth 2.5 spans ±0.5: its projection in pixels, from the view's centre.
  const double aspect = static_cast<double>(kW) / kH;
  const double half_x = 2.414213562373095 / aspect * 0.5 / 2.5 * kW / 2;
  const double half_y = 2.414213562373095 * 0.5 / 2.5 * kH / 2;
  int inside = 0, outside = 0;
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = 0; x < kW; ++x) {
      const double dx = std::abs(x + 0.5 - kW / 2.0), dy = std::abs(y + 0.5 - kH / 2.0);
      const bool in = dx < half_x - 1 && dy < half_y - 1;
      const bool out = dx > half_x + 1 || dy > half_y + 1;
      if (in) {
        ++inside;
        EXPECT_FALSE(image.clear_at(x, y)) << x << "," << y;
      } else if (out) {
        ++outside;
        ASSERT_TRUE(image.clear_at(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(inside, 2000);
  EXPECT_GT(outside, 10000);
  // Sky and ground both 0.5 at a sideways normal; the key light (3, 5, 2) meets the face at 2/√38.
  const int want = srgb_byte(0.3 * (0.5 + 2 / std::sqrt(38.0)));
  const std::uint8_t* centre = image.at(kW / 2, kH / 2);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], want, 2) << c;
  EXPECT_EQ(centre[3], 255);

  ui::DrawMaterial unlit;
  unlit.unlit = 1;
  state_.scene = assets_of({cube_mesh()}, {mesh_node(0, core::kMat4Identity, unlit)});
  const Image white = draw();
  for (int c = 0; c < 3; ++c) EXPECT_EQ(white.at(kW / 2, kH / 2)[c], 255);
  EXPECT_EQ(renderer_->view_report(state_.viewer_id)->meshes, 1u);  // the first cube left the cache
}

// A grid of nx × ny cells over x0..x1, y0..y1 in z = 0, two triangles a cell, facing +Z.
std::shared_ptr<ui::DrawMesh> sheet_mesh(float x0, float x1, float y0, float y1, std::uint32_t nx, std::uint32_t ny) {
  auto mesh = std::make_shared<ui::DrawMesh>();
  for (std::uint32_t j = 0; j <= ny; ++j)
    for (std::uint32_t i = 0; i <= nx; ++i) {
      mesh->positions.insert(mesh->positions.end(), {x0 + (x1 - x0) * i / nx, y0 + (y1 - y0) * j / ny, 0.0f});
      mesh->normals.insert(mesh->normals.end(), {0, 0, 1});
    }
  for (std::uint32_t j = 0; j < ny; ++j)
    for (std::uint32_t i = 0; i < nx; ++i) {
      const std::uint32_t a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
      mesh->indices.insert(mesh->indices.end(), {a, b, d, a, d, c});
    }
  mesh->triangle_materials.assign(mesh->indices.size() / 3, 0);
  mesh->id = ui::next_draw_resource_id();
  return mesh;
}

// A frame this big goes to the rasteriser in two halves, split inside the middle draw: every
// triangle of every draw must still land once.
TEST_F(View3dRendererTest, ABigFrameDrawnInHalvesKeepsEveryTriangle) {
  ui::DrawMaterial unlit;
  unlit.unlit = 1;
  // 10,000, 30,000 and 10,000 triangles side by side over x −1.2..1.2, y −0.8..0.8.
  state_.scene =
      assets_of({sheet_mesh(-1.2f, -0.4f, -0.8f, 0.8f, 100, 50), sheet_mesh(-0.4f, 0.4f, -0.8f, 0.8f, 150, 100),
                 sheet_mesh(0.4f, 1.2f, -0.8f, 0.8f, 100, 50)},
                {mesh_node(0, core::kMat4Identity, unlit), mesh_node(1, core::kMat4Identity, unlit),
                 mesh_node(2, core::kMat4Identity, unlit)});
  const Image image = draw();
  // At distance 3 with 45° vertically, 1 unit is kH / (2 · 3 · tan 22.5°) pixels.
  const double unit = kH / (6 * 0.41421356237309503);
  int lit = 0;
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      const double dx = std::abs(x + 0.5 - kW / 2.0) / unit, dy = std::abs(y + 0.5 - kH / 2.0) / unit;
      if (dx < 1.2 - 1.5 / unit && dy < 0.8 - 1.5 / unit) {
        ASSERT_EQ(image.at(x, y)[0], 255) << x << "," << y;
        ++lit;
      } else if (dx > 1.2 + 1.5 / unit || dy > 0.8 + 1.5 / unit) {
        ASSERT_TRUE(image.clear_at(x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(lit, 8000);
}

// A sheet far bigger than the view, moved by its node: most of its clusters are left out, and
// every pixel must still be lit.
TEST_F(View3dRendererTest, ABigSheetPartlyInViewLeavesNoHole) {
  ui::DrawMaterial unlit;
  unlit.unlit = 1;
  const float shift = 5;
  const core::Mat4 back = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -shift, 0, 0, 1};
  state_.scene = assets_of({sheet_mesh(shift - 6, shift + 6, -4, 4, 120, 60)}, {mesh_node(0, back, unlit)});
  const Image image = draw();
  expect_all_lit(image);
  // The view holds about 3.3 × 2.5 of its 12 × 8 units, and its clusters are about 1.6 × 2.1.
  const auto report = renderer_->view_report(state_.viewer_id);
  ASSERT_TRUE(report);
  EXPECT_GT(report->indices_drawn, 0u);
  EXPECT_LT(report->indices_drawn, 3u * 14400 / 2);
}

// A posed mesh's boxes are those of its rest pose: once posed, none of it is left out. At rest
// this sheet lies far right of the view; its pose brings it over the whole view.
TEST_F(View3dRendererTest, APosedBigSheetIsDrawnWhereItsPoseIs) {
  ui::DrawMaterial unlit;
  unlit.unlit = 1;
  auto rest = sheet_mesh(44, 56, -4, 4, 120, 60);
  auto assets = assets_of({rest}, {mesh_node(0, core::kMat4Identity, unlit)});
  ui::PosedVertices posed;
  posed.mesh_id = rest->id;
  posed.positions = rest->positions;
  posed.normals = rest->normals;
  for (std::size_t i = 0; i < posed.positions.size(); i += 3) posed.positions[i] -= 50;
  auto moved = std::make_shared<ui::DrawAssets>(*assets);
  moved->posed = {posed};
  state_.scene = moved;
  const Image image = draw();
  expect_all_lit(image);
}

// A 2 × 2 texture of these 16 bytes under a key of its own.
ui::DrawTexture two_by_two(std::vector<std::uint8_t> rgba) {
  ui::DrawTexture t;
  t.key = ui::next_draw_resource_id();
  t.width = t.height = 2;
  t.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
  return t;
}

// Sixty small cubes in rows, of three materials, some mirrored, a textured batch among them:
// batched, they give the very bytes of the same cubes drawn an instance a draw (each then given a
// material that differs only in an alpha cutoff that nothing reaches), every cube shows where it
// is projected, and orbiting the same scene keeps its batches.
TEST_F(View3dRendererTest, BatchedInstancesDrawTheSamePixelsAsOneDrawEach) {
  constexpr int kCubes = 60;
  ui::DrawMaterial red, blue, textured;
  red.diffuse = {0.9f, 0.2f, 0.1f};
  blue.diffuse = {0.1f, 0.3f, 0.9f};
  textured.texture = 0;
  textured.alpha_test = 1;
  const auto cube = cube_mesh(0.18);
  const auto cube_scene = [&](bool one_draw_each) {
    std::vector<ui::DrawNode> nodes;
    for (int i = 0; i < kCubes; ++i) {
      core::Mat4 world = ui::testing::translation((i % 10 - 4.5) * 0.26, (i / 10 - 2.5) * 0.26, 0);
      if (i % 7 == 3) world = core::mat4_mul(world, ui::testing::scaling(-1, 1, 1));
      ui::DrawMaterial m = i % 5 == 4 ? blue : i % 6 == 5 ? textured : red;
      if (one_draw_each) m.alpha_cutoff += 1e-6f * static_cast<float>(i + 1);
      nodes.push_back(mesh_node(0, world, m));
      if (i == 20) nodes.emplace_back();  // a node that draws nothing, between two batches' members
    }
    auto assets = assets_of({cube}, nodes);
    assets->textures.push_back(
        two_by_two({40, 200, 40, 255, 250, 250, 250, 255, 250, 250, 250, 255, 40, 200, 40, 255}));
    return assets;
  };
  state_.camera = {{0, 0, 0}, 3, 0.4, 0.3};
  const auto first = cube_scene(false);
  state_.scene = first;
  const Image batched = draw();
  const auto together = renderer_->view_report(state_.viewer_id);
  std::set<std::pair<int, bool>> batches;  // material, mirrored
  for (int i = 0; i < kCubes; ++i) batches.insert({i % 5 == 4 ? 1 : i % 6 == 5 ? 2 : 0, i % 7 == 3});
  EXPECT_EQ(together->draws, batches.size());
  EXPECT_EQ(together->instances_drawn, static_cast<std::uint64_t>(kCubes));

  const std::uint64_t batched_view = state_.viewer_id;
  state_.viewer_id = ui::next_viewer_id();
  state_.scene = cube_scene(true);
  const Image apart = draw();
  const auto each = renderer_->view_report(state_.viewer_id);
  EXPECT_EQ(each->draws, static_cast<std::size_t>(kCubes));
  EXPECT_EQ(each->instances_drawn, static_cast<std::uint64_t>(kCubes));
  int differing = 0;
  for (std::size_t p = 0; p < batched.rgba.size(); p += 4)
    differing += std::memcmp(&batched.rgba[p], &apart.rgba[p], 4) != 0;
  EXPECT_EQ(differing, 0);

  const ui::FrameUniform f = ui::frame_uniform(state_, static_cast<double>(kW) / kH);
  const ui::Mat4f clip = ui::clip_from_model(f.projection, f.view);
  for (int i = 0; i < kCubes; ++i) {
    const float x = static_cast<float>((i % 10 - 4.5) * 0.26), y = static_cast<float>((i / 10 - 2.5) * 0.26);
    const float w = clip[3] * x + clip[7] * y + clip[15];
    const float px = (clip[0] * x + clip[4] * y + clip[12]) / w, py = (clip[1] * x + clip[5] * y + clip[13]) / w;
    EXPECT_FALSE(
        batched.clear_at(static_cast<std::uint32_t>((px + 1) / 2 * kW), static_cast<std::uint32_t>((1 - py) / 2 * kH)))
        << "cube " << i;
  }

  // The first view orbiting its scene: drawn again each frame from the same batches.
  state_.viewer_id = batched_view;
  state_.scene = first;
  for (int frame = 0; frame < 2; ++frame) {
    state_.camera.yaw += 0.2;
    draw();
  }
  EXPECT_EQ(renderer_->view_report(batched_view)->passes, 3u);
  EXPECT_EQ(renderer_->view_report(batched_view)->batchings, 1u);
}

// A big mesh in clusters drawn as three instances of one node, two far outside the view: one
// draw, each instance leaving out the clusters it cannot reach, and no hole.
TEST_F(View3dRendererTest, InstancesOfABigMeshEachLeaveOutWhatTheyCannotReach) {
  ui::DrawMaterial unlit;
  unlit.unlit = 1;
  ui::DrawNode node = mesh_node(0, core::kMat4Identity, unlit);
  node.instances = std::make_shared<const std::vector<core::Mat4>>(std::vector<core::Mat4>{
      ui::testing::translation(-5, 0, 0), ui::testing::translation(-40, 0, 0), ui::testing::translation(30, 0, 0)});
  state_.scene = assets_of({sheet_mesh(-1, 11, -4, 4, 120, 60)}, {node});
  const Image image = draw();
  expect_all_lit(image);
  const auto report = renderer_->view_report(state_.viewer_id);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->draws, 1u);
  EXPECT_EQ(report->instances_drawn, 1u);
  EXPECT_GT(report->indices_drawn, 0u);
  EXPECT_LT(report->indices_drawn, 3u * 14400 / 2);
}

TEST_F(View3dRendererTest, AMirroredCubeKeepsItsOutwardFaces) {
  ui::DrawMaterial unlit;
  unlit.unlit = 1;
  state_.scene = assets_of({cube_mesh()}, {mesh_node(0, core::kMat4Identity, unlit)});
  const Image plain = draw();
  state_.scene = assets_of({cube_mesh()}, {mesh_node(0, ui::testing::scaling(-1, 1, 1), unlit)});
  const Image mirrored = draw();
  EXPECT_EQ(plain.rgba, mirrored.rgba);
  // Wireframe and vertex-colour modes draw without errors; vertex colours show unlit.
  auto coloured = cube_mesh();
  coloured->colors = std::vector<std::uint8_t>(24 * 4, 0);
  for (std::size_t i = 0; i < 24; ++i) coloured->colors->at(4 * i) = 255, coloured->colors->at(4 * i + 3) = 255;
  state_.scene = assets_of({coloured}, {mesh_node(0)});
  state_.view_mode = 2;
  const Image red = draw();
  EXPECT_EQ(red.at(kW / 2, kH / 2)[0], 255);
  EXPECT_EQ(red.at(kW / 2, kH / 2)[1], 0);
  state_.view_mode = 1;
  const Image wire = draw();
  EXPECT_TRUE(wire.clear_at(kW / 2 + 12, kH / 2));  // off the diagonal, inside the face: no lines
  int lit = 0;
  for (std::uint32_t x = kW / 2; x < kW; ++x) lit += !wire.clear_at(x, kH / 2);
  EXPECT_GT(lit, 3);
  EXPECT_LT(lit, 16);  // lines only: the diagonals and the edges of the front, back and sides
}

// Draws without a texture or vertex colours, textured ones and coloured ones take different
// programs; each keeps the alpha test's answer.
TEST_F(View3dRendererTest, TheAlphaTestDiscardsTheSameWhicheverProgramDraws) {
  struct Case {
    const char* name;
    int texture_alpha;  // -1: no texture
    bool colours;
    std::uint8_t alpha_test;
    float cutoff;
    bool drawn;
  };
  const Case cases[] = {
      {"plain, cutoff 0.5", -1, false, 1, 0.5f, true},   {"plain, cutoff past 1", -1, false, 1, 1.5f, false},
      {"plain, no test", -1, false, 0, 1.5f, true},      {"coloured, cutoff past 1", -1, true, 1, 1.5f, false},
      {"coloured, no test", -1, true, 0, 1.5f, true},    {"clear texel, tested", 0, false, 1, 0.5f, false},
      {"clear texel, no test", 0, false, 0, 0.5f, true}, {"opaque texel, tested", 255, false, 1, 0.5f, true},
  };
  for (const Case& c : cases) {
    auto cube = cube_mesh();
    if (c.colours) cube->colors = std::vector<std::uint8_t>(24 * 4, 255);
    ui::DrawMaterial m;
    m.unlit = 1;
    m.alpha_test = c.alpha_test;
    m.alpha_cutoff = c.cutoff;
    auto assets = assets_of({cube}, {mesh_node(0, core::kMat4Identity, m)});
    if (c.texture_alpha >= 0) {
      ui::DrawTexture t;
      t.key = ui::next_draw_resource_id();
      t.width = t.height = 1;
      t.pixels = std::make_shared<const std::vector<std::uint8_t>>(
          std::vector<std::uint8_t>{255, 255, 255, static_cast<std::uint8_t>(c.texture_alpha)});
      assets->textures.push_back(t);
      assets->nodes[0].materials[0].texture = 0;
    }
    state_.scene = assets;
    const Image image = draw();
    EXPECT_EQ(!image.clear_at(kW / 2, kH / 2), c.drawn) << c.name;
  }
}

// Lit draws without a texture or vertex colours take a program of their own without the unlit and
// steep-angle branches; white vertex colours send the same cube through the general one, which
// must give the very same bytes, for the default look and a shiny, half-Lambert, tinted one. A
// steep-angle or unlit material stays on the general program and looks different.
TEST_F(View3dRendererTest, ALitPlainDrawGivesTheBytesOfTheGeneralProgram) {
  ui::DrawMaterial shiny;
  shiny.diffuse = {0.6f, 0.3f, 0.2f};
  shiny.specular = {0.8f, 0.8f, 0.7f};
  shiny.shininess = 24;
  shiny.half_lambert = 0.5f;
  shiny.diffuse_specular_tint = 0.3f;
  ui::DrawMaterial steep = shiny, unlit = shiny;
  steep.steep_angle_diffusion = 0.7f;
  unlit.unlit = 1;
  state_.camera = {{0, 0, 0}, 3, 0.6, 0.4};  // three faces in view, each lit differently
  auto draw_cube = [&](const ui::DrawMaterial& m, bool colours) {
    auto cube = cube_mesh();
    if (colours) cube->colors = std::vector<std::uint8_t>(24 * 4, 255);
    state_.scene = assets_of({cube}, {mesh_node(0, core::kMat4Identity, m)});
    return draw().rgba;
  };
  for (const ui::DrawMaterial& m : {ui::DrawMaterial{}, shiny}) {
    const std::vector<std::uint8_t> plain = draw_cube(m, false);
    EXPECT_EQ(plain, draw_cube(m, true));
    std::set<std::uint32_t> shades;
    for (std::size_t i = 0; i < plain.size(); i += 4) shades.insert(plain[i] | plain[i + 1] << 8 | plain[i + 2] << 16);
    EXPECT_GE(shades.size(), 4u);  // the clear colour and three faces at least
  }
  const std::vector<std::uint8_t> lit = draw_cube(shiny, false);
  EXPECT_NE(lit, draw_cube(steep, false));
  EXPECT_NE(lit, draw_cube(unlit, false));
}

TEST_F(View3dRendererTest, PickingHitsExactlyTheCoveredPixels) {
  ui::DrawMaterial single_sided;
  ui::DrawMaterial both;
  both.cull = 2;
  auto tilted = ui::testing::triangle_mesh(0.8f);
  const core::Mat4 spin = {0.8, 0.36, -0.48, 0, 0, 0.8, 0.6, 0, 0.6, -0.48, 0.64, 0, 0.4, 0.2, 0, 1};
  state_.scene =
      assets_of({cube_mesh(0.7), tilted},
                {mesh_node(0, ui::testing::translation(-0.5, 0.1, 0), single_sided), mesh_node(1, spin, both)});
  state_.camera = {{0, 0, 0}, 3.2, 0.5, 0.35};
  const Image image = draw();
  std::mt19937 random(11);
  int checked = 0, hits = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t x = 1 + random() % (kW - 2), y = 1 + random() % (kH - 2);
    bool mixed = false;
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) mixed = mixed || image.clear_at(x + ox, y + oy) != image.clear_at(x, y);
    if (mixed) continue;  // an edge
    const std::array<double, 2> ndc{2.0 * (x + 0.5) / kW - 1, 1 - 2.0 * (y + 0.5) / kH};
    const auto hit = ui::pick_node(*state_.scene, ui::pick_ray(state_, static_cast<double>(kW) / kH, ndc));
    EXPECT_EQ(hit.has_value(), !image.clear_at(x, y)) << x << "," << y;
    ++checked;
    hits += hit.has_value();
  }
  EXPECT_GT(checked, 1500);
  EXPECT_GT(hits, 150);
}

// A quad filling most of the view with a 2 × 2 black-and-white checker, unlit.
std::shared_ptr<ui::DrawAssets> checker_scene() {
  auto quad = std::make_shared<ui::DrawMesh>();
  quad->positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  quad->normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  quad->uvs = std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1};
  quad->indices = {0, 1, 2, 0, 2, 3};
  quad->id = ui::next_draw_resource_id();
  ui::DrawMaterial m;
  m.unlit = 1;
  m.texture = 0;
  auto assets = assets_of({quad}, {mesh_node(0, core::kMat4Identity, m)});
  assets->textures.push_back(two_by_two({0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}));
  return assets;
}

TEST_F(View3dRendererTest, FilteringChoosesSamplersAndReuploadsUnderNewKeys) {
  state_.scene = checker_scene();
  state_.camera.distance = 2.5;
  auto colours = [](const Image& image) {
    std::set<std::uint32_t> seen;
    for (std::uint32_t y = kH / 2 - 25; y < kH / 2 + 25; ++y)
      for (std::uint32_t x = kW / 2 - 25; x < kW / 2 + 25; ++x) {
        const std::uint8_t* p = image.at(x, y);
        seen.insert(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
      }
    return seen.size();
  };
  const Image as_file = draw();
  auto report = renderer_->view_report(state_.viewer_id);
  ASSERT_EQ(report->textures.size(), 1u);
  EXPECT_EQ(report->textures[0].levels, 2u);  // 2 × 2, 1 × 1
  EXPECT_GT(colours(as_file), 10u);           // the glTF default: linear

  state_.filtering = {ui::TextureFiltering::Point, 0};
  const Image point = draw();
  EXPECT_EQ(colours(point), 2u);
  // The texel rows: the first texel (black) shows at the top left of the quad, white beside it.
  EXPECT_EQ(point.at(kW / 2 - 20, kH / 2 - 20)[0], 0);
  EXPECT_EQ(point.at(kW / 2 + 20, kH / 2 - 20)[0], 255);
  EXPECT_EQ(point.at(kW / 2 - 20, kH / 2 + 20)[0], 255);
  report = renderer_->view_report(state_.viewer_id);
  ASSERT_EQ(report->textures.size(), 1u);  // the AsFile copy is gone
  EXPECT_EQ(report->textures[0].levels, 1u);
  EXPECT_EQ(report->textures[0].sampler.mip_mode, 2);

  state_.filtering = {ui::TextureFiltering::Bilinear, 0};
  EXPECT_GT(colours(draw()), 10u);
  const std::size_t samplers = renderer_->sampler_count();
  draw();
  EXPECT_EQ(renderer_->sampler_count(), samplers);  // made once per key
}

TEST_F(View3dRendererTest, TargetsFollowThePixelSizeAndBadTexturesTurnWhite) {
  auto scene = checker_scene();
  auto short_texture = std::make_shared<ui::DrawAssets>(*scene);
  short_texture->textures[0].width = short_texture->textures[0].height = 4;  // 16 bytes for 4 × 4
  short_texture->textures[0].key = ui::next_draw_resource_id();
  state_.scene = short_texture;
  draw(800, 600);
  draw(800, 600);
  EXPECT_EQ(renderer_->view_report(state_.viewer_id)->targets_made, 1u);
  const Image wider = draw(801, 600);
  const auto report = renderer_->view_report(state_.viewer_id);
  EXPECT_EQ(report->targets_made, 2u);
  EXPECT_EQ(report->width, 801u);
  EXPECT_EQ(report->textures[0].width, 1u);
  EXPECT_EQ(report->textures[0].levels, 1u);
  EXPECT_EQ(wider.at(400, 300)[0], 255);  // white
  // An empty scene draws only the clear colour; a mesh with no triangles draws nothing.
  auto empty = std::make_shared<ui::DrawMesh>();
  empty->id = ui::next_draw_resource_id();
  state_.scene = assets_of({empty}, {mesh_node(0)});
  const Image blank = draw();
  for (std::uint32_t y = 0; y < kH; y += 7)
    for (std::uint32_t x = 0; x < kW; x += 7) ASSERT_TRUE(blank.clear_at(x, y));
}

TEST_F(View3dRendererTest, TheViewIsCopiedIntoTheFrameWhereItWasLaidOut) {
  // A window-sized framebuffer of our own, as the window's would be.
  constexpr int kScreenW = 320, kScreenH = 240;
  GLuint fbo = 0, colour = 0;
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kScreenW, kScreenH);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  ImGuiContext* context = ui::testing::create_headless_imgui(ImVec2(kScreenW, kScreenH));
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
  ui::DrawMaterial m;
  m.diffuse = {0.6f, 0.2f, 0.1f};
  state_.scene = assets_of({cube_mesh()}, {mesh_node(0, core::kMat4Identity, m)});
  state_.camera.target = {0.5, -0.4, 0};  // the cube shows up and to the left
  const ImVec2 min(40, 30), max(200, 150);
  for (int i = 0; i < 2; ++i) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kScreenW, kScreenH));
    ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    ui::view3d_widget("##view", state_, min, max, 0, renderer_.get());
    ImGui::End();
    ImGui::Render();
    renderer_->prepare(*ImGui::GetDrawData());
    glViewport(0, 0, kScreenW, kScreenH);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  std::vector<std::uint8_t> screen(std::size_t{kScreenW} * kScreenH * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kScreenW, kScreenH, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
  auto screen_at = [&](int x, int y) { return &screen[(std::size_t(kScreenH - 1 - y) * kScreenW + x) * 4]; };
  Image view;
  view.rgba = renderer_->read_view(state_.viewer_id, &view.width, &view.height);
  ASSERT_EQ(view.width, 160u);
  ASSERT_EQ(view.height, 120u);
  int differ = 0;
  for (std::uint32_t y = 0; y < view.height; ++y)
    for (std::uint32_t x = 0; x < view.width; ++x)
      for (int c = 0; c < 3; ++c) differ += std::abs(int(screen_at(40 + x, 30 + y)[c]) - int(view.at(x, y)[c])) > 1;
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(screen_at(39, 80)[1], 0);  // outside the view: the window's own clear colour
  EXPECT_EQ(screen_at(39, 80)[0], 255);
  // Up and to the left: the cube, and its selection box drawn over it.
  EXPECT_FALSE(view.clear_at(30, 30));
  EXPECT_TRUE(view.clear_at(150, 110));
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext(context);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &colour);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every byte value of every channel comes back unchanged through either copy program: decoded and
// encoded again by the blit, or read undecoded by the copy, so the window gets the same pixels.
TEST_F(View3dRendererTest, BothCopyProgramsGiveEveryByteBack) {
  ASSERT_TRUE(renderer_->copies_raw()) << "llvmpipe leaves sRGB undecoded on request";
  auto programs = build_shader_programs();
  ASSERT_TRUE(programs.ok()) << programs.error();
  std::vector<std::uint8_t> bytes(256 * 4);
  for (int i = 0; i < 256; ++i) {
    bytes[4 * i] = static_cast<std::uint8_t>(i);
    bytes[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    bytes[4 * i + 2] = static_cast<std::uint8_t>(i * 7);
    bytes[4 * i + 3] = static_cast<std::uint8_t>(i * 13);
  }
  GLuint source = 0, target = 0, fbo = 0, vao = 0, samplers[2] = {0, 0};
  glGenTextures(1, &source);
  glBindTexture(GL_TEXTURE_2D, source);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glGenVertexArrays(1, &vao);
  glGenSamplers(2, samplers);
  for (GLuint sampler : samplers) {
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glSamplerParameteri(samplers[1], GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
  const struct {
    const char* name;
    GLuint program, sampler;
  } paths[2] = {{"decode and encode", programs->blit, samplers[0]}, {"undecoded", programs->copy, samplers[1]}};
  glViewport(0, 0, 256, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (const auto& path : paths) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(path.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glBindSampler(0, path.sampler);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<std::uint8_t> back(bytes.size());
    glReadPixels(0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, bytes) << path.name;
  }
  glBindSampler(0, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteSamplers(2, samplers);
  glDeleteVertexArrays(1, &vao);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &source);
  glDeleteTextures(1, &target);
  for (GLuint program : {programs->scene, programs->scene_tested, programs->scene_opaque, programs->scene_plain,
                         programs->lines, programs->blit, programs->copy})
    glDeleteProgram(program);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The paint puts the resolved image into the window byte for byte, edges and all.
TEST_F(View3dRendererTest, ThePaintCopiesTheResolvedImageExactly) {
  ui::DrawMaterial orange;
  orange.diffuse = {0.9f, 0.45f, 0.1f};
  state_.camera = {{0, 0, 0}, 3, 0.6, 0.4};
  state_.scene = assets_of({cube_mesh()}, {mesh_node(0, core::kMat4Identity, orange)});
  ui::SingleViewFrame frame = ui::single_view_frame(state_, ImVec2(0, 0), ImVec2(kW, kH), {});
  renderer_->draw_view(frame, kW, kH);
  Image view;
  view.rgba = renderer_->read_view(state_.viewer_id, &view.width, &view.height);
  ASSERT_EQ(view.width, kW);
  GLuint target = 0, fbo = 0;
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glViewport(0, 0, kW, kH);
  renderer_->blit(state_.viewer_id);
  std::vector<std::uint8_t> rows(std::size_t{kW} * kH * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &target);
  std::set<std::uint32_t> colours;
  int differ = 0;
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      const std::uint8_t* screen = &rows[(std::size_t{kH - 1 - y} * kW + x) * 4];
      differ += std::memcmp(screen, view.at(x, y), 4) != 0;
      colours.insert(screen[0] << 16 | screen[1] << 8 | screen[2]);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(colours.size(), 20u);  // lit faces, grid lines and blended edges, not a flat picture
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace vantolin::app
