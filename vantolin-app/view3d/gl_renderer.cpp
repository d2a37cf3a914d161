// The 3D renderer: programs and state bundles made once, each view's pass into its own targets,
// and the paint that copies a view into Dear ImGui's frame.
#include "vantolin-app/view3d/gl_renderer.h"

#include <glad/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "vantolin-app/view3d/gl_saved_state.h"

namespace vantolin::app {

namespace {

void label(GLenum kind, GLuint name, const char* text) {
  if (GLAD_GL_KHR_debug) glObjectLabel(kind, name, -1, text);
}

// Which scene program a draw needs: 0 with the alpha test, 1 without it, 2 plain (no texture,
// no vertex colours, nothing discarded), 3 plain, lit and without the steep-angle diffusion. A
// plain draw's texel alpha is 1, so its alpha test can only discard past a cutoff of 1; that
// rare draw keeps the test. The tests on the record are the shader's own, NaN included.
int scene_variant(const ui::DrawCommand& command, bool colours, const std::vector<std::uint8_t>& records) {
  ui::DrawUniform record;
  std::memcpy(&record, records.data() + command.uniform_offset, sizeof record);
  const bool alpha_test = record.p1[3] > 0.5f;
  if (!command.texture && !colours && !(alpha_test && record.p1[0] > 1.0f))
    return !(record.p2[0] > 0.5f) && !(record.p0[2] != 0.0f) ? 3 : 2;
  return alpha_test ? 0 : 1;
}

// From this many indices a frame's meshes go to the rasteriser in two halves with a flush
// between: llvmpipe bins everything on the context's thread before its raster threads start, so
// the first half is rasterised while the second is binned. More pieces cost more than they gain.
constexpr std::uint64_t kHalvedFromIndices = 3 * 20000;

// The mesh ids, then each texture's key and sampler, of a scene: what a view's caches are made for.
std::vector<std::uint64_t> cache_keys(const ui::DrawAssets& scene) {
  std::vector<std::uint64_t> keys;
  keys.reserve(scene.meshes.size() + 2 * scene.textures.size());
  for (const auto& mesh : scene.meshes) keys.push_back(mesh ? mesh->id : 0);
  for (const ui::DrawTexture& texture : scene.textures) {
    keys.push_back(texture.key);
    keys.push_back(GlView3dRenderer::pack_sampler(texture.sampler));
  }
  return keys;
}

int round_pixel(float points, float scale) {
  return static_cast<int>(std::lround(static_cast<double>(points) * scale));
}

}  // namespace

core::Result<std::unique_ptr<GlView3dRenderer>> GlView3dRenderer::create() {
  auto programs = build_shader_programs();
  if (!programs) return core::fail(programs.error());
  std::unique_ptr<GlView3dRenderer> r(new GlView3dRenderer());
  r->programs_ = *programs;
  label(GL_PROGRAM, r->programs_.scene, "vantolin scene");
  label(GL_PROGRAM, r->programs_.lines, "vantolin lines");
  label(GL_PROGRAM, r->programs_.blit, "vantolin blit");
  label(GL_PROGRAM, r->programs_.copy, "vantolin blit");
  const GLenum culls[4] = {GL_BACK, GL_FRONT, 0, 0};
  label(GL_PROGRAM, r->programs_.scene_tested, "vantolin scene");
  label(GL_PROGRAM, r->programs_.scene_opaque, "vantolin scene");
  label(GL_PROGRAM, r->programs_.scene_plain, "vantolin scene");
  label(GL_PROGRAM, r->programs_.scene_plain_lit, "vantolin scene");
  for (int i = 0; i < 4; ++i) {
    r->scene_[i] = {r->programs_.scene_tested, culls[i], static_cast<unsigned>(i == 3 ? GL_LINES : GL_TRIANGLES), true,
                    GL_LEQUAL};
    r->scene_opaque_[i] = r->scene_plain_[i] = r->scene_plain_lit_[i] = r->scene_[i];
    r->scene_opaque_[i].program = r->programs_.scene_opaque;
    r->scene_plain_[i].program = r->programs_.scene_plain;
    r->scene_plain_lit_[i].program = r->programs_.scene_plain_lit;
  }
  r->lines_ = {r->programs_.lines, 0, GL_LINES, true, GL_LEQUAL};
  r->overlay_lines_ = {r->programs_.lines, 0, GL_LINES, false, GL_ALWAYS};
  r->anisotropy_ = GLAD_GL_EXT_texture_filter_anisotropic != 0;
  // The default sampler: nearest, clamped, no mipmaps.
  ui::SamplerKey nearest;
  nearest.anisotropy = 1;
  nearest.mip_mode = 2;
  nearest.address_u = nearest.address_v = 0;
  nearest.mag_filter = nearest.min_filter = 0;
  r->default_sampler_ = r->sampler_for(nearest);
  // The paint copies a view's sRGB bytes as they are where the driver can leave them undecoded.
  if (GLAD_GL_EXT_texture_sRGB_decode) {
    glGenSamplers(1, &r->copy_sampler_);
    label(GL_SAMPLER, r->copy_sampler_, "vantolin blit");
    glSamplerParameteri(r->copy_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(r->copy_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(r->copy_sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(r->copy_sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(r->copy_sampler_, GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT);
  }
  // The white texture every draw without a texture of its own binds.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &r->default_texture_);
  glBindTexture(GL_TEXTURE_2D, r->default_texture_);
  label(GL_TEXTURE, r->default_texture_, "vantolin texture");
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenVertexArrays(1, &r->empty_vao_);
  GLint alignment = 256, largest = 2048, samples = 4;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  glGetIntegerv(GL_MAX_SAMPLES, &samples);
  r->draw_stride_ = ui::draw_stride(static_cast<std::uint64_t>(std::max(alignment, 1)));
  r->largest_side_ = static_cast<std::uint32_t>(std::max(largest, 1));
  // A capture draws into renderbuffers and textures through one viewport: each limits a side.
  GLint renderbuffer = largest;
  GLint viewport[2] = {largest, largest};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  const auto side = [&](GLint dims) {
    return static_cast<std::uint32_t>(std::max(1, std::min({largest, renderbuffer, dims})));
  };
  r->largest_capture_ = {side(viewport[0]), side(viewport[1])};
  r->samples_ = std::clamp(samples, 0, 4);
  if (auto compare = r->make_compare_kit(); !compare) return core::fail(compare.error());
  return r;
}

GlView3dRenderer::~GlView3dRenderer() {
  for (auto& [id, v] : views_) free_view(v);
  for (auto& [key, sampler] : samplers_) glDeleteSamplers(1, &sampler);
  if (copy_sampler_ != 0) glDeleteSamplers(1, &copy_sampler_);
  glDeleteTextures(1, &default_texture_);
  glDeleteVertexArrays(1, &empty_vao_);
  glDeleteProgram(programs_.scene);
  glDeleteProgram(programs_.scene_tested);
  glDeleteProgram(programs_.scene_opaque);
  glDeleteProgram(programs_.scene_plain);
  glDeleteProgram(programs_.scene_plain_lit);
  glDeleteProgram(programs_.lines);
  glDeleteProgram(programs_.blit);
  glDeleteProgram(programs_.copy);
}

void GlView3dRenderer::add_view(ImDrawList& list, ui::SingleViewFrame frame) {
  auto paint = std::make_unique<Paint>();
  paint->renderer = this;
  paint->frame = std::move(frame);
  list.AddCallback(&GlView3dRenderer::paint_callback, paint.get());
  list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  pending_.push_back(std::move(paint));
}

void GlView3dRenderer::prepare(const ImDrawData& draw_data) {
  prepare_captures();
  prepare_compares(draw_data);
  // The paints of the frame drawn last are done with; this frame's are drawn now.
  painting_ = std::move(pending_);
  pending_.clear();
  if (painting_.empty()) return;
  const float sx = draw_data.FramebufferScale.x, sy = draw_data.FramebufferScale.y;
  const int screen_w = round_pixel(draw_data.DisplaySize.x, sx), screen_h = round_pixel(draw_data.DisplaySize.y, sy);
  SavedGlState saved;
  for (auto& paint : painting_) {
    const auto& rect = paint->frame.rect;
    const ImVec2 origin = draw_data.DisplayPos;
    const int left = std::clamp(round_pixel(rect[0] - origin.x, sx), 0, screen_w);
    const int right = std::clamp(round_pixel(rect[2] - origin.x, sx), left, screen_w);
    const int top = std::clamp(round_pixel(rect[1] - origin.y, sy), 0, screen_h);
    const int bottom = std::clamp(round_pixel(rect[3] - origin.y, sy), top, screen_h);
    paint->left = left;
    paint->top = top;
    paint->width = right - left;
    paint->height = bottom - top;
    if (paint->width <= 0 || paint->height <= 0) continue;
    draw_view(paint->frame, static_cast<std::uint32_t>(paint->width), static_cast<std::uint32_t>(paint->height));
    paint->drawn = true;
  }
}

bool GlView3dRenderer::same_cache_keys(const View& v, const ui::DrawAssets& scene) {
  const std::vector<std::uint64_t>& keys = v.synced_keys;
  if (keys.size() != scene.meshes.size() + 2 * scene.textures.size()) return false;
  std::size_t i = 0;
  for (const auto& mesh : scene.meshes)
    if (keys[i++] != (mesh ? mesh->id : 0)) return false;
  for (const ui::DrawTexture& texture : scene.textures) {
    if (keys[i++] != texture.key) return false;
    if (keys[i++] != pack_sampler(texture.sampler)) return false;
  }
  return true;
}

void GlView3dRenderer::apply(const Pipeline& p) const {
  glUseProgram(p.program);
  if (p.cull == 0) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(p.cull);
  }
  glFrontFace(GL_CCW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(p.depth_func);
  glDepthMask(p.depth_write ? GL_TRUE : GL_FALSE);
}

void GlView3dRenderer::draw_view(const ui::SingleViewFrame& frame, std::uint32_t width, std::uint32_t height,
                                 Reuse reuse) {
  static const ui::DrawAssets kEmpty;
  const ui::DrawAssets& scene = frame.scene ? *frame.scene : kEmpty;
  // 1. Resources in step with the scene. A scene is not meant to change once shared, so its
  // caches and batches are made again only for another scene or filtering, or when the meshes and
  // textures it lists, or what its batches hold, were changed in place after all.
  View& v = view(frame.viewer_id);
  const bool same_scene = frame.scene && v.synced.lock() == frame.scene;
  if (same_scene && v.synced_filtering.kind == frame.filtering.kind &&
      v.synced_filtering.level == frame.filtering.level && same_cache_keys(v, scene)) {
    make_view_targets(v, width, height);
  } else {
    upload_draw_texture(v, width, height, scene, frame.filtering);
    v.synced_keys = cache_keys(scene);
    if (!same_scene) {
      v.batches = ui::view_batches(scene);
      ++v.batchings;
    }
    v.synced = frame.scene;
    v.synced_filtering = frame.filtering;
  }
  // 3. The draws, built first: with the uniforms they say whether the picture can have changed.
  const ui::UploadedRuns runs = [&v](std::uint64_t id) -> const std::vector<ui::MeshRun>* {
    auto found = v.meshes.find(id);
    return found == v.meshes.end() ? nullptr : &found->second.runs;
  };
  ui::ViewDraws draws = ui::build_view_draws(frame, v.batches, runs, draw_stride_);
  if (draws.stale) {
    v.batches = ui::view_batches(scene);
    ++v.batchings;
    draws = ui::build_view_draws(frame, v.batches, runs, draw_stride_);
  }
  v.draws = std::move(draws.commands);
  key_.clear();
  add_single_view(key_, frame, width, height, v.draws, draws.records, draws.instances);
  if (keeps_picture(v, reuse)) return;
  v.indices_drawn = 0;
  v.instances_drawn = 0;
  write_posed(v, scene.posed);
  // 2. The frame's uniforms, and projection × view for the lines.
  glBindBuffer(GL_UNIFORM_BUFFER, v.frame_buffer);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(ui::FrameUniform), &frame.frame);
  // The lines are in world space: their model-view is the view.
  const ui::Mat4f view_projection = ui::clip_from_model(frame.frame.projection, frame.frame.view);
  glBindBuffer(GL_UNIFORM_BUFFER, v.line_frame_buffer);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof view_projection, view_projection.data());
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // 4. Lines: the grid, then the overlay.
  const std::size_t line_bytes = (frame.grid_lines.size() + frame.overlay_lines.size()) * sizeof(ui::LineVertex);
  v.grid_count = static_cast<std::uint32_t>(frame.grid_lines.size());
  v.overlay_count = static_cast<std::uint32_t>(frame.overlay_lines.size());
  if (line_bytes != 0) {
    if (v.line_buffer == 0 || v.line_capacity < line_bytes) {
      if (v.line_buffer != 0) glDeleteBuffers(1, &v.line_buffer);
      if (v.line_vao == 0) glGenVertexArrays(1, &v.line_vao);
      v.line_capacity = std::bit_ceil(line_bytes);
      glGenBuffers(1, &v.line_buffer);
      glBindVertexArray(v.line_vao);
      glBindBuffer(GL_ARRAY_BUFFER, v.line_buffer);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.line_capacity), nullptr, GL_DYNAMIC_DRAW);
      label(GL_BUFFER, v.line_buffer, "vantolin lines");
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ui::LineVertex), nullptr);
      glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ui::LineVertex), reinterpret_cast<const void*>(12));
      glEnableVertexAttribArray(0);
      glEnableVertexAttribArray(1);
      glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, v.line_buffer);
    const auto grid_bytes = static_cast<GLsizeiptr>(frame.grid_lines.size() * sizeof(ui::LineVertex));
    if (grid_bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, grid_bytes, frame.grid_lines.data());
    if (!frame.overlay_lines.empty())
      glBufferSubData(GL_ARRAY_BUFFER, grid_bytes,
                      static_cast<GLsizeiptr>(frame.overlay_lines.size() * sizeof(ui::LineVertex)),
                      frame.overlay_lines.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  // 5. Per-draw records in one write, and the instances' matrices in another.
  upload_view_buffers(v, draws.records);
  upload_instances(v, draws.instances);
  // 6. The pass: cleared 4-sample colour and depth, encoded to sRGB on write.
  const Targets& t = *v.targets;
  glBindFramebuffer(GL_FRAMEBUFFER, t.draw_fbo);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(frame.clear[0], frame.clear[1], frame.clear[2], frame.clear[3]);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // 7. The meshes.
  if (v.draw_buffer != 0 && !draws.records.empty()) {
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, v.frame_buffer);
    glActiveTexture(GL_TEXTURE0);
    const ui::ClipWindow window = ui::clip_window(0, width, width, height);
    // Each command's pieces first: the halving counts only what is drawn. A mesh drawn in
    // clusters is drawn an instance at a time, each leaving out what it cannot reach.
    std::vector<ui::IndexRange>& ranges = frame_ranges_;
    pieces_.clear();
    ranges.clear();
    std::uint64_t total = 0, drawn = 0;
    for (std::size_t c = 0; c < v.draws.size(); ++c) {
      const ui::DrawCommand& command = v.draws[c];
      const Mesh& mesh = v.meshes.at(command.mesh_id);
      const bool lines = command.pipeline == 3;
      const bool apart = culls_clusters(mesh, lines);
      for (std::uint32_t i = 0; i < (apart ? command.instance_count : 1); ++i) {
        DrawPiece piece{c, command.first_instance + i, apart ? 1 : command.instance_count, ranges.size(), 0, 0};
        // Nothing here is blended, so the order of a run's triangles only shows where two of them
        // meet at the same depth.
        const auto& seen = seen_indices(
            mesh, lines, false, command.first_index, command.index_count, frame.frame.projection,
            reinterpret_cast<const std::uint8_t*>(&draws.instances[piece.first_instance]), window, piece.buffer);
        ranges.insert(ranges.end(), seen.begin(), seen.end());
        piece.end_range = ranges.size();
        for (const ui::IndexRange& r : seen) total += std::uint64_t{r.count} * piece.instance_count;
        pieces_.push_back(piece);
      }
    }
    v.indices_drawn = total;
    std::uint64_t flush_at = total >= kHalvedFromIndices ? total / 2 : UINT64_MAX;
    int current = -1;
    for (const DrawPiece& piece : pieces_) {
      if (piece.first_range == piece.end_range) continue;
      const ui::DrawCommand& command = v.draws[piece.command];
      Mesh& mesh = v.meshes.at(command.mesh_id);
      const int variant = scene_variant(command, mesh.colours, draws.records);
      const bool plain = variant >= 2;
      if (4 * command.pipeline + variant != current) {
        const Pipeline* pipelines[4] = {scene_, scene_opaque_, scene_plain_, scene_plain_lit_};
        apply(pipelines[variant][command.pipeline]);
        current = 4 * command.pipeline + variant;
      }
      glBindBufferRange(GL_UNIFORM_BUFFER, kDrawBinding, v.draw_buffer, command.uniform_offset,
                        sizeof(ui::DrawUniform));
      if (!plain) {
        GLuint texture = default_texture_, sampler = default_sampler_;
        if (command.texture) {
          auto found = v.textures.find(TextureKey{command.texture->key, pack_sampler(command.texture->sampler)});
          if (found != v.textures.end()) {
            texture = found->second.texture;
            sampler = found->second.sampler;
          }
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(0, sampler);
      }
      glBindVertexArray(mesh.instanced_vao);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, piece.buffer);
      const GLenum primitive = scene_[command.pipeline].primitive;
      const auto draw_indices = [&](std::uint32_t first, std::uint32_t count, std::uint32_t instance,
                                    std::uint32_t instances) {
        point_instances(v, mesh, instance);
        glDrawElementsInstanced(primitive, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(std::uintptr_t{first} * 4),
                                static_cast<GLsizei>(instances));
      };
      for (std::size_t i = piece.first_range; i < piece.end_range; ++i) {
        std::uint32_t first = ranges[i].first, count = ranges[i].count;
        std::uint32_t instance = piece.first_instance, instances = piece.instance_count;
        if (count == 0) continue;
        if (drawn + std::uint64_t{count} * instances > flush_at) {
          // Whole primitives of one instance, or whole instances, before the flush; the rest after it.
          if (instances == 1) {
            const std::uint32_t per = primitive == GL_LINES ? 2 : 3;
            const auto head = static_cast<std::uint32_t>(flush_at - drawn) / per * per;
            if (head != 0) draw_indices(first, head, instance, 1);
            first += head;
            count -= head;
            drawn += head;
          } else {
            const auto head = static_cast<std::uint32_t>((flush_at - drawn) / count);
            if (head != 0) draw_indices(first, count, instance, head);
            instance += head;
            instances -= head;
            drawn += std::uint64_t{count} * head;
          }
          glFlush();
          flush_at = UINT64_MAX;
        }
        if (count != 0 && instances != 0) draw_indices(first, count, instance, instances);
        drawn += std::uint64_t{count} * instances;
      }
      v.instances_drawn += piece.instance_count;
    }
    glBindVertexArray(0);
  }
  // 8. The lines after every mesh.
  if (v.line_buffer != 0) {
    glBindBufferBase(GL_UNIFORM_BUFFER, kLineFrameBinding, v.line_frame_buffer);
    glBindVertexArray(v.line_vao);
    apply(lines_);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.grid_count));
    if (v.overlay_count != 0) {
      apply(overlay_lines_);
      glDrawArrays(GL_LINES, static_cast<GLint>(v.grid_count), static_cast<GLsizei>(v.overlay_count));
    }
    glBindVertexArray(0);
  }
  // 9. Resolved into the single-sample image the paint copies.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.draw_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.resolve_fbo);
  glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0, static_cast<GLint>(width),
                    static_cast<GLint>(height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glUseProgram(0);
}

