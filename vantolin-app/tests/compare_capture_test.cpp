// The compare view and captures in a real OpenGL 3.3 context (surfaceless EGL): the split
// column, the grid across a one-sided view, overlay edges, the standard look against a numpy
// evaluation, and captures: sizes, rows, alpha, the PNG and the joined split picture.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <variant>

#include "foundation/tests/node_tool.h"
#include "foundation/tests/scratch.h"
#include "vantolin-app/tests/egl_context.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-ui/tests/view3d_fixture.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::app {
namespace {

using ui::testing::assets_of;
using ui::testing::mesh_node;

// A quad (two triangles) across x0..x1, y0..y1 at z, facing +Z.
void add_quad(ui::DrawMesh& m, float x0, float x1, float y0, float y1, float z) {
  // Indices count from the vertices already in the mesh, so quads can be added one after another:
  // the second starts at 4 and gets the triangles 4, 5, 6 and 4, 6, 7. The corners run
  // counter-clockwise seen from +Z, which agrees with the normals.
  const auto base = static_cast<std::uint32_t>(m.positions.size() / 3);
  m.positions.insert(m.positions.end(), {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z});
  for (int i = 0; i < 4; ++i) m.normals.insert(m.normals.end(), {0, 0, 1});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  // One entry per triangle, not per vertex, so a quad adds two.
  m.triangle_materials.insert(m.triangle_materials.end(), {0, 0});
}

// The default wall is centred on y = −2, the height of the fixture's camera, and reaches far past
// the view on every side, so it covers each pixel that its side may draw.
std::shared_ptr<ui::DrawMesh> wall(float x0 = -20, float x1 = 20, float y0 = -22, float y1 = 18) {
  auto m = std::make_shared<ui::DrawMesh>();
  add_quad(*m, x0, x1, y0, y1, 0);
  m->id = ui::next_draw_resource_id();
  return m;
}

// Unlit, so no light changes the colour: channels of 0 and 1 are expected as exactly 0 and 255,
// and tests can compare bytes without a tolerance.
ui::DrawMaterial flat(float r, float g, float b) {
  ui::DrawMaterial m;
  m.diffuse = {r, g, b};
  m.unlit = 1;
  return m;
}

// Pixels are packed without row padding, four bytes each, row 0 at the top. at() checks no range,
// and its pointer lasts only as long as the image's bytes stay in place.
struct Image {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0, height = 0;
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &rgba[(std::size_t{y} * width + x) * 4]; }
};

int srgb_byte(double linear) {
  const double e = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(std::clamp(e, 0.0, 1.0) * 255));
}

// Each test gets a new renderer, so the counts it reports start with that test, while the GL
// context is shared. Tests change viewer_ directly, and draw() and the capture helpers use
// whatever it holds at the time of the call.
class CompareRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto gl = testing::EglContext::shared(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // OpenGL keeps an error until it is read. One left in the shared context by an earlier test
    // would otherwise be blamed on this test's first draw.
    while (glGetError() != GL_NO_ERROR) {
    }
    auto made = GlView3dRenderer::create();
    ASSERT_TRUE(made.ok()) << made.error();
    renderer_ = std::move(*made);
    // Below the grid's plane, looking along −Z at the wall: the grid shows from above only.
    viewer_.camera.eye = {0, -2, 3};
    viewer_.camera.target = {0, -2, 0};
    // Unlit mode together with flat() materials keeps the expected bytes free of any shading
    // formula. Tests of shading or edges set their own mode.
    viewer_.render_mode = ui::RenderMode::Unlit;
  }
  void TearDown() override { renderer_.reset(); }

  Image draw(std::uint32_t w, std::uint32_t h, std::shared_ptr<const ui::DrawAssets> before,
             std::shared_ptr<const ui::DrawAssets> after) {
    const std::array<float, 4> rect{0, 0, static_cast<float>(w), static_cast<float>(h)};
    // The viewer's state and both sides' assets become a frame, then a compare draw, which the
    // renderer draws. read_view finds the finished picture by the viewer's id, so it must come
    // after the draw.
    renderer_->draw_compare_view(ui::build_compare_draw(viewer_.view_frame(rect, before, after), rect), w, h);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Image image;
    image.rgba = renderer_->read_view(viewer_.viewer_id, &image.width, &image.height);
    return image;
  }

  // Runs capture frames until every id is done (a few frames at most).
  void run_captures(const std::shared_ptr<ui::CaptureQueue>& queue, const std::vector<std::uint64_t>& ids) {
    // The round limit makes a capture that never completes fail the test instead of hanging it.
    // Each round hands out jobs, lets the renderer work on them and then looks at the queue.
    for (int frame = 0; frame < 20; ++frame) {
      ui::CaptureCallback callback(queue, queue->hand_out());
      renderer_->capture_prepare(callback);
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      // Checked before glFinish, so the last round doesn't wait for the GPU. Captures may finish
      // in different rounds; the loop goes on until the slowest is done.
      if (std::all_of(ids.begin(), ids.end(), [&](std::uint64_t id) { return queue->is_done(id); })) return;
      glFinish();
    }
    ADD_FAILURE() << "captures never finished";
  }

  // Pushes one job, drives it to its end and takes the result. The function returns a value, so it
  // can't use ASSERT macros: on failure it records the reason and returns an empty image.
  ui::CaptureImage capture(const std::shared_ptr<ui::CaptureQueue>& queue, ui::CaptureContent content, std::uint32_t w,
                           std::uint32_t h) {
    const auto id = queue->push(std::move(content), w, h);
    run_captures(queue, {id});
    auto result = queue->take(id);
    // There may be no result at all, or a string that says why the capture was refused; both are
    // reported.
    if (!result || !std::holds_alternative<ui::CaptureImage>(*result)) {
      ADD_FAILURE() << (result ? std::get<std::string>(*result) : std::string("no result"));
      return {};
    }
    return std::get<ui::CaptureImage>(std::move(*result));
  }

  std::unique_ptr<GlView3dRenderer> renderer_;
  ui::ViewerState viewer_;
};

