// The few source rows an output row reads, kept in slots while the output rows come by in order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vantolin::core::detail {

// Each row is made once per stay in the ring; a row leaves only for one the current output row
// needs and it does not.
class RowRing {
 public:
  // `slots` must be at least the number of distinct rows any one output row reads.
  RowRing(std::size_t slots, std::size_t row_floats, std::uint64_t rows)
      : slots_(std::max<std::size_t>(slots, 1)),
        row_floats_(row_floats),
        store_(slots_ * row_floats),
        ptr_(slots_, nullptr),
        held_(slots_, kNone),
        slot_of_(rows, slots_),
        wanted_by_(rows, kNone) {}

  // Makes every row of index[0 .. count) that is not held: make(r, slot) returns the row's values,
  // written into slot (room for row_floats) or held elsewhere.
  template <class Make>
  void gather(const std::uint64_t* index, std::size_t count, std::uint64_t v, Make&& make) {
    for (std::size_t t = 0; t < count; ++t) wanted_by_[index[t]] = v;
    for (std::size_t t = 0; t < count; ++t) {
      const std::uint64_t r = index[t];
      if (slot_of_[r] != slots_) continue;
      while (held_[hand_] != kNone && wanted_by_[held_[hand_]] == v) hand_ = (hand_ + 1) % slots_;
      if (held_[hand_] != kNone) slot_of_[held_[hand_]] = slots_;
      held_[hand_] = r;
      slot_of_[r] = hand_;
      ptr_[hand_] = make(r, store_.data() + hand_ * row_floats_);
      hand_ = (hand_ + 1) % slots_;
    }
  }

  // A row gathered for the current output row.
  const float* row(std::uint64_t r) const { return ptr_[slot_of_[r]]; }

 private:
  static constexpr std::uint64_t kNone = UINT64_MAX;
  std::size_t slots_, row_floats_;
  std::vector<float> store_;
  std::vector<const float*> ptr_;
  std::vector<std::uint64_t> held_;       // the row in each slot
  std::vector<std::size_t> slot_of_;      // the slot of each row, slots_ for none
  std::vector<std::uint64_t> wanted_by_;  // the last output row that needs each row
  std::size_t hand_ = 0;
};

}  // namespace vantolin::core::detail
