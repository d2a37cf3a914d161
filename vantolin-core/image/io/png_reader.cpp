// The PNG reader: chunk walk with CRC checks, zlib inflate, unfiltering and RGBA conversion.
#include "vantolin-core/image/io/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/memory_budget.h"
#include "vantolin-core/image/io/image_limits.h"
#include "vantolin-core/image/io/png_common.h"

namespace vantolin::core {
namespace {

// Turns PNG bytes into 8-bit RGBA in two phases. The chunk walk in decode_png keeps views into the
// input for the palette, transparency and IDAT data, so the input must stay alive throughout the
// call. The header then fixes the row length, and from it the exact number of inflated bytes,
// which serves as the cap for inflate_zlib and as the minimum accepted afterwards. Next unfilter
// rebuilds the rows in place, and a per-colour-type conversion writes the pixels. Hard errors
// return at once as a failed Result, while survivable oddities collect in the image's warnings.
std::string num(uint64_t v) { return std::to_string(v); }

uint32_t be32(const uint8_t* p) {
  // The first three bytes are widened before shifting, because a plain uint8_t promotes to signed
  // int and a top byte of 0x80 or more would not fit there after a shift by 24.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

// Compares exactly four bytes, so the span must hold at least four; decode_png passes a four-byte
// subspan.
bool is_type(std::span<const uint8_t> type, const char* name) { return std::memcmp(type.data(), name, 4) == 0; }

// Each type byte taken as one character (bytes from 0x80 as their Latin-1 character).
std::string display_name(std::span<const uint8_t> type) {
  std::string out;
  for (uint8_t b : type) {
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      // Bytes from 0x80 become two UTF-8 bytes, so an error message stays valid text even for a
      // garbage chunk type: 0xe9 gives 0xc3 0xa9.
      out += static_cast<char>(0xc0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3f));
    }
  }
  return out;
}

// The IHDR fields that vary. The compression, filter and interlace bytes are not kept, since
// read_ihdr accepts only zero for them.
struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t bit_depth = 0;
  uint8_t colour_type = 0;
};

