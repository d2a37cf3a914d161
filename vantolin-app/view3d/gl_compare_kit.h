// What the before/after views and the captures keep beside the renderer: the compare programs
// and pipelines, each compare view's grid and draws, the paints of the frame, the read-backs
// under way, and the GL state their passes change.
#pragma once

#include <glad/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "vantolin-app/view3d/gl_compare_shaders.h"
#include "vantolin-app/view3d/gl_renderer.h"

namespace vantolin::app {

struct GlView3dRenderer::Readback {
  unsigned buffer = 0;     // a pixel-pack buffer of height rows, `padded` bytes each
  GLsync fence = nullptr;  // signalled once the copy into it is done
  std::uint64_t job_id = 0;
  std::uint32_t width = 0, height = 0;
  std::uint64_t padded = 0;
};

struct CompareView {
  unsigned grid_buffer = 0;
  ui::CompareDraws draws;
};

struct GlView3dRenderer::CompareKit {
  CompareShaderPrograms programs;
  std::map<ui::CompareKey, Pipeline> pipelines;
  std::map<std::uint64_t, CompareView> views;
  struct ComparePaint {
    Paint paint;  // the copy into the window, as a single view's
    ui::CompareDraw draw;
  };
  std::vector<std::unique_ptr<ComparePaint>> pending, painting;
  std::vector<std::shared_ptr<ui::CaptureCallback>> captures;
  std::vector<std::unique_ptr<Readback>> readbacks;
};

// The state the off-screen passes change, put back when it goes.
class OffscreenState {
 public:
  OffscreenState();
  ~OffscreenState();
  OffscreenState(const OffscreenState&) = delete;
  OffscreenState& operator=(const OffscreenState&) = delete;

 private:
  static constexpr GLenum kCaps[6] = {GL_DEPTH_TEST,     GL_CULL_FACE,        GL_BLEND,
                                      GL_SCISSOR_TEST,   GL_FRAMEBUFFER_SRGB, GL_POLYGON_OFFSET_FILL};
  GLint draw_fbo_ = 0, read_fbo_ = 0, pack_buffer_ = 0;
  GLint viewport_[4] = {0, 0, 0, 0};
  GLint scissor_[4] = {0, 0, 0, 0};
  GLboolean depth_mask_ = GL_TRUE;
  GLboolean enabled_[6] = {};
};

}  // namespace vantolin::app
