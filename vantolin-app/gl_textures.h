// Textures for the window's Dear ImGui renderer, made in the current OpenGL 3.3 context.
#pragma once

#include <vector>

#include "vantolin-ui/textures/textures.h"

namespace vantolin::app {

// Holds every texture it made until it is released and its frame rendered, or until the port is
// dropped, which must happen while its context is current.
class GlTexturePort final : public ui::TexturePort {
 public:
  GlTexturePort() = default;
  GlTexturePort(const GlTexturePort&) = delete;
  GlTexturePort& operator=(const GlTexturePort&) = delete;
  ~GlTexturePort() override;

  ImTextureID load(std::string_view name, std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
                   ui::TextureSampling sampling) override;
  bool replace_region(ImTextureID id, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      std::span<const std::uint8_t> rgba) override;
  void release(ImTextureID id) override;
  // Deletes the released textures: the draw data that named them has been rendered.
  void frame_rendered() override;
  // GL_MAX_TEXTURE_SIZE of the current context, asked once.
  std::uint32_t max_side() const override;
  // How many textures have been made or written to so far.
  std::uint64_t changes() const { return changes_; }

 private:
  struct Size {
    std::uint32_t width = 0, height = 0;
  };
  std::vector<unsigned> textures_;
  std::vector<Size> sizes_;  // beside textures_
  std::vector<unsigned> released_;
  mutable std::uint32_t max_side_ = 0;
  std::uint64_t changes_ = 0;
};

}  // namespace vantolin::app
