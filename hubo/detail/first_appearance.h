// Numbering by first appearance through an open-addressed hash table: the writer's vertex
// merging and the rebuild's position groups need it.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hubo::detail {

// How many keys ahead a caller prefetches; 16 covers a miss on the machines this was tried on.
inline constexpr size_t kPrefetchAhead = 16;

inline uint64_t mix64(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

inline uint64_t hash_bytes(const uint8_t* p, size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = mix64(h ^ w) + 0x9E3779B97F4A7C15ull;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  return mix64(h ^ tail);
}

// Holds at most `capacity` keys, sized once: every caller knows its bound (a vertex count),
// and 8-byte slots keep the table small enough to stay in cache longer.
class FirstAppearance {
 public:
  explicit FirstAppearance(size_t capacity) {
    size_t slots = 16;
    while (slots < 2 * capacity) slots *= 2;
    slots_.assign(slots, Slot{});
    capacity_ = capacity;
  }

  // Lookups land anywhere in the table; a caller that knows its next hashes asks for their
  // slots ahead, so the misses overlap.
  void prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }

  // The value stored with an equal key (`equal(stored_value)` is true), or `value`, which
  // is stored for the key.
  template <class Equal>
  uint32_t find_or_add(uint64_t hash, uint32_t value, Equal&& equal) {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.value_plus_one == 0) {
        assert(size_ < capacity_);
        ++size_;
        s = Slot{tag, value + 1};
        return value;
      }
      if (s.tag == tag && equal(s.value_plus_one - 1)) return s.value_plus_one - 1;
    }
  }

 private:
  struct Slot {
    uint32_t tag = 0;
    uint32_t value_plus_one = 0;  // 0 is an empty slot
  };

  std::vector<Slot> slots_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

}  // namespace hubo::detail
