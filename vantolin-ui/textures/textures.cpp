// Fitting an image to the renderer's texture limit before it is loaded through the port.
#include "vantolin-ui/textures/textures.h"

#include <algorithm>

namespace vantolin::ui {

// Fits an image to the port's size limit and loads it. The loader checks its input, gets a
// whole-number factor from here, averages boxes of that many pixels per side if it exceeds 1, and
// returns the size actually loaded. A side of 5000 with a limit of 2048 gives a factor of 3.
std::uint32_t texture_shrink_factor(std::uint32_t width, std::uint32_t height, std::uint32_t max_side) {
  const std::uint64_t side = std::max(width, height);
  const std::uint64_t limit = std::max<std::uint32_t>(max_side, 1);
  return static_cast<std::uint32_t>(std::max<std::uint64_t>((side + limit - 1) / limit, 1));
}

std::vector<std::uint8_t> box_shrink_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t factor) {
  factor = std::max<std::uint32_t>(factor, 1);
  // Rounding up keeps the partial boxes at the right and bottom edges: a width of 5 with factor 2
  // gives 3 columns, the last from one source column.
  const std::uint64_t out_w = (std::uint64_t{width} + factor - 1) / factor;
  const std::uint64_t out_h = (std::uint64_t{height} + factor - 1) / factor;
  std::vector<std::uint8_t> out(out_w * out_h * 4);
  // One row of box sums at a time: premultiplied colour, alpha and the pixel count.
  std::vector<std::uint64_t> sums(out_w * 5);
  for (std::uint64_t oy = 0; oy < out_h; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const std::uint64_t y_end = std::min<std::uint64_t>(height, (oy + 1) * factor);
    for (std::uint64_t y = oy * factor; y < y_end; ++y) {
      const std::uint8_t* row = rgba.data() + y * width * 4;
      for (std::uint64_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + x * 4;
        std::uint64_t* s = &sums[(x / factor) * 5];
        // Colour is weighted by alpha so that transparent pixels do not tint the result: an opaque
        // red beside a transparent green stays pure red, with alpha 128.
        s[0] += std::uint64_t{p[0]} * p[3];
        s[1] += std::uint64_t{p[1]} * p[3];
        s[2] += std::uint64_t{p[2]} * p[3];
        s[3] += p[3];
        s[4] += 1;
      }
    }
    for (std::uint64_t ox = 0; ox < out_w; ++ox) {
      const std::uint64_t* s = &sums[ox * 5];
      std::uint8_t* q = &out[(oy * out_w + ox) * 4];
      // A fully transparent box has no weight to divide by and becomes black. Adding half the
      // divisor rounds to nearest.
      for (int c = 0; c < 3; ++c) q[c] = s[3] == 0 ? 0 : static_cast<std::uint8_t>((s[c] + s[3] / 2) / s[3]);
      q[3] = static_cast<std::uint8_t>((s[3] + s[4] / 2) / s[4]);
    }
  }
  return out;
}

std::optional<Texture> load_texture(TexturePort* port, std::string_view name, std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint8_t> rgba, TextureSampling sampling) {
  if (port == nullptr || width == 0 || height == 0) return std::nullopt;
  // Dividing the size avoids a product of width, height and 4 that could overflow. A longer buffer
  // passes, and its surplus is cut off at the load.
  if (rgba.size() / 4 / width < height) return std::nullopt;
  const std::uint32_t factor = texture_shrink_factor(width, height, port->max_side());
  std::vector<std::uint8_t> shrunk;
  if (factor > 1) {
    shrunk = box_shrink_rgba(rgba, width, height, factor);
    width = (width + factor - 1) / factor;
    height = (height + factor - 1) / factor;
    // The span now points into shrunk, which is declared outside this block so that it lives
    // through the load.
    rgba = shrunk;
  }
  const ImTextureID id = port->load(name, width, height, rgba.first(std::size_t{width} * height * 4), sampling);
  if (id == nullptr) return std::nullopt;
  return Texture{id, width, height};
}

}  // namespace vantolin::ui