void GlView3dRenderer::blit(std::uint64_t viewer_id) {
  auto found = views_.find(viewer_id);
  if (found == views_.end() || !found->second.targets) return;
  const bool raw = copy_sampler_ != 0;
  glUseProgram(raw ? programs_.copy : programs_.blit);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // The window's target is not sRGB: the bytes go in undecoded, or the shader encodes.
  glDisable(GL_FRAMEBUFFER_SRGB);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, found->second.targets->resolve);
  glBindSampler(0, raw ? copy_sampler_ : default_sampler_);
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindSampler(0, 0);
}

void GlView3dRenderer::paint_callback(const ImDrawList*, const ImDrawCmd* command) {
  const auto* paint = static_cast<const Paint*>(command->UserCallbackData);
  if (paint == nullptr || !paint->drawn) return;
  const ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr) return;
  const ImVec2 scale = data->FramebufferScale;
  const int screen_h = round_pixel(data->DisplaySize.y, scale.y);
  // GL's rows run bottom up: the viewport and scissor are flipped like the image's rows.
  glViewport(paint->left, screen_h - paint->top - paint->height, paint->width, paint->height);
  const ImVec4 clip = command->ClipRect;
  const int clip_left = round_pixel(clip.x - data->DisplayPos.x, scale.x);
  const int clip_top = round_pixel(clip.y - data->DisplayPos.y, scale.y);
  const int clip_right = round_pixel(clip.z - data->DisplayPos.x, scale.x);
  const int clip_bottom = round_pixel(clip.w - data->DisplayPos.y, scale.y);
  glEnable(GL_SCISSOR_TEST);
  glScissor(clip_left, screen_h - clip_bottom, std::max(clip_right - clip_left, 0),
            std::max(clip_bottom - clip_top, 0));
  paint->renderer->blit(paint->frame.viewer_id);
}

std::vector<std::uint8_t> GlView3dRenderer::read_view(std::uint64_t viewer_id, std::uint32_t* width,
                                                      std::uint32_t* height) const {
  auto found = views_.find(viewer_id);
  if (found == views_.end() || !found->second.targets) return {};
  const Targets& t = *found->second.targets;
  GLint previous = 0, alignment = 4;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.resolve_fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(std::size_t{t.width} * t.height * 4);
  glReadPixels(0, 0, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height), GL_RGBA, GL_UNSIGNED_BYTE,
               rows.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  // Top row first, as every image here is.
  std::vector<std::uint8_t> out(rows.size());
  const std::size_t stride = std::size_t{t.width} * 4;
  for (std::uint32_t y = 0; y < t.height; ++y)
    std::memcpy(out.data() + y * stride, rows.data() + (t.height - 1 - y) * stride, stride);
  *width = t.width;
  *height = t.height;
  return out;
}

}  // namespace vantolin::app
