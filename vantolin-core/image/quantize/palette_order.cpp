// Removing duplicate colours, the final entry order and finishing a palette.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "vantolin-core/image/quantize/metric.h"
#include "vantolin-core/image/quantize/palette.h"

namespace vantolin::core {

// Turns a size setting into an entry count and brings packed RGBA bytes into a unique, sorted
// form. finish_palette chains the steps: it removes duplicates, sorts, and only then looks for the
// transparent entry, so the index refers to the final order. Bytes after the last whole group of
// four are ignored.
std::size_t palette_budget(double size) {
  if (std::isnan(size)) return 1;
  const double f = std::floor(size);
  if (f < 1) return 1;
  if (f > 256) return 256;
  return std::size_t(f);
}

std::vector<std::uint8_t> dedupe_colours(std::span<const std::uint8_t> palette) {
  std::vector<std::uint8_t> out;
  out.reserve(palette.size());
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 4 <= palette.size(); i += 4) {
    const std::uint8_t* c = palette.data() + i;
    // The set reports whether the key was new, so a repeated colour is skipped and the survivors
    // keep their input order.
    if (seen.insert(colour_key(c[0], c[1], c[2], c[3])).second) out.insert(out.end(), c, c + 4);
  }
  return out;
}

std::vector<std::uint8_t> order_palette(std::span<const std::uint8_t> palette) {
  const std::size_t n = palette.size() / 4;
  std::vector<std::array<std::uint8_t, 4>> entries(n);
  for (std::size_t i = 0; i < n; ++i) std::copy_n(palette.data() + i * 4, 4, entries[i].begin());
  std::stable_sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
    // Arrays compare element by element, so putting alpha first makes it the main key: (255, 0, 0,
    // 128) sorts before (0, 0, 0, 255).
    return std::array{x[3], x[0], x[1], x[2]} < std::array{y[3], y[0], y[1], y[2]};
  });
  std::vector<std::uint8_t> out(n * 4);
  for (std::size_t i = 0; i < n; ++i) std::copy_n(entries[i].begin(), 4, out.begin() + std::ptrdiff_t(i * 4));
  return out;
}

BuiltPalette finish_palette(std::span<const std::uint8_t> palette, bool find_transparent) {
  BuiltPalette out;
  out.palette = order_palette(dedupe_colours(palette));
  if (find_transparent) {
    // Alpha 0 sorts before all other alphas, so a match is found at index 0.
    for (std::size_t i = 0; i < out.palette.size() / 4; ++i) {
      if (out.palette[i * 4 + 3] == 0) {
        out.has_transparent = true;
        out.transparent_index = std::uint32_t(i);
        break;
      }
    }
  }
  return out;
}

}  // namespace vantolin::core
