// The texel work of the material atlas: each material's maps at its region size with its
// factors baked in, and the atlas images composed from them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/edits/edit.h"

namespace vantolin::core {

// RGBA8, rows from the top, width × height × 4 bytes.
struct ChannelImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One distinct material of the model as the atlas holds it.
struct AtlasSlot {
  std::optional<std::uint64_t> material;
  std::string name;
  std::optional<ChannelImage> base_color, metallic_roughness, normal, occlusion, emissive;
  MaterialFactors factors;
  std::uint32_t region_width = 0;
  std::uint32_t region_height = 0;
};

struct RegionSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A placed region's top-left corner.
struct RegionCorner {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

using SlotBake = Result<std::vector<std::uint8_t>> (*)(const AtlasSlot&, std::uint32_t, std::uint32_t);

// The image at width × height (resampled when its size differs), or the fill texel
// everywhere when there is none. The fill is little-endian: red in the low byte.
Result<std::vector<std::uint8_t>> make_channel_image(const std::optional<ChannelImage>& image, std::uint32_t width,
                                                     std::uint32_t height, std::uint32_t fill);

// Multiplies the colour bytes by the factor in linear light (sRGB in and out) and alpha
// straight; a trailing part of a texel stays.
void bake_factor_srgb(std::span<std::uint8_t> pixels, std::array<double, 3> factor, double alpha_factor);

Result<std::vector<std::uint8_t>> bake_base_colour(const AtlasSlot& slot, std::uint32_t width, std::uint32_t height);
Result<std::vector<std::uint8_t>> bake_metallic_roughness(const AtlasSlot& slot, std::uint32_t width,
                                                          std::uint32_t height);
Result<std::vector<std::uint8_t>> bake_normal(const AtlasSlot& slot, std::uint32_t width, std::uint32_t height);
Result<std::vector<std::uint8_t>> bake_occlusion(const AtlasSlot& slot, std::uint32_t width, std::uint32_t height);
Result<std::vector<std::uint8_t>> bake_emissive(const AtlasSlot& slot, std::uint32_t width, std::uint32_t height);

// One bake per slot at its region size, in slot order; the first failure ends it.
Result<std::vector<std::vector<std::uint8_t>>> bake_channel_images(std::span<const AtlasSlot> slots,
                                                                   std::span<const RegionSize> sizes, SlotBake bake);

// One W × H image per map that has slot images, each slot's image at its corner with a
// border `extension` texels wide repeating its edge; the rest (0, 0, 0, 0).
struct ChannelMap {
  std::string name;
  std::optional<std::vector<std::vector<std::uint8_t>>> slots;
};
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> compose_channel_atlases(
    std::span<const ChannelMap> maps, std::span<const RegionSize> sizes, std::span<const RegionCorner> corners,
    std::uint32_t width, std::uint32_t height, std::uint32_t extension);

}  // namespace vantolin::core
