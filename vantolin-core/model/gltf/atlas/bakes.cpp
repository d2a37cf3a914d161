// Atlas channel bakes: factors multiplied into texels (colours in linear light through the
// sRGB transfer curve), alpha modes applied, and the per-map atlases composed with an
// edge-repeating border.
#include "vantolin-core/model/gltf/atlas/bakes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vantolin-core/common/jsmath/jsmath.h"
#include "vantolin-core/image/pipeline/whole_image.h"

namespace vantolin::core {

namespace {

// Works in two stages: bake functions turn a slot into one region-sized RGBA8 buffer per map, and
// compose_channel_atlases copies such buffers into shared images. The bakes all start from
// make_channel_image, which gives a fill texel where the material has no map, so a factor alone
// still produces colour. They share the SlotBake signature, so that bake_channel_images can run
// one of them over all slots. Slots, sizes and corners belong together by index, so their order
// must not change between the stages.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kFlatNormal = 0xFFFF8080u;  // (128, 128, 255, 255)

// The clamp comes before the cast because converting a double outside 0 to 255 to a byte is
// undefined; a product such as 200 × 2 saturates at 255.
std::uint8_t to_byte(double x) {
  const double r = std::round(x);  // halves away from zero
  return static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
}

// Both ends return exact values, so bytes 0 and 255 come back unchanged under a factor of 1.
double srgb_to_linear(double c) {
  if (c <= 0) return 0;
  if (c >= 1) return 1;
  if (c <= 0.04045) return c / 12.92;
  return js_pow((c + 0.055) / 1.055, 2.4);
}

// The inverse of srgb_to_linear. Values above 1, as a factor over 1 gives, are held at 1.
double linear_to_srgb(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  if (x <= 0.0031308) return x * 12.92;
  return js_pow(x, 0.4166666666666667) * 1.055 - 0.055;
}

// The result depends only on the byte and the factor: one table per channel instead of a
// power per texel.
std::array<std::uint8_t, 256> srgb_table(double factor) {
  // Byte 255 with factor 0.5 is 0.5 in linear light, which encodes to about 0.7354 and so to 188,
  // where a straight product would give 128.
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = to_byte(linear_to_srgb(srgb_to_linear(b / 255.0) * factor) * 255);
  return table;
}

// For values that are not sRGB encoded: alpha, roughness and metallic. Byte 255 with factor 0.5 is
// 127.5 and rounds up to 128.
std::array<std::uint8_t, 256> straight_table(double factor) {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = to_byte(b * factor);
  return table;
}

void set_alpha(std::vector<std::uint8_t>& pixels, std::uint8_t alpha) {
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = alpha;
}

}  // namespace

Result<std::vector<std::uint8_t>> make_channel_image(const std::optional<ChannelImage>& image, std::uint32_t width,
                                                     std::uint32_t height, std::uint32_t fill) {
  if (image) {
    // An exact size match skips resampling, so the texels are copied unchanged.
    if (image->width == width && image->height == height) return image->pixels;
    return resize_rgba(image->pixels, image->width, image->height, width, height);
  }
  // Widened before multiplying: 32768 × 32768 × 4 is 2^32 and would wrap to 0 in 32 bits.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  // Shifts give the same byte order on every machine: 0xFFFF8080 becomes 80, 80, FF, FF.
  const std::uint8_t texel[4] = {static_cast<std::uint8_t>(fill), static_cast<std::uint8_t>(fill >> 8),
                                 static_cast<std::uint8_t>(fill >> 16), static_cast<std::uint8_t>(fill >> 24)};
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], texel, 4);
  return pixels;
}

void bake_factor_srgb(std::span<std::uint8_t> pixels, std::array<double, 3> factor, double alpha_factor) {
  const std::array<std::array<std::uint8_t, 256>, 4> tables = {srgb_table(factor[0]), srgb_table(factor[1]),
                                                               srgb_table(factor[2]), straight_table(alpha_factor)};
  // Rounded down to whole texels: 10 bytes give 8, and the last 2 are not touched.
  const std::size_t whole = pixels.size() / 4 * 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    for (int c = 0; c < 4; ++c) pixels[i + c] = tables[c][pixels[i + c]];
  }
}

// The alpha factor is multiplied in before the mode is applied. Opaque then discards the product,
// Mask turns it into 0 or 255, and any other mode keeps it.
Result<std::vector<std::uint8_t>> bake_base_colour(const AtlasSlot& slot, std::uint32_t width, std::uint32_t height) {
  auto pixels = make_channel_image(slot.base_color, width, height, kWhite);
  if (!pixels) return pixels;
  const MaterialFactors& f = slot.factors;
  bake_factor_srgb(*pixels, {f.base_color[0], f.base_color[1], f.base_color[2]}, f.base_color[3]);
  if (f.alpha_mode == MaterialAlphaMode::Opaque) {
    set_alpha(*pixels, 255);
  } else if (f.alpha_mode == MaterialAlphaMode::Mask) {
    // The cutoff is scaled to byte range but not rounded: 0.5 gives 127.5, so alpha 127 becomes 0
    // and 128 becomes 255.
    const double cutoff = f.alpha_cutoff * 255;
    for (std::size_t i = 3; i < pixels->size(); i += 4) (*pixels)[i] = (*pixels)[i] >= cutoff ? 255 : 0;
  }
  return pixels;
}

