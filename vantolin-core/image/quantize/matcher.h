// PaletteMatcher: the nearest palette entry of a colour, through an exact map, a memo and a sorted search.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/quantize/metric.h"
#include "vantolin-core/image/quantize/sorted_search.h"

namespace vantolin::core {

// Built for one palette and used by one thread at a time (`nearest_rgba` writes the memo).
class PaletteMatcher {
 public:
  // Four bytes (r, g, b, a) per entry; a trailing partial entry is ignored.
  PaletteMatcher(std::span<const std::uint8_t> palette, PaletteSpace space, double alpha_weight);

  std::uint32_t count() const { return search_.count(); }
  const float* point(std::uint32_t i) const { return search_.point(i); }
  double alpha_weight() const { return search_.alpha_weight(); }

  // Exact palette colours first, then the 5-5-5-5-bit memo, then the exhaustive scan.
  std::uint32_t nearest_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  // For points that are not 8-bit colours (dithering); read-only. A hint (say, the answer for
  // the previous pixel) can make the search quicker; it never changes the answer.
  std::uint32_t nearest_point(const MetricPoint& q, std::uint32_t hint = SortedPoints::kNoHint) const {
    return search_.nearest_early_exit(q.data(), hint);
  }
  // The nearest entry by distance, lowest index among equals; 0 for an empty palette.
  std::uint32_t scan_nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const;

 private:
  static constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
  std::uint32_t exact(std::uint32_t key) const;

  PaletteSpace space_;
  SortedPoints search_;
  // Exact map as an open-addressed table; each key keeps the lowest index holding it.
  std::vector<std::uint32_t> exact_keys_;
  std::vector<std::uint32_t> exact_index_;
  std::uint32_t exact_mask_ = 0;
  int exact_shift_ = 32;
  std::vector<std::uint16_t> memo_;
};

}  // namespace vantolin::core
