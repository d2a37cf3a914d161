// The little-endian primitives a QESH file is written with, its fixed-point encoders and the
// attribute and clip records. An encoder that cannot represent a value throws a `Refusal`.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "qesh/binio/refusal.h"
#include "qesh/model.h"

namespace qesh::binio {

class ByteWriter {
 public:
  explicit ByteWriter(std::size_t reserve) { out_.reserve(reserve); }

  // n new bytes at the end, to be filled by the caller.
  std::uint8_t* grow(std::size_t n) {
    out_.resize(out_.size() + n);
    return out_.data() + out_.size() - n;
  }
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v) { put16(grow(2), v); }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void u32(std::uint32_t v) { put32(grow(4), v); }
  // 16-bit values in order, copied as they are on a little-endian host.
  template <class T>
  void u16s(std::span<const T> values) {
    static_assert(sizeof(T) == 2);
    if (values.empty()) return;
    std::uint8_t* at = grow(2 * values.size());
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, values.data(), 2 * values.size());
    } else {
      for (std::size_t i = 0; i < values.size(); ++i) put16(at + 2 * i, std::uint16_t(values[i]));
    }
  }
  void append(const std::uint8_t* bytes, std::size_t n) { out_.insert(out_.end(), bytes, bytes + n); }
  // Zero bytes until the output length is a multiple of four.
  void pad() { out_.resize((out_.size() + 3) / 4 * 4, 0); }

  static void put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
  }
  static void put32(std::uint8_t* at, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) at[b] = std::uint8_t(v >> (8 * b));
  }

  // The low byte of each UTF-16 unit of a four-unit text.
  void writeMagic(std::u16string_view text);
  // u32 byte length, the bytes, pad.
  void writeString(std::string_view text);
  void componentI16(double value, double scale, std::string_view name);
  void positionI16(double x, double y, double z);
  void uvI16(double u, double v);
  void lengthU16Fixed(double metres);
  void quatI16(const std::array<double, 4>& q);
  void normalOct(double x, double y, double z);
  // Name, type tag, and the payload for `elements` elements of the attribute's domain.
  void writeAttributeData(const QeshAttribute& attribute, std::size_t elements);
  void writeClips(std::span<const QeshClip> clips);

  std::size_t size() const { return out_.size(); }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

}  // namespace qesh::binio
