// The ordered (Bayer) dither in metric space.
#include <algorithm>
#include <cmath>

#include "vantolin-core/image/dither/bayer.h"
#include "vantolin-core/image/dither/dither_passes.h"
#include "vantolin-core/image/dither/point_cache.h"
#include "vantolin-core/image/quantize/nearest_cells.h"

namespace vantolin::core {

void ordered_dither(const DitherImage& image, const PaletteMatcher& matcher, std::span<const std::uint8_t> palette,
                    PaletteSpace space, double alpha_weight, BayerMatrix matrix, double s, double sa,
                    std::span<std::uint8_t> out) {
  const std::array<float, 4> spread = palette_spread(palette, space, alpha_weight);
  const std::vector<float> thresholds = bayer_threshold_matrix(matrix);
  const auto m = std::uint32_t(std::lround(std::sqrt(double(thresholds.size()))));
  PointCache cache(space);
  NearestCells cells(matcher);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::uint32_t hint = SortedPoints::kNoHint;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::size_t i = std::size_t(y) * image.width + x;
      const std::uint8_t* c = image.pixels.data() + i * 4;
      if (image.transparent_key && c[3] == 0) {
        out[i] = image.transparent_index;
        continue;
      }
      const double t = thresholds[(y % m) * m + (x % m)];
      // The metric point holds each colour coordinate times alpha, and alpha, rounded to f32.
      const MetricPoint& base = cache.get(c);
      MetricPoint p;
      for (int k = 0; k < 3; ++k) {
        p[k] = float(std::clamp(double(spread[k]) * t * s + double(base[k]), -2.0, 2.0));
      }
      p[3] = float(std::clamp(t * double(spread[3]) * sa + double(base[3]), 0.0, 1.0));
      hint = cells.nearest(p, hint);
      out[i] = std::uint8_t(hint);
    }
  }
}

}  // namespace vantolin::core
