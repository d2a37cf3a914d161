// Tests of the TGA reader: header checks, origins, alpha decisions, colour maps and packets.
#include <gtest/gtest.h>

#include "vantolin-core/image/io/tga.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a TGA byte by byte, so tests can also make files no writer would produce. The defaults
// describe one 24-bit true-colour pixel with the bottom-left origin. Sizes are written as given
// and not derived from the data: map_length can claim more entries than map holds, which the
// truncation cases rely on.
struct TgaFile {
  uint8_t map_type = 0, type = 2, entry_bits = 0, depth = 24, descriptor = 0;
  uint16_t first = 0, map_length = 0, width = 1, height = 1;
  Bytes id, map, pixels;
  std::optional<uint8_t> attributes;  // an extension area with this attributes type
  bool footer = false;

  Bytes bytes() const {
    Bytes out = {uint8_t(id.size()),
                 map_type,
                 type,
                 uint8_t(first),
                 uint8_t(first >> 8),
                 uint8_t(map_length),
                 uint8_t(map_length >> 8),
                 entry_bits,
                 0,
                 0,
                 0,
                 0,
                 uint8_t(width),
                 uint8_t(width >> 8),
                 uint8_t(height),
                 uint8_t(height >> 8),
                 depth,
                 descriptor};
    // The ID, colour map and pixels follow the header in this fixed order; the reader finds each
    // one by skipping those before it.
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), map.begin(), map.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    uint32_t ext = 0;
    if (attributes) {
      // The footer stores the area's offset from the start of the file, so it must be taken before
      // the area is appended.
      ext = static_cast<uint32_t>(out.size());
      Bytes area(495, 0);
      // The area begins with its own size, low byte first: 495 is 0xEF, 0x01. The attributes type
      // is its last byte, at 494.
      area[0] = 495 & 0xff;
      area[1] = 495 >> 8;
      area[494] = *attributes;
      out.insert(out.end(), area.begin(), area.end());
    }
    // An extension area can only be found through the footer, so setting attributes brings one
    // along. A footer alone carries offset 0, meaning there is no area.
    if (footer || attributes) {
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(ext >> (8 * i)));
      out.insert(out.end(), 4, 0);
      const char sig[] = "TRUEVISION-XFILE.";
      // 18 includes the string's closing zero, which belongs to the signature. With the two 4-byte
      // offsets the footer is 26 bytes.
      out.insert(out.end(), sig, sig + 18);
    }
    return out;
  }
};

// A failed decode is recorded and gives an empty image, so the caller's comparisons go on without
// reading a missing result.
TgaImage decode_ok(const Bytes& b) {
  auto r = decode_tga(b);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? std::move(*r) : TgaImage{};
}

// The placeholder matches no expected message, so a file that wrongly decodes shows up as a
// mismatch.
std::string decode_error(const TgaFile& f) {
  auto r = decode_tga(f.bytes());
  return r.ok() ? "(decoded)" : r.error();
}

