// Tests of opening images by content: sniffing, dispatch, decoder checks and descriptions.
#include "vantolin-core/image/image_source.h"

#include <gtest/gtest.h>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/image/io/tga.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<uint8_t>;

// A decoder that answers with a fixed result.
class FakeDecoders : public ImageDecoders {
 public:
  // While empty, decode fails with a message naming the format it was asked for, which lets a test
  // see where the dispatch went. Once set, the same pixels answer for any bytes and any format.
  std::optional<RgbaPixels> answer;
  Result<RgbaPixels> decode(std::span<const uint8_t>, ImageFormat format) const override {
    if (!answer) return fail("No " + std::string(image_format_name(format)) + " decoder here.");
    return *answer;
  }
  Result<HdrImage> read_exr(std::span<const uint8_t>) const override { return fail("No OpenEXR reader here."); }
};

// An 18-byte TGA header for a 1×1 image. The colour map length is fixed at 2 entries, even when
// map_type says there is no map, and the descriptor byte is 0.
Bytes tga_header(uint8_t map_type, uint8_t type, uint8_t entry_bits, uint8_t depth) {
  return {0, map_type, type, 0, 0, 2, 0, entry_bits, 0, 0, 0, 0, 1, 0, 1, 0, depth, 0};
}

// Appends the 26-byte TGA 2.0 footer: two zero 4-byte offsets, then the signature. The 18
// signature bytes include the terminating NUL of the literal, so the bound sig + 18 is the end of
// the array.
Bytes with_footer(Bytes b) {
  b.insert(b.end(), 8, 0);
  const char sig[] = "TRUEVISION-XFILE.";
  b.insert(b.end(), sig, sig + 18);
  return b;
}

TEST(SniffImageFormat, TestsInOrder) {
  using F = ImageFormat;
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  // The later signature must not win: the bytes start as a PNG, and the name says TGA.
  Bytes png_then_zorb = png;
  png_then_zorb.insert(png_then_zorb.end(), {'Z', 'O', 'R', 'B'});
  const Bytes riff_wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  // 30 zero bytes plus the footer make 56. The copy below overwrites the first 12 and leaves the
  // footer whole, so a RIFF file that is not WebP must still reach the footer test.
  Bytes riff_footer = with_footer(Bytes(30, 0));
  std::copy(riff_wave.begin(), riff_wave.end(), riff_footer.begin());
  // 18 + 26 = 44 bytes is the smallest file with room for a header and a footer. Dropping the
  // first byte keeps the footer intact but leaves 43, which must be refused.
  const Bytes footer44 = with_footer(Bytes(18, 0));
  const Bytes footer43(footer44.begin() + 1, footer44.end());
  const Bytes plain_tga = tga_header(0, 2, 0, 24);
  struct Case {
    Bytes bytes;
    std::string name;
    std::optional<F> want;
  };
  // Content decides first. The name matters for a TGA without a footer, where the extension (in
  // either case) and a plausible header are both needed: the same header is accepted as PHOTO.TGA
  // and refused as photo.bin.
  const std::vector<Case> cases = {
      {{}, "empty.png", std::nullopt},
      {png, "x", F::Png},
      {png_then_zorb, "x.tga", F::Png},
      {{'Z', 'O', 'R', 'B'}, "x", F::Zorb},
      {{0xff, 0xd8, 0xff}, "x", F::Jpeg},
      {{0xff, 0xd8}, "x", std::nullopt},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, "x", F::Webp},
      {riff_wave, "x", std::nullopt},
      {riff_footer, "x", F::Tga},
      {footer44, "whatever.bin", F::Tga},
      {footer43, "whatever.bin", std::nullopt},
      {tga_header(0, 2, 0, 24), "PHOTO.TGA", F::Tga},
      {tga_header(0, 2, 0, 24), "photo.bin", std::nullopt},
      {tga_header(0, 1, 24, 8), "a.tga", std::nullopt},  // colour-mapped without a map
      {tga_header(1, 1, 8, 8), "a.tga", std::nullopt},   // entry size 8
      {tga_header(1, 9, 16, 8), "a.tga", F::Tga},
      {tga_header(0, 2, 0, 12), "a.tga", std::nullopt},
      {tga_header(0, 4, 0, 24), "a.tga", std::nullopt},
      {Bytes(plain_tga.begin(), plain_tga.begin() + 17), "a.tga", std::nullopt},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(sniff_image_format(cases[i].bytes, cases[i].name), cases[i].want) << i;
  }
  // A short RIFF goes straight to the headerless-TGA test.
  Bytes riff_tga = tga_header(0, 2, 0, 24);
  // Five bytes cannot hold a TGA header, so the extension alone is not enough.
  EXPECT_EQ(sniff_image_format(Bytes{'R', 'I', 'F', 'F', 1}, "x.tga"), std::nullopt);
  EXPECT_EQ(sniff_image_format(riff_tga, "x.tga"), F::Tga);
}

