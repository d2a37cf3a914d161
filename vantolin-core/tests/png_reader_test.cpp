// Tests of the PNG reader: structure checks, colour types, bit depths, tRNS and warnings.
#include "vantolin-core/image/io/png_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "vantolin-core/tests/png_fixture.h"

namespace vantolin::core {
namespace {

using testing::Bytes;
using testing::PngBuilder;

Bytes grey8_rows(uint32_t w, uint32_t h) {
  Bytes rows;
  for (uint32_t y = 0; y < h; ++y) {
    rows.push_back(0);
    for (uint32_t x = 0; x < w; ++x) rows.push_back(static_cast<uint8_t>(x * 10 + y));
  }
  return rows;
}

PngImage decode_ok(const Bytes& b) {
  auto r = decode_png(b);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? std::move(*r) : PngImage{};
}

std::string decode_error(const Bytes& b) {
  auto r = decode_png(b);
  return r.ok() ? "(decoded)" : r.error();
}

TEST(PngReader, StructureFailuresGiveTheirMessages) {
  const Bytes rows = grey8_rows(2, 2);
  auto good = [&] { return PngBuilder().ihdr(2, 2, 8, 0); };
  struct Case {
    Bytes bytes;
    std::string message;
  };
  Bytes bad_crc = PngBuilder().ihdr(2, 2, 8, 0).chunk("tEXt", Bytes{'a', 0, 'b'}).idat(rows).iend().bytes;
  bad_crc[8 + 25 + 8] ^= 1;  // a byte inside the tEXt data
  Bytes truncated = good().idat(rows).bytes;
  truncated.pop_back();
  const Bytes z = testing::zlib(rows);
  const std::vector<Case> cases = {
      {Bytes{0x89, 'P', 'N'}, "Not a PNG: file is too short."},
      {Bytes{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0b}, "Not a PNG: bad file signature."},
      {truncated, "Truncated PNG: chunk \"IDAT\" runs past the end of the file."},
      {bad_crc, "Corrupt PNG: CRC mismatch in chunk \"tEXt\"."},
      {good().ihdr(2, 2, 8, 0).bytes, "Corrupt PNG: more than one IHDR."},
      {PngBuilder().chunk("IHDR", Bytes(14, 0)).bytes, "Corrupt PNG: IHDR is 14 bytes, expected 13."},
      {PngBuilder().ihdr(0, 5, 8, 0).bytes, "Corrupt PNG: zero dimension (0×5)."},
      {PngBuilder().ihdr(1, 1, 8, 5).bytes, "Unsupported PNG: colour type 5."},
      {PngBuilder().ihdr(1, 1, 4, 2).bytes, "Corrupt PNG: bit depth 4 is not legal for colour type 2."},
      {PngBuilder().ihdr(1, 1, 16, 3).bytes, "Corrupt PNG: bit depth 16 is not legal for colour type 3."},
      {PngBuilder().chunk("IHDR", Bytes{0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 1, 0, 0}).bytes,
       "Unsupported PNG: compression method 1."},
      {PngBuilder().chunk("IHDR", Bytes{0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 2, 0}).bytes,
       "Unsupported PNG: filter method 2."},
      {PngBuilder().ihdr(1, 1, 8, 0, 1).chunk("BOGS", {}).bytes,
       "Unsupported PNG: Adam7 interlacing. Re-save it non-interlaced (\"interlace: none\" in most exporters)."},
      {PngBuilder().ihdr(1, 1, 8, 0, 7).bytes,
       "Unsupported PNG: Adam7 interlacing. Re-save it non-interlaced (\"interlace: none\" in most exporters)."},
      {good().chunk("PLTE", Bytes(4, 0)).bytes, "Corrupt PNG: PLTE length 4 is not a multiple of 3."},
      {good().chunk("CRIT", {}).idat(rows).iend().bytes, "Unsupported PNG: unknown critical chunk \"CRIT\"."},
      {good().chunk("\xC1XYZ", {}).bytes, "Unsupported PNG: unknown critical chunk \"\xC3\x81XYZ\"."},
      {PngBuilder().idat(rows).iend().bytes, "Corrupt PNG: no IHDR chunk."},
      {good().iend().bytes, "Corrupt PNG: no image data (IDAT)."},
      {PngBuilder().ihdr(2, 2, 8, 3).idat(rows).iend().bytes, "Corrupt PNG: indexed image with no PLTE chunk."},
      {good().chunk("IDAT", Bytes{0x78, 0x9c, 0xff, 0xff, 0xff}).iend().bytes,
       "Corrupt PNG: image data failed to decompress (invalid zlib data)."},
      {good().chunk("IDAT", Bytes{0x78, 0x9d}).iend().bytes,
       "Corrupt PNG: image data failed to decompress (invalid zlib data)."},
      {good().chunk("IDAT", Bytes(z.begin(), z.begin() + 4)).iend().bytes,
       "Corrupt PNG: image data failed to decompress (unexpected EOF)."},
      {good().chunk("IDAT", testing::zlib_unfinished(rows)).iend().bytes,
       "Corrupt PNG: image data failed to decompress (unexpected EOF)."},
      {good().chunk("IDAT", Bytes{0x78}).iend().bytes,
       "Corrupt PNG: image data failed to decompress (unexpected EOF)."},
      {good().idat(Bytes(rows.begin(), rows.end() - 1)).iend().bytes,
       "Corrupt PNG: image data is 5 bytes, expected 6."},
      {good().idat(Bytes{0, 1, 2, 5, 3, 4}).iend().bytes, "Unknown scanline filter 5 on row 1."},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_error(c.bytes), c.message);
}

TEST(PngReader, LenientAboutIendAndAncillaryChunks) {
  const Bytes rows = grey8_rows(3, 2);
  // No IEND: decoded with the warning; a few trailing bytes change nothing.
  Bytes no_end = PngBuilder().ihdr(3, 2, 8, 0).idat(rows).bytes;
  PngImage a = decode_ok(no_end);
  EXPECT_EQ(a.warnings, std::vector<std::string>{"PNG has no IEND chunk; decoded what was there."});
  no_end.insert(no_end.end(), {1, 2, 3, 4, 5});
  EXPECT_EQ(decode_ok(no_end).warnings, a.warnings);
  // Bytes after IEND are never looked at; unknown ancillary chunks are skipped.
  Bytes with_tail = PngBuilder().ihdr(3, 2, 8, 0).chunk("teSt", {1}).chunk("\xE9xyz", {}).idat(rows).iend().bytes;
  with_tail.insert(with_tail.end(), {9, 9, 9, 9, 9, 9, 9});
  PngImage b = decode_ok(with_tail);
  EXPECT_TRUE(b.warnings.empty());
  EXPECT_EQ(b.rgba, a.rgba);
  // Extra decompressed bytes after the last row are ignored; IDAT may be split.
  Bytes longer = rows;
  longer.insert(longer.end(), 10, 7);
  const Bytes z = testing::zlib(longer);
  Bytes split = PngBuilder()
                    .ihdr(3, 2, 8, 0)
                    .chunk("IDAT", Bytes(z.begin(), z.begin() + 3))
                    .chunk("IDAT", Bytes(z.begin() + 3, z.end()))
                    .iend()
                    .bytes;
  EXPECT_EQ(decode_ok(split).rgba, a.rgba);
  // A wrong or missing Adler-32 trailer still decodes, with a warning naming the damage; the
  // split stream above, summed across both pieces, has none.
  EXPECT_TRUE(decode_ok(split).warnings.empty());
  Bytes bad_sum = testing::zlib(rows);
  bad_sum.back() ^= 0xff;
  // Level 0 stores the rows as they are: a flipped byte inflates without complaint, and only the
  // sum, taken over the rows as written, tells.
  Bytes flipped = testing::zlib(rows, 0);
  flipped[flipped.size() - 5] ^= 0x40;
  Bytes flipped_pixels = a.rgba;
  for (size_t i = flipped_pixels.size() - 4; i < flipped_pixels.size() - 1; ++i) flipped_pixels[i] ^= 0x40;  // grey
  const std::string wrong = "PNG image data fails its zlib checksum (Adler-32); the pixels may be damaged.";
  const struct {
    Bytes idat;
    const Bytes& rgba;
    std::string warning;
  } damaged[] = {
      {bad_sum, a.rgba, wrong},
      {flipped, flipped_pixels, wrong},
      {Bytes(bad_sum.begin(), bad_sum.end() - 4), a.rgba,
       "PNG image data ends before its zlib checksum (Adler-32); the pixels may be damaged."},
  };
  for (const auto& d : damaged) {
    const PngImage image = decode_ok(PngBuilder().ihdr(3, 2, 8, 0).chunk("IDAT", d.idat).iend().bytes);
    EXPECT_EQ(image.rgba, d.rgba);
    EXPECT_EQ(image.warnings, std::vector<std::string>{d.warning});
  }
}

TEST(PngReader, ColourChunksAreNamedOnceInOrder) {
  PngImage img = decode_ok(PngBuilder()
                               .ihdr(3, 2, 8, 0)
                               .chunk("gAMA", Bytes(4, 0))
                               .chunk("sRGB", Bytes{0})
                               .chunk("gAMA", Bytes(4, 0))
                               .chunk("iCCP", Bytes{'x', 0, 0})
                               .idat(grey8_rows(3, 2))
                               .chunk("cHRM", Bytes(32, 0))
                               .iend()
                               .bytes);
  EXPECT_EQ(img.colour_chunks, (std::vector<std::string>{"gAMA", "sRGB", "iCCP", "cHRM"}));
}

TEST(PngReader, LowBitGreyScalesToFullRange) {
  struct Case {
    uint8_t depth;
    Bytes row;  // one packed row of 4 pixels after the filter byte
    std::vector<uint8_t> want;
  };
  const std::vector<Case> cases = {
      {1, {0b1010'0000}, {255, 0, 255, 0}},
      {2, {0b0001'1011}, {0, 85, 170, 255}},
      {4, {0x0f, 0x31}, {0, 255, 51, 17}},
  };
  for (const Case& c : cases) {
    Bytes rows = {0};
    rows.insert(rows.end(), c.row.begin(), c.row.end());
    PngImage img = decode_ok(PngBuilder().ihdr(4, 1, c.depth, 0).idat(rows).iend().bytes);
    ASSERT_EQ(img.rgba.size(), 16u);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(img.rgba[4 * x], c.want[x]) << int(c.depth) << " x=" << x;
      EXPECT_EQ(img.rgba[4 * x + 2], c.want[x]);
      EXPECT_EQ(img.rgba[4 * x + 3], 255);
    }
    EXPECT_EQ(img.bit_depth, c.depth);
    EXPECT_FALSE(img.palette.has_value());
  }
}

TEST(PngReader, TransparencyKeysAndSixteenBitTruncation) {
  // 2-bit grey with key 2: exactly the pixels whose raw sample is 2 turn transparent.
  PngImage g =
      decode_ok(PngBuilder().ihdr(4, 1, 2, 0).chunk("tRNS", Bytes{0, 2}).idat(Bytes{0, 0b1011'0010}).iend().bytes);
  EXPECT_EQ(g.rgba, (Bytes{170, 170, 170, 0, 255, 255, 255, 255, 0, 0, 0, 255, 170, 170, 170, 0}));
  // 16-bit RGB with a key: the full 16-bit samples are compared, and high bytes kept.
  Bytes rows = {0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbd};
  PngImage rgb = decode_ok(
      PngBuilder().ihdr(2, 1, 16, 2).chunk("tRNS", Bytes{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}).idat(rows).iend().bytes);
  EXPECT_EQ(rgb.rgba, (Bytes{0x12, 0x56, 0x9a, 0, 0x12, 0x56, 0x9a, 255}));
  EXPECT_EQ(rgb.warnings,
            std::vector<std::string>{"16-bit samples were truncated to 8-bit — this tool works in 8-bit sRGB."});
  // 16-bit RGBA and grey+alpha take the high bytes; tRNS on them is ignored.
  PngImage rgba =
      decode_ok(PngBuilder().ihdr(1, 1, 16, 6).chunk("tRNS", Bytes(6, 0)).idat(Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8}).bytes);
  EXPECT_EQ(rgba.rgba, (Bytes{1, 3, 5, 7}));
  EXPECT_EQ(rgba.warnings,
            (std::vector<std::string>{"PNG has no IEND chunk; decoded what was there.",
                                      "16-bit samples were truncated to 8-bit — this tool works in 8-bit sRGB."}));
  PngImage ga = decode_ok(PngBuilder().ihdr(1, 1, 8, 4).idat(Bytes{0, 90, 30}).iend().bytes);
  EXPECT_EQ(ga.rgba, (Bytes{90, 90, 90, 30}));
}

TEST(PngReader, IndexedKeepsPaletteAndIndices) {
  const Bytes plte = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52};
  PngImage img = decode_ok(PngBuilder()
                               .ihdr(4, 1, 4, 3)
                               .chunk("PLTE", Bytes(9, 0))  // replaced by the later one
                               .chunk("PLTE", plte)
                               .chunk("tRNS", Bytes{0, 100, 200})
                               .idat(Bytes{0, 0x43, 0x10})
                               .iend()
                               .bytes);
  ASSERT_TRUE(img.palette && img.indices);
  EXPECT_EQ(*img.indices, (Bytes{4, 3, 1, 0}));
  EXPECT_EQ(*img.palette, (Bytes{10, 11, 12, 0, 20, 21, 22, 100, 30, 31, 32, 200, 40, 41, 42, 255, 50, 51, 52, 255}));
  EXPECT_EQ(img.rgba, (Bytes{50, 51, 52, 255, 40, 41, 42, 255, 20, 21, 22, 100, 10, 11, 12, 0}));
  // An index past the palette names the pixel; an empty PLTE fails at the first pixel.
  Bytes ten(30, 1);
  EXPECT_EQ(decode_error(PngBuilder().ihdr(2, 2, 4, 3).chunk("PLTE", ten).idat(Bytes{0, 0x10, 0, 0x9c}).iend().bytes),
            "Corrupt PNG: palette index 12 at (1,1) exceeds the 10-entry palette.");
  EXPECT_EQ(decode_error(PngBuilder().ihdr(1, 1, 8, 3).chunk("PLTE", {}).idat(Bytes{0, 0}).iend().bytes),
            "Corrupt PNG: palette index 0 at (0,0) exceeds the 0-entry palette.");
}

TEST(PngReader, EveryFilterIsReversed) {
  // Rows with every filter after every other, checked against the direct values, for three- and
  // four-byte pixels (RGB, RGBA and 16-bit grey with alpha). Few distinct values make Paeth ties.
  struct Case {
    uint8_t colour_type, depth;
    size_t bytes;  // per pixel
    uint32_t w, h;
    int values;  // distinct byte values, 256 for any
  };
  const Case cases[] = {{2, 8, 3, 3, 5, 256},   {2, 8, 3, 9, 25, 3},  {6, 8, 4, 1, 10, 256},
                        {6, 8, 4, 11, 25, 256}, {6, 8, 4, 13, 30, 4}, {4, 16, 4, 6, 25, 5}};
  uint32_t seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colour_type) + "/" + std::to_string(c.depth) + " " + std::to_string(c.w) + "x" +
                 std::to_string(c.h));
    Bytes pixels(c.w * c.h * c.bytes);
    for (uint8_t& v : pixels) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<uint8_t>(c.values == 256 ? seed >> 24 : (seed >> 24) % uint32_t(c.values) * 97);
    }
    Bytes rows;
    const size_t row = c.w * c.bytes, d = c.bytes;
    for (uint32_t y = 0; y < c.h; ++y) {
      const uint8_t f = static_cast<uint8_t>((y * 3 + y / 5) % 5);
      rows.push_back(f);
      for (size_t i = 0; i < row; ++i) {
        const uint8_t cur = pixels[y * row + i];
        const uint8_t left = i >= d ? pixels[y * row + i - d] : 0;
        const uint8_t up = y > 0 ? pixels[(y - 1) * row + i] : 0;
        const uint8_t ul = y > 0 && i >= d ? pixels[(y - 1) * row + i - d] : 0;
        const uint8_t pred = f == 0 ? 0 : f == 1 ? left : f == 2 ? up : f == 3 ? (left + up) / 2 : paeth(left, up, ul);
        rows.push_back(static_cast<uint8_t>(cur - pred));
      }
    }
    PngImage img = decode_ok(PngBuilder().ihdr(c.w, c.h, c.depth, c.colour_type).idat(rows).iend().bytes);
    ASSERT_EQ(img.rgba.size(), size_t{c.w} * c.h * 4);
    for (size_t p = 0; p < size_t{c.w} * c.h; ++p) {
      const uint8_t* px = &pixels[p * c.bytes];
      const Bytes want = c.colour_type == 2   ? Bytes{px[0], px[1], px[2], 255}
                         : c.colour_type == 6 ? Bytes{px[0], px[1], px[2], px[3]}
                                              : Bytes{px[0], px[0], px[0], px[2]};  // high bytes
      ASSERT_EQ(Bytes(img.rgba.begin() + std::ptrdiff_t(4 * p), img.rgba.begin() + std::ptrdiff_t(4 * p + 4)), want)
          << "pixel " << p;
    }
  }
}

TEST(PngReader, DecompressionStopsAtTheBytesTheImageUses) {
  // 1×1 grey claims one row; 16 MiB of zeros behind it are never inflated in full.
  Bytes rows(16u << 20, 0);
  const Bytes bomb = PngBuilder().ihdr(1, 1, 8, 0).idat(rows).iend().bytes;
  PngImage img = decode_ok(bomb);
  EXPECT_EQ(img.rgba, (Bytes{0, 0, 0, 255}));
  // A header that claims more than the reader opens is refused before any inflating.
  EXPECT_EQ(decode_error(PngBuilder().ihdr(65536, 65536, 8, 6).idat(Bytes{0}).iend().bytes),
            "Unsupported PNG: 65536×65536 is more than the 268,435,456 pixels this tool opens.");
  // A huge width with a tiny image: row lengths in 64 bits, a short-data message.
  EXPECT_EQ(decode_error(PngBuilder().ihdr(0x10000000, 1, 16, 6).idat(Bytes{0, 1, 2}).iend().bytes),
            "Corrupt PNG: image data is 3 bytes, expected 2147483649.");
}

}  // namespace
}  // namespace vantolin::core
