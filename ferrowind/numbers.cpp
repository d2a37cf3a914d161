// A key's list of numbers: the parts that spill past four.
#include <algorithm>
#include <vector>

#include "ferrowind/tides.h"

namespace ferrowind {

void Numbers::assign_spilled(std::span<const float> values) {
  // Copy first: `values` may point into this list.
  auto fresh = std::make_unique<float[]>(values.size());
  std::copy(values.begin(), values.end(), fresh.get());
  spill_ = std::move(fresh);
  size_ = static_cast<uint32_t>(values.size());
}

void Numbers::resize(size_t count) {
  std::vector<float> values(begin(), end());
  values.resize(count);
  assign(values);
}

bool operator==(const Numbers& a, const Numbers& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace ferrowind