TEST(TgaReader, HeaderFailuresGiveTheirMessages) {
  struct Case {
    std::function<void(TgaFile&)> edit;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](TgaFile& f) { f.type = 0; }, "The file says it holds no image data (image type 0)."},
      {[](TgaFile& f) { f.type = 32; },
       "Image type 32 is the Huffman/delta-compressed variant, which nothing writes any more."},
      {[](TgaFile& f) { f.type = 33; },
       "Image type 33 is the Huffman/delta-compressed variant, which nothing writes any more."},
      {[](TgaFile& f) { f.type = 4; }, "Unknown TGA image type 4."},
      {[](TgaFile& f) { f.map_type = 2; }, "Unknown colour-map type 2."},
      {[](TgaFile& f) { f.descriptor = 64; }, "Interleaved TGA rows are not supported."},
      {[](TgaFile& f) {
         f.width = 0;
         f.height = 3;
       },
       "A 0×3 image has no pixels."},
      {[](TgaFile& f) { f.type = 9; }, "A colour-mapped image with no colour map."},
      {[](TgaFile& f) {
         f.type = 1;
         f.map_type = 1;
         f.entry_bits = 24;
         f.depth = 24;
       },
       "Colour-mapped pixels must be 8 or 16 bits, not 24."},
      {[](TgaFile& f) {
         f.type = 11;
         f.depth = 24;
       },
       "Greyscale pixels must be 8 or 16 bits, not 24."},
      {[](TgaFile& f) { f.depth = 8; }, "True-colour pixels must be 15, 16, 24 or 32 bits, not 8."},
      {[](TgaFile& f) {
         // The type is still 2, true colour: a map's entry size is checked even when the pixels do
         // not use the map.
         f.map_type = 1;
         f.entry_bits = 8;
       },
       "Colour-map entries must be 15, 16, 24 or 32 bits, not 8."},
      {[](TgaFile& f) {
         f.map_type = 1;
         f.entry_bits = 24;
         f.map_length = 2;
         // Two 24-bit entries need 6 bytes.
         f.map = Bytes(5);
         f.pixels = {};
       },
       "The colour map runs past the end of the file."},
      {[](TgaFile& f) {
         f.id = Bytes(3);
         f.pixels = {};
         // 65535 pixels of 3 bytes need 196605 bytes, and nothing follows the ID.
         f.width = 0xffff;
       },
       "The pixel data runs past the end of the file."},
      {[](TgaFile& f) { f.pixels = Bytes(2); }, "The pixel data runs past the end of the file."},
  };
  for (const Case& c : cases) {
    TgaFile f;
    // Set before the edit so that a case can replace it. Unedited, the file is a valid 1×1 image,
    // which leaves the edit as the only cause of the error.
    f.pixels = {1, 2, 3};
    c.edit(f);
    EXPECT_EQ(decode_error(f), c.message);
  }
  // One byte short of the 18-byte header.
  EXPECT_EQ(decode_tga(Bytes(17)).error(), "Too short to be a TGA.");
}

TEST(TgaReader, EveryOriginDecodesToTheSamePicture) {
  // A 3×2 picture as RGB, stored in each of the four orders.
  const Bytes want = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
  for (uint8_t origin = 0; origin < 4; ++origin) {
    TgaFile f;
    f.width = 3, f.height = 2;
    // Bit 0 of the loop value becomes descriptor bit 5 (top row first) and bit 1 becomes bit 4
    // (right column first).
    f.descriptor = static_cast<uint8_t>(((origin & 1) << 5) | ((origin & 2) << 3));
    for (int fy = 0; fy < 2; ++fy) {
      for (int fx = 0; fx < 3; ++fx) {
        const int x = (origin & 2) ? 2 - fx : fx;
        const int y = (origin & 1) ? fy : 1 - fy;
        // Finds the picture pixel that belongs at this file position. For origin 0 the first
        // stored pixel is x 0, y 1, so 10, 11, 12 is written first, as 12, 11, 10 in blue, green,
        // red order.
        const uint8_t* p = &want[4 * (y * 3 + x)];
        f.pixels.insert(f.pixels.end(), {p[2], p[1], p[0]});
      }
    }
    TgaImage img = decode_ok(f.bytes());
    EXPECT_EQ(img.rgba, want) << int(origin);
    EXPECT_EQ(static_cast<int>(img.info.origin), origin);
    EXPECT_TRUE(img.warnings.empty());
    EXPECT_FALSE(img.palette.has_value());
  }
}

