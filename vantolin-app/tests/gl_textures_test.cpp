// The window's texture port in a real OpenGL 3.3 context (surfaceless EGL): a texture given back in
// the frame that draws it is freed only after that frame is rendered, and a result wider than the
// renderer takes gets a texture within its limit.
#include "vantolin-app/gl_textures.h"

#include <gtest/gtest.h>

#include <glad/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "vantolin-app/tests/egl_context.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/textures/textures.h"

namespace vantolin::app {
namespace {

// Runs the texture port against real GL, with Dear ImGui drawing as it would in a window. The GL
// context is shared by the tests, while each test gets its own ImGui context and port. The frame
// helper takes one texture through a whole frame: it is put in the draw list, the test's callback
// runs, the list is rendered, and the port is told so. Released textures wait in the port for that
// last call. GL errors outlive a test in the shared context, so SetUp clears them and the tests
// check for new ones.
class GlTexturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto gl = testing::EglContext::shared(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With no file name ImGui neither reads nor writes its settings file, so no window layout
    // carries over from another run.
    io.IniFilename = nullptr;
    // No platform backend fills in the display size and frame time here, and ImGui needs both
    // before NewFrame.
    io.DisplaySize = ImVec2(64, 64);
    io.DeltaTime = 1.0f / 60.0f;
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
    // glGetError hands back one recorded error per call, so it is called until none is left.
    // Otherwise a test could fail on an error from the setup or from an earlier test.
    while (glGetError() != GL_NO_ERROR) {
    }
  }
  void TearDown() override {
    // The port goes first, while the ImGui renderer is still up. TearDown also runs after a failed
    // SetUp: if no GL context was made, context_ is still null and there is nothing more to shut
    // down.
    port_.reset();
    if (context_ == nullptr) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
  }

  // One frame drawing the texture, with `during` run before the frame is rendered.
  void frame(ImTextureID texture, const std::function<void()>& during) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("view");
    ImGui::Image(texture, ImVec2(32, 32));
    ImGui::End();
    // The draw list already names the texture but nothing has been rendered. A texture deleted at
    // this point would be missing when RenderDrawData binds it.
    during();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // This may only follow RenderDrawData, as it lets the port free what was released during the
    // frame.
    port_->frame_rendered();
    glFinish();
  }

  ImGuiContext* context_ = nullptr;
  // The fixture is constructed before SetUp runs, so for the first test the port is made before
  // there is a GL context.
  std::unique_ptr<GlTexturePort> port_ = std::make_unique<GlTexturePort>();
};

TEST_F(GlTexturesTest, ATextureReleasedInTheFrameThatDrawsItRendersWithoutError) {
  const std::vector<std::uint8_t> pixels(8 * 8 * 4, 200);
  const ImTextureID id = port_->load("after-1", 8, 8, pixels, ui::TextureSampling{.linear = false});
  ASSERT_NE(id, nullptr);
  // The id is the GL texture name stored in a pointer. GL never hands out the name 0, so a null id
  // can stand for failure.
  const auto name = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(id));
  frame(id, [&] {
    port_->release(id);
    port_->release(id);              // given back twice: freed once
    EXPECT_TRUE(glIsTexture(name));  // still there while the frame is built
  });
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(glIsTexture(name));  // freed once the frame was rendered
}

TEST_F(GlTexturesTest, ARegionReplacesOnlyItsTexels) {
  const std::vector<std::uint8_t> pixels(4 * 3 * 4, 10);
  const ImTextureID id = port_->load("grid", 4, 3, pixels, ui::TextureSampling{.linear = false});
  ASSERT_NE(id, nullptr);
  const std::vector<std::uint8_t> patch{1, 2, 3, 4, 5, 6, 7, 8};  // 2 × 1 texels
  // Column 1, row 2, 2 wide and 1 high: the two middle texels of the last row.
  EXPECT_TRUE(port_->replace_region(id, 1, 2, 2, 1, patch));
  // Columns 3 and 4 are asked for, but the last column of a texture 4 wide is 3.
  EXPECT_FALSE(port_->replace_region(id, 3, 2, 2, 1, patch));  // leaves the texture
  // Three texels need 12 bytes and the patch has 8.
  EXPECT_FALSE(port_->replace_region(id, 0, 0, 3, 1, patch));  // short buffer
  EXPECT_FALSE(port_->replace_region(reinterpret_cast<ImTextureID>(std::intptr_t{99999}), 0, 0, 1, 1, patch));
  std::vector<std::uint8_t> back(pixels.size());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(id)));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  std::vector<std::uint8_t> want = pixels;
  // Row 2, column 1 is texel 2 * 4 + 1 = 9, so the patch covers bytes 36 to 43. Comparing the
  // whole image also shows that the refused calls changed nothing.
  std::copy(patch.begin(), patch.end(), want.begin() + (2 * 4 + 1) * 4);
  EXPECT_EQ(back, want);
}

