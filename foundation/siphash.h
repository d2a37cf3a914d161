// SipHash-1-3 and SipHash-2-4 (Aumasson and Bernstein, "SipHash: a fast short-input PRF", 2012),
// fed piece by piece: the change keys that decide when a workspace computes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantolin::core {

// A SipHash state over the bytes written so far; `Rounds` compression and `Final` finalisation
// rounds.
template <int Rounds, int Final>
class SipHasher {
 public:
  explicit SipHasher(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view bytes);
  void write_u8(std::uint8_t value);
  void write_u64(std::uint64_t value);  // little-endian
  // The hash of everything written; the state stays as it is.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t block);

  std::uint64_t v_[4];
  std::uint64_t tail_ = 0;  // bytes not yet making a whole block, first byte lowest
  std::size_t tail_bytes_ = 0;
  std::uint64_t length_ = 0;
};

using SipHasher13 = SipHasher<1, 3>;
using SipHasher24 = SipHasher<2, 4>;

extern template class SipHasher<1, 3>;
extern template class SipHasher<2, 4>;

}  // namespace vantolin::core
