// k-means refinement of palette colours over a weighted histogram.
#include <array>
#include <vector>

#include "vantolin-core/image/quantize/sorted_search.h"
#include "vantolin-core/image/quantize/split.h"

namespace vantolin::core {

// Moves palette colours towards the weighted mean of the histogram colours nearest to them, over
// several passes in metric space. Each pass builds a search over the current centres, assigns
// every histogram colour, then updates the centres. The first `fixed` entries attract colours like
// the others but never move.
std::vector<std::uint8_t> refine_palette(std::span<const std::uint8_t> palette, const ColourHistogram& h,
                                         PaletteSpace space, double alpha_weight, int passes, std::size_t fixed) {
  std::vector<std::uint8_t> out(palette.begin(), palette.end());
  const std::size_t n = palette.size() / 4;
  if (n == 0 || h.size() == 0) return out;

  std::vector<float> centres(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* c = palette.data() + i * 4;
    const MetricPoint p = encode_metric_point(c[0], c[1], c[2], c[3], space);
    for (int k = 0; k < 4; ++k) centres[i * 4 + std::size_t(k)] = p[std::size_t(k)];
  }
  std::vector<double> weight(n);
  std::vector<std::array<double, 4>> sums(n);
  for (int pass = 0; pass < passes; ++pass) {
    std::fill(weight.begin(), weight.end(), 0.0);
    std::fill(sums.begin(), sums.end(), std::array<double, 4>{});
    // Same answer as trying the entries in index order, found without a full scan.
    const SortedPoints search(centres, alpha_weight);
    for (std::size_t c = 0; c < h.size(); ++c) {
      const float* p = h.point(c);
      const std::uint32_t e = search.nearest_exhaustive(p);
      const double w = h.weights[c];
      weight[e] += w;
      for (int k = 0; k < 4; ++k) sums[e][std::size_t(k)] += w * double(p[k]);
    }
    for (std::size_t e = fixed; e < n; ++e) {
      // An entry that attracted no weight stays where it is, which also avoids a division by zero.
      if (!(weight[e] > 0)) continue;
      // Colours at 0.2 with weight 3 and 0.6 with weight 1 move this coordinate to 1.2 / 4 = 0.3.
      for (int k = 0; k < 4; ++k) centres[e * 4 + std::size_t(k)] = float(sums[e][std::size_t(k)] / weight[e]);
    }
  }
  // Fixed entries are not decoded, so their original bytes come back exactly, with no rounding
  // from the metric space.
  for (std::size_t e = fixed; e < n; ++e) {
    const MetricPoint p{centres[e * 4], centres[e * 4 + 1], centres[e * 4 + 2], centres[e * 4 + 3]};
    const std::uint32_t c = decode_metric_point(p, space);
    for (int k = 0; k < 4; ++k) out[e * 4 + std::size_t(k)] = std::uint8_t(c >> (8 * k));
  }
  return out;
}

}  // namespace vantolin::core
