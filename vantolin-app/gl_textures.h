// Textures for the window's Dear ImGui renderer, made in the current OpenGL 3.3 context.
#pragma once

#include <vector>

#include "vantolin-ui/textures.h"

namespace vantolin::app {

// Holds every texture it made until it is dropped, which must happen while its context is current.
class GlTexturePort final : public ui::TexturePort {
 public:
  GlTexturePort() = default;
  GlTexturePort(const GlTexturePort&) = delete;
  GlTexturePort& operator=(const GlTexturePort&) = delete;
  ~GlTexturePort() override;

  ImTextureID load(std::string_view name, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint8_t> rgba, ui::TextureSampling sampling) override;

 private:
  std::vector<unsigned> textures_;
};

}  // namespace vantolin::app
