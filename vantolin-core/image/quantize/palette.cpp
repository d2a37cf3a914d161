// Building the automatic palette of one image.
#include "vantolin-core/image/quantize/palette.h"

#include <cassert>
#include <cmath>

#include "vantolin-core/image/quantize/histogram.h"
#include "vantolin-core/image/quantize/split.h"

namespace vantolin::core {

namespace {

// Rounded half up and clamped to a byte.
std::uint8_t mean_byte(double v) {
  // Halves go up: 127.5 has floor 127 and remainder 0.5, so it gives 128.
  double f = std::floor(v);
  if (v - f >= 0.5) f += 1;
  // The negated test also catches NaN, so NaN, zero and negative values give 0 before the cast to
  // a byte.
  if (!(f > 0)) return 0;
  return f > 255 ? 255 : std::uint8_t(f);
}

// The histogram without its fully transparent colours, order and coarse flag kept.
ColourHistogram without_transparent(const ColourHistogram& h) {
  ColourHistogram out;
  out.coarse = h.coarse;
  for (std::size_t i = 0; i < h.size(); ++i) {
    if (h.colours[i * 4 + 3] == 0) continue;
    out.colours.insert(out.colours.end(), h.colours.begin() + std::ptrdiff_t(i * 4),
                       h.colours.begin() + std::ptrdiff_t(i * 4 + 4));
    out.weights.push_back(h.weights[i]);
    out.points.insert(out.points.end(), h.points.begin() + std::ptrdiff_t(i * 4),
                      h.points.begin() + std::ptrdiff_t(i * 4 + 4));
  }
  return out;
}

}  // namespace

BuiltPalette build_palette(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                           const QuantizeParams& params) {
  assert(pixels.size() >= std::size_t(width) * height * 4);
  ColourHistogram h = build_histogram(pixels, width, height, params.space);
  // Count and coarse flag are read now because h is filtered and reweighted below. The reported
  // count therefore still includes the fully transparent colours.
  const std::uint64_t colour_count = h.size();
  const bool coarse = h.coarse;
  std::size_t n = palette_budget(params.size);

  std::optional<std::array<std::uint8_t, 4>> transparent;
  if (params.reserve_transparent && h.size() > 0) {
    // The transparent entry takes the weighted mean RGB of all colours with alpha 0. Red 10 with
    // weight 3 and red 20 with weight 1 give 50 / 4 = 12.5, stored as 13.
    double W = 0, R = 0, G = 0, B = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
      const std::uint8_t* c = h.colours.data() + i * 4;
      if (c[3] != 0) continue;
      const double w = h.weights[i];
      W += w;
      R += c[0] * w;
      G += c[1] * w;
      B += c[2] * w;
    }
    if (W > 0) {
      transparent = std::array<std::uint8_t, 4>{mean_byte(R / W), mean_byte(G / W), mean_byte(B / W), 0};
      // From here on the transparent colours no longer pull on the split or the refinement; their
      // one entry is added back at the end.
      h = without_transparent(h);
      if (n > 1) --n;
    }
  }

  std::vector<std::uint8_t> locked;
  for (std::size_t i = 0; i + 4 <= params.locked.size(); i += 4) {
    // Locked colours with alpha 0 are dropped, whether or not a transparent entry is reserved.
    if (params.locked[i + 3] != 0)
      locked.insert(locked.end(), params.locked.begin() + std::ptrdiff_t(i),
                    params.locked.begin() + std::ptrdiff_t(i + 4));
  }
  locked = dedupe_colours(locked);
  const std::size_t k = locked.size() / 4;
  // Locked colours come out of the budget first. With n = 16, k = 5 leaves 11 entries to generate,
  // while k = 20 keeps the first 16 and generates none.
  const std::size_t m = std::min(n, k);

  if (params.weights) h = weight_histogram(std::move(h), *params.weights);

  std::vector<std::uint8_t> p(locked.begin(), locked.begin() + std::ptrdiff_t(m * 4));
  if (k < n) {
    const auto generated = split_boxes(h, n - m, params.method, params.space, params.alpha_weight);
    p.insert(p.end(), generated.begin(), generated.end());
  }
  // The first m entries are the locked colours, and passing m as the fixed count keeps refinement
  // from moving them. This relies on p starting with them.
  if (params.refine && h.size() > 0) p = refine_palette(p, h, params.space, params.alpha_weight, 4, m);
  // A generated colour can equal a locked one, and refinement can bring two entries to the same
  // bytes, so the result may hold fewer entries than the budget.
  p = dedupe_colours(p);
  if (transparent) p.insert(p.begin(), transparent->begin(), transparent->end());

  BuiltPalette out;
  out.palette = order_palette(p);
  if (transparent) {
    // The index is searched for after ordering, because sorting decides where the entry ends up.
    for (std::size_t i = 0; i < out.palette.size() / 4; ++i) {
      if (out.palette[i * 4 + 3] == 0) {
        out.has_transparent = true;
        out.transparent_index = std::uint32_t(i);
        break;
      }
    }
  }
  out.colour_count = colour_count;
  out.coarse = coarse;
  return out;
}

}  // namespace vantolin::core
