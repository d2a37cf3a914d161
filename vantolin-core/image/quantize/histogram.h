// The colour histogram of an image: distinct colours with weights and metric points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vantolin-core/image/quantize/metric.h"

namespace vantolin::core {

// Three parallel lists in ascending colour-key order.
struct ColourHistogram {
  std::vector<std::uint8_t> colours;  // four bytes (r, g, b, a) per colour
  std::vector<double> weights;        // one per colour
  std::vector<float> points;          // four metric coordinates per colour
  bool coarse = false;                // counted at reduced precision

  std::size_t size() const { return weights.size(); }
  const float* point(std::size_t i) const { return points.data() + i * 4; }
};

// Counts 32-bit colour keys in an open-addressed table that grows at 70 % load: it doubles, or
// at once to the size that holds `most_keys` when that is known.
// Slots come from the top bits of key × 0x9E3779B1: colour keys vary little in their low
// bits (alpha is 255 in opaque images), so the low bits of the product would crowd a few slots.
class ColourCountTable {
 public:
  // `capacity` a power of two; `most_keys` the most distinct keys that can come, 0 when unknown.
  explicit ColourCountTable(std::size_t capacity, std::size_t most_keys = 0);
  void add(std::uint32_t key);
  // Stored keys, plus one when transparent black (key 0) was counted.
  std::size_t distinct() const { return stored_ + (zero_count_ > 0 ? 1 : 0); }
  // Every counted key with its count, keys ascending.
  void sorted(std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& counts) const;

 private:
  void grow();
  std::uint32_t slot_of(std::uint32_t key) const { return (key * 0x9E3779B1u) >> shift_; }

  // A key and its count side by side: one cache line a probe, where photos miss the cache on
  // almost every pixel.
  struct Slot {
    std::uint32_t key = 0, count = 0;
  };
  std::vector<Slot> slots_;
  std::uint32_t mask_;
  int shift_;  // 32 - log2(capacity)
  double load_limit_;
  std::size_t most_keys_;
  std::size_t stored_ = 0;
  std::uint32_t zero_count_ = 0;
};

// The most distinct colours a histogram counts exactly; an image with more is counted coarse.
inline constexpr std::size_t kHistogramExactColours = 524288;

// `pixels` holds at least width * height * 4 bytes. Past 524,288 colours it counts again with
// coarse keys (5 bits of each colour channel, 4 of alpha), each colour the key's bits repeated.
ColourHistogram build_histogram(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                PaletteSpace space);

}  // namespace vantolin::core