TEST(DecodeImageBytes, DispatchesAndPassesMessagesThrough) {
  // With no answer set, the error text tells which reader the bytes reached.
  FakeDecoders none;
  EXPECT_EQ(decode_image_bytes(Bytes{}, "notes.txt", none).error(),
            "notes.txt is not an image this tool reads — PNG, TGA, JPEG, WebP or ZORB.");
  EXPECT_EQ(decode_image_bytes(Bytes{0xff, 0xd8, 0xff}, "a.jpg", none).error(), "No JPEG decoder here.");
  const Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  EXPECT_EQ(decode_image_bytes(webp, "a.webp", none).error(), "No WebP decoder here.");
  // After the signature comes ZORB instead of a chunk, so the PNG reader fails, and its message
  // must arrive unchanged.
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 'Z', 'O', 'R', 'B'};
  EXPECT_EQ(decode_image_bytes(png, "a.png", none).error(), "Corrupt PNG: no IHDR chunk.");
  EXPECT_EQ(decode_image_bytes(Bytes{'Z', 'O', 'R', 'B', 9}, "a.zorb", none).error(),
            "Too small to be a ZORB file (5 bytes, header alone is 12).");
  // 20 + 26 = 46 bytes are recognised by the footer alone, since the name has no extension. Byte 2
  // of the zeros is the image type, hence type 0 in the message.
  EXPECT_EQ(decode_image_bytes(with_footer(Bytes(20, 0)), "a", none).error(),
            "The file says it holds no image data (image type 0).");
}

TEST(DecodeImageBytes, DecoderAnswersMustHoldEveryPixel) {
  FakeDecoders d;
  // 5 × 5 pixels of 4 bytes are exactly 100 bytes. The answer with 99 further down is one byte
  // short and must be refused.
  d.answer = RgbaPixels{Bytes(100, 7), 5, 5};
  auto ok = decode_image_bytes(Bytes{0xff, 0xd8, 0xff}, "a.jpg", d);
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok->width, 5u);
  EXPECT_EQ(ok->source.format, ImageFormat::Jpeg);
  // Pixels from an outside decoder are reported as RGBA, which is colour type 6 in PNG's
  // numbering.
  EXPECT_EQ(ok->source.colour_type, 6);
  EXPECT_FALSE(ok->source.webp_lossless.has_value());
  EXPECT_EQ(describe_source_image(ok->source), "JPEG");
  d.answer = RgbaPixels{Bytes(99, 7), 5, 5};
  EXPECT_EQ(decode_image_bytes(Bytes{0xff, 0xd8, 0xff}, "a.jpg", d).error(),
            "The JPEG decoder returned 99 bytes for 5×5.");
  // WebP records whether its first image chunk is lossless.
  d.answer = RgbaPixels{Bytes(4, 1), 1, 1};
  Bytes vp8l = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0};
  auto lossless = decode_image_bytes(vp8l, "a.webp", d);
  ASSERT_TRUE(lossless.ok());
  EXPECT_EQ(describe_source_image(lossless->source), "WebP lossless");
  // Byte 15 is the last letter of the first chunk's tag. Replacing L with a space turns VP8L into
  // the lossy tag, and nothing else changes.
  vp8l[15] = ' ';
  EXPECT_EQ(describe_source_image(decode_image_bytes(vp8l, "a.webp", d)->source), "WebP lossy");
}

