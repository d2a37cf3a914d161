// The reader's bounded cursor: every read stops at the end of the current section, and the
// first failure sticks, so a run of reads is checked once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"

namespace hubo::detail {

class SectionCursor {
 public:
  // Reads [begin, end) of the file; positions in messages are file offsets.
  SectionCursor(std::span<const uint8_t> file, size_t begin, size_t end, std::string context)
      : file_(file), pos_(begin), end_(end), context_(std::move(context)) {}

  void set_context(std::string context) { context_ = std::move(context); }
  const std::string& context() const { return context_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return end_ - pos_; }

  bool ok() const { return !failed_; }
  vantolin::core::Failure failure() const { return {error_}; }
  // Records a failure of the caller's own; the first failure is kept.
  void fail(std::string message);

  // After a failure every read returns zeros and reads nothing.
  uint8_t read_u8();
  uint16_t read_u16();
  uint32_t read_u32();
  int32_t read_i32();
  uint64_t read_u64();
  float read_f32();
  std::array<float, 3> read_vec3() { return read_floats<3>(); }
  std::array<float, 4> read_vec4() { return read_floats<4>(); }
  std::array<float, 16> read_mat4() { return read_floats<16>(); }
  // n is counted in 64 bits, so a claimed size never wraps; empty on failure.
  std::span<const uint8_t> take_bytes(uint64_t n);
  // Zero bytes up to the next multiple of 4 of the file offset.
  void skip_padding();
  void expect_end();
  // `count` values of `width` bits (8 or 16), 8-bit values widened.
  std::vector<uint16_t> read_stream_values(uint64_t count, unsigned width);

 private:
  template <size_t N>
  std::array<float, N> read_floats() {
    std::array<float, N> out{};
    for (float& f : out) f = read_f32();
    return out;
  }
  bool short_read(uint64_t wanted);

  std::span<const uint8_t> file_;
  size_t pos_;
  size_t end_;
  std::string context_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace hubo::detail