TEST_F(CompareRendererTest, TheSplitColumnForOddAndEvenWidths) {
  auto mesh = wall();
  auto red = assets_of({mesh}, {mesh_node(0, core::kMat4Identity, flat(1, 0, 0))});
  auto green = assets_of({mesh}, {mesh_node(0, core::kMat4Identity, flat(0, 1, 0))});
  // Widths of 101 and 100 both put the split at column 50: half of 101 is 50.5, rounded down.
  // Columns 0 to 49 belong to the before side and column 50 is already the after side's.
  for (const std::uint32_t w : {101u, 100u}) {
    const Image image = draw(w, 30, red, green);
    ASSERT_EQ(image.width, w);
    for (std::uint32_t y : {0u, 15u, 29u}) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t* p = image.at(x, y);
        const bool before = x < 50;
        EXPECT_EQ(p[0], before ? 255 : 0) << w << " " << x << "," << y;
        EXPECT_EQ(p[1], before ? 0 : 255) << w << " " << x << "," << y;
      }
    }
  }
  // Split 1 shows only the before model.
  viewer_.split = 1.0f;
  const Image only = draw(64, 16, red, green);
  for (std::uint32_t x = 0; x < 64; ++x) EXPECT_EQ(only.at(x, 8)[0], 255) << x;
  // Draws with different widths and splits must share one pipeline, so the count stays 1.
  EXPECT_EQ(renderer_->compare_pipeline_count(), 1u);
}

// Nothing on the before side: the after side's wall must not reach the column left of the split.
TEST_F(CompareRendererTest, TheAfterSideStaysRightOfTheSplit) {
  auto mesh = wall();
  auto green = assets_of({mesh}, {mesh_node(0, core::kMat4Identity, flat(0, 1, 0))});
  for (const std::uint32_t w : {101u, 100u}) {
    // The before side is an empty scene, so any green in column 49 could only have leaked over
    // from the after side.
    const Image image = draw(w, 30, std::make_shared<ui::DrawAssets>(), green);
    for (std::uint32_t y = 0; y < 30; ++y) {
      const std::uint8_t* left = image.at(49, y);
      EXPECT_TRUE(left[0] == 21 && left[1] == 22 && left[2] == 26)
          << w << " row " << y << ": " << int(left[0]) << "," << int(left[1]) << "," << int(left[2]);
      // Column 50 must be fully green too, or a split placed one column too far right would pass.
      EXPECT_EQ(image.at(50, y)[1], 255) << w << " row " << y;
    }
  }
}

