// The primitives of the compact binary form: LEB128 numbers, byte strings, texts.
#include "vantolin-ui/workers/byte_form.h"

#include "foundation/utf8.h"

namespace vantolin::ui {

namespace {

bool is_valid_utf8(std::span<const std::uint8_t> s) {
  return core::is_valid_utf8(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

}  // namespace

void ByteWriter::write_unsigned(std::uint64_t value) {
  while (value >= 0x80) {
    out_.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out_.push_back(static_cast<std::uint8_t>(value));
}

void ByteWriter::write_bytes(std::span<const std::uint8_t> bytes) {
  write_unsigned(bytes.size());
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::write_text(std::string_view text) {
  write_unsigned(text.size());
  out_.insert(out_.end(), text.begin(), text.end());
}

void ByteReader::fail(std::string reason) {
  if (failed_) return;
  failed_ = true;
  error_ = std::move(reason);
}

std::uint8_t ByteReader::read_byte() {
  if (failed_) return 0;
  if (pos_ >= in_.size()) {
    fail("the message ends inside a value");
    return 0;
  }
  return in_[pos_++];
}

std::uint64_t ByteReader::read_unsigned(int bits) {
  // A number of `bits` bits takes at most ceil(bits / 7) bytes, and the last of
  // them may only carry the bits that are left.
  const int max_bytes = (bits + 6) / 7;
  const int last_bits = bits - 7 * (max_bytes - 1);
  std::uint64_t value = 0;
  for (int i = 0; i < max_bytes; ++i) {
    std::uint8_t b = read_byte();
    if (failed_) return 0;
    if (i == max_bytes - 1 && b >= (1u << last_bits)) {
      fail("a number does not fit in " + std::to_string(bits) + " bits");
      return 0;
    }
    value |= std::uint64_t{b & 0x7Fu} << (7 * i);
    if ((b & 0x80) == 0) return value;
  }
  return value;  // not reached: the last byte never has its high bit set here
}

std::span<const std::uint8_t> ByteReader::read_span(std::uint64_t count) {
  if (failed_) return {};
  if (count > in_.size() - pos_) {
    fail("the message ends inside a value");
    return {};
  }
  auto out = in_.subspan(pos_, static_cast<std::size_t>(count));
  pos_ += static_cast<std::size_t>(count);
  return out;
}

std::uint64_t ByteReader::read_count() {
  std::uint64_t count = read_unsigned(64);
  if (failed_) return 0;
  if (count > in_.size() - pos_) {
    fail("the message ends inside a value");
    return 0;
  }
  return count;
}

std::string ByteReader::read_text() {
  std::uint64_t length = read_count();
  auto bytes = read_span(length);
  if (failed_) return {};
  if (!is_valid_utf8(bytes)) {
    fail("a text is not valid UTF-8");
    return {};
  }
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace vantolin::ui
