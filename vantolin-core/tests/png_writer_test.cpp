// Tests of the PNG writers: layout, filter choice, palette reordering and bit depths.
#include "vantolin-core/image/io/png_writer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/tests/photo_image.h"
#include "vantolin-core/tests/png_fixture.h"

namespace vantolin::core {
namespace {

using testing::Bytes;
using testing::chunks_of;

Bytes ok_bytes(const Result<Bytes>& r) {
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : Bytes{};
}

// The filter byte of every row of a file's single IDAT.
Bytes filters_of(const Bytes& png, size_t row_len, uint32_t height) {
  Bytes raw;
  for (const auto& c : chunks_of(png)) {
    if (c.type == "IDAT") raw = testing::inflate_all(c.data);
  }
  Bytes out;
  for (uint32_t y = 0; y < height; ++y) out.push_back(raw.at(y * (row_len + 1)));
  return out;
}

// The one IDAT's zlib stream.
Bytes idat_of(const Bytes& png) {
  for (const auto& c : chunks_of(png))
    if (c.type == "IDAT") return c.data;
  return {};
}

// The stream inflated by zlib, which checks the Adler-32; empty when it is not exactly `size`
// bytes of a complete, valid stream.
Bytes inflate_exact(const Bytes& z, size_t size) {
  Bytes out(size + 1);
  uLongf got = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &got, z.data(), static_cast<uLong>(z.size())) != Z_OK || got != size) return {};
  out.resize(got);
  return out;
}

struct Sample {
  const char* name;
  Bytes png_at_level(uint8_t level) const {
    if (indexed) return ok_bytes(encodeIndexed(indices, palette, width, height, level));
    return ok_bytes(encodeRgba8(rgba, width, height, level));
  }
  // The colours the file must decode to (an indexed file's palette is reordered).
  Bytes colours() const {
    if (!indexed) return rgba;
    Bytes out;
    for (uint8_t i : indices) out.insert(out.end(), palette.begin() + 4 * i, palette.begin() + 4 * i + 4);
    return out;
  }
  size_t rows_size() const { return size_t{height} * (size_t{width} * (indexed ? 1 : 4) + 1); }
  bool indexed = false;
  Bytes rgba, indices, palette;
  uint32_t width = 0, height = 0;
};

std::vector<Sample> samples() {
  std::vector<Sample> out;
  const auto photo = bench::photo_like(160, 120, 3);
  const auto art = bench::flat_art(128, 96, 5);
  const auto sweep = bench::smooth_sweep(96, 64);
  out.push_back({"photo", false, photo.pixels, {}, {}, photo.width, photo.height});
  out.push_back({"art", false, art.pixels, {}, {}, art.width, art.height});
  out.push_back({"sweep", false, sweep.pixels, {}, {}, sweep.width, sweep.height});
  // 200 entries, one translucent, indices of a noisy gradient.
  Sample idx{"indexed", true, {}, {}, {}, 150, 110};
  for (int e = 0; e < 200; ++e)
    idx.palette.insert(idx.palette.end(), {uint8_t(e), uint8_t(255 - e), uint8_t(e * 7), uint8_t(e == 3 ? 128 : 255)});
  for (uint32_t y = 0; y < idx.height; ++y)
    for (uint32_t x = 0; x < idx.width; ++x) idx.indices.push_back(uint8_t((x + y + (x * y * 31 % 7)) % 200));
  out.push_back(idx);
  return out;
}

TEST(PngWriter, EveryLevelWritesOneValidZlibStreamOfTheRows) {
  for (const Sample& sample : samples()) {
    const Bytes reference = sample.png_at_level(6);
    const Bytes rows = inflate_exact(idat_of(reference), sample.rows_size());
    ASSERT_EQ(rows.size(), sample.rows_size()) << sample.name;
    for (uint8_t level = 0; level <= 12; ++level) {
      const Bytes png = sample.png_at_level(level);
      const Bytes z = idat_of(png);
      ASSERT_GE(z.size(), 6u) << sample.name << " level " << int(level);
      // RFC 1950: deflate with a 32 KiB window, the header a multiple of 31, no preset dictionary.
      EXPECT_EQ(z[0], 0x78) << sample.name << " level " << int(level);
      EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0) << sample.name << " level " << int(level);
      EXPECT_EQ(z[1] & 0x20, 0) << sample.name << " level " << int(level);
      // The same filtered rows at every level: only the compression differs.
      EXPECT_EQ(inflate_exact(z, rows.size()), rows) << sample.name << " level " << int(level);
      auto back = decode_png(png);
      ASSERT_TRUE(back.ok()) << sample.name << ": " << back.error();
      EXPECT_EQ(back->rgba, sample.colours()) << sample.name;
    }
    // Level 0 stores; every level above 9 is 9.
    EXPECT_GT(idat_of(sample.png_at_level(0)).size(), rows.size()) << sample.name;
    EXPECT_EQ(sample.png_at_level(12), sample.png_at_level(9)) << sample.name;
  }
}