// A wall of many quads, so its draws go in clusters and each side leaves out what it cannot
// reach: every pixel must still show its own side's colour. Its node moves it back by `shift`,
// so the clusters' boxes must go through the model matrix.
TEST_F(CompareRendererTest, ABigWallInClustersFillsBothSides) {
  for (const float shift : {0.0f, 30.0f}) {
    // 160 × 80 quads over x −8..8, y −6..2; the view sees about 6.2 × 2.5 of it.
    auto mesh = std::make_shared<ui::DrawMesh>();
    // With shift 30 the mesh itself spans x 22..38, and its node moves it back to −8..8. Boxes
    // tested without the model matrix would lie outside the view, and the wall would go missing.
    const auto x = [shift](int i) { return shift - 8 + 0.1f * static_cast<float>(i); };
    const auto y = [](int j) { return -6 + 0.1f * static_cast<float>(j); };
    // 12800 quads make 25600 triangles, or 76800 indices; the limits on drawn indices below rest
    // on this number.
    for (int j = 0; j < 80; ++j)
      for (int i = 0; i < 160; ++i) add_quad(*mesh, x(i), x(i + 1), y(j), y(j + 1), 0);
    mesh->id = ui::next_draw_resource_id();
    // The matrix is stored column by column, so the translation is in elements 12 to 14.
    const core::Mat4 back = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -shift, 0, 0, 1};
    auto red = assets_of({mesh}, {mesh_node(0, back, flat(1, 0, 0))});
    auto green = assets_of({mesh}, {mesh_node(0, back, flat(0, 1, 0))});
    for (const std::uint32_t w : {101u, 100u}) {
      const Image image = draw(w, 40, red, green);
      for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
          const std::uint8_t* p = image.at(x, y);
          const bool before = x < 50;
          // ASSERT stops at the first wrong pixel, where EXPECT could print thousands of messages
          // for one missing cluster.
          ASSERT_TRUE(p[0] == (before ? 255 : 0) && p[1] == (before ? 0 : 255) && p[2] == 0)
              << "shift " << shift << " width " << w << " at " << x << "," << y << ": " << int(p[0]) << "," << int(p[1])
              << "," << int(p[2]);
        }
      // Each side draws only the clusters near its own columns: both together well under twice
      // what one side across the whole view draws (1.56 times here; twice if each side drew
      // what the whole view sees), and that a part of the wall.
      const std::uint64_t both = renderer_->view_report(viewer_.viewer_id)->indices_drawn;
      viewer_.split = 1.0f;
      draw(w, 40, red, green);
      // Puts the half split back for the next width. The report read below still describes the
      // draw before it, since setting the split draws nothing.
      viewer_.split = 0.5f;
      const std::uint64_t whole = renderer_->view_report(viewer_.viewer_id)->indices_drawn;
      // With nothing drawn the ratio check below would hold for 0 as well, so this rules that out.
      EXPECT_GT(both, 0u);
      // Whole numbers for a ratio below 1.8: both / whole < 9 / 5.
      EXPECT_LT(both * 5, whole * 9) << "shift " << shift << " width " << w;
      // 38400 is half of the wall's 76800 indices, so a single side must leave out clusters as
      // well.
      EXPECT_LT(whole, 3u * 25600 / 2);
    }
  }
}

// The camera is raised above the grid's plane, unlike the fixture's. Both scenes are empty, so
// whatever differs from the clear colour is the grid. Split 1 gives the whole view to the before
// side, and the grid must still reach the right half.
TEST_F(CompareRendererTest, TheGridCrossesTheWholeViewWithOnlyOneSide) {
  viewer_.camera.eye = {0, 0.5, 3};
  viewer_.camera.target = {0, 0.3, 0};
  viewer_.split = 1.0f;
  const Image image = draw(120, 80, std::make_shared<ui::DrawAssets>(), std::make_shared<ui::DrawAssets>());
  int lit_right = 0, lit_left = 0;
  // The bottom 20 rows hold 1200 pixels on each side of the middle; more than 100 of them must be
  // lit on each.
  for (std::uint32_t y = 60; y < 80; ++y)
    for (std::uint32_t x = 0; x < 120; ++x) {
      const std::uint8_t* p = image.at(x, y);
      const bool clear = p[0] == 21 && p[1] == 22 && p[2] == 26;
      (x < 60 ? lit_left : lit_right) += !clear;
    }
  EXPECT_GT(lit_left, 100);
  EXPECT_GT(lit_right, 100);
  // Above the horizon: only the clear colour.
  const std::uint8_t* sky = image.at(60, 2);
  EXPECT_EQ(sky[0], 21);
  EXPECT_EQ(sky[1], 22);
  EXPECT_EQ(sky[2], 26);
}

