// Small generated images and a fake codec for the pipeline and output-encoding tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "vantolin-core/image/encode/codecs.h"

namespace vantolin::core::testing {

struct Sprite {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A colourful soft-edged disc on a clear ground, so that alpha, crop and palette all have work.
inline Sprite soft_disc(std::uint32_t w, std::uint32_t h, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-12, 12);
  Sprite s{std::vector<std::uint8_t>(std::size_t{w} * h * 4), w, h};
  const double cx = w * 0.45, cy = h * 0.55, r = std::min(w, h) * 0.35;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
      std::uint8_t* p = &s.rgba[(std::size_t{y} * w + x) * 4];
      auto ch = [&](double v) { return std::uint8_t(std::clamp(int(v) + noise(rng), 0, 255)); };
      p[0] = ch(255.0 * x / w);
      p[1] = ch(255.0 * y / h);
      p[2] = ch(128 + 100 * std::sin(x * 0.4));
      p[3] = std::uint8_t(std::lround(cover * 255));
    }
  }
  return s;
}

// Records each encode call and answers with bytes of a chosen length (or a failure).
class FakeCodecs final : public ImageCodecs {
 public:
  struct Call {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
    bool webp = false;
    double quality = 0;
    bool lossless = false;
  };

  mutable std::vector<Call> calls;
  std::size_t lossless_bytes = 100;
  std::size_t lossy_bytes = 50;
  std::string failure;  // when set, every encode fails with it

  Result<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                           std::uint32_t height, bool webp, double quality,
                                           bool lossless) const override {
    calls.push_back({{rgba.begin(), rgba.end()}, width, height, webp, quality, lossless});
    if (!failure.empty()) return fail(failure);
    return std::vector<std::uint8_t>(webp && lossless ? lossless_bytes : lossy_bytes, webp ? 'W' : 'J');
  }
  Result<std::vector<std::uint8_t>> write_exr(const HdrImage&) const override { return fail("no EXR here"); }
  Result<RgbaPixels> decode(std::span<const std::uint8_t>, ImageFormat) const override { return fail("no decoder"); }
  Result<HdrImage> read_exr(std::span<const std::uint8_t>) const override { return fail("no EXR here"); }
};

}  // namespace vantolin::core::testing
