// Test support: a writer of packed-tides blobs field by field (exact or damaged bytes), and
// readable printing of keys.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

#include "ferrowind/tides.h"

namespace ferrowind::testing {

using Bytes = std::vector<uint8_t>;

struct BlobBuilder {
  Bytes bytes;

  BlobBuilder& u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  BlobBuilder& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  BlobBuilder& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  BlobBuilder& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
  BlobBuilder& raw(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  BlobBuilder& raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  BlobBuilder& strings(std::initializer_list<std::string_view> list) {
    u32(uint32_t(list.size()));
    for (std::string_view s : list) {
      u16(uint16_t(s.size()));
      bytes.insert(bytes.end(), s.begin(), s.end());
    }
    return *this;
  }
  // A tide's header up to and including its channel count.
  BlobBuilder& tide(uint32_t name, float rate, uint32_t channels, uint8_t flags = 0) {
    return u32(name).f32(rate).f32(1).raw({flags, 0, 0, 0}).u32(channels);
  }
  // A channel's fields up to and including its key count.
  BlobBuilder& channel(uint32_t target, uint32_t property, uint8_t kind, uint8_t blend, uint8_t bits, uint8_t ease_mode,
                       uint32_t times, uint32_t keys) {
    return u32(target).u32(property).raw({kind, blend, bits, ease_mode}).u32(times).u32(keys);
  }
};

}  // namespace ferrowind::testing

namespace ferrowind {

inline void PrintTo(const TideKey& key, std::ostream* os) {
  *os << key_value_text(key.value) << " at " << key.time << " ease " << int(key.ease);
}

}  // namespace ferrowind