TEST_F(CompareRendererTest, OverlayEdgesBlendOverTheShadedRun) {
  auto mesh = std::make_shared<ui::DrawMesh>();
  // Two quads that meet at x = 0 put an edge in the middle of the view. At width 101, column 50
  // has its centre at 50.5, exactly on that edge.
  add_quad(*mesh, -20, 0, -22, 18, 0);
  add_quad(*mesh, 0, 20, -22, 18, 0);
  mesh->id = ui::next_draw_resource_id();
  auto scene = assets_of({mesh}, {mesh_node(0, core::kMat4Identity, flat(1, 0, 0))});
  viewer_.render_mode = ui::RenderMode::Overlay;
  viewer_.split = 1.0f;
  const Image image = draw(101, 40, scene, scene);
  // The shared edge x = 0 falls on column 50, drawn once by each quad: twice 0.6 of the overlay
  // colour over red, in linear light.
  const std::uint8_t* edge = image.at(50, 20);
  // The inner bracket is the first quad's edge over the shaded colour, the outer one the second
  // quad's over that result. Red: 0.6 × 0.342 + 0.4 × 1 = 0.605, then 0.205 + 0.4 × 0.605 = 0.447,
  // which is byte 178.
  const auto twice = [](double overlay, double under) { return 0.6 * overlay + 0.4 * (0.6 * overlay + 0.4 * under); };
  EXPECT_NEAR(edge[0], srgb_byte(twice(0.34191441535949707, 1)), 2);
  EXPECT_NEAR(edge[1], srgb_byte(twice(0.5972017645835876, 0)), 2);
  EXPECT_NEAR(edge[2], srgb_byte(twice(1, 0)), 2);
  // Away from the edges the red must be untouched, so the overlay does not tint whole faces.
  const std::uint8_t* inside = image.at(20, 20);
  EXPECT_EQ(inside[0], 255);
  EXPECT_EQ(inside[1], 0);
}

TEST_F(CompareRendererTest, TheStandardLookMatchesItsFormulas) {
  // A white quad facing the light (4, 6, 5), seen along the same direction.
  const double n = std::sqrt(77.0);
  // Normal, light and view direction all coincide, which turns every dot product in the formulas
  // into 1 and leaves little room for error in the expected value.
  const std::array<double, 3> l{4 / n, 6 / n, 5 / n};
  const std::array<double, 3> u0{-l[2], 0, l[0]};  // l × (0, 1, 0), then normalised
  const double ul = std::hypot(u0[0], u0[2]);
  const std::array<double, 3> u{u0[0] / ul, 0, u0[2] / ul};
  // w = l × u, so u, w and l form a right-handed frame. Corners taken counter-clockwise in (u, w)
  // therefore make a quad that faces l, the side the camera is on.
  const std::array<double, 3> w{l[1] * u[2] - l[2] * u[1], l[2] * u[0] - l[0] * u[2], l[0] * u[1] - l[1] * u[0]};
  auto mesh = std::make_shared<ui::DrawMesh>();
  for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
    for (int i = 0; i < 3; ++i) mesh->positions.push_back(static_cast<float>(a * u[i] + b * w[i]));
    for (int i = 0; i < 3; ++i) mesh->normals.push_back(static_cast<float>(l[i]));
  }
  mesh->indices = {0, 1, 2, 0, 2, 3};
  mesh->triangle_materials = {0, 0};
  mesh->id = ui::next_draw_resource_id();
  ui::DrawMaterial white;
  // Colour and roughness must agree with the constants in the script below; changing one side
  // alone breaks the comparison.
  ui::PbrValues pbr;
  pbr.color = {1, 1, 1, 1};
  pbr.roughness = 0.5f;
  white.pbr = pbr;
  auto scene = assets_of({mesh}, {mesh_node(0, core::kMat4Identity, white)});
  viewer_.shading = ui::ShadingModel::Pbr;
  viewer_.render_mode = ui::RenderMode::Shaded;
  viewer_.camera.eye = {3 * l[0], 3 * l[1], 3 * l[2]};
  viewer_.camera.target = {0, 0, 0};
  viewer_.split = 1.0f;
  // An odd size puts the centre of pixel (20, 20) at 20.5, on the line of sight, where all the
  // directions coincide.
  const Image image = draw(41, 41, scene, scene);
  const std::uint8_t* centre = image.at(20, 20);
  // Works the formulas out on the CPU and prints three sRGB bytes. Here alpha is 0.25, gv is 1,
  // visibility is 0.25 and distribution is 16 / π, so the light adds up to about 0.866 before the
  // division by 0.6 and the tone curve.
  const auto expected = core::testing::run_debian_python("standard_look", R"(
import numpy as np
sun, ambient, roughness = 2.0, 0.4, 0.5
inv_pi = 0.3183098861837907
alpha = roughness ** 2
# n, l, v and h coincide: every dot product is 1.
vh = 1.0
F = 2 ** ((-5.55473 * vh - 6.98316) * vh)
fresnel = 0.04 * (1 - F) + 1.0 * F
gv = np.sqrt(alpha**2 + (1 - alpha**2))
visibility = 0.5 / max(gv + gv, 1e-6)
distribution = inv_pi * alpha**2 / ((alpha**2 - 1) + 1) ** 2
c = np.full(3, sun * inv_pi + ambient * inv_pi + sun * fresnel * visibility * distribution)
c = c / 0.6
m_in = np.array([[0.59719, 0.07600, 0.02840], [0.35458, 0.90834, 0.13383], [0.04823, 0.01566, 0.83777]]).T
m_out = np.array([[1.60475, -0.10208, -0.00327], [-0.53108, 1.10813, -0.07276], [-0.07367, -0.00605, 1.07602]]).T
c = m_in @ c
c = (c * (c + 0.0245786) - 0.000090537) / (c * (0.983729 * c + 0.4329510) + 0.238081)
c = np.clip(m_out @ c, 0, 1)
e = np.where(c <= 0.0031308, 12.92 * c, 1.055 * c ** (1 / 2.4) - 0.055)
print(" ".join(str(int(round(v * 255))) for v in e))
)",
                                                         "");
  ASSERT_TRUE(expected);
  int r = 0, g = 0, b = 0;
  ASSERT_EQ(std::sscanf(expected->c_str(), "%d %d %d", &r, &g, &b), 3) << *expected;
  // Two steps of 255 allow for the GPU's lower precision and for rounding.
  EXPECT_NEAR(centre[0], r, 2);
  EXPECT_NEAR(centre[1], g, 2);
  EXPECT_NEAR(centre[2], b, 2);
}

