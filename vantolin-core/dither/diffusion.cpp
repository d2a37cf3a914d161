// Error diffusion (Floyd-Steinberg and Atkinson) in metric space, optionally serpentine.
#include <algorithm>
#include <vector>

#include "vantolin-core/dither/dither_passes.h"
#include "vantolin-core/dither/point_cache.h"

namespace vantolin::core {

namespace {

// Maps an image to palette indices by error diffusion in the matcher's metric space. diffuse_error
// walks the pixels row by row, picks the nearest palette point for each accumulated value, and
// adds the weighted difference to pixels not yet visited. Those running sums live in a three-row
// ring that load_row refills from the source, so a row must be loaded before error reaches it and
// finished before its slot is reused.
struct Tap {
  int dx;
  int dy;
  double weight;
};

// The weights sum to 1, so the whole error is passed on, while the six Atkinson taps sum to 6/8
// and drop a quarter of it.
constexpr Tap kFloyd[] = {{1, 0, 7.0 / 16}, {-1, 1, 3.0 / 16}, {0, 1, 5.0 / 16}, {1, 1, 1.0 / 16}};
constexpr Tap kAtkinson[] = {{1, 0, 1.0 / 8}, {2, 0, 1.0 / 8}, {-1, 1, 1.0 / 8},
                             {0, 1, 1.0 / 8}, {1, 1, 1.0 / 8}, {0, 2, 1.0 / 8}};

// NaN passes through, as the browser's comparisons let it.
float clamp_to(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void diffuse_error(const DitherImage& image, const PaletteMatcher& matcher, PaletteSpace space, DitherMethod method,
                   bool serpentine, double s, double sa, std::span<std::uint8_t> out) {
  const std::span<const Tap> taps = method == DitherMethod::Atkinson ? std::span<const Tap>(kAtkinson)
                                                                     : std::span<const Tap>(kFloyd);
  const std::uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0) return;
  // The accumulated points of the current row and the two below it, in a ring of rows.
  constexpr std::uint32_t kRows = 3;
  std::vector<MetricPoint> rows(std::size_t(w) * kRows);
  PointCache cache(space);
  auto row_of = [&](std::uint32_t y) { return rows.data() + std::size_t(y % kRows) * w; };
  auto load_row = [&](std::uint32_t y) {
    MetricPoint* r = row_of(y);
    const std::uint8_t* px = image.pixels.data() + std::size_t(y) * w * 4;
    for (std::uint32_t x = 0; x < w; ++x) r[x] = cache.get(px + std::size_t(x) * 4);
  };
  // Atkinson reaches two rows down, so three rows must be ready before the first pixel.
  for (std::uint32_t y = 0; y < std::min(h, kRows); ++y) load_row(y);

  for (std::uint32_t y = 0; y < h; ++y) {
    const bool reverse = serpentine && (y % 2 == 1);
    std::uint32_t hint = SortedPoints::kNoHint;
    for (std::uint32_t step = 0; step < w; ++step) {
      const std::uint32_t x = reverse ? w - 1 - step : step;
      const std::size_t i = std::size_t(y) * w + x;
      if (image.transparent_key && image.pixels[i * 4 + 3] == 0) {
        out[i] = image.transparent_index;
        // A keyed pixel spreads no error and leaves the hint as it was.
        continue;
      }
      MetricPoint& p = row_of(y)[x];
      // Clamping in place, before matching, also bounds the error measured below.
      for (int k = 0; k < 3; ++k) p[k] = clamp_to(p[k], -2.0f, 2.0f);
      p[3] = clamp_to(p[3], 0.0f, 1.0f);
      const std::uint32_t index = matcher.nearest_point(p, hint);
      hint = index;
      out[i] = std::uint8_t(index);
      const float* q = matcher.point(index);
      double e[4];
      for (int k = 0; k < 3; ++k) e[k] = (double(p[k]) - double(q[k])) * s;
      e[3] = (double(p[3]) - double(q[3])) * sa;
      for (const Tap& tap : taps) {
        // Mirroring dx keeps the first tap ahead of the scan: with w = 4, a reversed row starts at
        // x = 3 and its {1, 0} tap lands on x = 2.
        const std::int64_t nx = std::int64_t(x) + (reverse ? -tap.dx : tap.dx);
        const std::int64_t ny = std::int64_t(y) + tap.dy;
        if (nx < 0 || nx >= std::int64_t(w) || ny >= std::int64_t(h)) continue;
        const std::size_t ni = std::size_t(ny) * w + std::size_t(nx);
        // Fully transparent targets take no error, whether or not transparent_key is set.
        if (image.pixels[ni * 4 + 3] == 0) continue;
        MetricPoint& target = row_of(std::uint32_t(ny))[nx];
        for (int k = 0; k < 4; ++k) target[k] = float(double(target[k]) + e[k] * tap.weight);
      }
    }
    // Row y + 3 shares row y's slot, so it may load only once row y is done.
    if (y + kRows < h) load_row(y + kRows);
  }
}

}  // namespace vantolin::core
