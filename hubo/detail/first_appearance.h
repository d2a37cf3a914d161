// Numbering by first appearance through an open-addressed hash table: the writer's vertex
// merging and the rebuild's position groups and new vertices all need it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hubo::detail {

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

class FirstAppearance {
 public:
  explicit FirstAppearance(size_t expected = 0) {
    size_t capacity = 16;
    while (capacity < expected + expected / 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
  }

  // The value stored with an equal key (`equal(stored_value)` is true), or `value`, which
  // is stored for the key.
  template <class Equal>
  uint32_t find_or_add(uint64_t hash, uint32_t value, Equal&& equal) {
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) {
        s = Slot{hash, value, true};
        if (++size_ * 4 > slots_.size() * 3) grow();
        return value;
      }
      if (s.hash == hash && equal(s.value)) return s.value;
    }
  }

  size_t size() const { return size_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t value = 0;
    bool used = false;
  };

  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (!s.used) continue;
      size_t i = s.hash & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace hubo::detail