TEST_F(CompareRendererTest, CapturesOfEverySizeWithOpaqueRowsTopFirst) {
  auto queue = std::make_shared<ui::CaptureQueue>();
  // A wall over the top half only: y from the view's centre line up.
  auto top = wall(-20, 20, -2, 18);
  auto scene = assets_of({top}, {mesh_node(0, core::kMat4Identity, flat(1, 1, 1))});
  // Widths such as 33 and 65 would show row padding left in the result: 33 × 40 must give exactly
  // 5280 bytes. One queue serves all the captures in turn.
  for (const auto& [w, h] : {std::pair{1u, 1u}, {64u, 9u}, {65u, 10u}, {33u, 40u}}) {
    const auto frame = ui::build_capture_frame(viewer_, w, h, 1, scene, scene, nullptr, nullptr);
    const ui::CaptureImage image = capture(queue, frame, w, h);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ASSERT_EQ(image.rgba.size(), std::size_t{w} * h * 4);
    // Every fourth byte is alpha. It must be 255 on clear pixels too, or the saved picture would
    // be see-through beside the model.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], 255);
    // The wall starts at eye height and goes up, so row 1 is white and the last row is clear; with
    // the rows upside down the two would swap. A height of 1 has no row 1 to look at.
    if (h >= 9) {
      EXPECT_EQ(image.rgba[(std::size_t{1} * w + w / 2) * 4], 255) << w;     // a top row: the wall
      EXPECT_EQ(image.rgba[(std::size_t{h - 1} * w + w / 2) * 4], 21) << w;  // the bottom row: clear
    }
  }
  // Once the captures are finished, no readback may remain with the renderer.
  EXPECT_EQ(renderer_->readback_count(), 0u);
  // The largest side is drawn; one more is refused, and the next job is still drawn.
  const std::uint32_t largest = renderer_->largest_texture_side();
  const auto big =
      queue->push(ui::build_capture_frame(viewer_, largest, 1, 1, scene, scene, nullptr, nullptr), largest, 1);
  // The next two jobs are refused for their size alone, so an empty frame will do as content.
  const auto too_big = queue->push(ui::ViewFrame{}, 1, largest + 1);
  const auto none = queue->push(ui::ViewFrame{}, 0, 4);
  // Queued behind both refused jobs, and of the other content type, to show that a refusal doesn't
  // stop the queue.
  const auto view = queue->push(ui::SingleViewFrame{}, 8, 8);
  run_captures(queue, {big, too_big, none, view});
  EXPECT_TRUE(std::holds_alternative<ui::CaptureImage>(*queue->take(big)));
  EXPECT_EQ(std::get<std::string>(*queue->take(too_big)), "1\xC3\x97" + std::to_string(largest + 1) +
                                                              " is more than this GPU draws \xE2\x80\x94 " +
                                                              std::to_string(largest) + " pixels a side at most");
  // The literal is cut before the 4 because a hex escape takes in every hex digit that follows:
  // "\x974" would be read as a single escape.
  EXPECT_EQ(std::get<std::string>(*queue->take(none)),
            "a capture needs a size, not 0\xC3\x97"
            "4");
  const auto single = queue->take(view);
  ASSERT_TRUE(std::holds_alternative<ui::CaptureImage>(*single));
  EXPECT_EQ(std::get<ui::CaptureImage>(*single).width, 8u);
}

