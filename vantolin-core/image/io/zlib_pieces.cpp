// Pieces compressed by libdeflate, which only writes whole streams: each but the last has the final
// flag of its last block cleared and an empty stored block after it, so the next starts on a byte.
#include "vantolin-core/image/io/zlib_pieces.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <stdexcept>

#include "foundation/parallel.h"

namespace vantolin::core {
namespace {

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

// A null from libdeflate, for lack of memory or an effort outside its levels, becomes
// std::bad_alloc, so callers need no check of their own.
Compressor compressor(int effort) {
  Compressor z(libdeflate_alloc_compressor(effort), &libdeflate_free_compressor);
  if (!z) throw std::bad_alloc();
  return z;
}

[[noreturn]] void broken() { throw std::runtime_error("zlib_compress_in_pieces: libdeflate wrote a broken stream"); }

struct BitReader {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;  // in bits

  // Deflate fills each byte from its lowest bit: stream bit 10 is bit 2 of byte 1.
  unsigned bit() {
    if (pos >= data.size() * 8) broken();
    const unsigned b = (data[pos >> 3] >> (pos & 7)) & 1u;
    ++pos;
    return b;
  }
  // The first bit read is the lowest of the number; n = 0 reads nothing and gives 0.
  unsigned bits(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) v |= bit() << i;
    return v;
  }
};

// A canonical Huffman code read one bit at a time: enough to step over the symbols.
class Huffman {
 public:
  // Sorts the symbols by code length and then by value, the order in which canonical codes are
  // handed out, so counts and order suffice and no code is stored. Lengths must be 0–15, with 0
  // for an unused symbol, and n at most 320.
  Huffman(const std::uint8_t* lengths, int n) {
    for (int s = 0; s < n; ++s) ++count_[lengths[s]];
    count_[0] = 0;
    std::array<int, 16> next{};
    for (int len = 1; len < 15; ++len) next[len + 1] = next[len] + count_[len];
    for (int s = 0; s < n; ++s)
      if (lengths[s] != 0) symbol_[next[lengths[s]]++] = static_cast<std::uint16_t>(s);
  }

  // At each length, `first` is the lowest code and `index` the place of its symbol in symbol_.
  // With lengths 1, 2, 2 and the bits 1, 1: code 1 is not below the single one-bit code, so index
  // becomes 1 and first 2; code 3 is then 1 past first, giving symbol_[2].
  int decode(BitReader& in) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; ++len) {
      code |= static_cast<int>(in.bit());
      if (code - first < count_[len]) return symbol_[index + code - first];
      index += count_[len];
      first = (first + count_[len]) << 1;
      code <<= 1;
    }
    broken();
  }

 private:
  std::array<int, 16> count_{};
  std::array<std::uint16_t, 320> symbol_{};
};

// Returns just after the end-of-block symbol 256, with the reader on the next block's first bit.
void skip_symbols(BitReader& in, const Huffman& lit, const Huffman& dist) {
  for (;;) {
    const int sym = lit.decode(in);
    if (sym < 256) continue;
    if (sym == 256) return;
    const int i = sym - 257;
    if (i > 28) broken();
    // The extra length bits must be stepped over too: symbol 265 has i = 8 and one bit, 284 has i
    // = 27 and five, 285 has none.
    in.bits(i < 8 || i == 28 ? 0 : i / 4 - 1);
    const int d = dist.decode(in);
    if (d > 29) broken();
    // Distance codes 0–3 have no extra bits; code 29 has 29 / 2 - 1 = 13.
    in.bits(d < 4 ? 0 : d / 2 - 1);
  }
}

void skip_dynamic_block(BitReader& in) {
  const int nlit = static_cast<int>(in.bits(5)) + 257;
  const int ndist = static_cast<int>(in.bits(5)) + 1;
  const int ncode = static_cast<int>(in.bits(4)) + 4;
  static constexpr std::array<int, 19> kOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::array<std::uint8_t, 19> code_lengths{};
  for (int i = 0; i < ncode; ++i) code_lengths[kOrder[i]] = static_cast<std::uint8_t>(in.bits(3));
  const Huffman lengths_code(code_lengths.data(), 19);
  // Both tables are read into one array because a repeat may run from the literal lengths into the
  // distance lengths. 320 is the largest total, 288 + 32.
  std::array<std::uint8_t, 320> lengths{};
  for (int i = 0; i < nlit + ndist;) {
    const int sym = lengths_code.decode(in);
    if (sym < 16) {
      lengths[i++] = static_cast<std::uint8_t>(sym);
      continue;
    }
    if (sym == 16 && i == 0) broken();
    const std::uint8_t value = sym == 16 ? lengths[i - 1] : 0;
    const int repeat = sym == 16 ? 3 + in.bits(2) : sym == 17 ? 3 + in.bits(3) : 11 + in.bits(7);
    // Tested before the fill, which could otherwise write past the array.
    if (i + repeat > nlit + ndist) broken();
    std::fill_n(lengths.begin() + i, repeat, value);
    i += repeat;
  }
  skip_symbols(in, Huffman(lengths.data(), nlit), Huffman(lengths.data() + nlit, ndist));
}

struct FinalBlock {
  std::size_t header;  // the bit holding its final flag
  std::size_t end;     // the bit after the stream
};

