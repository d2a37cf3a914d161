// The UV editor's canvas rendered by OpenGL 3.3 (surfaceless EGL) through the window's texture
// port: the checker under clear texels, the hatched scratch margin with its dashed edge, the tile
// outline, the border edges and a selected vertex, read back pixel by pixel.
#include <gtest/gtest.h>

#include <glad/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "vantolin-app/gl_textures.h"
#include "vantolin-app/tests/egl_context.h"
#include "vantolin-ui/tests/fake_uv_store.h"
#include "vantolin-ui/uv/canvas.h"

namespace vantolin::app {
namespace {

constexpr int kW = 800, kH = 600;

class UvCanvasPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    auto gl = testing::EglContext::shared(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kW, kH);
    io.DeltaTime = 1.0f / 60.0f;
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
  }
  void TearDown() override {
    port_.reset();
    if (context_) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui::DestroyContext(context_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_));
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
  }

  // Two frames of the editor over the whole screen (the first lays out the header), read back top row first.
  void render(ui::UvViewState& view, ui::UvStore& store, const ui::UvDescription& d) {
    core::MessageLog log;
    for (int i = 0; i < 2; ++i) {
      ImGui_ImplOpenGL3_NewFrame();
      ImGui::NewFrame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(kW, kH));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
      ImGui::PopStyleVar();
      ui::uv_editor_frame({0, 0, float(kW), float(kH)}, view, store, d, log, port_.get());
      ImGui::End();
      ImGui::Render();
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      port_->frame_rendered();
    }
    std::vector<std::uint8_t> rows(std::size_t(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    pixels_.assign(rows.size(), 0);
    for (int y = 0; y < kH; ++y)
      std::copy_n(rows.begin() + std::ptrdiff_t(kH - 1 - y) * kW * 4, kW * 4,
                  pixels_.begin() + std::ptrdiff_t(y) * kW * 4);
  }
  std::string text(float x, float y) const {
    const auto p = at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
  }
  std::array<int, 3> at(float x, float y) const {
    const std::size_t i = (std::size_t(y) * kW + std::size_t(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  static bool near(std::array<int, 3> got, std::array<int, 3> want, int within = 2) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(got[c] - want[c]) > within) return false;
    return true;
  }

  ImGuiContext* context_ = nullptr;
  GLuint framebuffer_ = 0, colour_ = 0;
  GLint previous_ = 0;
  std::unique_ptr<GlTexturePort> port_ = std::make_unique<GlTexturePort>();
  std::vector<std::uint8_t> pixels_;
};

struct Scene {
  explicit Scene(std::uint64_t margin) {
    store.map = ui::testing::quads_map({{0.25f, 0.25f, 0.75f, 0.75f}});
    const std::uint64_t side = 8 + 2 * margin;
    store.grid = core::PaintGrid{core::PaintKind::Rgba,
                                 {},
                                 std::vector<std::uint32_t>(side * side, 0),
                                 core::TexelGrid{side, side, 8, 8, margin, margin}};
    d = ui::testing::described(store.map, true, 8, 8);
    d.texel_width = d.texel_height = 64;  // texels of about 3 pixels: no texel lines
    view.fit_pending = false;
    view.centre = {0.5, 0.5};
    view.zoom = 200;
    view.wire_opacity = 1;
    view.guides = false;
    view.selection = {0};
  }
  ui::testing::FakeUvStore store;
  ui::UvDescription d;
  ui::UvViewState view;
};

TEST_F(UvCanvasPixels, AClearTextureWithItsMarginAndASelectedVertex) {
  Scene s(4);
  render(s.view, s.store, s.d);
  const auto& c = s.view.canvas_rect;
  ASSERT_GT(c[3] - c[1], 200);
  const ui::UvViewTransform v = s.view.transform({c[0], c[1]});
  const auto p = [&](double u, double vv) { return ui::uv_to_canvas(v, {u, vv}); };

  // Checker under clear texels, in 8-pixel squares fixed to the canvas.
  const std::array<float, 2> inside = p(0.1, 0.9);
  // Off any texel line (a texel is 25 pixels here).
  const std::array<float, 2> probe{inside[0] + 3, inside[1] + 3};
  const bool dark_probe = (int(probe[0] - c[0]) % 16 < 8) == (int(probe[1] - c[1]) % 16 < 8);
  const std::array<int, 3> checker = dark_probe ? std::array<int, 3>{34, 37, 44} : std::array<int, 3>{43, 47, 56};
  // Texel lines are white at alpha 23 over it; a point between lines shows the checker itself.
  EXPECT_TRUE(near(at(probe[0], probe[1]), checker)) << at(probe[0], probe[1])[0];

  // The margin: darkened, with amber bands somewhere in each 10-pixel period.
  const std::array<float, 2> margin = p(-0.25, 0.5);
  bool amber = false, dim = false;
  for (int dy = 0; dy < 10; ++dy)
    for (int dx = 0; dx < 10; ++dx) {
      const auto q = at(margin[0] + float(dx), margin[1] + float(dy));
      if (q[0] > q[2] + 4) amber = true;
      if (q[0] < 34 && q[0] <= q[2]) dim = true;  // darker than either checker square
    }
  EXPECT_TRUE(amber) << text(margin[0], margin[1]);
  EXPECT_TRUE(dim) << text(margin[0], margin[1]);

  // The dashed amber edge of the grid: along its top, columns with amber and columns without.
  const std::array<float, 2> grid_top_left = p(-0.5, 1.5);
  int dashes = 0, gaps = 0;
  for (int x = 2; x < 60; ++x) {
    bool here = false;
    for (int dy = -1; dy <= 1; ++dy) {
      const auto q = at(grid_top_left[0] + float(x), grid_top_left[1] + float(dy));
      here |= q[0] > q[2] + 20;
    }
    (here ? dashes : gaps) += 1;
  }
  EXPECT_GT(dashes, 10);
  EXPECT_GT(gaps, 10);

  // The tile outline, the border edges in the wire colour, the selected vertex.
  const std::array<float, 2> tile_left = p(0, 0.6);
  EXPECT_TRUE(near(at(tile_left[0], tile_left[1] + 3), {108, 118, 134}))
      << text(tile_left[0], tile_left[1] + 3) << " at " << tile_left[0];
  const std::array<float, 2> edge = p(0.5, 0.25);  // the quad's bottom edge, a border
  bool wire = false;
  for (int dy = -1; dy <= 1; ++dy) wire |= near(at(edge[0] + 3, edge[1] + float(dy)), {74, 222, 128});
  EXPECT_TRUE(wire);
  const std::array<double, 2> v0{s.store.map.vertex_uvs[0], s.store.map.vertex_uvs[1]};
  const std::array<float, 2> vertex = p(v0[0], v0[1]);
  EXPECT_TRUE(near(at(vertex[0], vertex[1]), {255, 157, 60})) << at(vertex[0], vertex[1])[0];
}

TEST_F(UvCanvasPixels, NoMarginNoHatchNoLabel) {
  Scene s(0);
  render(s.view, s.store, s.d);
  const auto& c = s.view.canvas_rect;
  const ui::UvViewTransform v = s.view.transform({c[0], c[1]});
  // Left of the tile only the canvas's own colour, and no amber anywhere above the tile.
  const std::array<float, 2> left = ui::uv_to_canvas(v, {-0.2, 0.5});
  for (int dy = 0; dy < 10; ++dy)
    for (int dx = 0; dx < 10; ++dx) EXPECT_TRUE(near(at(left[0] + float(dx), left[1] + float(dy)), {20, 22, 27}));
  const std::array<float, 2> top = ui::uv_to_canvas(v, {0, 1});
  for (float y = std::max(c[1], top[1] - 30); y < top[1] - 1; ++y)
    for (float x = top[0]; x < top[0] + 150; ++x) {
      const auto q = at(x, y);
      EXPECT_FALSE(q[0] > q[2] + 20) << x << "," << y;
    }
  const std::array<float, 2> tile_left = ui::uv_to_canvas(v, {0, 0.6});
  EXPECT_TRUE(near(at(tile_left[0], tile_left[1] + 3), {108, 118, 134}));
}

}  // namespace
}  // namespace vantolin::app