TEST_F(CompareRendererTest, SplitCapturePngAgainstToolsAndNumpy) {
  auto queue = std::make_shared<ui::CaptureQueue>();
  auto mesh = wall();
  auto red = assets_of({mesh}, {mesh_node(0, core::kMat4Identity, flat(0.8f, 0.1f, 0.1f))});
  auto green = assets_of({mesh}, {mesh_node(0, core::kMat4Identity, flat(0.1f, 0.6f, 0.2f))});
  // 75 is odd: the before side gets 37 columns and the after side 38, so mixing up the two widths
  // would show.
  const std::uint32_t w = 75, h = 20, left = w / 2;
  const auto before =
      capture(queue, ui::build_capture_frame(viewer_, left, h, 1, red, green, nullptr, nullptr), left, h);
  const auto after =
      capture(queue, ui::build_capture_frame(viewer_, w - left, h, 0, red, green, nullptr, nullptr), w - left, h);
  // Each half was captured as a picture of its own, with split 1 and split 0. Joining them puts a
  // divider into column 37, the after side's first column.
  const ui::CaptureImage joined = ui::compose_split_capture(before, &after, w, h);
  const auto dir = core::testing::scratch_dir("compare-capture");
  const auto describe = [](const ui::CaptureImage&) { return std::pair<std::string, std::string>{"", ""}; };
  // The stream is a temporary that closes at the end of its statement, so each file is complete
  // before the tools below open it.
  const auto write = [&](const ui::CaptureImage& image, const char* name) {
    auto out = ui::encode_capture_png(image, describe);
    EXPECT_TRUE(out) << out.error();
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(out->image->png.data()),
               static_cast<std::streamsize>(out->image->png.size()));
  };
  write(before, "before.png");
  write(after, "after.png");
  write(joined, "split.png");
  const std::string split_path = (dir / "split.png").string();
  EXPECT_EQ(std::system(("pngcheck -q " + split_path + " >/dev/null").c_str()), 0);
  FILE* identify = popen(("identify -format '%w %h' " + split_path).c_str(), "r");
  ASSERT_NE(identify, nullptr);
  char size[64] = {};
  ASSERT_NE(std::fgets(size, sizeof size, identify), nullptr);
  pclose(identify);
  EXPECT_STREQ(size, "75 20");
  // The halves must arrive unchanged except for column 37, which is 60% white over the after
  // picture, in bytes: 39142 is 153 × 255 + 127, where 153 is 0.6 × 255 and 127 rounds. A channel
  // of 0 gives 153, one of 255 stays 255.
  const auto verdict = core::testing::run_debian_python("split_capture", R"(
import sys
import numpy as np
from PIL import Image
d = open(sys.argv[1]).read().strip()
split = Image.open(d + "/split.png")
assert split.mode == "RGBA", split.mode
s = np.asarray(split).astype(int)
b = np.asarray(Image.open(d + "/before.png")).astype(int)
a = np.asarray(Image.open(d + "/after.png")).astype(int)
assert (s[:, :, 3] == 255).all()
col = b.shape[1]
assert (s[:, :col] == b).all()
assert (s[:, col + 1:] == a[:, 1:]).all()
lit = (102 * a[:, 0, :3] + 39142) // 255
assert (s[:, col, :3] == lit).all()
print("ok")
)",
                                                        dir.string());
  ASSERT_TRUE(verdict);
  EXPECT_EQ(*verdict, "ok\n");
}

}  // namespace
}  // namespace vantolin::app
