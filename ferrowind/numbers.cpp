// A key's list of numbers, inline up to four.
#include <algorithm>

#include "ferrowind/tides.h"

namespace ferrowind {

Numbers::Numbers(std::span<const float> values) { assign(values); }

Numbers::Numbers(const Numbers& other) { assign(other.view()); }

Numbers& Numbers::operator=(const Numbers& other) {
  if (this != &other) assign(other.view());
  return *this;
}

Numbers::Numbers(Numbers&& other) noexcept
    : size_(other.size_), inline_(other.inline_), spill_(std::move(other.spill_)) {
  other.size_ = 0;
}

Numbers& Numbers::operator=(Numbers&& other) noexcept {
  if (this != &other) {
    size_ = other.size_;
    inline_ = other.inline_;
    spill_ = std::move(other.spill_);
    other.size_ = 0;
  }
  return *this;
}

void Numbers::assign(std::span<const float> values) {
  // Copy first: `values` may point into this list.
  if (values.size() > kInline) {
    auto fresh = std::make_unique<float[]>(values.size());
    std::copy(values.begin(), values.end(), fresh.get());
    spill_ = std::move(fresh);
  } else {
    std::array<float, kInline> fresh{};
    std::copy(values.begin(), values.end(), fresh.begin());
    inline_ = fresh;
    spill_.reset();
  }
  size_ = static_cast<uint32_t>(values.size());
}

bool operator==(const Numbers& a, const Numbers& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace ferrowind
