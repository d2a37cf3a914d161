// The alpha settings applied to resized pixels: alpha steps, the binary split and the matte.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vantolin-core/image/adjust.h"
#include "vantolin-core/image/pipeline/rounding.h"
#include "vantolin-core/image/pipeline/stage_ops.h"

namespace vantolin::core {

using pipeline_detail::round_byte;
using pipeline_detail::round_clamp;
using pipeline_detail::round_half_up;

namespace {

// (1 - m) * matte + v * m with m = a / 255, rounded half up, is N / 255 rounded for the whole
// N = (255 - a) * matte + v * a: N / 255 is never within 1/510 of a half, far beyond the double
// sum's error, so the integer form gives the same bytes. x / 255 is (x * 32897) >> 23 for
// x < 65536.
inline std::uint8_t over(std::uint32_t v, std::uint32_t a, std::uint32_t matte) {
  return std::uint8_t((((255 - a) * matte + v * a + 127) * 32897) >> 23);
}

void over_matte(std::uint8_t* p, std::size_t n, const std::array<std::uint8_t, 3>& matte) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four pixels at once in 16-bit lanes: every sum stays below 65536.
  const __m128i zero = _mm_setzero_si128();
  const __m128i m = _mm_setr_epi16(matte[0], matte[1], matte[2], 0, matte[0], matte[1], matte[2], 0);
  const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127);
  const __m128i inverse = _mm_set1_epi16(short(32897));
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  auto blend = [&](__m128i px) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), m), _mm_mullo_epi16(px, a));
    x = _mm_add_epi16(x, half);
    return _mm_srli_epi16(_mm_mulhi_epu16(x, inverse), 7);
  };
  for (; i + 4 <= n; i += 4) {
    std::uint8_t* q = p + i * 4;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i out = _mm_packus_epi16(blend(_mm_unpacklo_epi8(v, zero)), blend(_mm_unpackhi_epi8(v, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_or_si128(out, opaque));
  }
#endif
  for (; i < n; ++i) {
    std::uint8_t* q = p + i * 4;
    for (int c = 0; c < 3; ++c) q[c] = over(q[c], q[3], matte[std::size_t(c)]);
    q[3] = 255;
  }
}

}  // namespace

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
      over_matte(pixels.data(), n, matte);
      return;
    }
  }
}

}  // namespace vantolin::core