TEST(PngWriter, LevelNineIsNoLargerThanZlibsLevelNine) {
  for (const Sample& sample : samples()) {
    const Bytes z = idat_of(sample.png_at_level(9));
    const Bytes rows = inflate_exact(z, sample.rows_size());
    ASSERT_FALSE(rows.empty()) << sample.name;
    EXPECT_LE(z.size(), testing::zlib(rows, 9).size()) << sample.name;
    // More effort never gives a larger stream than the fastest level.
    EXPECT_LE(z.size(), idat_of(sample.png_at_level(1)).size()) << sample.name;
  }
}

TEST(PngWriter, Rgba8WritesTheSmallestLayoutAndRoundTrips) {
  const uint32_t w = 7, h = 5;
  Bytes rgba(w * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i * 53) ^ (i >> 3));
  Bytes padded = rgba;
  padded.insert(padded.end(), {1, 2, 3});  // extra bytes are ignored
  const Bytes png = ok_bytes(encodeRgba8(padded, w, h, 9));
  const auto chunks = chunks_of(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 7, 0, 0, 0, 5, 8, 6, 0, 0, 0}));
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  auto back = decode_png(png);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->rgba, rgba);
  EXPECT_TRUE(back->warnings.empty());
  EXPECT_EQ(encodeRgba8(Bytes(10), 2, 2, 6).error(), "encodeRgba8: got 10 bytes, need 16.");
  // Levels above 9 compress as 9; level 0 stores.
  EXPECT_EQ(png, ok_bytes(encodeRgba8(rgba, w, h, 12)));
  const Bytes flat(64 * 64 * 4, 9);
  EXPECT_GT(ok_bytes(encodeRgba8(flat, 64, 64, 0)).size(), ok_bytes(encodeRgba8(flat, 64, 64, 9)).size() + 1000);
}

TEST(PngWriter, FilterChoiceFollowsTheScore) {
  // One pixel: every candidate equals the raw bytes, so filter 0 wins the tie.
  const Bytes one = ok_bytes(encodeRgba8(Bytes{200, 100, 50, 255}, 1, 1, 6));
  EXPECT_EQ(filters_of(one, 4, 1), Bytes{0});
  // A first row of identical pixels: Sub and Paeth tie, the lower number (Sub) wins.
  Bytes flat;
  for (int i = 0; i < 8; ++i) flat.insert(flat.end(), {90, 90, 90, 255});
  EXPECT_EQ(filters_of(ok_bytes(encodeRgba8(flat, 8, 1, 6)), 32, 1), Bytes{1});
  // Identical rows below the first: Up gives all zeros.
  Bytes stripes;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) stripes.insert(stripes.end(), {uint8_t(x * 60), 7, uint8_t(255 - x * 60), 255});
  EXPECT_EQ(filters_of(ok_bytes(encodeRgba8(stripes, 4, 3, 6)), 16, 3), (Bytes{1, 2, 2}));
}