// Sub-byte depths exist only for single-channel types (0 and 3), so a pixel with several channels
// always starts on a byte boundary.
bool depth_allowed(uint8_t colour_type, uint8_t depth) {
  switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Types 0 and 3 both fall to the default: one grey sample or one palette index per pixel.
int channels_of(uint8_t colour_type) {
  switch (colour_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

Result<Header> read_ihdr(std::span<const uint8_t> data) {
  // The size test comes first because the code below reads up to data[12] without further checks.
  if (data.size() != 13) return fail("Corrupt PNG: IHDR is " + num(data.size()) + " bytes, expected 13.");
  Header h{be32(data.data()), be32(data.data() + 4), data[8], data[9]};
  if (h.width == 0 || h.height == 0) {
    return fail("Corrupt PNG: zero dimension (" + num(h.width) + "×" + num(h.height) + ").");
  }
  const uint8_t ct = h.colour_type;
  if (ct != 0 && ct != 2 && ct != 3 && ct != 4 && ct != 6) {
    return fail("Unsupported PNG: colour type " + num(ct) + ".");
  }
  // This runs after the colour type test, so a bad type is reported as unsupported and not as an
  // illegal depth.
  if (!depth_allowed(ct, h.bit_depth)) {
    return fail("Corrupt PNG: bit depth " + num(h.bit_depth) + " is not legal for colour type " + num(ct) + ".");
  }
  if (data[10] != 0) return fail("Unsupported PNG: compression method " + num(data[10]) + ".");
  if (data[11] != 0) return fail("Unsupported PNG: filter method " + num(data[11]) + ".");
  if (data[12] != 0) {
    return fail(
        "Unsupported PNG: Adam7 interlacing. Re-save it non-interlaced (\"interlace: none\" in "
        "most exporters).");
  }
  return h;
}

// How much inflated output past the image's own bytes is read (and dropped) to learn whether the
// stream ends properly; a longer tail is ignored, as extra bytes after the last row are.
constexpr size_t kTailCheck = size_t{1} << 20;

// A checksum problem travels beside the bytes and not as a failed Result, which lets the caller
// keep the pixels and turn the text into a warning.
struct Inflated {
  std::vector<uint8_t> bytes;
  std::optional<std::string> damage;  // the stream's own check says the data is not what was written
};

// Inflates a zlib stream, keeping at most `limit` bytes: the image can use no more, so a
// decompression bomb never grows the buffer past what the header allows. The header is checked
// here and the deflate data inflated raw; the Adler-32 trailer is checked over everything the
// stream held, and a mismatch is a warning, not a failure, as the pixels may still be usable.
Result<Inflated> inflate_zlib(std::span<const uint8_t> in, uint64_t limit) {
  const std::string eof = "Corrupt PNG: image data failed to decompress (unexpected EOF).";
  const std::string invalid = "Corrupt PNG: image data failed to decompress (invalid zlib data).";
  if (in.size() < 2) return fail(eof);
  const uint8_t cmf = in[0], flg = in[1];
  // The low nibble must be 8 (deflate), the high nibble at most 7 (a 32 KiB window), the two bytes
  // read as a big-endian number must divide by 31, and no preset dictionary may be requested. For
  // example 0x78 0x9c is 30876 = 31 × 996 and passes.
  if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20)) {
    return fail(invalid);
  }
  z_stream z{};
  // Negative window bits make zlib expect raw deflate with no header or trailer. The value 15
  // covers the largest window the check above lets through.
  if (inflateInit2(&z, -15) != Z_OK) return fail(invalid);
  // The first guess is three times the input, at least 64 bytes and never above the limit. With
  // 1,000 bytes in and a limit of 1,000,000 the buffer starts at 3,000 and doubles when full, so
  // memory follows what the stream really yields and not what the header claims.
  std::vector<uint8_t> out(std::min<uint64_t>(limit, std::max<uint64_t>(64, 3 * uint64_t{in.size()})));
  std::vector<uint8_t> scratch;
  size_t in_at = 2;
  size_t produced = 0, tail = 0;
  uLong sum = adler32_z(0, nullptr, 0);
  bool ended = false;
  std::string error;
  while (tail < kTailCheck) {
    // Input is refilled as soon as it runs out, in pieces that fit zlib's 32-bit uInt count. The
    // error test further down relies on this: an inflate call that still has no input means the
    // whole span has been consumed.
    if (z.avail_in == 0 && in_at < in.size()) {
      const size_t piece = std::min<size_t>(in.size() - in_at, UINT_MAX);
      z.next_in = const_cast<Bytef*>(in.data() + in_at);
      z.avail_in = static_cast<uInt>(piece);
      in_at += piece;
    }
    size_t room;
    if (produced < limit) {
      // Resizing can move the buffer, so next_out is set again from `produced` on each turn and
      // never carried over.
      if (produced == out.size()) out.resize(std::min<uint64_t>(limit, 2 * uint64_t{out.size()}));
      room = std::min<size_t>(out.size() - produced, UINT_MAX);
      z.next_out = out.data() + produced;
    } else {
      // Once the image has all its bytes, further output overwrites this scratch block. It is
      // still summed, because the Adler-32 trailer covers the entire stream and not only the part
      // that is kept.
      scratch.resize(64 * 1024);
      room = scratch.size();
      z.next_out = scratch.data();
    }
    // inflate advances next_out, so the start of this turn's output is saved for the checksum.
    Bytef* const written = z.next_out;
    z.avail_out = static_cast<uInt>(room);
    const int ret = inflate(&z, Z_NO_FLUSH);
    const size_t got = room - z.avail_out;
    sum = adler32_z(sum, written, got);
    // This tests the value from before the addition, the same one that chose the destination
    // above. Since room is at most out.size() - produced, produced can reach the limit but not
    // pass it.
    if (produced < limit) produced += got;
    else tail += got;
    if (ret == Z_STREAM_END) {
      ended = true;
      break;
    }
    if (ret == Z_OK) continue;
    if (ret == Z_BUF_ERROR && z.avail_out == 0) continue;  // more output pending
    // A buffer error with output space left means that inflate is starved of input, so the stream
    // is cut short. Other codes mean that the data itself is malformed.
    error = ret == Z_BUF_ERROR ? eof : invalid;
    break;
  }
  // in_at counts bytes handed to zlib; subtracting those it did not consume gives the offset just
  // past the deflate data, where the four-byte trailer starts.
  const size_t used = in_at - z.avail_in;
  inflateEnd(&z);
  if (!error.empty()) return fail(error);
  // Doubling can leave the buffer larger than the output. Trimming it makes the size tell the
  // caller how many bytes really came out.
  out.resize(produced);
  Inflated result{std::move(out), std::nullopt};
  // A stream cut short by the tail check was never read to its end, so its sum is unknown.
  if (ended) {
    if (in.size() - used < 4) {
      result.damage = "PNG image data ends before its zlib checksum (Adler-32); the pixels may be damaged.";
    } else if (be32(in.data() + used) != sum) {
      result.damage = "PNG image data fails its zlib checksum (Adler-32); the pixels may be damaged.";
    }
  }
  return result;
}

#if defined(__SSE2__)
// Sub, average and Paeth for four-byte pixels, one pixel at a time in 16-bit lanes: each pixel
// depends on the one before it, but its four bytes go together. The same sums as the bytewise
// loops below.
inline __m128i load_pixel(const uint8_t* p) {
  // memcpy reads the four bytes without alignment or aliasing trouble; unpacking against zero then
  // widens each to a 16-bit lane, leaving headroom for sums and differences.
  uint32_t v;
  std::memcpy(&v, p, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}
inline void store_pixel(uint8_t* p, __m128i v) {
  // packus clamps to 0–255 instead of wrapping, so the lanes are masked first to keep PNG's
  // modulo-256 arithmetic.
  const uint32_t out = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), v)));
  std::memcpy(p, &out, 4);
}
inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// The filter must be 1, 3 or 4, as anything but 1 and 3 takes the Paeth branch. row_len must be a
// multiple of 4, since leftover bytes would stay filtered; unfilter calls this only when a pixel
// is four bytes, which guarantees it.
void unfilter_pixels4(uint8_t filter, uint8_t* cur, const uint8_t* up, size_t row_len) {
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();  // the pixel to the left, and above it
  for (size_t i = 0; i + 4 <= row_len; i += 4) {
    const __m128i x = load_pixel(cur + i);
    __m128i out;
    if (filter == 1) {
      out = _mm_add_epi16(x, a);
    } else if (filter == 3) {
      // Each lane adds two values of at most 255 before halving, so the sum of up to 510 keeps its
      // ninth bit, as the filter requires.
      out = _mm_add_epi16(x, _mm_srli_epi16(_mm_add_epi16(a, load_pixel(up + i)), 1));
    } else {
      const __m128i b = load_pixel(up + i);
      // These are the Paeth distances with p = a + b - c already substituted: p - a is b - c, p -
      // b is a - c, and p - c is a + b - 2c. With a = 10, b = 20 and c = 12 they are 8, 2 and 6,
      // so b is the prediction.
      const __m128i pa = abs16(_mm_sub_epi16(b, c)), pb = abs16(_mm_sub_epi16(a, c));
      const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
      // The masks negate "greater than", so equal distances count as a win for the earlier
      // candidate. This gives left, above, upper-left, the same tie order as paeth(); any other
      // order would decode wrong pixels.
      const __m128i take_a =
          _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)), _mm_set1_epi16(-1));
      const __m128i take_b = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
      const __m128i b_or_c = _mm_or_si128(_mm_and_si128(take_b, b), _mm_andnot_si128(take_b, c));
      const __m128i pred = _mm_or_si128(_mm_and_si128(take_a, a), _mm_andnot_si128(take_a, b_or_c));
      out = _mm_add_epi16(x, pred);
      c = b;
    }
    // Wraps each lane back to a byte before it becomes the next pixel's left neighbour: 200 + 100
    // is 300 and must carry on as 44, or the next average or Paeth step would go astray.
    out = _mm_and_si128(out, _mm_set1_epi16(0xFF));
    store_pixel(cur + i, out);
    a = out;
  }
}
#endif

