// The PNG writers: per-row filter choice, palette reordering for a short tRNS, deflate, chunks.
#include "vantolin-core/image/io/png_writer.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <thread>

#include "vantolin-core/image/io/png_common.h"
#include "vantolin-core/image/io/zlib_pieces.h"

namespace vantolin::core {
namespace {

// Builds complete PNG files in memory from RGBA, grey or indexed pixels. Each encoder checks its
// input sizes, lays the pixels out as PNG rows and hands them to png_file, which compresses them
// and writes the chunks. RGBA and grey rows first pass through filter_rows, which picks a filter
// for each row, while indexed rows are packed into bits with filter 0. Whichever way they come,
// the rows that reach png_file must already carry their filter byte.
std::string num(uint64_t v) { return std::to_string(v); }

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// The complete zlib stream of `raw` at `level` (0 stores, 9 is the most effort), cut at whole rows of
// `row_bytes` for the threads. libdeflate's level 9 is still a lazy matcher and comes out a little
// larger than zlib's 9 on dithered indices; its 10, the first optimal parser, is smaller than zlib's
// 9 on photos, art and indices alike, and not much slower.
std::vector<uint8_t> zlib_compress(std::span<const uint8_t> raw, size_t row_bytes, int level) {
  return zlib_compress_in_pieces(raw, level >= 9 ? 10 : level, row_bytes, std::thread::hardware_concurrency());
}

std::vector<uint8_t> png_file(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type,
                              std::span<const uint8_t> plte, std::span<const uint8_t> trns,
                              std::span<const uint8_t> filtered, uint8_t level) {
  std::vector<uint8_t> ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  // The three zeros are deflate compression, the standard filter method and no interlacing.
  ihdr.insert(ihdr.end(), {depth, colour_type, 0, 0, 0});
  // Dividing by the height recovers the full row size, filter byte included, for cutting at row
  // borders. The max avoids a division by zero for an image without rows.
  const std::vector<uint8_t> idat =
      zlib_compress(filtered, filtered.size() / std::max<uint32_t>(height, 1), std::min<int>(level, 9));
  std::vector<uint8_t> out(kPngSignature.begin(), kPngSignature.end());
  out.reserve(idat.size() + plte.size() + trns.size() + 64);
  append_png_chunk(out, "IHDR", ihdr);
  // The order matters: PNG requires PLTE before tRNS and both before IDAT. Empty ones are left
  // out, as for grey and RGBA images.
  if (!plte.empty()) append_png_chunk(out, "PLTE", plte);
  if (!trns.empty()) append_png_chunk(out, "tRNS", trns);
  append_png_chunk(out, "IDAT", idat);
  append_png_chunk(out, "IEND", {});
  return out;
}

// The sum of the bytes taken as signed magnitudes: the usual "smallest wins" heuristic.
uint64_t score(std::span<const uint8_t> row) {
  uint64_t s = 0;
  // A filtered byte is a difference modulo 256, so 255 stands for -1 and costs 1, while 128 costs
  // the most at 128.
  for (uint8_t b : row) s += b >= 128 ? 256 - b : b;
  return s;
}

// Filters each raw row five ways and keeps the lowest-scoring one (ties to the lower filter).
std::vector<uint8_t> filter_rows(std::span<const uint8_t> raw, uint32_t height, size_t row_len, size_t dist) {
  std::vector<uint8_t> out(size_t{height} * (row_len + 1));
  std::array<std::vector<uint8_t>, 5> cand;
  for (auto& c : cand) c.resize(row_len);
  const std::vector<uint8_t> zero(row_len, 0);
  for (uint32_t y = 0; y < height; ++y) {
    // Predictions use the raw rows and not the filtered output, because a decoder has rebuilt
    // exactly these bytes by the time it needs them.
    const uint8_t* cur = raw.data() + y * row_len;
    const uint8_t* up = y == 0 ? zero.data() : cur - row_len;
    for (size_t i = 0; i < row_len; ++i) {
      // Neighbours outside the image count as 0, matching what the reader's unfilter assumes.
      const uint8_t left = i >= dist ? cur[i - dist] : 0;
      const uint8_t ul = i >= dist ? up[i - dist] : 0;
      cand[0][i] = cur[i];
      cand[1][i] = static_cast<uint8_t>(cur[i] - left);
      cand[2][i] = static_cast<uint8_t>(cur[i] - up[i]);
      cand[3][i] = static_cast<uint8_t>(cur[i] - ((unsigned{left} + up[i]) >> 1));
      cand[4][i] = static_cast<uint8_t>(cur[i] - paeth(left, up[i], ul));
    }
    size_t best = 0;
    uint64_t best_score = score(cand[0]);
    for (size_t f = 1; f < 5; ++f) {
      const uint64_t s = score(cand[f]);
      // The strict comparison keeps the earlier filter on a tie, so a row of zeros stays at filter
      // 0.
      if (s < best_score) best = f, best_score = s;
    }
    uint8_t* dst = out.data() + y * (row_len + 1);
    dst[0] = static_cast<uint8_t>(best);
    std::copy(cand[best].begin(), cand[best].end(), dst + 1);
  }
  return out;
}

}  // namespace

Result<std::vector<uint8_t>> encodeRgba8(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                         uint8_t level) {
  const uint64_t need = uint64_t{width} * 4 * height;
  if (rgba.size() < need) return fail("encodeRgba8: got " + num(rgba.size()) + " bytes, need " + num(need) + ".");
  const size_t row_len = size_t{width} * 4;
  // Bytes beyond the needed size are ignored. The 4 is the distance to the same channel of the
  // previous pixel.
  const auto filtered = filter_rows(rgba.first(need), height, row_len, 4);
  return png_file(width, height, 8, 6, {}, {}, filtered, level);
}

Result<std::vector<uint8_t>> encodeGrey(std::span<const uint16_t> samples, uint32_t width, uint32_t height,
                                        bool sixteen_bit, uint8_t level) {
  const uint64_t need = uint64_t{width} * height;
  if (samples.size() < need) {
    return fail("encodeGrey: got " + num(samples.size()) + " values, need " + num(need) + ".");
  }
  const size_t per = sixteen_bit ? 2 : 1;
  std::vector<uint8_t> raw(need * per);
  for (size_t i = 0; i < need; ++i) {
    const uint16_t v = samples[i];
    if (sixteen_bit) {
      // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12, 0x34.
      raw[2 * i] = static_cast<uint8_t>(v >> 8);
      raw[2 * i + 1] = static_cast<uint8_t>(v);
    } else {
      // An oversized sample fails the whole call, since a cast would silently turn 256 into 0.
      if (v > 255) return fail("encodeGrey: " + num(v) + " does not fit 8 bits.");
      raw[i] = static_cast<uint8_t>(v);
    }
  }
  // For one-channel images the filter distance equals the bytes per sample, so a high byte is
  // predicted from a high byte.
  const auto filtered = filter_rows(raw, height, size_t{width} * per, per);
  return png_file(width, height, sixteen_bit ? 16 : 8, 0, {}, {}, filtered, level);
}

Result<std::vector<uint8_t>> encodeIndexed(std::span<const uint8_t> indices, std::span<const uint8_t> palette,
                                           uint32_t width, uint32_t height, uint8_t level) {
  if (palette.size() % 4 != 0) {
    return fail("encodeIndexed: palette is " + num(palette.size()) + " bytes, not a whole number of RGBA entries.");
  }
  const size_t entries = palette.size() / 4;
  if (entries == 0 || entries > 256) {
    return fail("encodeIndexed: palette has " + num(entries) + " entries (need 1–256).");
  }
  const uint64_t need = uint64_t{width} * height;
  if (indices.size() < need) {
    return fail("encodeIndexed: got " + num(indices.size()) + " indices, need " + num(need) + ".");
  }
  // Ascending alpha puts the translucent entries first, so tRNS stops at the last of them.
  std::vector<size_t> order(entries);
  std::iota(order.begin(), order.end(), size_t{0});
  // Stable sorting keeps entries of equal alpha in their given order. Alphas 255, 0, 255, 128 give
  // the order 1, 3, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return palette[4 * a + 3] < palette[4 * b + 3]; });
  std::array<uint8_t, 256> position{};
  std::vector<uint8_t> plte, trns;
  for (size_t i = 0; i < entries; ++i) {
    const size_t e = order[i];
    // `position` is the inverse of `order`, from old index to new. In the example above old index
    // 0 becomes 2 and old index 3 becomes 1.
    position[e] = static_cast<uint8_t>(i);
    plte.insert(plte.end(), {palette[4 * e], palette[4 * e + 1], palette[4 * e + 2]});
    // This works only because of the sort: tRNS entries match the palette by position, so those
    // below 255 must form an unbroken run at the front. The example stores just 0 and 128.
    if (palette[4 * e + 3] != 255) trns.push_back(palette[4 * e + 3]);
  }
  // Takes the smallest legal depth that can hold the highest index: 3 entries need 2 bits, 5 need
  // 4, and 17 need 8.
  const int depth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
  const size_t row_len = (size_t{width} * static_cast<size_t>(depth) + 7) / 8;
  // The zero fill does two jobs: it sets each filter byte to 0, and it gives the OR below clean
  // bits to write into.
  std::vector<uint8_t> filtered(size_t{height} * (row_len + 1), 0);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = filtered.data() + y * (row_len + 1) + 1;  // filter byte 0 before it
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t in = indices[size_t{y} * width + x];
      // An index outside the palette does not fail; it is written as 0, the entry with the lowest
      // alpha after sorting.
      const uint8_t v = in < entries ? position[in] : 0;
      const size_t bit = size_t{x} * static_cast<size_t>(depth);
      // Pixels fill a byte from its high bits down. At depth 2, x = 5 and v = 3, bit is 10, so
      // byte 1 receives 3 << 4 = 0x30.
      row[bit / 8] |= static_cast<uint8_t>(v << (8 - depth - static_cast<int>(bit % 8)));
    }
  }
  return png_file(width, height, static_cast<uint8_t>(depth), 3, plte, trns, filtered, level);
}

}  // namespace vantolin::core
