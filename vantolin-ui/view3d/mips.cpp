// Linear-light box halving for mip chains, with the sRGB encoding read from a threshold table.
#include "vantolin-ui/view3d/mips.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vantolin::ui {

namespace {

// Makes smaller texture levels by averaging 2 × 2 blocks in linear light: bytes go through a
// 256-entry table, and a search over 255 thresholds turns the average back into a byte. The
// thresholds are bisected from the slow curve when the first value is encoded. texture_levels
// checks the pixels, shrinks the base to the size limit and then makes each further level from the
// one before. Both tables are local statics, built once on first use and only read afterwards.
float srgb_encode(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

// The byte the curve gives, as the slow path defines it.
int encoded_byte(float c) {
  const float v = std::round(srgb_encode(c) * 255.0f);  // round half away from zero
  return static_cast<int>(std::clamp(v, 0.0f, 255.0f));
}

// thresholds[b - 1] is the smallest non-negative float whose byte is at least b, found by bisection
// over the float bit patterns (which order non-negative floats).
std::array<float, 255> make_thresholds() {
  std::array<float, 255> out{};
  const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
  for (int b = 1; b <= 255; ++b) {
    // The answer stays within lo..hi: a mid that reaches b becomes hi, and one that falls short is
    // excluded by mid + 1. This relies on encoded_byte not falling as its input grows. The range
    // holds fewer than 2^30 patterns, so a threshold takes about 30 steps.
    std::uint32_t lo = 0, hi = one;  // encoded_byte(1.0) == 255 ≥ b
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (encoded_byte(std::bit_cast<float>(mid)) >= b) hi = mid;
      else lo = mid + 1;
    }
    out[b - 1] = std::bit_cast<float>(lo);
  }
  return out;
}

// Takes the sum of four alphas, not their average: a sum of 2 gives 0.5 and rounds up to 1.
std::uint8_t round_alpha(float sum) {
  return static_cast<std::uint8_t>(std::clamp(std::round(sum * 0.25f), 0.0f, 255.0f));
}

}  // namespace

const std::array<float, 256>& srgb_to_linear_table() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      t[i] = static_cast<float>(v < 0.04045 ? v * 0.0773993808 : std::pow(v * 0.9478672986 + 0.0521327014, 2.4));
    }
    return t;
  }();
  return table;
}

std::uint8_t linear_to_srgb_byte(float linear) {
  static const std::array<float, 255> thresholds = make_thresholds();
  const float c = std::clamp(linear, 0.0f, 1.0f);
  // The number of thresholds at or below c is the byte itself. upper_bound counts an equal
  // threshold, so a value exactly on thresholds[b - 1] gives b; 0 gives 0 and 1 gives 255.
  return static_cast<std::uint8_t>(std::upper_bound(thresholds.begin(), thresholds.end(), c) - thresholds.begin());
}

MipLevel downsample_mip(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                        const std::array<float, 256>& table) {
  MipLevel out;
  out.width = std::max<std::uint32_t>(1, width / 2);
  out.height = std::max<std::uint32_t>(1, height / 2);
  out.rgba.resize(std::size_t{out.width} * out.height * 4);
  // A zero side or too few bytes returns the sized, zero-filled level instead of reading past the
  // input. Surplus bytes are ignored.
  if (width == 0 || height == 0 || rgba.size() < std::size_t{width} * height * 4) return out;
  for (std::uint32_t y = 0; y < out.height; ++y) {
    // The clamps act only when a side is 1, where the single row or column is read twice. For a
    // width of 5 the output is 2 wide and reads columns 0 to 3.
    const std::size_t row0 = std::size_t{std::min(2 * y, height - 1)} * width * 4;
    const std::size_t row1 = std::size_t{std::min(2 * y + 1, height - 1)} * width * 4;
    std::uint8_t* dst = out.rgba.data() + std::size_t{y} * out.width * 4;
    for (std::uint32_t x = 0; x < out.width; ++x, dst += 4) {
      const std::size_t c0 = std::size_t{std::min(2 * x, width - 1)} * 4;
      const std::size_t c1 = std::size_t{std::min(2 * x + 1, width - 1)} * 4;
      const std::uint8_t* p[4] = {&rgba[row0 + c0], &rgba[row0 + c1], &rgba[row1 + c0], &rgba[row1 + c1]};
      for (int ch = 0; ch < 3; ++ch) {
        float sum = table[p[0][ch]];
        sum += table[p[1][ch]];
        sum += table[p[2][ch]];
        sum += table[p[3][ch]];
        // Two black and two white pixels average to 0.5 in linear light and encode to 188, where
        // averaging the bytes would give about 128.
        dst[ch] = linear_to_srgb_byte(sum * 0.25f);
      }
      dst[3] = round_alpha(static_cast<float>(p[0][3] + p[1][3] + p[2][3] + p[3][3]));
    }
  }
  return out;
}

std::vector<MipLevel> texture_levels(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                     bool mipmaps, std::uint32_t largest_side) {
  std::vector<MipLevel> levels(1);
  if (width != 0 && height != 0 && rgba.size() == std::size_t{width} * height * 4) {
    levels[0] = {std::vector<std::uint8_t>(rgba.begin(), rgba.end()), width, height};
  } else {
    levels[0] = {{255, 255, 255, 255}, 1, 1};
    mipmaps = false;
  }
  const auto& table = srgb_to_linear_table();
  const std::uint32_t limit = std::max<std::uint32_t>(1, largest_side);
  // The limit is at least 1, so halving ends. With a limit of 1024, 4096 × 512 becomes 2048 × 256
  // and then 1024 × 128.
  while (levels[0].width > limit || levels[0].height > limit)
    levels[0] = downsample_mip(levels[0].rgba, levels[0].width, levels[0].height, table);
  if (mipmaps) {
    // Goes on while either side can still halve: 8 × 2 is followed by 4 × 1, 2 × 1 and 1 × 1.
    while (levels.back().width >= 2 || levels.back().height >= 2) {
      const MipLevel& last = levels.back();
      MipLevel next = downsample_mip(last.rgba, last.width, last.height, table);
      // push_back may move the vector's storage and leave `last` dangling, so the new level is
      // finished first.
      levels.push_back(std::move(next));
    }
  }
  return levels;
}

}  // namespace vantolin::ui