// Reverses the five PNG filters in place; rows are one filter byte then `row_len` bytes.
Result<void> unfilter(std::vector<uint8_t>& data, uint32_t height, size_t row_len, size_t dist) {
  const std::vector<uint8_t> zero(row_len, 0);
  // Rows go top to bottom because each one predicts from the finished row above it.
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = data.data() + y * (row_len + 1);
    const uint8_t filter = row[0];
    uint8_t* cur = row + 1;
    // The row above starts one row_len before this row's filter byte. Row 0 uses the zero row, as
    // the format treats missing neighbours as 0.
    const uint8_t* up = y == 0 ? zero.data() : row - row_len;
#if defined(__SSE2__)
    // Four-byte pixels are 8-bit RGBA and 16-bit grey with alpha. Filter 2 stays in the bytewise
    // loop, where no byte depends on its neighbour in the row.
    if (dist == 4 && (filter == 1 || filter == 3 || filter == 4)) {
      unfilter_pixels4(filter, cur, up, row_len);
      continue;
    }
#endif
    switch (filter) {
      case 0: break;
      case 1:
        // Starting at `dist` leaves the first pixel as it is, since its left neighbour counts as
        // zero.
        for (size_t i = dist; i < row_len; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - dist]);
        break;
      case 2:
        for (size_t i = 0; i < row_len; ++i) cur[i] = static_cast<uint8_t>(cur[i] + up[i]);
        break;
      case 3:
        for (size_t i = 0; i < row_len; ++i) {
          const unsigned left = i >= dist ? cur[i - dist] : 0;
          cur[i] = static_cast<uint8_t>(cur[i] + ((left + up[i]) >> 1));
        }
        break;
      case 4:
        for (size_t i = 0; i < row_len; ++i) {
          const uint8_t left = i >= dist ? cur[i - dist] : 0;
          const uint8_t ul = i >= dist ? up[i - dist] : 0;
          cur[i] = static_cast<uint8_t>(cur[i] + paeth(left, up[i], ul));
        }
        break;
      default: return fail("Unknown scanline filter " + num(filter) + " on row " + num(y) + ".");
    }
  }
  return ok();
}

