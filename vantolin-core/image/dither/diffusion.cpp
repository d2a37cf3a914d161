// Error diffusion (Floyd-Steinberg and Atkinson) in metric space, optionally serpentine.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vantolin-core/image/dither/dither_passes.h"
#include "vantolin-core/image/dither/point_cache.h"
#include "vantolin-core/image/quantize/nearest_cells.h"

namespace vantolin::core {

namespace {

struct Tap {
  int dx;
  int dy;
  double weight;
};

constexpr Tap kFloyd[] = {{1, 0, 7.0 / 16}, {-1, 1, 3.0 / 16}, {0, 1, 5.0 / 16}, {1, 1, 1.0 / 16}};
constexpr Tap kAtkinson[] = {{1, 0, 1.0 / 8}, {2, 0, 1.0 / 8}, {-1, 1, 1.0 / 8},
                             {0, 1, 1.0 / 8}, {1, 1, 1.0 / 8}, {0, 2, 1.0 / 8}};

// The four coordinates at once; each lane rounds exactly as the same scalar step would.
using Floats = float __attribute__((vector_size(16)));
using Doubles = double __attribute__((vector_size(32)));

Floats load(const float* p) {
  Floats v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void store(float* p, Floats v) { std::memcpy(p, &v, sizeof v); }

template <const auto& Taps>
void diffuse(const DitherImage& image, const PaletteMatcher& matcher, PaletteSpace space,
             bool serpentine, double s, double sa, std::span<std::uint8_t> out) {
  constexpr auto& taps = Taps;
  const std::uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0) return;
  // The accumulated points of the current row and the two below it, in a ring of rows.
  constexpr std::uint32_t kRows = 3;
  std::vector<MetricPoint> rows(std::size_t(w) * kRows);
  PointCache cache(space);
  NearestCells cells(matcher);
  auto row_of = [&](std::uint32_t y) { return rows.data() + std::size_t(y % kRows) * w; };
  auto load_row = [&](std::uint32_t y) {
    MetricPoint* r = row_of(y);
    if (image.points.empty()) {
      cache.get_many(image.pixels.data() + std::size_t(y) * w * 4, w, r);
    } else {
      std::copy_n(image.points.data() + std::size_t(y) * w, w, r);
    }
  };
  for (std::uint32_t y = 0; y < std::min(h, kRows); ++y) load_row(y);
  const Floats lower = {-2.0f, -2.0f, -2.0f, 0.0f}, upper = {2.0f, 2.0f, 2.0f, 1.0f};
  const Doubles strengths = {s, s, s, sa};
  constexpr std::uint32_t kReach = [] {
    int r = 0;
    for (const Tap& t : Taps) r = std::max(r, t.dx < 0 ? -t.dx : t.dx);
    return std::uint32_t(r);
  }();
  constexpr std::uint32_t kDown = [] {
    int r = 0;
    for (const Tap& t : Taps) r = std::max(r, t.dy);
    return std::uint32_t(r);
  }();
  bool holes = false;  // any pixel of alpha 0: then a tap must look before it lands
  for (std::size_t i = 3; i < std::size_t(w) * h * 4 && !holes; i += 4) holes = image.pixels[i] == 0;

  for (std::uint32_t y = 0; y < h; ++y) {
    const bool reverse = serpentine && (y % 2 == 1);
    std::uint32_t hint = SortedPoints::kNoHint;
    for (std::uint32_t step = 0; step < w; ++step) {
      const std::uint32_t x = reverse ? w - 1 - step : step;
      const std::size_t i = std::size_t(y) * w + x;
      if (image.transparent_key && image.pixels[i * 4 + 3] == 0) {
        out[i] = image.transparent_index;
        continue;
      }
      MetricPoint& p = row_of(y)[x];
      // NaN passes through the clamp, as the browser's comparisons let it.
      Floats v = load(p.data());
      v = v < lower ? lower : (v > upper ? upper : v);
      store(p.data(), v);
      const std::uint32_t index = cells.nearest(p, hint);
      hint = index;
      out[i] = std::uint8_t(index);
      const Doubles e = (__builtin_convertvector(v, Doubles) -
                         __builtin_convertvector(load(matcher.point(index)), Doubles)) * strengths;
      // Away from the edges of an image without clear pixels every tap lands, unchecked.
      if (!holes && x >= kReach && x + kReach < w && y + kDown < h) {
        for (const Tap& tap : taps) {
          float* target = row_of(y + std::uint32_t(tap.dy))[reverse ? x - tap.dx : x + tap.dx].data();
          store(target, __builtin_convertvector(__builtin_convertvector(load(target), Doubles) + e * tap.weight, Floats));
        }
        continue;
      }
      for (const Tap& tap : taps) {
        const std::int64_t nx = std::int64_t(x) + (reverse ? -tap.dx : tap.dx);
        const std::int64_t ny = std::int64_t(y) + tap.dy;
        if (nx < 0 || nx >= std::int64_t(w) || ny >= std::int64_t(h)) continue;
        const std::size_t ni = std::size_t(ny) * w + std::size_t(nx);
        if (image.pixels[ni * 4 + 3] == 0) continue;
        float* target = row_of(std::uint32_t(ny))[nx].data();
        store(target, __builtin_convertvector(__builtin_convertvector(load(target), Doubles) + e * tap.weight, Floats));
      }
    }
    if (y + kRows < h) load_row(y + kRows);
  }
}

}  // namespace

void diffuse_error(const DitherImage& image, const PaletteMatcher& matcher, PaletteSpace space, DitherMethod method,
                   bool serpentine, double s, double sa, std::span<std::uint8_t> out) {
  if (method == DitherMethod::Atkinson) diffuse<kAtkinson>(image, matcher, space, serpentine, s, sa, out);
  else diffuse<kFloyd>(image, matcher, space, serpentine, s, sa, out);
}

}  // namespace vantolin::core
