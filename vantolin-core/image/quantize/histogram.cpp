// Counting an image's distinct colours into a colour histogram.
#include "vantolin-core/image/quantize/histogram.h"

#include <algorithm>
#include <cassert>
#include <bit>
#include <numeric>

namespace vantolin::core {

ColourCountTable::ColourCountTable(std::size_t capacity, std::size_t most_keys)
    : slots_(capacity),
      mask_(std::uint32_t(capacity - 1)),
      shift_(32 - std::countr_zero(capacity)),
      load_limit_(0.7 * double(capacity)),
      most_keys_(most_keys) {
  assert(std::has_single_bit(capacity) && capacity >= 2 && capacity <= (std::size_t(1) << 31));
}

void ColourCountTable::add(std::uint32_t key) {
  if (key == 0) {
    ++zero_count_;
    return;
  }
  std::uint32_t slot = slot_of(key);
  while (true) {
    Slot& s = slots_[slot];
    if (s.key == key) {
      ++s.count;
      return;
    }
    if (s.key == 0) break;
    slot = (slot + 1) & mask_;
  }
  slots_[slot] = {key, 1};
  if (double(++stored_) > load_limit_) grow();
}

void ColourCountTable::grow() {
  // Every rehash and every zeroed page of a doubling in between costs as much as counting, so a
  // known bound goes straight to its size.
  std::size_t capacity = slots_.size() * 2;
  while (double(most_keys_) > 0.7 * double(capacity) && capacity < (std::size_t(1) << 31)) capacity *= 2;
  ColourCountTable bigger(capacity, most_keys_);
  for (const Slot& s : slots_) {
    if (s.key == 0) continue;
    std::uint32_t slot = bigger.slot_of(s.key);
    while (bigger.slots_[slot].key != 0) slot = (slot + 1) & bigger.mask_;
    bigger.slots_[slot] = s;
  }
  bigger.stored_ = stored_;
  bigger.zero_count_ = zero_count_;
  *this = std::move(bigger);
}

void ColourCountTable::sorted(std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& counts) const {
  std::vector<std::uint64_t> pairs;  // key in the high half so a plain sort orders by key
  pairs.reserve(distinct());
  if (zero_count_ > 0) pairs.push_back(zero_count_);
  for (const Slot& s : slots_) {
    if (s.key != 0) pairs.push_back(std::uint64_t(s.key) << 32 | s.count);
  }
  // The keys are distinct, so ordering by them alone is the plain sort's order: a radix sort on
  // the high half, eleven bits at a time.
  std::vector<std::uint64_t> spare(pairs.size());
  constexpr int kDigit = 11;
  constexpr std::uint64_t kMask = (1u << kDigit) - 1;
  for (int shift = 32; shift < 64; shift += kDigit) {
    std::vector<std::size_t> start(kMask + 2, 0);
    for (std::uint64_t p : pairs) ++start[((p >> shift) & kMask) + 1];
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (std::uint64_t p : pairs) spare[start[(p >> shift) & kMask]++] = p;
    pairs.swap(spare);
  }
  keys.resize(pairs.size());
  counts.resize(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    keys[i] = std::uint32_t(pairs[i] >> 32);
    counts[i] = std::uint32_t(pairs[i]);
  }
}

ColourHistogram build_histogram(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                PaletteSpace space) {
  constexpr std::size_t kMaxFine = kHistogramExactColours;
  const std::size_t n = std::size_t(width) * height;
  assert(pixels.size() >= n * 4);
  const std::uint8_t* px = pixels.data();
  auto key_at = [px](std::size_t i) {
    const std::uint8_t* p = px + i * 4;
    return colour_key(p[0], p[1], p[2], p[3]);
  };

  ColourHistogram h;
  // Never more distinct keys than pixels, and counting stops one past the limit.
  ColourCountTable table(65536, std::min(n, kMaxFine + 1));
  std::size_t i = 0;
  for (; i < n; ++i) {
    table.add(key_at(i));
    if (table.distinct() > kMaxFine) break;
  }
  if (i < n) {
    table = ColourCountTable(2097152);
    for (std::size_t j = 0; j < n; ++j) table.add(key_at(j) & 0xF8F8F8F0u);
    h.coarse = true;
  }

  std::vector<std::uint32_t> keys, counts;
  table.sorted(keys, counts);
  h.colours.resize(keys.size() * 4);
  h.weights.resize(keys.size());
  h.points.resize(keys.size() * 4);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::uint32_t key = keys[k];
    auto r = std::uint8_t(key >> 24), g = std::uint8_t(key >> 16), b = std::uint8_t(key >> 8), a = std::uint8_t(key);
    if (h.coarse) {
      // A coarse key keeps the top bits; repeating them below keeps 0 at 0 and full at 255, so
      // opaque stays opaque and the colours are not all shifted down by half a step.
      r = std::uint8_t(r | r >> 5), g = std::uint8_t(g | g >> 5), b = std::uint8_t(b | b >> 5);
      a = std::uint8_t(a | a >> 4);
    }
    std::uint8_t* c = h.colours.data() + k * 4;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
    h.weights[k] = counts[k];
  }
  encode_metric_points(h.colours.data(), keys.size(), space, h.points.data());
  return h;
}

}  // namespace vantolin::core
