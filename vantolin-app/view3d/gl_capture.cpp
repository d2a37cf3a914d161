// Captures off screen: each job drawn under a new viewer id at its own size, its resolved image
// copied into a pixel-pack buffer behind a fence, and picked up in a later frame once the fence
// has signalled, so the frame never waits for the GPU.
#include <glad/gl.h>

#include <cstring>
#include <variant>

#include "vantolin-app/view3d/gl_compare_kit.h"
#include "vantolin-ui/view3d/viewer.h"

namespace vantolin::app {

namespace {

// Words for the message a failed capture reports. A code outside the cases is shown in decimal, so
// 1283 becomes "error 1283".
std::string gl_error_text(GLenum error) {
  switch (error) {
    case GL_OUT_OF_MEMORY: return "out of memory";
    case GL_INVALID_OPERATION: return "invalid operation";
    case GL_INVALID_VALUE: return "invalid value";
    case GL_INVALID_ENUM: return "invalid enum";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "invalid framebuffer operation";
    default: return "error " + std::to_string(error);
  }
}

// Drains the error flags; the first one raised, or GL_NO_ERROR.
GLenum first_error() {
  GLenum first = GL_NO_ERROR;
  // Each glGetError call clears one flag, so the loop runs until none is left and the next check
  // starts from nothing.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    if (first == GL_NO_ERROR) first = e;
  return first;
}

}  // namespace

// Takes a read-back in any stage: a null fence or a zero buffer is skipped, so one that failed
// before its fence was made can be passed too. Clearing both handles makes a second call harmless.
void GlView3dRenderer::free_readback(Readback& r) {
  if (r.fence != nullptr) glDeleteSync(r.fence);
  if (r.buffer != 0) glDeleteBuffers(1, &r.buffer);
  r.fence = nullptr;
  r.buffer = 0;
}

// Only queues the callback and adds nothing to the draw list; the work waits for prepare_captures.
void GlView3dRenderer::add_capture(ImDrawList&, std::shared_ptr<ui::CaptureCallback> callback) {
  compare_->captures.push_back(std::move(callback));
}

std::size_t GlView3dRenderer::readback_count() const { return compare_->readbacks.size(); }

// The list is moved out before it is walked, so a callback added meanwhile waits for the next
// call. Earlier read-backs are polled inside capture_prepare, so a call with no callbacks polls
// none.
void GlView3dRenderer::prepare_captures() {
  std::vector<std::shared_ptr<ui::CaptureCallback>> callbacks = std::move(compare_->captures);
  compare_->captures.clear();
  for (auto& callback : callbacks) capture_prepare(*callback);
}

// Returns true while the copy is still pending and the read-back must be kept. On false the job
// has been finished, with an image or an error, and the GL objects are gone.
bool GlView3dRenderer::read_back_capture(ui::CaptureQueue& queue, Readback& r) {
  // A timeout of 0 makes this a poll. It passes no flush flag and relies on the glFlush that
  // follows the fence's creation.
  const GLenum state = glClientWaitSync(r.fence, 0, 0);
  if (state == GL_TIMEOUT_EXPIRED) return true;
  if (state == GL_WAIT_FAILED) {
    queue.finish(r.job_id, std::string("the capture could not be read back: the GPU could not say when it was done"));
    free_readback(r);
    return false;
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, r.buffer);
  const auto size = static_cast<GLsizeiptr>(r.padded * r.height);
  const auto* mapped =
      static_cast<const std::uint8_t*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, size, GL_MAP_READ_BIT));
  if (mapped == nullptr) {
    queue.finish(r.job_id, "the capture could not be read back: " + gl_error_text(first_error()));
  } else {
    ui::CaptureImage image;
    image.width = r.width;
    image.height = r.height;
    // The image's rows are tight while the buffer's are r.padded bytes apart, so the two strides
    // must not be mixed. With a height of 3, image row 0 comes from buffer row 2.
    const std::size_t row = std::size_t{r.width} * 4;
    image.rgba.resize(row * r.height);
    // GL's rows run bottom up; the image's top first.
    for (std::uint32_t y = 0; y < r.height; ++y)
      std::memcpy(image.rgba.data() + y * row, mapped + (r.height - 1 - y) * r.padded, row);
    // Byte 3 of each pixel is alpha; setting it to 255 makes the image opaque whatever the blended
    // draws left there.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    queue.finish(r.job_id, std::move(image));
  }
  // Left bound, the buffer would make a later glReadPixels take its pointer as an offset into it.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  free_readback(r);
  return false;
}

