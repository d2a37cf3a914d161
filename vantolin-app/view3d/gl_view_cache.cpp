// Each 3D view's GL resources: targets sized to the view, uniform buffers, and caches of the
// meshes and textures its scene uses, with the renderer-wide sampler objects.
#include <glad/gl.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>

#include "vantolin-app/view3d/gl_renderer.h"
#include "vantolin-ui/view3d/mips.h"

namespace vantolin::app {

namespace {

// Keeps the GL objects behind each 3D view, and works through plain GL calls that need the right
// context current. view() creates a viewer's entry, then upload_draw_texture brings its targets,
// meshes and textures into line with the scene: it deletes what the scene dropped before uploading
// what is new. write_posed, upload_instances and upload_view_buffers then refresh per-frame data
// in those buffers, and keeps_picture tells whether a pass is needed at all. Samplers sit in
// samplers_, shared between views, so free_view leaves them alone.
std::uint64_t pack(const ui::SamplerKey& k) { return GlView3dRenderer::pack_sampler(k); }

}  // namespace

// Gives each field its own bits: min_filter 0-7, mag_filter 8-15, address_v 16-23, address_u
// 24-31, mip_mode 32-39 and anisotropy from 40. Anisotropy 16 with min_filter 1 and the rest 0
// gives 16 << 40 | 1. The result is a cache key for samplers and textures, and unpack must use the
// same shifts.
std::uint64_t GlView3dRenderer::pack_sampler(const ui::SamplerKey& k) {
  return std::uint64_t{k.anisotropy} << 40 | std::uint64_t{k.mip_mode} << 32 | std::uint64_t{k.address_u} << 24 |
         std::uint64_t{k.address_v} << 16 | std::uint64_t{k.mag_filter} << 8 | k.min_filter;
}

namespace {

// Undoes pack_sampler: each narrowing cast cuts off the fields above the one wanted, so no masks
// are needed. view_report uses it to get the sampler back out of a texture's cache key.
ui::SamplerKey unpack(std::uint64_t p) {
  ui::SamplerKey k;
  k.anisotropy = static_cast<std::uint16_t>(p >> 40);
  k.mip_mode = static_cast<std::uint8_t>(p >> 32);
  k.address_u = static_cast<std::uint8_t>(p >> 24);
  k.address_v = static_cast<std::uint8_t>(p >> 16);
  k.mag_filter = static_cast<std::uint8_t>(p >> 8);
  k.min_filter = static_cast<std::uint8_t>(p);
  return k;
}

// Any value other than 1 or 2, including 0, clamps to the edge.
GLint wrap_mode(std::uint8_t mode) { return mode == 1 ? GL_REPEAT : mode == 2 ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE; }

void label(GLenum kind, GLuint name, const char* text) {
  // The length of -1 tells GL that the text is null-terminated. Without KHR_debug the entry point
  // may be null, so the label is skipped.
  if (GLAD_GL_KHR_debug) glObjectLabel(kind, name, -1, text);
}

// Leaves the new buffer bound to target. make_mesh relies on that, because glVertexAttribPointer
// records whichever buffer is bound to GL_ARRAY_BUFFER at that moment.
GLuint buffer_with(GLenum target, const void* data, std::size_t bytes, GLenum usage) {
  static const std::uint8_t zeros[16] = {};
  if (bytes == 0) {  // an empty stream is 16 zero bytes
    data = zeros;
    bytes = sizeof zeros;
  }
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
  label(GL_BUFFER, buffer, "vantolin mesh");
  return buffer;
}

// Rounds a buffer size up: 1000 becomes 1024, 1024 stays, and 0 becomes 1. Growing in such steps
// spares a reallocation each time a frame needs slightly more.
std::uint64_t next_power_of_two(std::uint64_t n) { return std::bit_ceil(std::max<std::uint64_t>(n, 1)); }

}  // namespace

// Returns the viewer's entry, creating it on first use with just its two fixed-size uniform
// buffers. Targets, meshes, textures and the growing buffers come later, when a frame needs them.
GlView3dRenderer::View& GlView3dRenderer::view(std::uint64_t viewer_id) {
  auto found = views_.find(viewer_id);
  if (found != views_.end()) return found->second;
  View& v = views_[viewer_id];
  GLuint buffers[2] = {0, 0};
  glGenBuffers(2, buffers);
  v.frame_buffer = buffers[0];
  v.line_frame_buffer = buffers[1];
  glBindBuffer(GL_UNIFORM_BUFFER, v.frame_buffer);
  // The null pointer reserves storage without filling it, so the contents are undefined until
  // something is written.
  glBufferData(GL_UNIFORM_BUFFER, sizeof(ui::FrameUniform), nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, v.line_frame_buffer);
  glBufferData(GL_UNIFORM_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  return v;
}

// Equal packed keys share one sampler object, so a key costs GL calls only the first time it is
// seen.
unsigned GlView3dRenderer::sampler_for(const ui::SamplerKey& key) {
  const std::uint64_t packed = pack(key);
  auto found = samplers_.find(packed);
  if (found != samplers_.end()) return found->second;
  GLuint sampler = 0;
  glGenSamplers(1, &sampler);
  label(GL_SAMPLER, sampler, "vantolin texture");
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap_mode(key.address_u));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap_mode(key.address_v));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, key.mag_filter == 1 ? GL_LINEAR : GL_NEAREST);
  const bool linear = key.min_filter == 1;
  // GL folds the texel filter and the mip filter into one value. With min_filter 1, mip_mode 0
  // gives GL_LINEAR_MIPMAP_NEAREST and 1 gives GL_LINEAR_MIPMAP_LINEAR. Another mip_mode keeps
  // plain GL_LINEAR, which samples the base level only; make_texture asks for no mips when the
  // mode is 2.
  GLint min_filter = linear ? GL_LINEAR : GL_NEAREST;
  if (key.mip_mode == 0) min_filter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (key.mip_mode == 1) min_filter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min_filter);
  glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 0.0f);
  glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 32.0f);
  // Anisotropy applies only when all three filters are linear; otherwise, or when the key holds 0,
  // it is 1, meaning off. A request for 32 is cut to 16.
  const bool all_linear = key.mag_filter == 1 && key.min_filter == 1 && key.mip_mode == 1;
  const float anisotropy = all_linear && key.anisotropy != 0 ? std::min<float>(key.anisotropy, 16.0f) : 1.0f;
  if (anisotropy_) glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
  samplers_.emplace(packed, sampler);
  return sampler;
}

