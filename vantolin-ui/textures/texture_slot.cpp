// Keyed reloading of computed textures.
#include "vantolin-ui/textures/texture_slot.h"

#include <cassert>

namespace vantolin::ui {

// Keeps one computed texture per slot and loads it again only when the key differs or the slot is
// empty. A matching key returns before the pixels are looked at, so callers must change the key
// whenever the pixels change.
std::optional<Texture> cached_texture(TextureSlot& slot, TexturePort* port, std::uint64_t key, std::string_view name,
                                      std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  if (slot.texture && slot.key == key) return slot.texture;
  const TextureSampling sharp{.linear = false, .mipmaps = false, .repeat = false};
  std::optional<Texture> made = load_texture(port, name, width, height, rgba, sharp);
  if (!made) return std::nullopt;  // the old texture stays until a load succeeds
  // Must precede the assignment below, which overwrites the old id.
  if (slot.texture && port != nullptr) port->release(slot.texture->id);
  slot.texture = made;
  slot.key = key;
  assert(slot.texture && "just made");
  return slot.texture;
}

}  // namespace vantolin::ui