// Blocks record no compressed length, apart from stored ones, so the last header can be found only
// by decoding the blocks before it.
FinalBlock final_block(std::span<const std::uint8_t> stream) {
  BitReader in{stream};
  for (;;) {
    const std::size_t header = in.pos;
    const bool final = in.bit() != 0;
    const unsigned type = in.bits(2);
    if (type == 0) {
      // A stored block's length starts on the next byte boundary, followed by its complement as a
      // check.
      in.pos = (in.pos + 7) & ~std::size_t{7};
      const unsigned len = in.bits(16);
      if ((in.bits(16) ^ len) != 0xFFFF) broken();
      // The content is jumped over rather than read, so bit() cannot notice an overrun and the
      // next line has to.
      in.pos += std::size_t{len} * 8;
      if (in.pos > stream.size() * 8) broken();
    } else if (type == 1) {
      // The fixed code is not in the stream; these are the lengths the deflate format lays down.
      std::array<std::uint8_t, 288> lit{};
      std::fill_n(lit.begin(), 144, 8);
      std::fill_n(lit.begin() + 144, 112, 9);
      std::fill_n(lit.begin() + 256, 24, 7);
      std::fill_n(lit.begin() + 280, 8, 8);
      std::array<std::uint8_t, 30> dist{};
      dist.fill(5);
      skip_symbols(in, Huffman(lit.data(), 288), Huffman(dist.data(), 30));
    } else if (type == 2) {
      skip_dynamic_block(in);
    } else {
      broken();
    }
    if (final) return {header, in.pos};
  }
}

// The raw deflate stream of `raw`; unless `last`, it ends on a byte boundary without a final block.
std::vector<std::uint8_t> piece(std::span<const std::uint8_t> raw, int effort, bool last) {
  // A libdeflate compressor may not be shared by threads at work, so each piece has its own.
  const Compressor z = compressor(effort);
  // The closing block adds at most five bytes, one for spilled header bits and four of lengths, so
  // the spare room avoids a reallocation.
  std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(z.get(), raw.size()) + 5);
  const std::size_t used = libdeflate_deflate_compress(z.get(), raw.data(), raw.size(), out.data(), out.size());
  if (used == 0) throw std::bad_alloc();  // the bound always fits: only a broken library gets here
  out.resize(used);
  if (last) return out;
  const FinalBlock f = final_block(out);
  // Left set, this flag would make a decoder stop here and ignore the later pieces. For header bit
  // 19 it clears bit 3 of byte 2.
  out[f.header >> 3] &= static_cast<std::uint8_t>(~(1u << (f.header & 7)));
  // An empty stored block, not final: three zero bits, zeros to the byte, then LEN 0 and NLEN.
  const std::size_t bytes = (f.end + 3 + 7) / 8;
  // With f.end = 21 the three header bits just fill byte 2 and 3 bytes remain; with 22 they spill
  // over and 4 are needed.
  out.resize(bytes, 0);
  for (std::size_t b = f.end; b < bytes * 8; ++b) out[b >> 3] &= static_cast<std::uint8_t>(~(1u << (b & 7)));
  out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});
  return out;
}

}  // namespace

// Input short of two pieces is compressed whole. Otherwise the pieces are compressed in parallel,
// each without sight of the one before, and joined in order between one zlib header and one
// checksum. The cut depends on size and unit, not on the number of threads.
std::vector<std::uint8_t> zlib_compress_in_pieces(std::span<const std::uint8_t> raw, int effort, std::size_t unit,
                                                  std::size_t threads) {
  const std::size_t wanted = raw.size() / kZlibPieceBytes;
  if (wanted < 2) {
    const Compressor z = compressor(effort);
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(z.get(), raw.size()));
    const std::size_t used = libdeflate_zlib_compress(z.get(), raw.data(), raw.size(), out.data(), out.size());
    if (used == 0) throw std::bad_alloc();  // as above
    out.resize(used);
    return out;
  }
  unit = std::max<std::size_t>(unit, 1);
  const std::size_t units = (raw.size() + unit - 1) / unit;
  // Rounding up to whole units keeps a unit from being split and the count at or below `wanted`:
  // 1000 bytes in units of 30 with 3 wanted make 34 units, a step of 12 × 30 = 360, and pieces of
  // 360, 360 and 280.
  const std::size_t step = (units + wanted - 1) / wanted * unit;
  const std::size_t count = (raw.size() + step - 1) / step;
  std::vector<std::vector<std::uint8_t>> pieces(count);
  for_each_index_in_parallel(
      count,
      [&](std::size_t k) {
        // Each index writes only its own slot of `pieces`, so no lock is needed.
        const std::size_t begin = k * step;
        pieces[k] = piece(raw.subspan(begin, std::min(step, raw.size() - begin)), effort, k + 1 == count);
      },
      threads);
  // The header libdeflate writes for this effort (its level hint), then the pieces and the Adler-32.
  const unsigned hint = effort < 2 ? 0 : effort < 6 ? 1 : effort == 6 ? 2 : 3;
  unsigned header = 0x7800 | (hint << 6);
  // The two header bytes must form a multiple of 31: for hint 2, 0x7880 leaves 3, so 28 is added
  // and gives 0x789C. The outer remainder adds 0 when it already divides.
  header += (31 - header % 31) % 31;
  std::size_t total = 6;
  for (const auto& p : pieces) total += p.size();
  std::vector<std::uint8_t> out;
  out.reserve(total);
  out.insert(out.end(), {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)});
  for (const auto& p : pieces) out.insert(out.end(), p.begin(), p.end());
  // The checksum covers the uncompressed input as a whole, and is stored highest byte first.
  const std::uint32_t adler = libdeflate_adler32(1, raw.data(), raw.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

}  // namespace vantolin::core
