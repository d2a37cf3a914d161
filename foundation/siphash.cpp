// SipHash with any number of compression and finalisation rounds.
#include "foundation/siphash.h"

#include <bit>

namespace vantolin::core {

namespace {

// Hashes a byte stream in little-endian blocks of eight bytes. The writers gather loose bytes in a
// tail and mix each full block into four words of state; finish closes a copy with the tail and
// the length, so writing can go on afterwards. How the bytes are divided among calls does not
// change the hash.
inline void sip_round(std::uint64_t (&v)[4]) {
  v[0] += v[1];
  v[1] = std::rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = std::rotl(v[0], 32);
  v[2] += v[3];
  v[3] = std::rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = std::rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = std::rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = std::rotl(v[2], 32);
}

}  // namespace

template <int Rounds, int Final>
SipHasher<Rounds, Final>::SipHasher(std::uint64_t k0, std::uint64_t k1)
    : v_{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
         k1 ^ 0x7465646279746573ull} {}

template <int Rounds, int Final>
void SipHasher<Rounds, Final>::compress(std::uint64_t block) {
  v_[3] ^= block;
  for (int i = 0; i < Rounds; ++i) sip_round(v_);
  v_[0] ^= block;
}

template <int Rounds, int Final>
void SipHasher<Rounds, Final>::write_u8(std::uint8_t value) {
  // The first byte lands lowest: with three bytes held, the next is shifted by 24. The tail never
  // holds eight between calls, so the shift stays below 64.
  tail_ |= std::uint64_t{value} << (8 * tail_bytes_);
  ++length_;
  if (++tail_bytes_ == 8) {
    compress(tail_);
    tail_ = 0;
    tail_bytes_ = 0;
  }
}

template <int Rounds, int Final>
void SipHasher<Rounds, Final>::write(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && tail_bytes_ != 0) write_u8(bytes[at++]);
  // By now either the tail is empty or the input is used up, so whole blocks can bypass the tail
  // without changing the byte order.
  for (; bytes.size() - at >= 8; at += 8) {
    std::uint64_t block = 0;
    for (int i = 7; i >= 0; --i) block = (block << 8) | bytes[at + static_cast<std::size_t>(i)];
    compress(block);
    length_ += 8;
  }
  while (at < bytes.size()) write_u8(bytes[at++]);
}

template <int Rounds, int Final>
void SipHasher<Rounds, Final>::write(std::string_view bytes) {
  write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

template <int Rounds, int Final>
void SipHasher<Rounds, Final>::write_u64(std::uint64_t value) {
  // On a block boundary the value already is the block that eight single bytes, lowest first,
  // would build.
  if (tail_bytes_ == 0) {
    compress(value);
    length_ += 8;
    return;
  }
  for (int i = 0; i < 8; ++i) write_u8(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <int Rounds, int Final>
std::uint64_t SipHasher<Rounds, Final>::finish() const {
  SipHasher copy = *this;
  // The shift keeps only the length's low byte, and a tail of at most seven bytes leaves that top
  // byte free.
  const std::uint64_t last = (length_ << 56) | tail_;
  copy.compress(last);
  copy.v_[2] ^= 0xff;
  for (int i = 0; i < Final; ++i) sip_round(copy.v_);
  return copy.v_[0] ^ copy.v_[1] ^ copy.v_[2] ^ copy.v_[3];
}

template class SipHasher<1, 3>;
template class SipHasher<2, 4>;

}  // namespace vantolin::core
