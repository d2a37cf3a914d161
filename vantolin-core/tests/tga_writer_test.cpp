// Tests of the TGA writers: header, depth choice, run-length packets and the TGA 2.0 footer.
#include <gtest/gtest.h>

#include <cstring>

#include "vantolin-core/image/io/tga.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ok_bytes(const Result<Bytes>& r) {
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? *r : Bytes{};
}

Bytes pixel_data(const Bytes& tga, size_t map_bytes = 0) {
  return Bytes(tga.begin() + 18 + static_cast<ptrdiff_t>(map_bytes), tga.end() - 26);
}

TEST(TgaWriter, TrueColourPicksDepthAndWritesBottomRowFirst) {
  const Bytes rgba = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
  const Bytes opaque = ok_bytes(encode_tga(rgba, 2, 2, false));
  EXPECT_EQ(Bytes(opaque.begin(), opaque.begin() + 18), (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0}));
  EXPECT_EQ(pixel_data(opaque), (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
  const Bytes footer(opaque.end() - 26, opaque.end());
  EXPECT_EQ(Bytes(footer.begin(), footer.begin() + 8), Bytes(8, 0));
  EXPECT_EQ(std::memcmp(footer.data() + 8, "TRUEVISION-XFILE.", 18), 0);
  // One alpha of 254 makes the whole file 32-bit with 8 alpha bits.
  Bytes translucent = rgba;
  translucent[7] = 254;
  const Bytes t = ok_bytes(encode_tga(translucent, 2, 2, true));
  EXPECT_EQ(t[2], 10);
  EXPECT_EQ(t[16], 32);
  EXPECT_EQ(t[17], 8);
  auto back = decode_tga(t);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->rgba, translucent);
  // A short input is padded with zero pixels.
  const Bytes short_in = ok_bytes(encode_tga(Bytes{1, 2, 3, 255}, 2, 1, false));
  EXPECT_EQ(pixel_data(short_in), (Bytes{3, 2, 1, 0, 0, 0}));
}

TEST(TgaWriter, RunLengthPacketsStayInTheirRow) {
  // 300 identical pixels: runs of 128, 128 and 44.
  Bytes row;
  for (int i = 0; i < 300; ++i) row.insert(row.end(), {5, 6, 7, 255});
  EXPECT_EQ(pixel_data(ok_bytes(encode_tga(row, 300, 1, true))),
            (Bytes{0xff, 7, 6, 5, 0xff, 7, 6, 5, 0x80 + 43, 7, 6, 5}));
  // Indices a, a, b: one raw packet of three (a run needs three 1-byte pixels).
  const Bytes pal = {0, 0, 0, 255, 9, 9, 9, 255};
  EXPECT_EQ(pixel_data(ok_bytes(encode_tga_colour_mapped(Bytes{0, 0, 1}, pal, 3, 1, true)), 6), (Bytes{2, 0, 0, 1}));
  // Two rows of the same colour are two packets; raw packets close at 128.
  Bytes rows = {1, 1, 1};
  EXPECT_EQ(pixel_data(ok_bytes(encode_tga_colour_mapped(rows, pal, 1, 3, true)), 6), (Bytes{0, 1, 0, 1, 0, 1}));
  Bytes mixed(200);
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<uint8_t>(i % 2);
  const Bytes packed = pixel_data(ok_bytes(encode_tga_colour_mapped(mixed, pal, 200, 1, true)), 6);
  ASSERT_EQ(packed.size(), 202u);
  EXPECT_EQ(packed[0], 127);
  EXPECT_EQ(packed[129], 71);
  // Round trip through the reader, RLE and raw, for both writers.
  Bytes idx(37 * 5), rgba(37 * 5 * 4);
  for (size_t i = 0; i < idx.size(); ++i) {
    idx[i] = static_cast<uint8_t>((i / 9) % 2);
    for (int c = 0; c < 4; ++c) rgba[4 * i + c] = static_cast<uint8_t>((i / 5) * 3 + c * 60);
  }
  for (bool rle : {false, true}) {
    auto a = decode_tga(ok_bytes(encode_tga_colour_mapped(idx, pal, 37, 5, rle)));
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(*a->indices, idx);
    auto b = decode_tga(ok_bytes(encode_tga(rgba, 37, 5, rle)));
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(b->rgba, rgba);
  }
}

TEST(TgaWriter, FullyClearPicturesStayClear) {
  // Without a note of its alpha type, an all-zero alpha reads as a writer that left it empty.
  const Bytes clear = {1, 2, 3, 0, 4, 5, 6, 0};
  for (bool rle : {false, true}) {
    const Bytes tga = ok_bytes(encode_tga(clear, 2, 1, rle));
    EXPECT_EQ(tga_attributes_type(tga), std::optional<uint8_t>(3));
    auto back = decode_tga(tga);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->rgba, clear);
    EXPECT_TRUE(back->warnings.empty());
    const Bytes pal = {9, 9, 9, 0, 8, 8, 8, 255};
    const Bytes mapped = ok_bytes(encode_tga_colour_mapped(Bytes{0, 0}, pal, 2, 1, rle));
    auto m = decode_tga(mapped);
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(m->rgba, (Bytes{9, 9, 9, 0, 9, 9, 9, 0}));
    EXPECT_TRUE(m->warnings.empty());
  }
  // One visible pixel: the plain footer.
  const Bytes some = ok_bytes(encode_tga(Bytes{1, 2, 3, 0, 4, 5, 6, 1}, 2, 1, false));
  EXPECT_EQ(tga_attributes_type(some), std::nullopt);
  EXPECT_EQ(some.size(), 18u + 8 + 26);
}

TEST(TgaWriter, ColourMappedHeaderAndRefusals) {
  const Bytes pal = {10, 20, 30, 255, 40, 50, 60, 128};
  const Bytes tga = ok_bytes(encode_tga_colour_mapped(Bytes{0, 1}, pal, 2, 1, false));
  EXPECT_EQ(Bytes(tga.begin(), tga.begin() + 18), (Bytes{0, 1, 1, 0, 0, 2, 0, 32, 0, 0, 0, 0, 2, 0, 1, 0, 8, 8}));
  EXPECT_EQ(Bytes(tga.begin() + 18, tga.begin() + 26), (Bytes{30, 20, 10, 255, 60, 50, 40, 128}));
  EXPECT_EQ(encode_tga(Bytes{}, 65536, 1, false).error(), "65536×1 is outside TGA's 1–65535 range in each axis.");
  EXPECT_EQ(encode_tga(Bytes{}, 0, 1, false).error(), "0×1 is outside TGA's 1–65535 range in each axis.");
  EXPECT_EQ(encode_tga_colour_mapped(Bytes{}, Bytes(1028, 255), 1, 1, false).error(),
            "A 257-entry palette cannot be written as 8-bit TGA indices.");
  EXPECT_EQ(encode_tga_colour_mapped(Bytes{}, Bytes{}, 1, 1, false).error(),
            "A 0-entry palette cannot be written as 8-bit TGA indices.");
  EXPECT_EQ(encode_tga_colour_mapped(Bytes{}, Bytes(7), 1, 1, false).error(),
            "A palette of 7 bytes is not a whole number of RGBA entries.");
  EXPECT_TRUE(tga_size_problems(65535, 1).empty());
}

}  // namespace
}  // namespace vantolin::core
