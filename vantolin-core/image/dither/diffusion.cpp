// Error diffusion (Floyd-Steinberg and Atkinson) in metric space, optionally serpentine.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "foundation/avx_clones.h"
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
[[gnu::always_inline]] inline void diffuse(const DitherImage& image, const PaletteMatcher& matcher, PaletteSpace space,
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

  // The entries' points as doubles, exactly (as arrays: a vector of vectors is not aligned for AVX).
  std::vector<std::array<double, 4>> entries(matcher.count());
  for (std::uint32_t i = 0; i < matcher.count(); ++i) {
    const Doubles p = __builtin_convertvector(load(matcher.point(i)), Doubles);
    std::memcpy(entries[i].data(), &p, sizeof p);
  }
  // Through memory, not a returned vector, so the build without AVX keeps its calling convention.
  auto entry = [&](std::uint32_t i, Doubles& p) { std::memcpy(&p, entries[i].data(), sizeof p); };
  auto spread_to = [](float* target, const Doubles& e, double weight) {
    store(target, __builtin_convertvector(__builtin_convertvector(load(target), Doubles) + e * weight, Floats));
  };

  for (std::uint32_t y = 0; y < h; ++y) {
    const bool reverse = serpentine && (y % 2 == 1);
    std::uint32_t hint = SortedPoints::kNoHint;
    MetricPoint* row = row_of(y);
    // One pixel with every tap checked, its point read from and kept in the row.
    auto checked = [&](std::uint32_t step) {
      const std::uint32_t x = reverse ? w - 1 - step : step;
      const std::size_t i = std::size_t(y) * w + x;
      if (image.transparent_key && image.pixels[i * 4 + 3] == 0) {
        out[i] = image.transparent_index;
        return;
      }
      MetricPoint& p = row[x];
      // NaN passes through the clamp, as the browser's comparisons let it.
      Floats v = load(p.data());
      v = v < lower ? lower : (v > upper ? upper : v);
      store(p.data(), v);
      const std::uint32_t index = cells.nearest(p, hint);
      hint = index;
      out[i] = std::uint8_t(index);
      Doubles chosen;
      entry(index, chosen);
      const Doubles e = (__builtin_convertvector(v, Doubles) - chosen) * strengths;
      for (const Tap& tap : taps) {
        const std::int64_t nx = std::int64_t(x) + (reverse ? -tap.dx : tap.dx);
        const std::int64_t ny = std::int64_t(y) + tap.dy;
        if (nx < 0 || nx >= std::int64_t(w) || ny >= std::int64_t(h)) continue;
        const std::size_t ni = std::size_t(ny) * w + std::size_t(nx);
        if (holes && image.pixels[ni * 4 + 3] == 0) continue;
        spread_to(row_of(std::uint32_t(ny))[nx].data(), e, tap.weight);
      }
    };
    // Away from the edges of an image without clear pixels every tap lands, and the points of
    // the next pixels of the row stay in registers: each pixel's point waits on the last one's error.
    if (holes || y + kDown >= h || w <= 2 * kReach) {
      for (std::uint32_t step = 0; step < w; ++step) checked(step);
    } else {
      for (std::uint32_t step = 0; step < kReach; ++step) checked(step);
      const std::ptrdiff_t d = reverse ? -1 : 1;
      std::uint32_t x = reverse ? w - 1 - kReach : kReach;
      // The row's next points: the pixel's own and the one or two after it, all they have so far.
      Floats current = load(row[x].data());
      Floats ahead = load(row[std::ptrdiff_t(x) + d].data());
      Floats after = kReach > 1 ? load(row[std::ptrdiff_t(x) + 2 * d].data()) : Floats{};
      const std::uint32_t end = w - kReach;
      for (std::uint32_t step = kReach; step < end; ++step, x = std::uint32_t(std::ptrdiff_t(x) + d)) {
        const Floats v = current < lower ? lower : (current > upper ? upper : current);
        MetricPoint p;
        store(p.data(), v);
        const std::uint32_t index = cells.nearest(p, hint);
        hint = index;
        out[std::size_t(y) * w + x] = std::uint8_t(index);
        Doubles chosen;
        entry(index, chosen);
        const Doubles e = (__builtin_convertvector(v, Doubles) - chosen) * strengths;
        Floats next = ahead, later = after;
        for (const Tap& tap : taps) {
          if (tap.dy == 0 && tap.dx == 1) {
            next = __builtin_convertvector(__builtin_convertvector(ahead, Doubles) + e * tap.weight, Floats);
          } else if (tap.dy == 0 && tap.dx == 2) {
            later = __builtin_convertvector(__builtin_convertvector(after, Doubles) + e * tap.weight, Floats);
          } else {
            const std::ptrdiff_t nx = std::ptrdiff_t(x) + (reverse ? -tap.dx : tap.dx);
            spread_to(row_of(y + std::uint32_t(tap.dy))[nx].data(), e, tap.weight);
          }
        }
        current = next;
        if (kReach > 1) {
          ahead = later;
          if (step + 1 < end) after = load(row[std::ptrdiff_t(x) + 3 * d].data());
        } else if (step + 1 < end) {
          ahead = load(row[std::ptrdiff_t(x) + 2 * d].data());
        }
      }
      // Back to the row for the pixels at its far end.
      store(row[x].data(), current);
      if (kReach > 1) store(row[std::ptrdiff_t(x) + d].data(), ahead);
      for (std::uint32_t step = end; step < w; ++step) checked(step);
    }
    if (y + kRows < h) load_row(y + kRows);
  }
}

// Built twice, the AVX build taking the four coordinates in one register.
[[VANTOLIN_AVX_CLONES]] void diffuse_floyd(const DitherImage& image, const PaletteMatcher& matcher, PaletteSpace space,
                                           bool serpentine, double s, double sa, std::span<std::uint8_t> out) {
  diffuse<kFloyd>(image, matcher, space, serpentine, s, sa, out);
}

[[VANTOLIN_AVX_CLONES]] void diffuse_atkinson(const DitherImage& image, const PaletteMatcher& matcher,
                                              PaletteSpace space, bool serpentine, double s, double sa,
                                              std::span<std::uint8_t> out) {
  diffuse<kAtkinson>(image, matcher, space, serpentine, s, sa, out);
}

}  // namespace

void diffuse_error(const DitherImage& image, const PaletteMatcher& matcher, PaletteSpace space, DitherMethod method,
                   bool serpentine, double s, double sa, std::span<std::uint8_t> out) {
  if (method == DitherMethod::Atkinson) diffuse_atkinson(image, matcher, space, serpentine, s, sa, out);
  else diffuse_floyd(image, matcher, space, serpentine, s, sa, out);
}

}  // namespace vantolin::core
