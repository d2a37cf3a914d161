// The compact binary form of plain-data records that worker messages travel in.
//
// Unsigned integers are LEB128, booleans one byte, optional values and variants a
// tag first, byte strings and texts their length first, lists their count first,
// 32-bit floats 4 bytes little-endian, records their fields in order with nothing
// between. A record takes part by an ADL-found `fields(ar, record)` that passes its
// fields to `ar(...)` in order; the same function serves writing and reading, and
// may check a field while reading (`if constexpr (Ar::reading) ... ar.fail(...)`).
#pragma once

#include "foundation/result.h"

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vantolin::ui {

using ByteMessage = std::vector<std::uint8_t>;

namespace byte_form_detail {

template <class T>
inline constexpr bool is_unsigned_int = std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> ||
                                        std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>;

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class T>
struct is_variant : std::false_type {};
template <class... Ts>
struct is_variant<std::variant<Ts...>> : std::true_type {};

template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<core::Result<T>> : std::true_type {};

}  // namespace byte_form_detail

// Appends values to a fresh growable buffer. Writing cannot fail.
class ByteWriter {
 public:
  static constexpr bool reading = false;

  template <class... T>
  void operator()(const T&... values) {
    (write(values), ...);
  }

  void write_unsigned(std::uint64_t value);
  void write_bytes(std::span<const std::uint8_t> bytes);
  void write_text(std::string_view text);

  const ByteMessage& bytes() const { return out_; }
  ByteMessage take() { return std::move(out_); }

 private:
  template <class T>
  void write(const T& value);

  ByteMessage out_;
};

// Reads values from the start of a message. The first failure sticks: later reads
// do nothing and the message counts as undecodable.
class ByteReader {
 public:
  static constexpr bool reading = true;

  explicit ByteReader(std::span<const std::uint8_t> message) : in_(message) {}

  template <class... T>
  void operator()(T&... values) {
    (read(values), ...);
  }

  // Marks the message as undecodable (the first reason is kept).
  void fail(std::string reason);
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

  // An unsigned LEB128 number of `bits` bits (8, 16, 32 or 64).
  std::uint64_t read_unsigned(int bits);
  std::uint8_t read_byte();
  // `count` raw bytes; fails (without allocating) when fewer remain.
  std::span<const std::uint8_t> read_span(std::uint64_t count);
  // A length or element count: fails when the rest of the message cannot hold it.
  std::uint64_t read_count();
  std::string read_text();

 private:
  template <class T>
  void read(T& value);

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::string error_;
};

template <class T>
void ByteWriter::write(const T& value) {
  using namespace byte_form_detail;
  if constexpr (std::is_same_v<T, bool>) {
    out_.push_back(value ? 1 : 0);
  } else if constexpr (is_unsigned_int<T>) {
    write_unsigned(value);
  } else if constexpr (std::is_same_v<T, float>) {
    auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  } else if constexpr (std::is_same_v<T, std::string>) {
    write_text(value);
  } else if constexpr (std::is_same_v<T, ByteMessage>) {
    write_bytes(value);
  } else if constexpr (is_optional<T>::value) {
    out_.push_back(value ? 1 : 0);
    if (value) write(*value);
  } else if constexpr (is_vector<T>::value) {
    write_unsigned(value.size());
    for (const auto& element : value) write(element);
  } else if constexpr (is_variant<T>::value) {
    write_unsigned(value.index());
    std::visit([this](const auto& alternative) { write(alternative); }, value);
  } else if constexpr (is_result<T>::value) {
    write_unsigned(value.ok() ? 0 : 1);
    if (value.ok()) {
      write(value.value());
    } else {
      write_text(value.error());
    }
  } else {
    // A record: `fields` only reads its fields while writing.
    fields(*this, const_cast<T&>(value));
  }
}

namespace byte_form_detail {

template <class Variant, std::size_t I = 0>
void read_alternative(ByteReader& reader, Variant& value, std::uint64_t index) {
  if constexpr (I < std::variant_size_v<Variant>) {
    if (index == I) {
      std::variant_alternative_t<I, Variant> alternative{};
      reader(alternative);
      value = std::move(alternative);
    } else {
      read_alternative<Variant, I + 1>(reader, value, index);
    }
  }
}

}  // namespace byte_form_detail

template <class T>
void ByteReader::read(T& value) {
  using namespace byte_form_detail;
  if (failed_) return;
  if constexpr (std::is_same_v<T, bool>) {
    std::uint8_t b = read_byte();
    if (failed_) return;
    if (b > 1) return fail("a boolean byte is " + std::to_string(b));
    value = b == 1;
  } else if constexpr (is_unsigned_int<T>) {
    value = static_cast<T>(read_unsigned(static_cast<int>(8 * sizeof(T))));
  } else if constexpr (std::is_same_v<T, float>) {
    auto bytes = read_span(4);
    if (failed_) return;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t{bytes[i]} << (8 * i);
    value = std::bit_cast<float>(bits);
  } else if constexpr (std::is_same_v<T, std::string>) {
    value = read_text();
  } else if constexpr (std::is_same_v<T, ByteMessage>) {
    std::uint64_t length = read_count();
    auto bytes = read_span(length);
    if (failed_) return;
    value.assign(bytes.begin(), bytes.end());
  } else if constexpr (is_optional<T>::value) {
    std::uint8_t tag = read_byte();
    if (failed_) return;
    if (tag > 1) return fail("an optional-value tag is " + std::to_string(tag));
    if (tag == 0) {
      value.reset();
    } else {
      typename T::value_type inner{};
      read(inner);
      value = std::move(inner);
    }
  } else if constexpr (is_vector<T>::value) {
    // Every element takes at least one byte, so the count is bounded by the message.
    std::uint64_t count = read_count();
    value.clear();
    for (std::uint64_t i = 0; i < count && !failed_; ++i) {
      typename T::value_type element{};
      read(element);
      value.push_back(std::move(element));
    }
  } else if constexpr (is_variant<T>::value) {
    std::uint64_t index = read_unsigned(32);
    if (failed_) return;
    if (index >= std::variant_size_v<T>) {
      return fail("variant index " + std::to_string(index) + " is not one of " +
                  std::to_string(std::variant_size_v<T>));
    }
    read_alternative(*this, value, index);
  } else if constexpr (is_result<T>::value) {
    std::uint64_t index = read_unsigned(32);
    if (failed_) return;
    if (index == 0) {
      typename T::value_type inner{};
      read(inner);
      if (!failed_) value = std::move(inner);
    } else if (index == 1) {
      std::string text = read_text();
      if (!failed_) value = core::fail(std::move(text));
    } else {
      fail("outcome index " + std::to_string(index) + " is not one of 2");
    }
  } else {
    fields(*this, value);
  }
}

// One record as one message.
template <class T>
ByteMessage encode_message(const T& record) {
  ByteWriter writer;
  writer(record);
  return writer.take();
}

// One record read from the start of a message; bytes after its end are not looked at.
template <class T>
core::Result<T> decode_message(std::span<const std::uint8_t> message) {
  static_assert(std::is_default_constructible_v<T>, "a decoded record starts from its default");
  ByteReader reader(message);
  T record{};
  reader(record);
  if (reader.failed()) return core::fail(reader.error());
  return record;
}

}  // namespace vantolin::ui
