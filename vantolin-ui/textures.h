// Textures made from RGBA pixels for the window's renderer, behind a port the shell supplies.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <imgui.h>

namespace vantolin::ui {

struct TextureSampling {
  bool linear = true;    // false: nearest
  bool mipmaps = false;
  bool repeat = false;   // false: clamp to the edge
};

// A texture as the interface draws it: its id and its size in pixels.
struct Texture {
  ImTextureID id = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class TexturePort {
 public:
  virtual ~TexturePort() = default;
  // A texture of straight-alpha RGBA rows, top row first (width × height × 4 bytes); the name
  // says what it is, for the renderer's diagnostics. Textures live as long as the port.
  virtual ImTextureID load(std::string_view name, std::uint32_t width, std::uint32_t height,
                           std::span<const std::uint8_t> rgba, TextureSampling sampling) = 0;
};

}  // namespace vantolin::ui