TEST(DecodeImageBytes, OwnReadersFillTheSourceFacts) {
  // This decoder would fail if asked, so success below shows that the built-in readers did the
  // work.
  FakeDecoders none;
  // Indexed PNG: palette and indices come along.
  const Bytes pal = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 0};
  auto png = decode_image_bytes(*encodeIndexed(Bytes{0, 1, 2, 1}, pal, 2, 2, 9), "p.png", none);
  ASSERT_TRUE(png.ok()) << png.error();
  EXPECT_EQ(png->source.colour_type, 3);
  // Three palette entries need 2 bits per index, as 1 bit reaches just two.
  EXPECT_EQ(png->source.bit_depth, 2);
  EXPECT_EQ(png->source.palette->size(), 12u);
  EXPECT_EQ(describe_source_image(png->source), "indexed 2-bit, 3 entries");
  // Colour-mapped TGA: colour type 3 and its facts.
  auto tga = decode_image_bytes(*encode_tga_colour_mapped(Bytes{0, 1, 2, 1}, pal, 2, 2, true), "t.tga", none);
  ASSERT_TRUE(tga.ok()) << tga.error();
  EXPECT_EQ(tga->source.colour_type, 3);
  ASSERT_TRUE(tga->source.tga.has_value());
  EXPECT_EQ(describe_source_image(tga->source), "TGA colour-mapped, 3 entries, RLE");
  // The same indices and palette went into both files, so the pixels must agree, including the
  // entry with alpha 0.
  EXPECT_EQ(tga->rgba, png->rgba);
  // ZORB: palette, transparency and encoding.
  auto z = decode_image_bytes(*zorb::encodeZorb(Bytes{0, 1, 2, 1}, pal, 2, 2, std::nullopt), "z.zorb", none);
  ASSERT_TRUE(z.ok()) << z.error();
  EXPECT_EQ(z->source.colour_type, 3);
  EXPECT_TRUE(z->source.zorb_has_transparency);
  EXPECT_EQ(z->rgba, png->rgba);
  EXPECT_EQ(describe_source_image(z->source), "ZORB indexed, 3 entries, bitpacked, 1-bit alpha");
}

TEST(DescribeSourceImage, OneLinePerKind) {
  SourceInfo png;
  png.colour_type = 3;
  png.bit_depth = 4;
  // Palettes hold 4 bytes per entry, so 64 bytes are 16 entries.
  png.palette = Bytes(64);
  EXPECT_EQ(describe_source_image(png), "indexed 4-bit, 16 entries");
  // An unknown colour type is printed by number instead of failing. The format and bit depth stay
  // at their defaults, PNG and 8.
  const std::vector<std::pair<uint8_t, std::string>> colours = {
      {0, "grey 8-bit"}, {2, "RGB 8-bit"}, {4, "grey+alpha 8-bit"}, {6, "RGBA 8-bit"}, {7, "type 7 8-bit"}};
  for (const auto& [ct, want] : colours) {
    SourceInfo s;
    s.colour_type = ct;
    EXPECT_EQ(describe_source_image(s), want);
  }
  SourceInfo tga;
  tga.format = ImageFormat::Tga;
  tga.tga = TgaInfo{true, TgaOrigin::TopLeft, 10, 32, 0, 8};
  EXPECT_EQ(describe_source_image(tga), "TGA true colour 32-bit, RLE, top-left origin");
  // A bottom-left origin is left out of the text; the other three corners are named.
  tga.tga = TgaInfo{false, TgaOrigin::BottomLeft, 3, 8, 0, 0};
  EXPECT_EQ(describe_source_image(tga), "TGA grey 8-bit");
  // Colour-mapped but without a palette: the entry count is omitted rather than shown as 0. The
  // 8-byte palette set below brings it back as 2 entries.
  tga.tga = TgaInfo{false, TgaOrigin::TopRight, 1, 16, 24, 0};
  EXPECT_EQ(describe_source_image(tga), "TGA colour-mapped, top-right origin");
  tga.tga->origin = TgaOrigin::BottomRight;
  tga.palette = Bytes(8);
  EXPECT_EQ(describe_source_image(tga), "TGA colour-mapped, 2 entries, bottom-right origin");
  SourceInfo z;
  z.format = ImageFormat::Zorb;
  z.palette = Bytes(800);
  z.zorb_encoding = 2;
  z.zorb_has_transparency = true;
  EXPECT_EQ(describe_source_image(z), "ZORB indexed, 200 entries, opstream, 1-bit alpha");
  // A missing encoding is described as unknown, which is distinct from encoding 0, described as
  // raw.
  z.zorb_encoding.reset();
  z.zorb_has_transparency = false;
  EXPECT_EQ(describe_source_image(z), "ZORB indexed, 200 entries, unknown, opaque");
  z.zorb_encoding = 0;
  // An SDF plane of 3 bits gives 2^3 = 8 levels. Its text takes the place of the opaque or 1-bit
  // wording, even with the transparency flag off.
  z.sdf = zorb::SdfPlane{Bytes{}, 3};
  EXPECT_EQ(describe_source_image(z), "ZORB indexed, 200 entries, raw, 8-level SDF alpha");
}

}  // namespace
}  // namespace vantolin::core
