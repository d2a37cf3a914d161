// A 3D view in the real window: the renderer built in the window's context, the view drawn in the
// window's prepare step between building and drawing the frame, and copied in with sRGB kept.
#include <glad/gl.h>
#include <imgui.h>

#include <gtest/gtest.h>

#include "vantolin-app/gl_window.h"
#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-ui/tests/view3d_fixture.h"
#include "vantolin-ui/view3d/widget.h"

namespace vantolin::app {
namespace {

TEST(WindowView3d, TheViewShowsWhereItIsLaidOut) {
  auto window = GlWindow::open({.title = "view3d", .width = 480, .height = 360, .visible = true});
  ASSERT_TRUE(window.ok()) << window.error();
  auto renderer = GlView3dRenderer::create();
  ASSERT_TRUE(renderer.ok()) << renderer.error();
  ui::View3dState state;
  state.viewer_id = ui::next_viewer_id();
  state.camera = {{0, 0, 0}, 3, 0.6, 0.4};
  ui::DrawMaterial orange;
  orange.diffuse = {0.9f, 0.35f, 0.05f};
  state.scene =
      ui::testing::assets_of({ui::testing::cube_mesh()}, {ui::testing::mesh_node(0, core::kMat4Identity, orange)});
  for (int frame = 0; frame < 3; ++frame) {
    window->begin_frame();
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(440, 320));
    ImGui::Begin("3D view");
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ui::view3d_widget("##view", state, at, ImVec2(at.x + 400, at.y + 260), 0, renderer->get());
    ImGui::End();
    window->end_frame(0.0f, 0.0f, 0.0f, [&] { (*renderer)->prepare(*ImGui::GetDrawData()); });
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  int w = 0, h = 0;
  const std::string pixels = window->read_pixels_rgba(&w, &h);
  auto at = [&](int x, int y) { return reinterpret_cast<const std::uint8_t*>(&pixels[(std::size_t(y) * w + x) * 4]); };
  // The view's top-left inside the window: the clear colour as sRGB (20, 22, 27).
  const ImVec2 origin(28 + 4, 20 + 30);
  const std::uint8_t* corner = at(int(origin.x) + 4, int(origin.y) + 4);
  EXPECT_NEAR(corner[0], 20, 1);
  EXPECT_NEAR(corner[1], 22, 1);
  EXPECT_NEAR(corner[2], 27, 1);
  // The cube in the middle of the view: orange, lit.
  int orange_pixels = 0;
  for (int y = 140; y < 220; ++y)
    for (int x = 180; x < 280; ++x) orange_pixels += at(x, y)[0] > at(x, y)[2] + 60;
  EXPECT_GT(orange_pixels, 3000);
  renderer->reset();
}

}  // namespace
}  // namespace vantolin::app
