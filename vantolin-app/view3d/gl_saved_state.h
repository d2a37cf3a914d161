// The GL state a 3D pass saves on entry and puts back on exit.
#pragma once

#include <glad/gl.h>

namespace vantolin::app {

// The GL state the 3D passes change and the window's own drawing relies on, put back when it goes.
class SavedGlState {
 public:
  SavedGlState();
  ~SavedGlState();
  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;

 private:
  static constexpr GLenum kCaps[6] = {GL_DEPTH_TEST,   GL_CULL_FACE,        GL_BLEND,
                                      GL_SCISSOR_TEST, GL_FRAMEBUFFER_SRGB, GL_POLYGON_OFFSET_FILL};
  GLint draw_fbo_ = 0, read_fbo_ = 0, pack_buffer_ = 0;
  GLint viewport_[4] = {0, 0, 0, 0};
  GLint scissor_[4] = {0, 0, 0, 0};
  GLboolean depth_mask_ = GL_TRUE;
  GLboolean enabled_[6] = {};
};

}  // namespace vantolin::app
