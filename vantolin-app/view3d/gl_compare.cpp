// The before/after views: both scenes uploaded into one view's caches, drawn in one pass with a
// scissor per side, the grid between the opaque and the blended draws, the rig lines on top.
#include <glad/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "vantolin-app/view3d/gl_compare_kit.h"

namespace vantolin::app {

namespace {

// Halves round away from zero: 3 points at a scale of 1.5 are 4.5, which gives 5. Callers round
// edges rather than sizes, so two rectangles that share an edge share its pixel.
int round_pixel(float points, float scale) {
  return static_cast<int>(std::lround(static_cast<double>(points) * scale));
}

}  // namespace

// Needs the GL context to be current. A view whose grid buffer was never made holds 0, which
// glDeleteBuffers ignores. The pipelines only borrow program names, and the scene program among
// them belongs to the renderer, so they are not walked here.
void GlView3dRenderer::CompareKitDeleter::operator()(CompareKit* kit) const {
  if (kit == nullptr) return;
  for (auto& [id, v] : kit->views) glDeleteBuffers(1, &v.grid_buffer);
  for (auto& r : kit->readbacks) free_readback(*r);
  glDeleteProgram(kit->programs.standard);
  glDeleteProgram(kit->programs.grid);
  delete kit;
}

// The kit is created only once the programs are built, so a failure leaves compare_ as it was. The
// other methods here use compare_ without a null check and need this to have succeeded.
core::Result<bool> GlView3dRenderer::make_compare_kit() {
  auto programs = build_compare_shader_programs();
  if (!programs) return core::fail(programs.error());
  compare_.reset(new CompareKit());
  compare_->programs = *programs;
  if (GLAD_GL_KHR_debug) {
    glObjectLabel(GL_PROGRAM, programs->standard, -1, "vantolin standard");
    glObjectLabel(GL_PROGRAM, programs->grid, -1, "vantolin grid");
  }
  return true;
}

std::size_t GlView3dRenderer::compare_pipeline_count() const { return compare_->pipelines.size(); }

// A viewer can have an entry in either map, so both are searched; an unknown id does nothing. The
// GL buffer must be deleted before its entry is erased, as the entry holds the only name used to
// free it.
void GlView3dRenderer::drop_view(std::uint64_t viewer_id) {
  if (auto found = views_.find(viewer_id); found != views_.end()) {
    free_view(found->second);
    views_.erase(found);
  }
  if (auto found = compare_->views.find(viewer_id); found != compare_->views.end()) {
    glDeleteBuffers(1, &found->second.grid_buffer);
    compare_->views.erase(found);
  }
}

void GlView3dRenderer::add_compare(ImDrawList& list, ui::CompareDraw draw) {
  // The draw list keeps a raw pointer into this object. It lives on the heap, so its address holds
  // when the pending list grows or is moved to the painting list.
  auto paint = std::make_unique<CompareKit::ComparePaint>();
  paint->paint.renderer = this;
  paint->paint.frame.viewer_id = draw.frame.viewer_id;
  paint->paint.frame.rect = draw.rect;
  paint->draw = std::move(draw);
  list.AddCallback(&GlView3dRenderer::paint_callback, &paint->paint);
  // Asks the ImGui backend to set its own state again, so the widgets that follow are not drawn
  // with the state the callback left.
  list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  compare_->pending.push_back(std::move(paint));
}

void GlView3dRenderer::prepare_compares(const ImDrawData& draw_data) {
  // Replacing the painting list frees the previous round's paints, so draw lists pointing at those
  // must no longer be in use. The new ones stay alive until the next call.
  compare_->painting = std::move(compare_->pending);
  compare_->pending.clear();
  if (compare_->painting.empty()) return;
  const float sx = draw_data.FramebufferScale.x, sy = draw_data.FramebufferScale.y;
  const int screen_w = round_pixel(draw_data.DisplaySize.x, sx), screen_h = round_pixel(draw_data.DisplaySize.y, sy);
  for (auto& compare : compare_->painting) {
    Paint& paint = compare->paint;
    const auto& rect = compare->draw.rect;
    const ImVec2 origin = draw_data.DisplayPos;
    // Each far edge is clamped to no less than its near edge, so a size cannot be negative. At
    // scale 2 on a 1000 pixel wide screen, x from 100.25 to 300 gives 201 to 600, a width of 399;
    // a rectangle wholly off the right gives 1000 to 1000, a width of 0.
    const int left = std::clamp(round_pixel(rect[0] - origin.x, sx), 0, screen_w);
    const int right = std::clamp(round_pixel(rect[2] - origin.x, sx), left, screen_w);
    const int top = std::clamp(round_pixel(rect[1] - origin.y, sy), 0, screen_h);
    const int bottom = std::clamp(round_pixel(rect[3] - origin.y, sy), top, screen_h);
    paint.left = left;
    paint.top = top;
    paint.width = right - left;
    paint.height = bottom - top;
    if (paint.width <= 0 || paint.height <= 0) continue;
    draw_compare_view(compare->draw, static_cast<std::uint32_t>(paint.width), static_cast<std::uint32_t>(paint.height));
    paint.drawn = true;
  }
}

void GlView3dRenderer::draw_compare_view(const ui::CompareDraw& draw, std::uint32_t width, std::uint32_t height,
                                         Reuse reuse) {
  SavedGlState saved;
  const ui::ViewFrame& f = draw.frame;
  // 1. Both scenes' meshes and textures in the view's caches.
  ui::DrawAssets both;
  // Either side may be missing. Both go into one list, so the upload below sees everything the
  // view needs in a single call.
  for (const auto* side : {f.before.get(), f.after.get()}) {
    if (side == nullptr) continue;
    both.meshes.insert(both.meshes.end(), side->meshes.begin(), side->meshes.end());
    both.textures.insert(both.textures.end(), side->textures.begin(), side->textures.end());
    both.posed.insert(both.posed.end(), side->posed.begin(), side->posed.end());
  }
  View& v = view(f.viewer_id);
  upload_draw_texture(v, width, height, both, f.filtering);
  CompareView& cv = compare_->views[f.viewer_id];
  // 2–9, 11. The draws and line batches.
  cv.draws = ui::build_compare_draws(
      draw, width, height,
      [&v](std::uint64_t id) -> const std::vector<ui::MeshRun>* {
        // Reads the cache that upload_draw_texture has just filled, so the upload must come first.
        // A mesh without an entry yields null.
        auto found = v.meshes.find(id);
        return found == v.meshes.end() ? nullptr : &found->second.runs;
      },
      draw_stride_);
  const ui::CompareDraws& d = cv.draws;
  key_.clear();
  add_compare_view(key_, draw, width, height, d, both.posed);
  // Leaving here keeps the image already in the resolve target. The key is rebuilt first from this
  // frame's draws and poses, while the buffer writes and the pass below are skipped.
  if (keeps_picture(v, reuse)) return;
  v.indices_drawn = 0;
  write_posed(v, both.posed);
  // 10. Pipelines for keys seen for the first time.
  for (const ui::CompareDrawRecord& r : d.draws) {
    // Pipelines are shared by all compare views and kept by key, so a key costs its setup once.
    // The draw loop looks them up with at(), which throws for a key not entered here.
    if (compare_->pipelines.count(r.key)) continue;
    Pipeline p;
    p.program = r.key.shading == 1 ? compare_->programs.standard : programs_.scene;
    // Wireframe and cull value 2 give 0, value 0 gives front faces, and the remaining values give
    // back faces.
    p.cull = r.key.wireframe || r.key.cull == 2 ? 0u : r.key.cull == 0 ? GL_FRONT : GL_BACK;
    p.primitive = r.key.wireframe ? GL_LINES : GL_TRIANGLES;
    p.depth_write = true;
    p.depth_func = GL_LEQUAL;
    compare_->pipelines.emplace(r.key, p);
  }
  // 11, 12. Writes: lines, frame, grid, draws.
  if (!d.batches.empty()) {
    glBindBuffer(GL_UNIFORM_BUFFER, v.line_frame_buffer);
    // 64 bytes are the sixteen floats of a 4 by 4 matrix.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, 64, draw.grid.view_projection.data());
    const std::size_t bytes = d.lines.size() * sizeof(ui::LineVertex);
    // The buffer only grows, rounded up to a power of two: 5000 bytes allocate 8192, so later
    // frames up to that size reuse it. The vertex array is kept, but its attribute pointers must
    // be set again because they remember the buffer bound when they were set.
    if (v.line_buffer == 0 || v.line_capacity < bytes) {
      if (v.line_buffer != 0) glDeleteBuffers(1, &v.line_buffer);
      if (v.line_vao == 0) glGenVertexArrays(1, &v.line_vao);
      v.line_capacity = std::bit_ceil(bytes);
      glGenBuffers(1, &v.line_buffer);
      glBindVertexArray(v.line_vao);
      glBindBuffer(GL_ARRAY_BUFFER, v.line_buffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.line_capacity), nullptr, GL_DYNAMIC_DRAW);
      if (GLAD_GL_KHR_debug) glObjectLabel(GL_BUFFER, v.line_buffer, -1, "vantolin lines");
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ui::LineVertex), nullptr);
      // The colour follows the three position floats, 12 bytes in.
      glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ui::LineVertex), reinterpret_cast<const void*>(12));
      glEnableVertexAttribArray(0);
      glEnableVertexAttribArray(1);
      glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, v.line_buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.lines.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, v.frame_buffer);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(ui::FrameUniform), &draw.uniforms);
  if (cv.grid_buffer == 0) {
    glGenBuffers(1, &cv.grid_buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, cv.grid_buffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(ui::GridUniform), nullptr, GL_DYNAMIC_DRAW);
    if (GLAD_GL_KHR_debug) glObjectLabel(GL_BUFFER, cv.grid_buffer, -1, "vantolin grid");
  }
  glBindBuffer(GL_UNIFORM_BUFFER, cv.grid_buffer);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(ui::GridUniform), &draw.grid);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  upload_view_buffers(v, d.records);
  // 13. The pass "vantolin compare".
  const Targets& t = *v.targets;
  glBindFramebuffer(GL_FRAMEBUFFER, t.draw_fbo);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // Scissor and write masks both limit glClear, so they are reset before it. Framebuffer sRGB is
  // also on by then, so an sRGB target encodes the clear colour the same way as the draws.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0.007499032188206911f, 0.00802319310605526f, 0.01032982300966978f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  // In a view 360 high, a rectangle at y 40 with height 100 starts at GL row 360 - 40 - 100 = 220.
  // The values are unsigned, so the rectangle must lie within the height.
  const auto scissor = [height](const ui::PixelRect& r) {
    // GL's rows run bottom up.
    glScissor(static_cast<GLint>(r.x), static_cast<GLint>(height - r.y - r.height), static_cast<GLsizei>(r.width),
              static_cast<GLsizei>(r.height));
  };
  const auto record = [&](std::size_t from, std::size_t to, const ui::PixelRect& side) {
    if (v.draw_buffer == 0) return;
    for (std::size_t i = from; i < to; ++i) {
      const ui::CompareDrawRecord& r = d.draws[i];
      // Compares the whole rectangle, so a record is drawn only if its scissor equals one of the
      // two sides exactly; one pixel of difference would leave it out.
      if (!(r.scissor == side)) continue;
      scissor(r.scissor);
      apply(compare_->pipelines.at(r.key));
      if (r.key.blended) {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Colour is mixed by the source's alpha, while alpha adds up as coverage: 0.5 over an
        // opaque 1 gives 0.5 + 1 × 0.5 = 1, so the target stays opaque.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      } else {
        glDisable(GL_BLEND);
      }
      if (r.key.depth_bias) {
        // A positive offset pushes filled triangles slightly away, so an unbiased surface in the
        // same plane wins the depth test. Lines are not affected by this switch.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
      } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
      glBindBufferRange(GL_UNIFORM_BUFFER, kDrawBinding, v.draw_buffer, r.uniform_offset, sizeof(ui::DrawUniform));
      // The defaults stay in place when the draw has no texture or its texture is not in the
      // cache, so what an earlier draw bound is never sampled by mistake.
      GLuint texture = default_texture_, sampler = default_sampler_;
      if (r.texture) {
        auto found = v.textures.find(TextureKey{r.texture->key, pack_sampler(r.texture->sampler)});
        if (found != v.textures.end()) {
          texture = found->second.texture;
          sampler = found->second.sampler;
        }
      }
      glBindTexture(GL_TEXTURE_2D, texture);
      glBindSampler(0, sampler);
      const Mesh& mesh = v.meshes.at(r.mesh_id);
      // A blended draw's triangles keep their order; an opaque one's only shows where two meet at
      // the same depth. Clusters wholly outside this side are left out.
      unsigned buffer = 0;
      // Reads the draw's uniform from the CPU copy at the same offset that was bound for the
      // shader, so culling and drawing use the same data. The call also fills in which index
      // buffer its ranges refer to.
      const auto& seen =
          seen_indices(mesh, r.key.wireframe, r.key.blended, r.first_index, r.index_count, draw.uniforms.projection,
                       d.records.data() + r.uniform_offset, ui::clip_window(side.x, side.width, width, height), buffer);
      glBindVertexArray(mesh.vao);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
      for (const ui::IndexRange& range : seen) {
        v.indices_drawn += range.count;
        // The offset is in bytes and an index takes 4, so a range starting at index 300 begins at
        // byte 1200.
        glDrawElements(r.key.wireframe ? GL_LINES : GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::uintptr_t{range.first} * 4));
      }
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
  };
  // The after side is drawn first. A multisampled draw on llvmpipe reaches half a pixel left of
  // its scissor, into the column left of the split, so that column is cleared again before the
  // before side is drawn. Both sides then go through one resolve: a resolve waits for the
  // rasteriser, and one per side would keep it idle while the next side is set up.
  const std::uint32_t split_x = std::min(ui::compare_split_column(width, f.split), width);
  // With a width of 800 and the split at 300, the after side is x 300 to 799 and the before side x
  // 0 to 299. Together they cover each column once.
  const ui::PixelRect sides[2] = {{split_x, 0, width - split_x, height}, {0, 0, split_x, height}};
  glEnable(GL_SCISSOR_TEST);
  for (const ui::PixelRect& side : sides) {
    // A split at either end leaves one side empty, and the other then fills the whole view.
    if (side.width == 0) continue;
    if (side.x == 0 && split_x < width) {
      glFlush();  // the rasteriser starts on the after side while the before side is set up
      // For a split at 300 this is column 299. The scissor keeps the clear from touching the
      // finished after side, and the masks are opened again because a pipeline may have closed
      // them.
      scissor({split_x - 1, 0, 1, height});
      glDisable(GL_BLEND);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, v.frame_buffer);
    // 13.1 The opaque draws.
    record(0, d.opaque, side);
    // 13.2 The grid, seen from above only.
    scissor(side);
    glUseProgram(compare_->programs.grid);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // The opaque draws leave blending and culling as their last record had them, so the grid sets
    // all the state it needs.
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBufferBase(GL_UNIFORM_BUFFER, kGridBinding, cv.grid_buffer);
    // The grid has no vertex buffers, but a core profile still refuses to draw without a vertex
    // array bound.
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    // 13.3 The blended draws.
    record(d.opaque, d.draws.size(), side);
    // 13.4 The lines over everything.
    if (v.line_buffer != 0) {
      glDisable(GL_BLEND);
      apply(overlay_lines_);
      glBindBufferBase(GL_UNIFORM_BUFFER, kLineFrameBinding, v.line_frame_buffer);
      glBindVertexArray(v.line_vao);
      for (const ui::LineBatch& batch : d.batches) {
        if (!(batch.scissor == side)) continue;
        scissor(batch.scissor);
        // The end is exclusive: first 10 and end 16 give 6 vertices, which are three lines.
        glDrawArrays(GL_LINES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.end - batch.first));
      }
      glBindVertexArray(0);
    }
  }
  // Must be off before the blit, which also obeys the scissor; otherwise only the last rectangle
  // would be resolved.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // Resolved into the single-sample image the paint copies.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.draw_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolve_fbo);
  // A multisampled source is resolved only between rectangles of equal size, so both are the full
  // view. Depth is not copied, as only colour is asked for.
  glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0, static_cast<GLint>(width),
                    static_cast<GLint>(height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace vantolin::app
