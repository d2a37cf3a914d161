// The ordered (Bayer) dither in metric space.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "foundation/parallel.h"
#include "vantolin-core/image/dither/bayer.h"
#include "vantolin-core/image/dither/dither_passes.h"
#include "vantolin-core/image/dither/point_cache.h"
#include "vantolin-core/image/quantize/nearest_cells.h"

namespace vantolin::core {

namespace {

using Floats = float __attribute__((vector_size(16)));
using Doubles = double __attribute__((vector_size(32)));

}  // namespace

void ordered_dither(const DitherImage& image, const PaletteMatcher& matcher, std::span<const std::uint8_t> palette,
                    PaletteSpace space, double alpha_weight, BayerMatrix matrix, double s, double sa,
                    std::span<std::uint8_t> out) {
  const std::array<float, 4> spread = palette_spread(palette, space, alpha_weight);
  const std::vector<float> thresholds = bayer_threshold_matrix(matrix);
  const auto m = std::uint32_t(std::lround(std::sqrt(double(thresholds.size()))));
  // Each threshold's offset of the four coordinates: spread × t × s, and t × spread × sa for alpha.
  std::vector<std::array<double, 4>> offsets(thresholds.size());
  for (std::size_t i = 0; i < thresholds.size(); ++i) {
    const double t = thresholds[i];
    offsets[i] = {double(spread[0]) * t * s, double(spread[1]) * t * s, double(spread[2]) * t * s,
                  t * double(spread[3]) * sa};
  }
  const Doubles lower = {-2.0, -2.0, -2.0, 0.0}, upper = {2.0, 2.0, 2.0, 1.0};
  const std::uint32_t w = image.width, h = image.height;
  // No pixel waits on another, so bands of rows go to threads, each with its own caches; a
  // small image stays on the calling thread, where a thread would cost more than it saves.
  constexpr std::uint32_t kBand = 16;
  constexpr std::size_t kPixelsAThread = 1 << 17;
  const std::uint32_t bands = (h + kBand - 1) / kBand;
  const std::size_t threads =
      std::min<std::size_t>(bands, std::max<std::size_t>(1, std::size_t(w) * h / kPixelsAThread));
  std::atomic<std::uint32_t> next_band{0};
  for_each_index_in_parallel(
      threads,
      [&](std::size_t) {
        PointCache cache(space);
        NearestCells cells(matcher);
        // A row at a time: its points, the dithered points of its unkeyed pixels, then their searches together.
        std::vector<MetricPoint> row(image.points.empty() ? w : 0), queries(w);
        std::vector<std::uint32_t> at(w), found(w);
        for (std::uint32_t band; (band = next_band.fetch_add(1)) < bands;) {
          for (std::uint32_t y = band * kBand; y < std::min(h, (band + 1) * kBand); ++y) {
            const std::size_t first = std::size_t(y) * w;
            const MetricPoint* base = image.points.data() + first;
            if (image.points.empty()) {
              cache.get_many(image.pixels.data() + first * 4, w, row.data());
              base = row.data();
            }
            const std::array<double, 4>* offset = offsets.data() + (y % m) * m;
            std::uint32_t n = 0;
            for (std::uint32_t x = 0; x < w; ++x) {
              if (image.transparent_key && image.pixels[(first + x) * 4 + 3] == 0) {
                out[first + x] = image.transparent_index;
                continue;
              }
              // The metric point holds each colour coordinate times alpha, and alpha, rounded to f32.
              Floats b;
              Doubles o;
              std::memcpy(&b, base[x].data(), sizeof b);
              std::memcpy(&o, offset[x % m].data(), sizeof o);
              Doubles p = o + __builtin_convertvector(b, Doubles);
              p = p < lower ? lower : (upper < p ? upper : p);
              const Floats q = __builtin_convertvector(p, Floats);
              std::memcpy(queries[n].data(), &q, sizeof q);
              at[n++] = x;
            }
            cells.nearest_many(queries.data(), n, found.data());
            for (std::uint32_t j = 0; j < n; ++j) out[first + at[j]] = std::uint8_t(found[j]);
          }
        }
      },
      std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace vantolin::core