// Roughness sits in green and metallic in blue, both scaled straight because they are data, not
// colour. Red passes through, and alpha is made opaque.
Result<std::vector<std::uint8_t>> bake_metallic_roughness(const AtlasSlot& slot, std::uint32_t width,
                                                          std::uint32_t height) {
  auto pixels = make_channel_image(slot.metallic_roughness, width, height, kWhite);
  if (!pixels) return pixels;
  const auto roughness = straight_table(slot.factors.roughness);
  const auto metallic = straight_table(slot.factors.metallic);
  for (std::size_t i = 0; i + 4 <= pixels->size(); i += 4) {
    (*pixels)[i + 1] = roughness[(*pixels)[i + 1]];
    (*pixels)[i + 2] = metallic[(*pixels)[i + 2]];
    (*pixels)[i + 3] = 255;
  }
  return pixels;
}

Result<std::vector<std::uint8_t>> bake_normal(const AtlasSlot& slot, std::uint32_t width, std::uint32_t height) {
  return make_channel_image(slot.normal, width, height, kFlatNormal);
}

// Without a map the white fill means no occlusion.
Result<std::vector<std::uint8_t>> bake_occlusion(const AtlasSlot& slot, std::uint32_t width, std::uint32_t height) {
  return make_channel_image(slot.occlusion, width, height, kWhite);
}

// The white fill lets the emissive factor alone set the colour when there is no map.
Result<std::vector<std::uint8_t>> bake_emissive(const AtlasSlot& slot, std::uint32_t width, std::uint32_t height) {
  auto pixels = make_channel_image(slot.emissive, width, height, kWhite);
  if (!pixels) return pixels;
  bake_factor_srgb(*pixels, slot.factors.emissive, 1);
  set_alpha(*pixels, 255);
  return pixels;
}

// sizes must have an entry for every slot, since it is indexed without a check.
Result<std::vector<std::vector<std::uint8_t>>> bake_channel_images(std::span<const AtlasSlot> slots,
                                                                   std::span<const RegionSize> sizes, SlotBake bake) {
  std::vector<std::vector<std::uint8_t>> out;
  out.reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    auto pixels = bake(slots[i], sizes[i].width, sizes[i].height);
    if (!pixels) return fail(pixels.error());
    out.push_back(std::move(*pixels));
  }
  return out;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> compose_channel_atlases(
    std::span<const ChannelMap> maps, std::span<const RegionSize> sizes, std::span<const RegionCorner> corners,
    std::uint32_t width, std::uint32_t height, std::uint32_t extension) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
  // Signed 64-bit values let a border reach below zero: corner 0 with extension 2 starts at -2
  // instead of wrapping round.
  const std::int64_t e = extension, W = width, H = height;
  for (const ChannelMap& map : maps) {
    // A map without slot images gets no entry, so results are matched to maps by name, not by
    // position.
    if (!map.slots) continue;
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 0; i < map.slots->size() && i < sizes.size() && i < corners.size(); ++i) {
      const std::vector<std::uint8_t>& s = (*map.slots)[i];
      const std::int64_t w = sizes[i].width, h = sizes[i].height, x = corners[i].x, y = corners[i].y;
      // An empty region would make the clamps below run from 0 to -1, and a short buffer would be
      // read past its end.
      if (w == 0 || h == 0 || s.size() < static_cast<std::size_t>(w * h * 4)) continue;
      // The loops run over the region plus its border, and the parts outside the atlas are
      // skipped. Where borders overlap, the later slot wins.
      for (std::int64_t j = -e; j < h + e; ++j) {
        if (y + j < 0 || y + j >= H) continue;
        // Clamping repeats the edge: with h = 4 and e = 2, j from -2 to 5 reads rows 0, 0, 0, 1,
        // 2, 3, 3, 3.
        const std::int64_t row = std::clamp<std::int64_t>(j, 0, h - 1);
        for (std::int64_t k = -e; k < w + e; ++k) {
          if (x + k < 0 || x + k >= W) continue;
          const std::int64_t column = std::clamp<std::int64_t>(k, 0, w - 1);
          std::memcpy(&atlas[static_cast<std::size_t>(((y + j) * W + x + k) * 4)],
                      &s[static_cast<std::size_t>((row * w + column) * 4)], 4);
        }
      }
    }
    out.emplace_back(map.name, std::move(atlas));
  }
  return out;
}

}  // namespace vantolin::core
