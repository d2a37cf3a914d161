// The nearest-colour matcher over a palette.
#include "vantolin-core/image/quantize/matcher.h"

#include <algorithm>
#include <bit>

namespace vantolin::core {

namespace {

std::vector<float> palette_points(std::span<const std::uint8_t> palette, PaletteSpace space) {
  const std::size_t n = palette.size() / 4;
  std::vector<float> points(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* c = palette.data() + i * 4;
    const MetricPoint p = encode_metric_point(c[0], c[1], c[2], c[3], space);
    for (int k = 0; k < 4; ++k) points[i * 4 + k] = p[k];
  }
  return points;
}

// The top bits of the product: the low bits of colour keys vary little.
std::uint32_t hash_slot(std::uint32_t key, int shift) { return (key * 0x9E3779B1u) >> shift; }

}  // namespace

PaletteMatcher::PaletteMatcher(std::span<const std::uint8_t> palette, PaletteSpace space, double alpha_weight)
    : space_(space), search_(palette_points(palette, space), alpha_weight) {
  const std::size_t n = palette.size() / 4;
  // At least four slots per entry keep the table at most a quarter full, so every probe loop
  // reaches an empty slot and ends. 256 entries give 1024 slots and a shift of 22; the floor of 16
  // holds the shift at 28 even for an empty palette, as shifting a 32-bit key by 32 would be
  // undefined.
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, n * 4));
  exact_keys_.assign(capacity, 0);
  // Emptiness is marked in the index array, not the key array, because key 0 is a real colour:
  // transparent black.
  exact_index_.assign(capacity, kNoEntry);
  exact_mask_ = std::uint32_t(capacity - 1);
  exact_shift_ = 32 - std::countr_zero(capacity);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* c = palette.data() + i * 4;
    const std::uint32_t key = colour_key(c[0], c[1], c[2], c[3]);
    std::uint32_t slot = hash_slot(key, exact_shift_);
    while (exact_index_[slot] != kNoEntry && exact_keys_[slot] != key) slot = (slot + 1) & exact_mask_;
    // Entries arrive in ascending order, so a repeated colour finds its key already stored and the
    // earlier index stays.
    if (exact_index_[slot] == kNoEntry) {
      exact_keys_[slot] = key;
      exact_index_[slot] = std::uint32_t(i);
    }
  }
}

std::uint32_t PaletteMatcher::exact(std::uint32_t key) const {
  std::uint32_t slot = hash_slot(key, exact_shift_);
  while (exact_index_[slot] != kNoEntry) {
    if (exact_keys_[slot] == key) return exact_index_[slot];
    slot = (slot + 1) & exact_mask_;
  }
  return kNoEntry;
}

std::uint32_t PaletteMatcher::nearest_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  // This must precede the memo: reds 8 and 15 share a cell, so a palette colour could otherwise
  // receive the answer cached for a neighbour.
  const std::uint32_t hit = exact(colour_key(r, g, b, a));
  if (hit != kNoEntry) return hit;
  const std::uint32_t cell =
      std::uint32_t(r >> 3) << 15 | std::uint32_t(g >> 3) << 10 | std::uint32_t(b >> 3) << 5 | std::uint32_t(a >> 3);
  // Made on first use: the dithers search points and never need it.
  if (memo_.empty()) memo_.assign(std::size_t(1) << 20, 0xFFFF);
  // The cached index is the scan's for whichever colour first filled the cell, so answers within a
  // cell depend on query order; scan_nearest gives a colour's own.
  if (memo_[cell] != 0xFFFF) return memo_[cell];
  const std::uint32_t index = scan_nearest(r, g, b, a);
  // Cells are 16 bits with 0xFFFF as empty: a palette that long is answered unmemoised.
  if (index < 0xFFFF) memo_[cell] = std::uint16_t(index);
  return index;
}

std::uint32_t PaletteMatcher::scan_nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const {
  const MetricPoint q = encode_metric_point(r, g, b, a, space_);
  return search_.nearest_exhaustive(q.data());
}

}  // namespace vantolin::core
