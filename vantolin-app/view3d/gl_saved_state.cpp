// Saving and putting back the GL state of a 3D pass.
#include "vantolin-app/view3d/gl_saved_state.h"

namespace vantolin::app {

// Reads the current context's state on construction and writes it back on destruction, so the
// object's scope brackets a pass and the context must be current at both ends.
SavedGlState::SavedGlState() {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_fbo_);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_fbo_);
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer_);
  glGetIntegerv(GL_VIEWPORT, viewport_);
  glGetIntegerv(GL_SCISSOR_BOX, scissor_);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask_);
  for (int i = 0; i < 6; ++i) enabled_[i] = glIsEnabled(kCaps[i]);
}

SavedGlState::~SavedGlState() {
  // Two separate binds, since GL_FRAMEBUFFER would set both targets to one framebuffer.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_fbo_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_fbo_));
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer_));
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
  glDepthMask(depth_mask_);
  for (int i = 0; i < 6; ++i) {
    if (enabled_[i]) glEnable(kCaps[i]);
    else glDisable(kCaps[i]);
  }
  // Not saved above, so these go to zero; a sampler left on unit 0 would override the next
  // texture's own parameters.
  glBindVertexArray(0);
  glUseProgram(0);
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace vantolin::app
