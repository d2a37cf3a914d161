// Choosing the supplied colours that best represent an image when the list is too long.
#include "vantolin-core/image/quantize/palette_reduce.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <unordered_map>

#include "vantolin-core/image/quantize/histogram.h"
#include "vantolin-core/image/quantize/matcher.h"
#include "vantolin-core/image/quantize/split.h"

namespace vantolin::core {

// Cuts a supplied colour list down to the budget by keeping protected entries and filling the free
// slots with the supplied colours nearest to those a box split generates. reduce_supplied_palette
// removes duplicates first, so each index into P stands for one colour, then divides the indices
// into kept ones (K) and candidates (R). Pixel usage and splitting are needed only when some
// candidates, but not all, fit. The chosen colours end in finish_palette, which sets the order and
// the transparent index.
std::vector<std::uint32_t> locked_palette_indices(std::span<const std::uint8_t> palette,
                                                  std::span<const std::uint8_t> locked) {
  std::unordered_map<std::uint32_t, std::uint32_t> index_of;
  for (std::size_t i = 0; i + 4 <= palette.size(); i += 4) {
    const std::uint8_t* c = palette.data() + i;
    // emplace leaves an existing key alone, which is what makes the lowest index win for repeated
    // colours.
    index_of.emplace(colour_key(c[0], c[1], c[2], c[3]), std::uint32_t(i / 4));
  }
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + 4 <= locked.size(); i += 4) {
    const std::uint8_t* c = locked.data() + i;
    const auto it = index_of.find(colour_key(c[0], c[1], c[2], c[3]));
    // A locked colour missing from the palette is skipped, so the result can be shorter than the
    // locked list.
    if (it != index_of.end()) out.push_back(it->second);
  }
  return out;
}

BuiltPalette reduce_supplied_palette(std::span<const std::uint8_t> supplied, std::span<const std::uint8_t> pixels,
                                     std::uint32_t width, std::uint32_t height, const SuppliedPaletteParams& params) {
  const std::vector<std::uint8_t> P = dedupe_colours(supplied);
  const std::size_t count = P.size() / 4;
  const std::size_t b = palette_budget(params.size);

  std::vector<std::uint32_t> K;
  std::vector<std::uint8_t> kept(count, 0);
  // The flag keeps K free of repeats, for example when the same colour is locked twice.
  auto keep = [&](std::uint32_t i) {
    if (!kept[i]) {
      kept[i] = 1;
      K.push_back(i);
    }
  };
  // The transparent entry goes in before the locked ones, so it is K[0] and survives the cut
  // below, the budget being at least 1.
  if (params.binary) {
    for (std::size_t i = 0; i < count; ++i) {
      if (P[i * 4 + 3] == 0) {
        keep(std::uint32_t(i));
        break;
      }
    }
  }
  for (std::uint32_t i : locked_palette_indices(P, params.locked)) keep(i);
  if (K.size() > b) {
    // Entries cut from K must lose their mark so that they count as candidates again. Otherwise R
    // could be empty and the next test would take the whole list as fitting.
    for (std::size_t i = b; i < K.size(); ++i) kept[K[i]] = 0;
    K.resize(b);
  }
  std::sort(K.begin(), K.end());
  std::vector<std::uint32_t> R;
  for (std::size_t i = 0; i < count; ++i) {
    if (!kept[i]) R.push_back(std::uint32_t(i));
  }

  auto append_entry = [&P](std::vector<std::uint8_t>& out, std::uint32_t i) {
    out.insert(out.end(), P.begin() + std::ptrdiff_t(i) * 4, P.begin() + std::ptrdiff_t(i) * 4 + 4);
  };
  std::vector<std::uint8_t> chosen_palette;
  // K holds at most b entries here, so the subtraction cannot wrap. With b = 16, 3 kept and 12
  // candidates, 13 slots are free and the whole list stays.
  if (b - K.size() >= R.size()) {
    chosen_palette = P;
  } else if (K.size() == b) {
    for (std::uint32_t i : K) append_entry(chosen_palette, i);
  } else {
    const std::size_t free_slots = b - K.size();
    std::vector<double> usage(count, 0);
    const std::size_t n = std::size_t(width) * height;
    if (n > 0) {
      assert(pixels.size() >= n * 4);
      // Matching runs against all of P, so pixels nearest to a kept entry do not add to the usage
      // of a candidate.
      PaletteMatcher matcher(P, params.space, params.alpha_weight);
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* c = pixels.data() + i * 4;
        usage[matcher.nearest_rgba(c[0], c[1], c[2], c[3])] += 1;
      }
    }
    ColourHistogram h;
    for (std::uint32_t i : R) {
      const std::uint8_t* c = P.data() + std::size_t(i) * 4;
      h.colours.insert(h.colours.end(), c, c + 4);
      // The added 1 keeps unused colours in play: 41 pixels give weight 42, none gives 1, and
      // without pixels all candidates weigh the same.
      h.weights.push_back(usage[i] + 1);
      const MetricPoint p = encode_metric_point(c[0], c[1], c[2], c[3], params.space);
      h.points.insert(h.points.end(), p.begin(), p.end());
    }
    const std::vector<std::uint8_t> G = split_boxes(h, free_slots, params.method, params.space, params.alpha_weight);
    std::vector<std::uint8_t> taken(R.size(), 0);
    std::vector<std::size_t> picks;
    // The split may produce colours that were not supplied, so each one claims the nearest
    // candidate not yet taken. Ties go to the lower index because the comparison is strict.
    for (std::size_t g = 0; g + 4 <= G.size(); g += 4) {
      const MetricPoint q = encode_metric_point(G[g], G[g + 1], G[g + 2], G[g + 3], params.space);
      std::size_t best = R.size();
      double best_d = std::numeric_limits<double>::infinity();
      for (std::size_t r = 0; r < R.size(); ++r) {
        if (taken[r]) continue;
        const double d = metric_distance(h.point(r), q.data(), params.alpha_weight);
        // The first free candidate is accepted whatever its distance, so best stays at R.size()
        // only when all are taken.
        if (best == R.size() || d < best_d) {
          best = r;
          best_d = d;
        }
      }
      if (best == R.size()) break;
      taken[best] = 1;
      picks.push_back(best);
    }
    std::sort(picks.begin(), picks.end());
    for (std::uint32_t i : K) append_entry(chosen_palette, i);
    for (std::size_t r : picks) append_entry(chosen_palette, R[r]);
  }
  return finish_palette(chosen_palette, params.binary);
}

}  // namespace vantolin::core
