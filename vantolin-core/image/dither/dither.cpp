// Mapping an image to palette indices, plainly or through a dither.
#include "vantolin-core/image/dither/dither.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "vantolin-core/image/dither/dither_passes.h"
#include "vantolin-core/image/dither/point_cache.h"
#include "vantolin-core/image/quantize/matcher.h"

namespace vantolin::core {

namespace {

// 0..1, a NaN staying NaN.
double clamp_strength(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

bool match_reads_points(const DitherParams& params) {
  const double s = clamp_strength(params.strength);
  const double sa = clamp_strength(params.alpha_strength);
  return params.method != DitherMethod::None && (s > 1e-9 || sa > 1e-9);
}

std::vector<MetricPoint> pixel_points(std::span<const std::uint8_t> pixels, PaletteSpace space) {
  std::vector<MetricPoint> points(pixels.size() / 4);
  // Through the cache of recent colours, in rows of a size the dithers read.
  PointCache cache(space);
  constexpr std::size_t kRun = 4096;
  for (std::size_t at = 0; at < points.size(); at += kRun) {
    const auto n = std::uint32_t(std::min(kRun, points.size() - at));
    cache.get_many(pixels.data() + at * 4, n, points.data() + at);
  }
  return points;
}

std::vector<std::uint8_t> match_to_palette(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                           std::uint32_t height, std::span<const std::uint8_t> palette,
                                           bool transparent_key, std::uint8_t transparent_index, PaletteSpace space,
                                           double alpha_weight, const DitherParams& params,
                                           std::span<const MetricPoint> points) {
  const std::size_t n = std::size_t(width) * height;
  assert(pixels.size() >= n * 4);
  assert(points.empty() || points.size() >= n);
  // Indices are bytes: a longer palette would be a caller's fault, so only 256 entries are used.
  assert(palette.size() / 4 <= 256);
  if (palette.size() > 256 * 4) palette = palette.first(256 * 4);
  PaletteMatcher matcher(palette, space, alpha_weight);
  std::vector<std::uint8_t> out(n);
  const double s = clamp_strength(params.strength);
  const double sa = clamp_strength(params.alpha_strength);
  const DitherImage image{pixels, width, height, transparent_key, transparent_index, points};

  // An empty palette answers 0 everywhere, which the plain mapping gives without any error to spread.
  if (!match_reads_points(params) || matcher.count() == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* c = pixels.data() + i * 4;
      out[i] =
          transparent_key && c[3] == 0 ? transparent_index : std::uint8_t(matcher.nearest_rgba(c[0], c[1], c[2], c[3]));
    }
  } else if (params.method == DitherMethod::Bayer) {
    ordered_dither(image, matcher, palette, space, alpha_weight, params.matrix, s, sa, out);
  } else {
    diffuse_error(image, matcher, space, params.method, params.serpentine, s, sa, out);
  }
  return out;
}

}  // namespace vantolin::core
