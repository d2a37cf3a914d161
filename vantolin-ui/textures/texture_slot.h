// A texture made from pixels the interface computes itself, loaded again only when the key of
// those pixels changes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vantolin-ui/textures/textures.h"

namespace vantolin::ui {

struct TextureSlot {
  std::uint64_t key = 0;           // of the pixels the texture was made from
  std::optional<Texture> texture;  // none until the first load
};

// The slot's texture while its key is `key`; otherwise the pixels (RGBA8, width × height × 4,
// straight alpha) are loaded under `name`, sharp at any zoom, and the old texture is given back
// to the port, which frees it once the frame that may still draw it has been rendered. None when
// nothing could be loaded (no port, an empty image).
std::optional<Texture> cached_texture(TextureSlot& slot, TexturePort* port, std::uint64_t key, std::string_view name,
                                      std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

}  // namespace vantolin::ui