// Makes a multisampled colour and depth pair to draw into, plus a single-sample texture of the
// same size, since a renderbuffer cannot be sampled as a texture. It returns with resolve_fbo
// still bound to GL_FRAMEBUFFER, so the caller must bind the framebuffer it wants next.
GlView3dRenderer::Targets GlView3dRenderer::make_targets(std::uint32_t width, std::uint32_t height) const {
  Targets t;
  t.width = width;
  t.height = height;
  const auto w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
  glGenRenderbuffers(1, &t.colour);
  glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_SRGB8_ALPHA8, w, h);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT32F, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  label(GL_RENDERBUFFER, t.colour, "vantolin view");
  label(GL_RENDERBUFFER, t.depth, "vantolin view");
  glGenFramebuffers(1, &t.draw_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.draw_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  glGenTextures(1, &t.resolve);
  glBindTexture(GL_TEXTURE_2D, t.resolve);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists. Limiting the range to it keeps the texture complete even if a sampler
  // object with a mipmap filter is bound over it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  label(GL_TEXTURE, t.resolve, "vantolin view");
  glGenFramebuffers(1, &t.resolve_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.resolve_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.resolve, 0);
  return t;
}

// Uploads four vertex streams, all sized to the vertex count taken from the positions, and index
// buffers for triangles, wireframe and, when there are clusters, the clustered order. Two vertex
// arrays read the same streams: vao for ordinary draws and instanced_vao with the instance columns
// added.
GlView3dRenderer::Mesh GlView3dRenderer::make_mesh(const ui::DrawMesh& mesh) const {
  Mesh m;
  // Whole vertices only: 7 floats count as 2 vertices and the last float is left out.
  const std::size_t n = mesh.positions.size() / 3;
  m.vertex_count = n;
  m.colours = mesh.colors.has_value();
  m.runs = ui::mesh_runs(mesh);
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  // Twelve bytes are three floats. Positions and normals are marked dynamic because write_posed
  // overwrites them in place, while texture coordinates and colours stay as uploaded.
  m.buffers[0] = buffer_with(GL_ARRAY_BUFFER, mesh.positions.data(), n * 12, GL_DYNAMIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  const std::size_t normal_bytes = std::min(mesh.normals.size() / 3, n) * 12;
  std::vector<float> normals;
  const float* normal_data = mesh.normals.data();
  // With 10 vertices and 20 normal floats, 6 whole normals make 72 bytes against the 120 needed,
  // so the copy grows to 30 floats with zeros at the end. A stream that is too long needs no copy,
  // as only n * 12 bytes are read from it.
  if (normal_bytes < n * 12) {  // a short stream is padded so every vertex reads inside it
    normals.assign(mesh.normals.begin(), mesh.normals.end());
    normals.resize(n * 3, 0.0f);
    normal_data = normals.data();
  }
  m.buffers[1] = buffer_with(GL_ARRAY_BUFFER, normal_data, n * 12, GL_DYNAMIC_DRAW);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  std::vector<float> uvs;
  if (mesh.uvs) uvs = *mesh.uvs;
  // Handles missing, short and long coordinates alike: resize fills with zeros or cuts to two
  // floats a vertex.
  uvs.resize(n * 2, 0.0f);
  m.buffers[2] = buffer_with(GL_ARRAY_BUFFER, uvs.data(), n * 8, GL_STATIC_DRAW);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  std::vector<std::uint8_t> colours;
  if (mesh.colors) colours = *mesh.colors;
  // Vertices without a colour get 255 in all four channels. The attribute is normalised, so the
  // shader reads that as 1.0.
  colours.resize(n * 4, 255);
  m.buffers[3] = buffer_with(GL_ARRAY_BUFFER, colours.data(), n * 4, GL_STATIC_DRAW);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4, nullptr);
  for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
  const std::size_t t = mesh.indices.size() / 3;
  std::vector<std::uint32_t> wire;
  wire.reserve(t * 6);
  for (std::size_t i = 0; i < t; ++i) {
    const std::uint32_t a = mesh.indices[3 * i], b = mesh.indices[3 * i + 1], c = mesh.indices[3 * i + 2];
    // Each triangle becomes three line segments: 0, 1, 2 gives 0-1, 1-2, 2-0. An edge shared by
    // two triangles is therefore listed twice.
    wire.insert(wire.end(), {a, b, b, c, c, a});
  }
  // The instanced draws' streams: the same four, then the instance's eight columns, pointed at
  // the view's instance buffer when drawn.
  glGenVertexArrays(1, &m.instanced_vao);
  glBindVertexArray(m.instanced_vao);
  const GLint sizes[4] = {3, 3, 2, 4};
  for (GLuint a = 0; a < 4; ++a) {
    // The attribute pointers belong to the vertex array, so the second one has to record the four
    // buffers again. The stride of 0 used here means tightly packed, which matches the explicit
    // strides above.
    glBindBuffer(GL_ARRAY_BUFFER, m.buffers[a]);
    glVertexAttribPointer(a, sizes[a], a == 3 ? GL_UNSIGNED_BYTE : GL_FLOAT, a == 3 ? GL_TRUE : GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(a);
  }
  for (GLuint a = kInstanceAttribute; a < kInstanceAttribute + 8; ++a) {
    // A divisor of 1 moves these columns on once per instance instead of once per vertex. They
    // have no pointer yet; point_instances must set it before an instanced draw.
    glVertexAttribDivisor(a, 1);
    glEnableVertexAttribArray(a);
  }
  // The index buffer binding is part of vertex array state, so the array is released before index
  // buffers are bound and unbound. Neither array holds an index buffer, and a draw must bind the
  // one it wants after binding the array.
  glBindVertexArray(0);
  m.triangles = buffer_with(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.data(), t * 12, GL_STATIC_DRAW);
  m.wireframe = buffer_with(GL_ELEMENT_ARRAY_BUFFER, wire.data(), wire.size() * 4, GL_STATIC_DRAW);
  ui::ClusteredIndices clustered = ui::cluster_mesh(mesh, m.runs);
  // When no clusters come back, no clustered buffer is made, and seen_indices then falls back to
  // the plain triangles.
  if (!clustered.clusters.empty()) {
    m.clustered =
        buffer_with(GL_ELEMENT_ARRAY_BUFFER, clustered.indices.data(), clustered.indices.size() * 4, GL_STATIC_DRAW);
    m.clusters = std::move(clustered.clusters);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return m;
}

// Uploads the levels that texture_levels builds from the pixels, and needs at least one, because
// level 0 is read unconditionally. The size recorded is that of level 0, not of the source, so
// view_report shows what was really uploaded.
GlView3dRenderer::Texture GlView3dRenderer::make_texture(const ui::DrawTexture& texture, const ui::SamplerKey& key,
                                                         unsigned sampler) const {
  // The span only borrows the pixels, and missing pixels are passed on as an empty span.
  const std::span<const std::uint8_t> pixels =
      texture.pixels ? std::span<const std::uint8_t>(*texture.pixels) : std::span<const std::uint8_t>();
  const std::vector<ui::MipLevel> levels =
      ui::texture_levels(pixels, texture.width, texture.height, key.mip_mode != 2, largest_side_);
  Texture t;
  t.sampler = sampler;
  t.levels = static_cast<std::uint32_t>(levels.size());
  t.width = levels[0].width;
  t.height = levels[0].height;
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // The rows are tightly packed, so no padding may be assumed between them, and a row length of 0
  // means the image width. A value left by other code would skew the picture. The alignment is put
  // back afterwards; the row length stays 0.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  label(GL_TEXTURE, t.texture, "vantolin texture");
  for (std::size_t level = 0; level < levels.size(); ++level)
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_SRGB8_ALPHA8, static_cast<GLsizei>(levels[level].width),
                 static_cast<GLsizei>(levels[level].height), 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Three levels give a maximum of 2. GL's default maximum is far higher, and a chain that stops
  // short of 1x1 would then count as incomplete under a mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size() - 1));
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return t;
}

// Deletes the objects but leaves the old names in t, so the caller must replace or discard it.
// make_view_targets overwrites it straight away.
void GlView3dRenderer::free_targets(Targets& t) {
  glDeleteFramebuffers(1, &t.draw_fbo);
  glDeleteFramebuffers(1, &t.resolve_fbo);
  glDeleteRenderbuffers(1, &t.colour);
  glDeleteRenderbuffers(1, &t.depth);
  glDeleteTextures(1, &t.resolve);
}

// Does nothing when the size is unchanged. Otherwise the old targets go first, so two sets are not
// held at once, and targets_made counts each rebuild.
void GlView3dRenderer::make_view_targets(View& v, std::uint32_t width, std::uint32_t height) const {
  if (v.targets && v.targets->width == width && v.targets->height == height) return;
  if (v.targets) free_targets(*v.targets);
  v.targets = make_targets(width, height);
  ++v.targets_made;
}

void GlView3dRenderer::upload_draw_texture(View& v, std::uint32_t width, std::uint32_t height,
                                           const ui::DrawAssets& scene, ui::TextureFiltering filtering) {
  // 1. Samplers for every texture's effective key.
  std::vector<ui::SamplerKey> keys;
  // keys runs parallel to scene.textures: keys[i] is the effective key of texture i in every later
  // step.
  keys.reserve(scene.textures.size());
  for (const ui::DrawTexture& texture : scene.textures) {
    keys.push_back(ui::effective_sampler_key(texture.sampler, filtering));
    sampler_for(keys.back());
  }
  // 2. Targets of this size.
  make_view_targets(v, width, height);
  // 3, 4. What the scene no longer uses leaves the caches.
  std::set<std::uint64_t> mesh_ids;
  for (const auto& mesh : scene.meshes)
    if (mesh) mesh_ids.insert(mesh->id);
  for (auto it = v.meshes.begin(); it != v.meshes.end();) {
    // Objects must be freed while the entry still holds their names. Taking the iterator that
    // erase returns keeps the loop valid after a removal.
    if (mesh_ids.count(it->first)) {
      ++it;
      continue;
    }
    free_mesh(it->second);
    it = v.meshes.erase(it);
  }
  std::set<TextureKey> texture_keys;
  // A texture's cache key pairs its own key with the packed effective sampler. A filtering change
  // that alters the sampler therefore evicts the texture here and uploads it again below.
  for (std::size_t i = 0; i < scene.textures.size(); ++i) texture_keys.insert({scene.textures[i].key, pack(keys[i])});
  for (auto it = v.textures.begin(); it != v.textures.end();) {
    if (texture_keys.count(it->first)) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.texture);
    it = v.textures.erase(it);
  }
  // 5, 6. What it uses for the first time is uploaded.
  for (const auto& mesh : scene.meshes)
    if (mesh && !v.meshes.count(mesh->id)) v.meshes.emplace(mesh->id, make_mesh(*mesh));
  for (std::size_t i = 0; i < scene.textures.size(); ++i) {
    const TextureKey key{scene.textures[i].key, pack(keys[i])};
    // If the scene lists the same key twice, the second finds the first's entry and uploads
    // nothing. sampler_for only looks up here, as the first step already made the sampler.
    if (!v.textures.count(key)) v.textures.emplace(key, make_texture(scene.textures[i], keys[i], sampler_for(keys[i])));
  }
}

// Picks the index buffer for a draw and the ranges of it worth drawing. The result is a reference
// to the shared seen_, which the next call clears, so it must be used up before then.
const std::vector<ui::IndexRange>& GlView3dRenderer::seen_indices(const Mesh& mesh, bool lines, bool order_shows,
                                                                  std::uint32_t first, std::uint32_t count,
                                                                  const ui::Mat4f& projection,
                                                                  const std::uint8_t* record,
                                                                  const ui::ClipWindow& window, unsigned& buffer) {
  seen_.clear();
  // Wireframes, draws whose order shows and meshes without clusters take the whole range in the
  // original index order. A count of 0 gives an empty list.
  if (lines || order_shows || mesh.clustered == 0) {
    buffer = lines ? mesh.wireframe : mesh.triangles;
    if (count != 0) seen_.push_back({first, count});
    return seen_;
  }
  buffer = mesh.clustered;
  // The clusters were worked out from the vertices at upload. A pose may have moved vertices
  // since, so culling by those clusters could hide visible triangles, and the whole range is
  // drawn.
  if (mesh.posed) {
    if (count != 0) seen_.push_back({first, count});
    return seen_;
  }
  ui::Mat4f model_view;
  // The record must begin with the model-view matrix. It is copied out because a byte pointer need
  // not be aligned for floats.
  std::memcpy(model_view.data(), record, sizeof model_view);
  const ui::Mat4f clip = ui::clip_from_model(projection, model_view);
  ui::seen_ranges(mesh.clusters, first, count, clip.data(), window, seen_);
  return seen_;
}

// Posed positions and normals follow their pose on every drawn frame.
void GlView3dRenderer::write_posed(View& v, const std::vector<ui::PosedVertices>& posed_list) {
  for (const ui::PosedVertices& posed : posed_list) {
    auto found = v.meshes.find(posed.mesh_id);
    if (found == v.meshes.end()) continue;
    const std::uint64_t n = found->second.vertex_count;
    // Both streams must hold exactly three floats a vertex. A shorter one would make
    // glBufferSubData read past its end, so on a mismatch the buffers keep their last contents.
    if (n == 0 || posed.positions.size() != 3 * n || posed.normals.size() != 3 * n) continue;
    // This loop sets the flag and does not clear it, so seen_indices goes on skipping the cluster
    // test even on frames that bring no pose for the mesh.
    found->second.posed = true;
    glBindBuffer(GL_ARRAY_BUFFER, found->second.buffers[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * 12), posed.positions.data());
    glBindBuffer(GL_ARRAY_BUFFER, found->second.buffers[1]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * 12), posed.normals.data());
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The meshes drawn are never evicted while they are drawn and their ids and the texture keys
// never name other contents, so equal keys leave the targets exactly as a fresh pass would.
bool GlView3dRenderer::keeps_picture(View& v, Reuse reuse) {
  // key_ must be filled before this call. The comparison runs even when reuse is not wanted, so
  // that v.picture still takes the new key for the next frame.
  const bool same = key_.same_as(v.picture);  // the view holds this frame's key from here on
  if (same && reuse == Reuse::IfSame) return true;
  ++v.passes;
  return false;
}

// Writes the frame's instances at the start of a buffer that grows but does not shrink here: 1000
// bytes allocate 1024, and a later 1100 allocate 2048. An empty list leaves the buffer untouched.
void GlView3dRenderer::upload_instances(View& v, const std::vector<ui::DrawInstance>& instances) {
  if (instances.empty()) return;
  const std::uint64_t bytes = instances.size() * sizeof(ui::DrawInstance);
  if (v.instance_buffer == 0 || v.instance_capacity < bytes) {
    if (v.instance_buffer != 0) glDeleteBuffers(1, &v.instance_buffer);
    v.instance_capacity = next_power_of_two(bytes);
    glGenBuffers(1, &v.instance_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, v.instance_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.instance_capacity), nullptr, GL_DYNAMIC_DRAW);
    label(GL_BUFFER, v.instance_buffer, "vantolin instances");
    // Every mesh's streams point at the new buffer before their next draw.
    for (auto& [id, mesh] : v.meshes) mesh.instance_offset = UINT64_MAX;
  }
  glBindBuffer(GL_ARRAY_BUFFER, v.instance_buffer);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Aims the eight instance columns at one instance, so a draw can start there. The mesh's
// instanced_vao must be bound, because the pointers are stored in the current vertex array. Column
// 3 of instance 2 starts at 2 * sizeof(ui::DrawInstance) + 48.
void GlView3dRenderer::point_instances(View& v, Mesh& mesh, std::uint64_t instance) {
  const std::uint64_t offset = instance * sizeof(ui::DrawInstance);
  // The pointers persist in the vertex array, so an unchanged offset needs no calls. After a
  // reallocation upload_instances stores UINT64_MAX, which matches no real offset and forces them
  // to be set again.
  if (mesh.instance_offset == offset) return;
  mesh.instance_offset = offset;
  glBindBuffer(GL_ARRAY_BUFFER, v.instance_buffer);
  for (GLuint column = 0; column < 8; ++column)
    glVertexAttribPointer(kInstanceAttribute + column, 4, GL_FLOAT, GL_FALSE, sizeof(ui::DrawInstance),
                          reinterpret_cast<const void*>(offset + 16 * column));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Grows its buffer as upload_instances does, but has no stored attribute pointers to reset. Code
// that binds draw_buffer must read the name after this call, since growth replaces it.
void GlView3dRenderer::upload_view_buffers(View& v, const std::vector<std::uint8_t>& records) {
  if (records.empty()) return;
  if (v.draw_buffer == 0 || v.draw_capacity < records.size()) {
    if (v.draw_buffer != 0) glDeleteBuffers(1, &v.draw_buffer);
    v.draw_capacity = next_power_of_two(records.size());
    glGenBuffers(1, &v.draw_buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, v.draw_buffer);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(v.draw_capacity), nullptr, GL_DYNAMIC_DRAW);
    label(GL_BUFFER, v.draw_buffer, "vantolin draws");
  }
  glBindBuffer(GL_UNIFORM_BUFFER, v.draw_buffer);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(records.size()), records.data());
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

std::optional<GlView3dRenderer::ViewReport> GlView3dRenderer::view_report(std::uint64_t viewer_id) const {
  // Uses find instead of view(), so asking about an unknown viewer does not create an entry for
  // it.
  auto found = views_.find(viewer_id);
  if (found == views_.end()) return std::nullopt;
  const View& v = found->second;
  ViewReport report;
  report.meshes = v.meshes.size();
  for (const auto& [key, texture] : v.textures)
    report.textures.push_back({key.first, unpack(key.second), texture.levels, texture.width, texture.height});
  if (v.targets) {
    report.width = v.targets->width;
    report.height = v.targets->height;
  }
  report.targets_made = v.targets_made;
  report.draws = v.draws.size();
  report.passes = v.passes;
  report.indices_drawn = v.indices_drawn;
  report.instances_drawn = v.instances_drawn;
  report.batchings = v.batchings;
  return report;
}

void GlView3dRenderer::free_mesh(Mesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteVertexArrays(1, &m.instanced_vao);
  glDeleteBuffers(4, m.buffers);
  glDeleteBuffers(1, &m.triangles);
  glDeleteBuffers(1, &m.wireframe);
  // The other names are always set by make_mesh; this one exists only for meshes with clusters.
  if (m.clustered != 0) glDeleteBuffers(1, &m.clustered);
}

// Frees the GL objects but leaves the entry and its old names in place, so the caller must drop
// the view afterwards.
void GlView3dRenderer::free_view(View& v) {
  for (auto& [id, m] : v.meshes) free_mesh(m);
  for (auto& [key, t] : v.textures) glDeleteTextures(1, &t.texture);
  if (v.targets) free_targets(*v.targets);
  const GLuint buffers[5] = {v.frame_buffer, v.line_frame_buffer, v.draw_buffer, v.line_buffer, v.instance_buffer};
  // Buffers that were never needed are still 0, and glDeleteBuffers ignores zeros.
  glDeleteBuffers(5, buffers);
  if (v.line_vao != 0) glDeleteVertexArrays(1, &v.line_vao);
}

}  // namespace vantolin::app