// Sample `i` of a row: 16-bit big-endian, 8-bit, or packed most significant bits first.
inline uint32_t sample(const uint8_t* row, size_t i, int depth) {
  if (depth == 8) return row[i];
  if (depth == 16) return be16(row + 2 * i);
  // With depth 2 and i = 5, bit is 10, so the sample lies in byte 1 and the shift is 8 - 2 - 2 =
  // 4, which picks bits 5 and 4.
  const size_t bit = i * static_cast<size_t>(depth);
  return (row[bit / 8] >> (8 - depth - static_cast<int>(bit % 8))) & ((1u << depth) - 1);
}

// A sample as an 8-bit value: high byte of 16-bit, scaled up from 1, 2 and 4 bits.
inline uint8_t to8(uint32_t s, int depth) {
  if (depth == 16) return static_cast<uint8_t>(s >> 8);
  if (depth == 8) return static_cast<uint8_t>(s);
  const uint32_t max = (1u << depth) - 1;
  // Full scale maps to 255 at each depth: a 4-bit 7 gives (1785 + 7) / 15 = 119, which is 7 × 17,
  // and a 2-bit 1 gives 85.
  return static_cast<uint8_t>((s * 255 + max / 2) / max);
}

}  // namespace

Result<PngImage> decode_png(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return fail("Not a PNG: file is too short.");
  if (!std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
    return fail("Not a PNG: bad file signature.");
  }
  std::optional<Header> header;
  std::optional<std::span<const uint8_t>> plte, trns;
  std::vector<std::span<const uint8_t>> idat;
  std::vector<std::string> colour_chunks;
  bool saw_iend = false;

  size_t at = 8;
  // `at` never passes the end, because a chunk that does not fit is refused before the step, so
  // the unsigned subtraction cannot wrap. Fewer than eight bytes left over simply end the walk.
  while (bytes.size() - at >= 8) {
    const uint32_t length = be32(bytes.data() + at);
    const auto type = bytes.subspan(at + 4, 4);
    // The 12 covers the length, type and CRC fields. Adding in 64 bits matters: a length of
    // 0xffffffff would wrap to 11 in 32 bits and pass.
    if (uint64_t{length} + 12 > bytes.size() - at) {
      return fail("Truncated PNG: chunk \"" + display_name(type) + "\" runs past the end of the file.");
    }
    const auto data = bytes.subspan(at + 8, length);
    if (png_crc(bytes.subspan(at + 4, 4 + size_t{length})) != be32(bytes.data() + at + 8 + length)) {
      return fail("Corrupt PNG: CRC mismatch in chunk \"" + display_name(type) + "\".");
    }
    at += 12 + size_t{length};
    const bool ascii = std::all_of(type.begin(), type.end(), [](uint8_t b) { return b < 0x80; });
    // Bit 0x20 of the first letter marks lower case, which PNG uses for ancillary chunks. An
    // unknown ancillary chunk is skipped, but an unknown critical one stops decoding because the
    // pixels may depend on it.
    const bool critical = (type[0] & 0x20) == 0;
    if (ascii && is_type(type, "IHDR")) {
      if (header) return fail("Corrupt PNG: more than one IHDR.");
      auto h = read_ihdr(data);
      if (!h) return fail(h.error());
      header = *h;
    } else if (ascii && is_type(type, "PLTE")) {
      if (length % 3 != 0) return fail("Corrupt PNG: PLTE length " + num(length) + " is not a multiple of 3.");
      plte = data;
    } else if (ascii && is_type(type, "tRNS")) {
      trns = data;
    } else if (ascii && is_type(type, "IDAT")) {
      idat.push_back(data);
    } else if (ascii && is_type(type, "IEND")) {
      saw_iend = true;
      break;
    } else if (critical) {
      return fail("Unsupported PNG: unknown critical chunk \"" + display_name(type) + "\".");
    } else if (ascii &&
               (is_type(type, "iCCP") || is_type(type, "gAMA") || is_type(type, "cHRM") || is_type(type, "sRGB"))) {
      std::string name(type.begin(), type.end());
      if (std::find(colour_chunks.begin(), colour_chunks.end(), name) == colour_chunks.end()) {
        colour_chunks.push_back(std::move(name));
      }
    }
  }
  if (!header) return fail("Corrupt PNG: no IHDR chunk.");
  if (idat.empty()) return fail("Corrupt PNG: no image data (IDAT).");
  if (header->colour_type == 3 && !plte) return fail("Corrupt PNG: indexed image with no PLTE chunk.");

  PngImage image;
  image.width = header->width;
  image.height = header->height;
  image.colour_type = header->colour_type;
  image.bit_depth = header->bit_depth;
  image.colour_chunks = std::move(colour_chunks);
  if (!saw_iend) image.warnings.push_back("PNG has no IEND chunk; decoded what was there.");

  // The product is taken in 64 bits and tested before the sizes below are derived from it, which
  // bounds them and the allocations that follow.
  const uint64_t pixels = uint64_t{image.width} * image.height;
  if (pixels > kMaxDecodedPixels) {
    return fail("Unsupported PNG: " + num(image.width) + "×" + num(image.height) +
                " is more than the 268,435,456 pixels this tool opens.");
  }
  const int depth = image.bit_depth;
  const int channels = channels_of(image.colour_type);
  // Rows are padded to whole bytes: five 2-bit pixels are 10 bits, and (10 + 7) / 8 gives 2 bytes.
  const uint64_t row_len = (uint64_t{image.width} * static_cast<uint64_t>(depth * channels) + 7) / 8;
  // Filters work on bytes, so pixels smaller than a byte use a distance of 1, while 16-bit RGB
  // uses 48 / 8 = 6.
  const size_t dist = static_cast<size_t>(std::max(1, depth * channels / 8));
  // The extra byte per row is its filter type.
  const uint64_t expected = uint64_t{image.height} * (row_len + 1);
  // The inflated rows, the RGBA pixels and, for an indexed image, its indices live at once.
  const uint64_t need = expected + 4 * pixels + (image.colour_type == 3 ? pixels : 0);
  if (auto room = check_memory_for(need, "A " + num(image.width) + "×" + num(image.height) + " PNG"); !room)
    return fail(room.error());

  std::vector<uint8_t> joined;
  std::span<const uint8_t> compressed = idat[0];
  // The IDAT chunks together hold one zlib stream and may split it anywhere, so they are joined
  // before inflating. A single chunk is used in place without a copy.
  if (idat.size() > 1) {
    size_t total = 0;
    for (const auto& piece : idat) total += piece.size();
    joined.reserve(total);
    for (const auto& piece : idat) joined.insert(joined.end(), piece.begin(), piece.end());
    compressed = joined;
  }
  auto inflated = inflate_zlib(compressed, expected);
  if (!inflated) return fail(inflated.error());
  if (inflated->damage) image.warnings.push_back(std::move(*inflated->damage));
  std::vector<uint8_t> data = std::move(inflated->bytes);
  // Swapping with an empty vector frees the joined input before the pixel buffer is allocated.
  // `compressed` may point into it, so it must not be read after this.
  std::vector<uint8_t>().swap(joined);
  if (data.size() < expected) {
    return fail("Corrupt PNG: image data is " + num(data.size()) + " bytes, expected " + num(expected) + ".");
  }
  if (auto r = unfilter(data, image.height, row_len, dist); !r) return fail(r.error());

  const uint32_t w = image.width;
  const uint8_t ct = image.colour_type;
  if (ct == 6 && depth == 8) {
    // The rows are the pixels already: drop each row's filter byte in place and keep the buffer.
    for (uint32_t y = 0; y < image.height; ++y) {
      // Each row moves down by y + 1 bytes, so going from the top never overwrites a row still to
      // be moved. With 8-byte rows, row 1 goes from offset 10 to 8; source and target overlap,
      // hence memmove.
      std::memmove(data.data() + size_t{y} * row_len, data.data() + size_t{y} * (row_len + 1) + 1, row_len);
    }
    data.resize(pixels * 4);
    image.rgba = std::move(data);
    return image;
  }
  image.rgba.assign(pixels * 4, 0);
  uint8_t* out = image.rgba.data();

  std::vector<uint8_t> palette;
  if (ct == 3) {
    const size_t entries = plte->size() / 3;
    palette.resize(entries * 4);
    for (size_t e = 0; e < entries; ++e) {
      palette[4 * e] = (*plte)[3 * e];
      palette[4 * e + 1] = (*plte)[3 * e + 1];
      palette[4 * e + 2] = (*plte)[3 * e + 2];
      // tRNS may be shorter than the palette; entries past its end are opaque.
      palette[4 * e + 3] = trns && e < trns->size() ? (*trns)[e] : 255;
    }
    image.indices.emplace(pixels);
  }
  const bool grey_key = ct == 0 && trns && trns->size() >= 2;
  const bool rgb_key = ct == 2 && trns && trns->size() >= 6;
  // Keys are stored as 16-bit values at any depth and are compared with the raw sample, before
  // to8. For 16-bit grey, a key of 0x1234 therefore leaves 0x12ff opaque although both become
  // 0x12.
  const uint32_t key0 = grey_key || rgb_key ? be16(trns->data()) : 0;
  const uint32_t key1 = rgb_key ? be16(trns->data() + 2) : 0;
  const uint32_t key2 = rgb_key ? be16(trns->data() + 4) : 0;

  if (ct == 2 && depth == 8 && !rgb_key) {
    for (uint32_t y = 0; y < image.height; ++y) {
      const uint8_t* row = data.data() + y * (row_len + 1) + 1;
      for (uint32_t x = 0; x < w; ++x, out += 4, row += 3) {
        out[0] = row[0];
        out[1] = row[1];
        out[2] = row[2];
        out[3] = 255;
      }
    }
    return image;
  }
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = data.data() + y * (row_len + 1) + 1;
    for (uint32_t x = 0; x < w; ++x, out += 4) {
      const size_t s = size_t{x} * static_cast<size_t>(channels);
      switch (ct) {
        case 0: {
          const uint32_t g = sample(row, s, depth);
          out[0] = out[1] = out[2] = to8(g, depth);
          out[3] = grey_key && g == key0 ? 0 : 255;
          break;
        }
        case 2: {
          const uint32_t r = sample(row, s, depth), g = sample(row, s + 1, depth), b = sample(row, s + 2, depth);
          out[0] = to8(r, depth);
          out[1] = to8(g, depth);
          out[2] = to8(b, depth);
          out[3] = rgb_key && r == key0 && g == key1 && b == key2 ? 0 : 255;
          break;
        }
        case 3: {
          const uint32_t index = sample(row, s, depth);
          // A bit depth can express more indices than the palette has entries: a 2-bit image with
          // three colours fails on index 3, as 12 >= 12. An empty palette fails at the first
          // pixel.
          if (size_t{index} * 4 >= palette.size()) {
            return fail("Corrupt PNG: palette index " + num(index) + " at (" + num(x) + "," + num(y) +
                        ") exceeds the " + num(palette.size() / 4) + "-entry palette.");
          }
          std::memcpy(out, palette.data() + 4 * size_t{index}, 4);
          (*image.indices)[size_t{y} * w + x] = static_cast<uint8_t>(index);
          break;
        }
        case 4: {
          out[0] = out[1] = out[2] = to8(sample(row, s, depth), depth);
          out[3] = to8(sample(row, s + 1, depth), depth);
          break;
        }
        // Only 16-bit RGBA gets here, as the 8-bit kind returned earlier.
        default: {
          for (int c = 0; c < 4; ++c) out[c] = to8(sample(row, s + static_cast<size_t>(c), depth), depth);
          break;
        }
      }
    }
  }
  if (ct == 3) image.palette = std::move(palette);
  if (depth == 16) {
    image.warnings.push_back("16-bit samples were truncated to 8-bit — this tool works in 8-bit sRGB.");
  }
  return image;
}

}  // namespace vantolin::core
