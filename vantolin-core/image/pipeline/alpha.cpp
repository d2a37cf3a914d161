// The alpha settings applied to resized pixels: alpha steps, the binary split and the matte.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "vantolin-core/image/adjust.h"
#include "vantolin-core/image/pipeline/rounding.h"
#include "vantolin-core/image/pipeline/stage_ops.h"

namespace vantolin::core {

using pipeline_detail::round_byte;
using pipeline_detail::round_clamp;
using pipeline_detail::round_half_up;

std::vector<std::uint8_t> alpha_channel(std::span<const std::uint8_t> pixels, std::uint64_t n) {
  const std::uint64_t count = std::min<std::uint64_t>(n, pixels.size() / 4);
  std::vector<std::uint8_t> out(count);
  for (std::uint64_t i = 0; i < count; ++i) out[i] = pixels[i * 4 + 3];
  return out;
}

bool alpha_settings_keep_pixels(const AlphaSettings& alpha) {
  if (alpha.mode != AlphaMode::Full) return false;
  const double rounded = round_half_up(alpha.levels);
  return std::isnan(rounded) || std::clamp(rounded, 2.0, 256.0) == 256;
}

void apply_alpha_settings(std::span<std::uint8_t> pixels, const AlphaSettings& alpha) {
  const std::size_t n = pixels.size() / 4;
  switch (alpha.mode) {
    case AlphaMode::Full: {
      const double rounded = round_half_up(alpha.levels);
      if (std::isnan(rounded)) return;
      const double l = std::clamp(rounded, 2.0, 256.0);
      if (l == 256) return;
      std::array<std::uint8_t, 256> step{};
      for (int a = 0; a < 256; ++a) step[a] = round_byte(round_half_up(a / 255.0 * (l - 1)) / (l - 1) * 255);
      for (std::size_t i = 0; i < n; ++i) pixels[i * 4 + 3] = step[pixels[i * 4 + 3]];
      return;
    }
    case AlphaMode::Binary: {
      const double t = round_clamp(alpha.threshold, 1, 254);
      std::array<std::uint8_t, 256> split{};
      for (int a = 0; a < 256; ++a) {
        split[a] = round_byte(a < t ? a / t * 127.5 : (a - t) / (255 - t) * 127.5 + 127.5);
      }
      for (std::size_t i = 0; i < n; ++i) pixels[i * 4 + 3] = split[pixels[i * 4 + 3]];
      return;
    }
    case AlphaMode::Opaque: {
      const std::array<std::uint8_t, 3> matte = parse_rgb_hex(alpha.matte).value_or(std::array<std::uint8_t, 3>{});
      // An image with many pixels for the alphas it holds looks its blends up: one row of
      // 3 × 256 bytes per alpha held, each made by the same sum as below, when the rows cost at
      // most half of blending every pixel.
      std::array<bool, 256> held{};
      for (std::size_t i = 0; i < n; ++i) held[pixels[i * 4 + 3]] = true;
      const auto rows = std::size_t(std::count(held.begin(), held.end(), true));
      if (rows * 768 * 2 <= n * 3) {
        std::vector<std::uint8_t> blend(256 * 768);
        for (int a = 0; a < 256; ++a) {
          if (!held[std::size_t(a)]) continue;
          const double m = a / 255.0;
          for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v) blend[std::size_t(a * 768 + c * 256 + v)] = round_byte((1 - m) * matte[c] + v * m);
        }
        for (std::size_t i = 0; i < n; ++i) {
          std::uint8_t* p = &pixels[i * 4];
          const std::uint8_t* row = &blend[std::size_t(p[3]) * 768];
          p[0] = row[p[0]];
          p[1] = row[256 + p[1]];
          p[2] = row[512 + p[2]];
          p[3] = 255;
        }
        return;
      }
      for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* p = &pixels[i * 4];
        const double m = p[3] / 255.0;
        for (int c = 0; c < 3; ++c) p[c] = round_byte((1 - m) * matte[c] + p[c] * m);
        p[3] = 255;
      }
      return;
    }
  }
}

}  // namespace vantolin::core
