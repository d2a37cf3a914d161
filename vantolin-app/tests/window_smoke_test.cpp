// Proves the windowed stack: a GL 3.3 core window and one ImGui frame actually drawn.
#include <glad/gl.h>
#include <imgui.h>

#include <gtest/gtest.h>

#include <set>

#include "vantolin-app/gl_window.h"

namespace vantolin::app {
namespace {

TEST(WindowSmoke, DrawsAnImGuiFrame) {
  auto window = GlWindow::open({.title = "smoke", .width = 320, .height = 240, .visible = true});
  ASSERT_TRUE(window.ok()) << window.error();

  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

  // The first frame only builds the font atlas; draw a second one.
  for (int frame = 0; frame < 2; ++frame) {
    window->begin_frame();
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(200, 120));
    ImGui::Begin("Smoke");
    ImGui::TextUnformatted("Vantolin");
    ImGui::Button("OK");
    ImGui::End();
    window->end_frame(0.0f, 0.0f, 0.0f);
  }
  int w = 0, h = 0;
  std::string pixels = window->read_pixels_rgba(&w, &h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 240);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    colours.insert(static_cast<uint8_t>(pixels[i]) | static_cast<uint8_t>(pixels[i + 1]) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(pixels[i + 2])) << 16);
  EXPECT_GT(colours.size(), 3u) << "the frame is all one colour";
  // The ImGui window sits at the top left (rows flipped to top first); the far corner stays clear.
  const size_t far = (static_cast<size_t>(h - 1) * w + (w - 1)) * 4;
  EXPECT_EQ(pixels[far], 0);
  const size_t inside = (static_cast<size_t>(40) * w + 60) * 4;
  EXPECT_NE(static_cast<uint8_t>(pixels[inside]) + static_cast<uint8_t>(pixels[inside + 1]) +
                static_cast<uint8_t>(pixels[inside + 2]),
            0);
}

}  // namespace
}  // namespace vantolin::app