// Each job taken here ends in one of two ways: finished at once with an error, or held by a
// read-back that finishes it in a later call. Older read-backs are polled before new ones are
// added, so a copy is not polled in the call that issued it.
void GlView3dRenderer::capture_prepare(ui::CaptureCallback& callback) {
  // 1. The jobs, out of the callback.
  std::vector<ui::CaptureJob> jobs = callback.take_jobs();
  ui::CaptureQueue& queue = callback.queue();
  SavedGlState saved;
  // 3, 4. Read-backs of earlier frames whose copies are done.
  std::vector<std::unique_ptr<Readback>> waiting;
  for (auto& r : compare_->readbacks)
    if (read_back_capture(queue, *r)) waiting.push_back(std::move(r));
  compare_->readbacks = std::move(waiting);
  // 5. This frame's jobs, in order.
  for (ui::CaptureJob& job : jobs) {
    // Checked before any GL work, so a refused size leaves nothing to free.
    if (auto error = ui::capture_size_error(job.width, job.height, largest_side_)) {
      queue.finish(job.id, *error);
      continue;
    }
    // A new id gives the capture its own cache entry and targets, apart from those of the views on
    // screen.
    const std::uint64_t viewer_id = ui::next_viewer_id();
    first_error();  // what came before is not this capture's
    if (auto* frame = std::get_if<ui::SingleViewFrame>(&job.content)) {
      frame->viewer_id = viewer_id;
      draw_view(*frame, job.width, job.height, Reuse::Never);
    } else {
      ui::ViewFrame copy = std::get<ui::ViewFrame>(job.content);
      copy.viewer_id = viewer_id;
      // The rectangle stays zero because nothing is placed in a window; the pixel size is passed
      // separately.
      draw_compare_view(ui::build_compare_draw(std::move(copy), {0, 0, 0, 0}), job.width, job.height, Reuse::Never);
    }
    job.content = ui::SingleViewFrame{};
    auto found = views_.find(viewer_id);
    // Looked up with find, since indexing would create the very entry whose absence means nothing
    // was drawn.
    const bool drawn = found != views_.end() && found->second.targets;
    GLenum complete = GL_FRAMEBUFFER_UNDEFINED;
    if (drawn) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, found->second.targets->resolve_fbo);
      complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER);
    }
    // The error check is skipped when an earlier condition already holds, so the flags are drained
    // again after the view is dropped.
    if (!drawn || complete != GL_FRAMEBUFFER_COMPLETE || first_error() != GL_NO_ERROR) {
      drop_view(viewer_id);
      first_error();
      queue.finish(job.id, std::string(ui::kDrewNothingError));
      continue;
    }
    // The resolved image into a pixel-pack buffer with padded rows.
    auto r = std::make_unique<Readback>();
    r->job_id = job.id;
    r->width = job.width;
    r->height = job.height;
    r->padded = ui::padded_row_bytes(job.width);
    glGenBuffers(1, &r->buffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, r->buffer);
    if (GLAD_GL_KHR_debug) glObjectLabel(GL_BUFFER, r->buffer, -1, "vantolin capture");
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(r->padded * r->height), nullptr, GL_STREAM_READ);
    GLint row_length = 0, alignment = 4;
    glGetIntegerv(GL_PACK_ROW_LENGTH, &row_length);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // GL counts the row length in pixels, hence the division by 4: 256 padded bytes are 64 pixels.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(r->padded / 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, and the call need
    // not wait for the pixels.
    glReadPixels(0, 0, static_cast<GLsizei>(job.width), static_cast<GLsizei>(job.height), GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glPixelStorei(GL_PACK_ROW_LENGTH, row_length);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    const GLenum error = first_error();
    // The capture's targets are not kept.
    drop_view(viewer_id);
    if (error != GL_NO_ERROR) {
      free_readback(*r);
      queue.finish(job.id, std::string(ui::kDrewNothingError));
      continue;
    }
    // Placed after the read, so a signalled fence means the copy is complete. The flush sends it
    // on its way; without it the later polls could keep timing out.
    r->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    compare_->readbacks.push_back(std::move(r));
  }
}

}  // namespace vantolin::app