TEST(TgaReader, ThirtyTwoBitAlphaDecisions) {
  TgaFile f;
  f.width = 2, f.depth = 32;
  // No alpha bits: the fourth byte is padding; a warning only when it varies.
  f.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  TgaImage a = decode_ok(f.bytes());
  EXPECT_EQ(a.rgba, (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
  EXPECT_TRUE(a.warnings.empty());
  // The fourth byte now differs between the pixels, 0 and 9, which suggests real alpha and brings
  // the warning.
  f.pixels = {1, 2, 3, 0, 4, 5, 6, 9};
  EXPECT_EQ(
      decode_ok(f.bytes()).warnings,
      std::vector<std::string>{"32-bit pixels, but the header declares no alpha bits, so the fourth byte was "
                               "read as padding rather than alpha. Re-save it with alpha if the picture has any."});
  // Eight alpha bits, every alpha 0: read as opaque with a warning...
  f.descriptor = 8;
  f.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  TgaImage empty = decode_ok(f.bytes());
  EXPECT_EQ(empty.rgba, (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
  EXPECT_EQ(empty.warnings, std::vector<std::string>{"Every pixel has zero alpha, which is almost always a writer "
                                                     "that left the alpha empty — read as opaque instead."});
  // ...unless the extension area says the alpha is real.
  f.attributes = 3;
  // The same pixels and descriptor as before; only the attributes type 3 changed, and it keeps the
  // zero alpha and silences the warning.
  TgaImage clear = decode_ok(f.bytes());
  EXPECT_EQ(clear.rgba, (Bytes{3, 2, 1, 0, 6, 5, 4, 0}));
  EXPECT_TRUE(clear.warnings.empty());
  // Attributes 0–2 mean no alpha.
  f.attributes = 2;
  // The alpha is 7 and the descriptor still declares eight alpha bits, yet the attributes type
  // overrules both.
  f.pixels = {1, 2, 3, 7, 4, 5, 6, 7};
  EXPECT_EQ(decode_ok(f.bytes()).rgba, (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
  // Premultiplied colour becomes straight.
  f.attributes = 4;
  // Stored as blue, green, red. Red is 100 * 255 / 128 = 199.2, giving 199, and green is 50 * 255
  // / 128 = 99.6, giving 100, so results are rounded to nearest. At alpha 255 nothing changes.
  f.pixels = {0, 50, 100, 128, 9, 9, 9, 255};
  TgaImage pre = decode_ok(f.bytes());
  EXPECT_EQ(pre.rgba, (Bytes{199, 100, 0, 128, 9, 9, 9, 255}));
  EXPECT_EQ(pre.warnings, std::vector<std::string>{
                              "The file says its colour is premultiplied by alpha; converted to straight alpha."});
  EXPECT_EQ(tga_attributes_type(f.bytes()), std::optional<uint8_t>(4));
  f.footer = true;
  f.attributes.reset();
  EXPECT_EQ(tga_attributes_type(f.bytes()), std::nullopt);
}

TEST(TgaReader, SixteenBitAndGreyPixels) {
  TgaFile f;
  f.width = 2, f.depth = 16, f.descriptor = 1;
  // The words are 0x7fff and 0xffff, both white and differing only in bit 15. With one alpha bit
  // declared that bit is the alpha; with none declared, below, it is ignored.
  f.pixels = {0xff, 0x7f, 0xff, 0xff};
  EXPECT_EQ(decode_ok(f.bytes()).rgba, (Bytes{255, 255, 255, 0, 255, 255, 255, 255}));
  f.descriptor = 0;
  EXPECT_EQ(decode_ok(f.bytes()).rgba, (Bytes{255, 255, 255, 255, 255, 255, 255, 255}));
  // 5-bit channels replicate their top bits: 0x7c00 is red 31, 0x0210 green 16 and blue 16.
  f.depth = 15;
  f.pixels = {0x00, 0x7c, 0x10, 0x02};
  // 16 becomes 16 * 8 + 16 / 4 = 132, and 31 becomes 248 + 7 = 255, so full intensity stays full.
  EXPECT_EQ(decode_ok(f.bytes()).rgba, (Bytes{255, 0, 0, 255, 0, 132, 132, 255}));
  TgaFile g;
  g.type = 3, g.width = 2, g.depth = 16, g.descriptor = 8;
  // Each pixel is a grey byte followed by an alpha byte.
  g.pixels = {90, 40, 30, 255};
  EXPECT_EQ(decode_ok(g.bytes()).rgba, (Bytes{90, 90, 90, 40, 30, 30, 30, 255}));
  g.depth = 8, g.descriptor = 0, g.pixels = {90, 30};
  EXPECT_EQ(decode_ok(g.bytes()).rgba, (Bytes{90, 90, 90, 255, 30, 30, 30, 255}));
}

TEST(TgaReader, ColourMapsAreAdoptedWhenTheyFit) {
  TgaFile f;
  // The map starts at index 10, so the file's pixels use 10 to 12.
  f.type = 1, f.map_type = 1, f.entry_bits = 32, f.map_length = 3, f.first = 10, f.depth = 8;
  f.width = 2, f.height = 2, f.descriptor = 0x28;  // top-left, 8 alpha bits
  f.map = {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0};
  f.pixels = {10, 11, 12, 10};
  TgaImage img = decode_ok(f.bytes());
  ASSERT_TRUE(img.palette && img.indices);
  EXPECT_EQ(*img.palette, (Bytes{3, 2, 1, 255, 6, 5, 4, 128, 9, 8, 7, 0}));
  // The map's first index is subtracted, so the adopted indices count from 0 in the adopted
  // palette.
  EXPECT_EQ(*img.indices, (Bytes{0, 1, 2, 0}));
  EXPECT_EQ(img.rgba, (Bytes{3, 2, 1, 255, 6, 5, 4, 128, 9, 8, 7, 0, 3, 2, 1, 255}));
  EXPECT_EQ(img.info, (TgaInfo{false, TgaOrigin::TopLeft, 1, 8, 32, 8}));
  // An index outside the map names the file position and the range.
  f.pixels = {10, 11, 5, 10};
  EXPECT_EQ(decode_error(f), "Pixel 0,1 uses colour-map entry 5, outside 10–12.");
  // 300 entries cannot be a palette: true colour with a warning.
  f.first = 0, f.map_length = 300, f.entry_bits = 24, f.descriptor = 0;
  f.map = Bytes(900, 7);
  // These indices could all be held in a byte; the size of the map alone rules out a palette.
  f.pixels = {0, 1, 2, 255};
  TgaImage big = decode_ok(f.bytes());
  EXPECT_FALSE(big.palette.has_value());
  EXPECT_FALSE(big.indices.has_value());
  EXPECT_EQ(big.rgba, (Bytes{7, 7, 7, 255, 7, 7, 7, 255, 7, 7, 7, 255, 7, 7, 7, 255}));
  EXPECT_EQ(big.warnings, std::vector<std::string>{"Its 300-entry, 8-bit colour map is larger than a palette here can "
                                                   "be, so it was read as true colour rather than adopted."});
  // 16-bit indices are never adopted, and 16-bit entries carry bit-15 alpha.
  f.depth = 16, f.map_length = 2, f.entry_bits = 16, f.descriptor = 1;
  f.map = {0x00, 0x7c, 0x1f, 0x80};
  // Two-byte indices 0, 1, 1, 0. The origin is bottom-left again, so the last two are the top row:
  // blue, red, then red, blue. Entry 0 is red with bit 15 clear and so transparent.
  f.pixels = {0, 0, 1, 0, 1, 0, 0, 0};
  TgaImage wide = decode_ok(f.bytes());
  EXPECT_FALSE(wide.palette.has_value());
  EXPECT_EQ(wide.rgba, (Bytes{0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255}));
  EXPECT_EQ(wide.warnings.size(), 1u);
  // A colour map in a true-colour file is skipped.
  TgaFile t;
  // The map is all ones and the pixel is not, so reading pixels without stepping over the map's 6
  // bytes would give a different colour.
  t.map_type = 1, t.entry_bits = 24, t.map_length = 2, t.map = Bytes(6, 1), t.pixels = {3, 2, 1};
  TgaImage skipped = decode_ok(t.bytes());
  EXPECT_EQ(skipped.rgba, (Bytes{1, 2, 3, 255}));
  EXPECT_FALSE(skipped.palette.has_value());
  EXPECT_EQ(skipped.info.colour_map_entry_bits, 24);
}

TEST(TgaReader, RunLengthPackets) {
  TgaFile f;
  f.type = 10, f.width = 3, f.height = 2, f.descriptor = 0x20;
  // A run of 4 crossing the row end, then a raw packet of 2.
  f.pixels = {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9};
  TgaImage img = decode_ok(f.bytes());
  EXPECT_EQ(img.rgba, (Bytes{3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255}));
  EXPECT_TRUE(img.info.rle);
  // The last pixel lacks one byte. The next case stops cleanly between packets but with 4 of 6
  // pixels, and gets the same message.
  f.pixels = {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8};
  EXPECT_EQ(decode_error(f), "The run-length data ends before the image does.");
  f.pixels = {0x83, 1, 2, 3};
  EXPECT_EQ(decode_error(f), "The run-length data ends before the image does.");
  // A run of 3 and then one of 5 makes 8 pixels where 6 fit.
  f.pixels = {0x82, 1, 2, 3, 0x84, 4, 5, 6};
  EXPECT_EQ(decode_error(f), "A run-length packet runs past the end of the image.");
  // A huge claimed size with a few bytes fails without allocating the picture.
  TgaFile huge;
  huge.type = 10, huge.width = 0xffff, huge.height = 0xffff;
  huge.pixels = {0xff, 1, 2, 3};
  EXPECT_EQ(decode_error(huge), "A 65535×65535 TGA is more than the 268,435,456 pixels this tool opens.");
  // 16384 * 16384 is exactly 268,435,456, so the limit itself is allowed and the failure moves on
  // to the data, whose one packet gives just 128 pixels.
  huge.width = 16384, huge.height = 16384;
  EXPECT_EQ(decode_error(huge), "The run-length data ends before the image does.");
}

}  // namespace
}  // namespace vantolin::core