TEST_F(GlTexturesTest, SamplingSetsTheFiltersBothWays) {
  const std::vector<std::uint8_t> pixels(8 * 8 * 4, 200);
  struct Case {
    ui::TextureSampling sampling;
    GLint min, mag;
  };
  // The first two cases differ only in magnify_nearest, and only the magnifying filter may follow
  // it.
  const Case cases[] = {
      {{.linear = true, .mipmaps = true, .magnify_nearest = true}, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST},
      {{.linear = true, .mipmaps = true}, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
      {{.linear = false}, GL_NEAREST, GL_NEAREST},
  };
  for (const Case& c : cases) {
    const ImTextureID id = port_->load("before-1", 8, 8, pixels, c.sampling);
    ASSERT_NE(id, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(id)));
    GLint min = 0, mag = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(mag, c.mag);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTexturesTest, AResultWiderThanTheLimitGetsATextureThatFits) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  EXPECT_EQ(port_->max_side(), static_cast<std::uint32_t>(limit));
  // With a larger limit the texture would need no shrinking and the checks below would pass
  // without testing anything.
  ASSERT_LT(limit, 20000) << "the renderer takes 20000 pixels: this case shows nothing";
  const std::vector<std::uint8_t> result(20000u * 8u * 4u, 90);
  const std::optional<ui::Texture> texture = ui::load_texture(port_.get(), "after-2", 20000, 8, result, {});
  ASSERT_TRUE(texture);
  EXPECT_LE(texture->width, static_cast<std::uint32_t>(limit));
  // A limit of 16384, for example, needs a factor of at least 2, which makes the texture at most
  // 10000 wide.
  EXPECT_EQ(texture->width, 20000u / ui::texture_shrink_factor(20000, 8, static_cast<std::uint32_t>(limit)));
  // The height is only 8, so dividing it by a large factor must not bring it down to 0.
  EXPECT_GE(texture->height, 1u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  frame(texture->id, [] {});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The port itself refuses a texture over the limit instead of failing in GL.
  EXPECT_EQ(port_->load("too-wide", 20000, 8, result, {}), nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlTexturesTest, FiltersFollowTheSampling) {
  struct Case {
    ui::TextureSampling sampling;
    GLint min, mag, wrap;
  };
  const Case cases[] = {
      // An image: crisp pixels when enlarged, smooth when reduced.
      {{.linear = true, .mipmaps = true, .magnify_nearest = true},
       GL_LINEAR_MIPMAP_LINEAR,
       GL_NEAREST,
       GL_CLAMP_TO_EDGE},
      {{.linear = true, .mipmaps = true}, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
      // The stage's checker tile.
      {{.linear = false, .mipmaps = false, .repeat = true}, GL_NEAREST, GL_NEAREST, GL_REPEAT},
  };
  const std::vector<std::uint8_t> pixels(16 * 16 * 4, 120);
  for (const Case& c : cases) {
    const ImTextureID id = port_->load("filters", 16, 16, pixels, c.sampling);
    ASSERT_NE(id, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(id)));
    GLint min = 0, mag = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(mag, c.mag);
    EXPECT_EQ(wrap, c.wrap);
    port_->release(id);
  }
  // No frame is drawn in this test, so the port is told by hand that one was. The error check
  // after it then covers the freeing of the released textures too.
  port_->frame_rendered();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace vantolin::app
