// Textures made from RGBA pixels for the window's renderer, behind a port the shell supplies.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace vantolin::ui {

struct TextureSampling {
  bool linear = true;  // false: nearest
  bool mipmaps = false;
  bool repeat = false;           // false: clamp to the edge
  bool magnify_nearest = false;  // magnified texels stay sharp squares whatever `linear` says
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
  // A texture of straight-alpha RGBA rows, top row first (width × height × 4 bytes, neither side
  // above `max_side`); the name says what it is, for the renderer's diagnostics. A texture lives
  // until it is released, or as long as the port.
  virtual ImTextureID load(std::string_view name, std::uint32_t width, std::uint32_t height,
                           std::span<const std::uint8_t> rgba, TextureSampling sampling) = 0;
  // Replaces a width × height rectangle of a texture at (x, y) with straight-alpha RGBA rows; false
  // for a texture it does not hold, a short buffer or a rectangle that leaves the texture.
  virtual bool replace_region(ImTextureID id, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                              std::uint32_t height, std::span<const std::uint8_t> rgba) = 0;
  // Gives a texture back. The frame being built may still draw it, so it is freed only once
  // that frame has been rendered (`frame_rendered`).
  virtual void release(ImTextureID id) = 0;
  // Called by the window after each frame's draw data has been rendered.
  virtual void frame_rendered() = 0;
  // The largest width or height the renderer takes.
  virtual std::uint32_t max_side() const = 0;
};

// The whole factor a width × height image is shrunk by so that both sides fit `max_side`
// (1 when they do already).
std::uint32_t texture_shrink_factor(std::uint32_t width, std::uint32_t height, std::uint32_t max_side);

// The pixels averaged in factor × factor boxes (the last row and column of boxes take what is
// left), colour weighted by alpha so that clear pixels do not darken their neighbours; the size
// is each side divided by the factor, rounded up.
std::vector<std::uint8_t> box_shrink_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t factor);

// A texture of the pixels through the port; an image larger than the port takes is shrunk to fit
// first (aspect kept), while the pixels themselves stay as they are. None without a port, for
// an empty image or a short buffer, or when the port made none.
std::optional<Texture> load_texture(TexturePort* port, std::string_view name, std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint8_t> rgba, TextureSampling sampling);

}  // namespace vantolin::ui
