// Textures for the window's Dear ImGui renderer, made in the current OpenGL 3.3 context.
#include "vantolin-app/gl_textures.h"

#include <glad/gl.h>

#include <algorithm>
#include <cstdint>

namespace vantolin::app {

// Uploads RGBA pixels as 2D textures and hands out each GL name cast to an ImTextureID.
// `textures_` and `sizes_` run in parallel, so an entry must be added to or removed from both.
// Deletion takes two steps: `release` only queues a name, because draw data may still refer to it,
// and `frame_rendered` deletes what is queued. Queued names stay in `textures_` until then, so the
// destructor covers them too. Uploads restore the 2D texture binding but leave the unpack
// alignment at 1 and the row length at 0.
GlTexturePort::~GlTexturePort() {
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

ImTextureID GlTexturePort::load(std::string_view, std::uint32_t width, std::uint32_t height,
                                std::span<const std::uint8_t> rgba, ui::TextureSampling sampling) {
  // The cast widens the product where size_t has 64 bits: in 32 bits, 65536 x 65536 would wrap to
  // 0 and let an empty span through.
  if (rgba.size() < static_cast<std::size_t>(width) * height * 4) return nullptr;
  if (width > max_side() || height > max_side()) return nullptr;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const GLint filter = sampling.linear ? GL_LINEAR : GL_NEAREST;
  const GLint min_filter = !sampling.mipmaps ? filter
                           : sampling.linear ? GL_LINEAR_MIPMAP_LINEAR
                                             : GL_NEAREST_MIPMAP_NEAREST;
  const GLint wrap = sampling.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  // `magnify_nearest` overrides only enlargement, so a texture can be smooth when shrunk and still
  // show sharp texels when zoomed in.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling.magnify_nearest ? GL_NEAREST : filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows in `rgba` follow each other without gaps; a row length left by another upload would make
  // GL step wrongly and read outside the span.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba.data());
  if (sampling.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  textures_.push_back(texture);
  sizes_.push_back({width, height});
  ++changes_;  // GL reuses the names of deleted textures
  // GL reserves the name 0, so a null id can stand for a refused load.
  return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
}

bool GlTexturePort::replace_region(ImTextureID id, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                   std::uint32_t height, std::span<const std::uint8_t> rgba) {
  const auto texture = static_cast<unsigned>(reinterpret_cast<std::intptr_t>(id));
  const auto at = std::find(textures_.begin(), textures_.end(), texture);
  if (at == textures_.end()) return false;
  const Size size = sizes_[static_cast<std::size_t>(at - textures_.begin())];
  // Summed in 64 bits: in 32 bits, x = 4294967295 with width 2 would wrap to 1 and pass.
  if (std::uint64_t{x} + width > size.width || std::uint64_t{y} + height > size.height) return false;
  if (rgba.size() < std::uint64_t{width} * height * 4) return false;
  // An empty region within bounds succeeds without touching GL or counting as a change.
  if (width == 0 || height == 0) return true;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  ++changes_;
  return true;
}

void GlTexturePort::release(ImTextureID id) {
  const auto texture = static_cast<unsigned>(reinterpret_cast<std::intptr_t>(id));
  // Only a live texture, and only once.
  const bool live = std::find(textures_.begin(), textures_.end(), texture) != textures_.end();
  // A name queued twice would no longer be in `textures_` on its second turn in `frame_rendered`,
  // which erases without checking for that.
  if (live && std::find(released_.begin(), released_.end(), texture) == released_.end()) released_.push_back(texture);
}

void GlTexturePort::frame_rendered() {
  if (released_.empty()) return;
  glDeleteTextures(static_cast<GLsizei>(released_.size()), released_.data());
  for (unsigned texture : released_) {
    const auto at = std::find(textures_.begin(), textures_.end(), texture);
    // `sizes_` goes first, because erasing from `textures_` invalidates `at`, which gives the
    // index.
    sizes_.erase(sizes_.begin() + (at - textures_.begin()));
    textures_.erase(at);
  }
  released_.clear();
}

std::uint32_t GlTexturePort::max_side() const {
  // Zero means not asked yet; the floor below keeps the stored value above zero, even if the query
  // leaves `side` untouched.
  if (max_side_ == 0) {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    // GL 3.3 promises at least 1024.
    max_side_ = static_cast<std::uint32_t>(std::max<GLint>(side, 1024));
  }
  return max_side_;
}

}  // namespace vantolin::app
