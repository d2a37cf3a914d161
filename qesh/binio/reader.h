// Little-endian primitives of a QESH file read from memory, each checked against the bytes
// left, and the attribute payloads by type tag. A failed read throws a `Refusal`.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "qesh/binio/refusal.h"
#include "qesh/model.h"

namespace qesh::binio {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

  std::uint8_t u8() {
    need(1);
    return bytes_[pos_++];
  }
  std::uint16_t u16() {
    need(2);
    const std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  // Reads the caller has checked for with `need_each` or `remaining`.
  std::uint16_t u16_unchecked() {
    const std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  std::uint8_t u8_unchecked() { return bytes_[pos_++]; }
  std::uint32_t u32() {
    need(4);
    const std::uint32_t v = load_u32(pos_);
    pos_ += 4;
    return v;
  }
  std::span<const std::uint8_t> bytes(std::size_t n) {
    need(n);
    pos_ += n;
    return bytes_.subspan(pos_ - n, n);
  }
  // The zero to three bytes up to the next multiple of four; they are skipped unread.
  void pad() {
    if (const std::size_t over = pos_ % 4) bytes(4 - over);
  }
  // u32 length, UTF-8 bytes without a leading EF BB BF, pad.
  std::string string();
  std::array<std::int16_t, 3> position_raw() { return {i16(), i16(), i16()}; }
  std::array<std::int16_t, 4> quaternion_raw() { return {i16(), i16(), i16(), i16()}; }

  // Of `count` records of at least `least_bytes` each, how many the bytes left can hold: what
  // a list may reserve before it is read.
  std::size_t fit(std::size_t count, std::size_t least_bytes) const {
    return std::min(count, remaining() / least_bytes);
  }

  // `count` reads of `each` bytes are about to follow with no check between them: refuses
  // now, exactly as the first of them that runs past the end would.
  void need_each(std::size_t count, std::size_t each) {
    if (count > remaining() / each) past_end_at(pos_ + remaining() / each * each, each);
  }
  // Unchecked little-endian loads at a position; callers have checked with `need_each`.
  std::uint32_t load_u32(std::size_t at) const {
    return std::uint32_t(bytes_[at]) | std::uint32_t(bytes_[at + 1]) << 8 | std::uint32_t(bytes_[at + 2]) << 16 |
           std::uint32_t(bytes_[at + 3]) << 24;
  }
  std::int16_t load_i16(std::size_t at) const { return static_cast<std::int16_t>(bytes_[at] | bytes_[at + 1] << 8); }
  const std::uint8_t* at(std::size_t offset) const { return bytes_.data() + offset; }
  void skip(std::size_t n) { pos_ += n; }

 private:
  void need(std::size_t n) {
    if (n > remaining()) past_end_at(pos_, n);
  }
  [[noreturn]] void past_end_at(std::size_t at, std::size_t wanted) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// The payload of one attribute of a known tag with `elements` elements, as its storage holds it.
QeshAttribute read_attribute_payload(ByteReader& in, std::string name, std::uint32_t tag, std::size_t elements);

}  // namespace qesh::binio