TEST(PngWriter, GreyWritesEightOrSixteenBits) {
  const std::vector<uint16_t> samples = {0, 255, 256, 65535, 1000, 7};
  EXPECT_EQ(encodeGrey(samples, 3, 2, false, 6).error(), "encodeGrey: 256 does not fit 8 bits.");
  EXPECT_EQ(encodeGrey(samples, 4, 2, true, 6).error(), "encodeGrey: got 6 values, need 8.");
  const Bytes sixteen = ok_bytes(encodeGrey(samples, 3, 2, true, 12));
  EXPECT_EQ(chunks_of(sixteen)[0].data, (Bytes{0, 0, 0, 3, 0, 0, 0, 2, 16, 0, 0, 0, 0}));
  auto back = decode_png(sixteen);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->rgba[4 * 3], 255);  // 65535's high byte
  EXPECT_EQ(back->rgba[4 * 2], 1);    // 256's high byte
  const std::vector<uint16_t> small = {0, 17, 255, 128};
  const Bytes eight = ok_bytes(encodeGrey(small, 2, 2, false, 0));
  EXPECT_EQ(chunks_of(eight)[0].data[8], 8);
  back = decode_png(eight);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->rgba, (Bytes{0, 0, 0, 255, 17, 17, 17, 255, 255, 255, 255, 255, 128, 128, 128, 255}));
}

TEST(PngWriter, IndexedReordersForShortTransparencyAndPicksDepth) {
  // Entry 0 opaque, entry 1 clear: PLTE lists entry 1 first and every index flips.
  const Bytes pal = {10, 20, 30, 255, 40, 50, 60, 0};
  const Bytes png = ok_bytes(encodeIndexed(Bytes{0, 1, 1, 0, 0}, pal, 5, 1, 6));
  const auto chunks = chunks_of(png);
  ASSERT_EQ(chunks.size(), 5u);
  EXPECT_EQ(chunks[0].data[8], 1);  // bit depth
  EXPECT_EQ(chunks[0].data[9], 3);
  EXPECT_EQ(chunks[1].type, "PLTE");
  EXPECT_EQ(chunks[1].data, (Bytes{40, 50, 60, 10, 20, 30}));
  EXPECT_EQ(chunks[2].type, "tRNS");
  EXPECT_EQ(chunks[2].data, Bytes{0});
  EXPECT_EQ(testing::inflate_all(chunks[3].data), (Bytes{0, 0b1001'1000}));
  auto back = decode_png(png);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back->indices, (Bytes{1, 0, 0, 1, 1}));
  EXPECT_EQ(back->rgba[3], 255);
  EXPECT_EQ(back->rgba[7], 0);
  // Stable order by alpha; an index past the palette becomes 0.
  const Bytes three = {1, 1, 1, 200, 2, 2, 2, 255, 3, 3, 3, 100};
  const auto c3 = chunks_of(ok_bytes(encodeIndexed(Bytes{0, 1, 2, 9}, three, 4, 1, 6)));
  EXPECT_EQ(c3[1].data, (Bytes{3, 3, 3, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(c3[2].data, (Bytes{100, 200}));
  EXPECT_EQ(testing::inflate_all(c3[3].data), (Bytes{0, 0b0110'0000}));
}

TEST(PngWriter, IndexedBitDepthAndRefusals) {
  const std::vector<std::pair<size_t, uint8_t>> depths = {{1, 1}, {2, 1},  {3, 2},  {4, 2},
                                                          {5, 4}, {16, 4}, {17, 8}, {256, 8}};
  for (const auto& [entries, depth] : depths) {
    const Bytes pal(entries * 4, 255);
    Bytes idx(9);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>(i % entries);
    const Bytes png = ok_bytes(encodeIndexed(idx, pal, 3, 3, 6));
    const auto chunks = chunks_of(png);
    EXPECT_EQ(chunks[0].data[8], depth) << entries;
    EXPECT_EQ(chunks[2].type, "IDAT") << "no tRNS when all entries are opaque";
    auto back = decode_png(png);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back->indices, idx);
  }
  EXPECT_EQ(encodeIndexed(Bytes(4), Bytes(1028, 255), 2, 2, 6).error(),
            "encodeIndexed: palette has 257 entries (need 1–256).");
  EXPECT_EQ(encodeIndexed(Bytes(4), Bytes{}, 2, 2, 6).error(), "encodeIndexed: palette has 0 entries (need 1–256).");
  EXPECT_EQ(encodeIndexed(Bytes(4), Bytes(6, 255), 2, 2, 6).error(),
            "encodeIndexed: palette is 6 bytes, not a whole number of RGBA entries.");
  EXPECT_EQ(encodeIndexed(Bytes(3), Bytes(8, 255), 2, 2, 6).error(), "encodeIndexed: got 3 indices, need 4.");
}

}  // namespace
}  // namespace vantolin::core
