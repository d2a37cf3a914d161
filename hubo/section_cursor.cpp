// The bounded section cursor of the HUBO reader and its located messages.
#include "hubo/detail/section_cursor.h"

#include <bit>

#include "hubo/detail/le_bytes.h"

namespace hubo::detail {

// Reads little-endian values from a bounded part of a file and remembers only the first failure.
// Every read passes through take_bytes, which asks short_read before moving the position. After a
// failure reads return zeros or nothing and the position stays put, so a caller can read several
// fields and check once.
void SectionCursor::fail(std::string message) {
  if (failed_) return;
  failed_ = true;
  error_ = std::move(message);
}

bool SectionCursor::short_read(uint64_t wanted) {
  if (failed_) return true;
  // Comparing with what remains, rather than adding to the position, keeps a huge `wanted` from
  // overflowing.
  if (wanted <= remaining()) return false;
  fail(context_ + ": wanted " + std::to_string(wanted) + " byte(s) at offset " + std::to_string(pos_) + ", only " +
       std::to_string(remaining()) + " remain");
  return true;
}

std::span<const uint8_t> SectionCursor::take_bytes(uint64_t n) {
  // An empty result means failure only when n is above 0.
  if (short_read(n)) return {};
  const auto out = file_.subspan(pos_, static_cast<size_t>(n));
  pos_ += static_cast<size_t>(n);
  return out;
}

uint8_t SectionCursor::read_u8() {
  const auto b = take_bytes(1);
  return b.empty() ? 0 : b[0];
}

uint16_t SectionCursor::read_u16() {
  const auto b = take_bytes(2);
  return b.empty() ? 0 : le16(b.data());
}

uint32_t SectionCursor::read_u32() {
  const auto b = take_bytes(4);
  return b.empty() ? 0 : le32(b.data());
}

int32_t SectionCursor::read_i32() { return static_cast<int32_t>(read_u32()); }

uint64_t SectionCursor::read_u64() {
  const auto b = take_bytes(8);
  return b.empty() ? 0 : le64(b.data());
}

float SectionCursor::read_f32() { return std::bit_cast<float>(read_u32()); }

void SectionCursor::skip_padding() {
  // Alignment counts from the start of the file: from 13, bytes 13 to 15 are read. The failure
  // test ends the loop, since a failed read doesn't advance.
  while (!failed_ && pos_ % 4 != 0) {
    const size_t at = pos_;
    if (read_u8() != 0) fail(context_ + ": padding at offset " + std::to_string(at) + " is not zero");
  }
}

void SectionCursor::expect_end() {
  if (!failed_ && pos_ != end_) fail(context_ + ": " + std::to_string(remaining()) + " byte(s) after its end");
}

std::vector<uint16_t> SectionCursor::read_stream_values(uint64_t count, unsigned width) {
  uint64_t bits = 0;
  if (__builtin_mul_overflow(count, uint64_t{width}, &bits)) {
    fail(context_ + ": too large");
    return {};
  }
  const auto bytes = take_bytes(bits / 8);
  if (failed_) return {};
  // Allocated only after the bytes were found to exist, so a false count can't request a huge
  // vector.
  std::vector<uint16_t> values(static_cast<size_t>(count));
  if (width == 8) {
    for (size_t i = 0; i < values.size(); ++i) values[i] = bytes[i];
  } else {
    for (size_t i = 0; i < values.size(); ++i) values[i] = le16(bytes.data() + 2 * i);
  }
  return values;
}

}  // namespace hubo::detail
