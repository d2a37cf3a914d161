// Tests of re-encoding painted pixels and of the decoder without codecs.
#include "vantolin-core/image/encode/painted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/image/io/tga.h"
#include "vantolin-core/tests/interop_tools.h"
#include "zorb/zorb.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Four entries, the last fully clear, not in the writer's sorted order.
const Bytes kPalette = {200, 10, 10, 255, 10, 200, 10, 255, 10, 10, 200, 255, 30, 40, 50, 0};

// w × h pixels, pixel i showing entry pattern[i % pattern.size()] of the palette.
Bytes paint(const Bytes& palette, std::uint32_t w, std::uint32_t h, const std::vector<int>& pattern) {
  // Bytes are appended entry by entry, so the result holds w × h × 4 of them. The pattern must not
  // be empty, since its size is the divisor below, and each number in it must name an entry the
  // palette has: nothing here checks either.
  Bytes px;
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    // The factor 4 turns an entry number into a byte offset. With pattern {2, 0, 3, 1, 1}, pixel 7
    // takes pattern[2] = 3, so bytes 12 to 15 of the palette are copied.
    const std::size_t e = std::size_t(pattern[i % pattern.size()]) * 4;
    px.insert(px.end(), palette.begin() + std::ptrdiff_t(e), palette.begin() + std::ptrdiff_t(e + 4));
  }
  return px;
}

// Just the format and the palette are filled in; a test that needs another member, such as the SDF
// plane, sets it on the returned value.
SourceInfo source_of(ImageFormat format, const Bytes& palette) {
  SourceInfo s;
  s.format = format;
  s.palette = palette;
  return s;
}

// In a PNG the signature takes 8 bytes, the IHDR length and name 8, width and height 8 and the bit
// depth 1, which puts the colour type at offset 25. It is 3 for indexed and 6 for RGBA. With at(),
// output that is too short throws instead of being read past its end.
std::uint8_t colour_type(const Bytes& png) { return png.at(25); }

// The pattern uses all four entries, the clear one included. Pixels are compared in order, but the
// palette as a set of colours, because the writer may renumber entries as long as the indices
// follow.
TEST(PaintedImage, AZorbPaintedWithItsOwnColoursStaysZorb) {
  const Bytes painted = paint(kPalette, 6, 5, {2, 0, 3, 1, 1});
  auto out = encode_painted_image(source_of(ImageFormat::Zorb, kPalette), painted, 6, 5);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out->format, ImageFormat::Zorb);
  auto back = zorb::decode_zorb(out->bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->to_rgba(), painted);
  // The same four colours, in the writer's own order.
  auto sorted = [](const Bytes& p) {
    // Packing each entry into one number lets the sort move whole colours; sorting the bytes would
    // mix channels of different entries. 200, 10, 10, 255 becomes 0xC80A0AFF.
    std::vector<std::uint32_t> c;
    for (std::size_t i = 0; i < p.size(); i += 4) c.push_back(p[i] << 24 | p[i + 1] << 16 | p[i + 2] << 8 | p[i + 3]);
    std::sort(c.begin(), c.end());
    return c;
  };
  EXPECT_EQ(sorted(back->palette), sorted(kPalette));
}

TEST(PaintedImage, AnyColourOutsideThePaletteGivesAnRgbaPng) {
  struct Case {
    const char* what;
    ImageFormat format;
    Bytes painted;
  };
  Bytes foreign = paint(kPalette, 4, 4, {0, 1, 2});
  // Pixel 5 shows entry 2, since 5 % 3 is 2. Its green goes from 10 to 123, and no entry holds 10,
  // 123, 200, 255, so a single pixel is enough to rule out the palette.
  foreign[5 * 4 + 1] = 123;
  // Matching has to include alpha: 30, 40, 50 is in the palette with alpha 0 alone, so the opaque
  // pixel has no entry.
  Bytes opaque_clear = paint(kPalette, 4, 4, {0, 1});
  opaque_clear[2 * 4 + 0] = 30;  // the clear entry's colour, but opaque
  opaque_clear[2 * 4 + 1] = 40;
  opaque_clear[2 * 4 + 2] = 50;
  opaque_clear[2 * 4 + 3] = 255;
  // The TGA row differs from the others: all its colours are in the palette, so there it is the
  // source format that leads to RGBA.
  const Case cases[] = {
      {"one foreign pixel in a ZORB", ImageFormat::Zorb, foreign},
      {"one foreign pixel in an indexed PNG", ImageFormat::Png, foreign},
      {"the clear entry's colour made opaque", ImageFormat::Zorb, opaque_clear},
      {"a colour-mapped TGA", ImageFormat::Tga, paint(kPalette, 4, 4, {0, 1})},
  };
  for (const Case& c : cases) {
    auto out = encode_painted_image(source_of(c.format, kPalette), c.painted, 4, 4);
    ASSERT_TRUE(out.ok()) << c.what;
    EXPECT_EQ(out->format, ImageFormat::Png) << c.what;
    EXPECT_EQ(colour_type(out->bytes), 6) << c.what;
    auto back = decode_png(out->bytes);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->rgba, c.painted) << c.what;
  }
  // No palette at all.
  auto plain = encode_painted_image(SourceInfo{}, foreign, 4, 4);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(colour_type(plain->bytes), 6);
}

TEST(PaintedImage, AnIndexedPngStaysIndexedAndTakesTheLowerOfTwoEqualEntries) {
  Bytes palette = kPalette;
  palette.insert(palette.begin(), {10, 200, 10, 255});  // entry 0 now equals entry 2
  // The numbers refer to the lengthened palette, where the old entries have moved up by one. Pixel
  // 0 shows entry 2 and pixel 3 entry 0, which hold the same bytes; the clear colour is now entry
  // 4, and entry 3 is not painted at all.
  const Bytes painted = paint(palette, 5, 3, {2, 1, 4, 0});
  auto out = encode_painted_image(source_of(ImageFormat::Png, palette), painted, 5, 3);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->format, ImageFormat::Png);
  EXPECT_EQ(colour_type(out->bytes), 3);
  auto back = decode_png(out->bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->rgba, painted);
  ASSERT_TRUE(back->indices && back->palette);
  // Both pixels of the doubled colour (entries 0 and 2) point at one entry, written first of the two.
  const Bytes& idx = *back->indices;
  const std::uint8_t doubled = idx[0];
  EXPECT_EQ(idx[3], doubled);
  const Bytes& pal = *back->palette;
  // The written palette is searched for the doubled colour instead of being assumed to keep it at
  // 0 and 2.
  std::vector<std::size_t> equal;
  for (std::size_t e = 0; e * 4 < pal.size(); ++e) {
    if (Bytes(pal.begin() + std::ptrdiff_t(e * 4), pal.begin() + std::ptrdiff_t(e * 4 + 4)) == Bytes{10, 200, 10, 255})
      equal.push_back(e);
  }
  // Two hits show that the writer keeps the duplicate instead of merging it, and they make
  // equal[0] valid to read.
  ASSERT_EQ(equal.size(), 2u);
  EXPECT_EQ(doubled, equal[0]);
}

TEST(PaintedImage, RefusalsAndShortBuffers) {
  SourceInfo with_plane = source_of(ImageFormat::Zorb, kPalette);
  with_plane.sdf = zorb::SdfPlane{Bytes(4), 1};
  // The pixels are all entry 0 and the buffer has its full length, so the plane is the one thing
  // left to cause the refusal.
  auto refused = encode_painted_image(with_plane, paint(kPalette, 2, 2, {0}), 2, 2);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "this texture has an SDF alpha plane, which painting would leave behind its texels — edit it where the "
            "plane was made (Aseprite, or the zorb CLI)");
  // 2 × 2 pixels of four bytes need 16, so this buffer is one byte short.
  auto short_buffer = encode_painted_image(source_of(ImageFormat::Zorb, kPalette), Bytes(15), 2, 2);
  ASSERT_FALSE(short_buffer.ok());
  EXPECT_EQ(short_buffer.error(), "encodeRgba8: got 15 bytes, need 16.");
  // A ZORB the writer refuses (two clear entries) becomes an RGBA PNG without a word.
  Bytes two_clear = kPalette;
  two_clear.insert(two_clear.end(), {1, 2, 3, 0});
  // The pattern paints just entries 3 and 4, both with alpha 0 but with different colours. An RGBA
  // PNG can hold the two apart, so the call still succeeds.
  auto kept = encode_painted_image(source_of(ImageFormat::Zorb, two_clear), paint(two_clear, 2, 2, {3, 4}), 2, 2);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->format, ImageFormat::Png);
  EXPECT_EQ(colour_type(kept->bytes), 6);
}

TEST(PaintedImage, RgbaPngsAreWrittenAtLevelSix) {
  namespace t = testing;
  // A missing tool fails the test instead of skipping it.
  ASSERT_TRUE(t::have_tool("pngcheck")) << "pngcheck comes from scripts/install-deps.sh";
  Bytes foreign = paint(kPalette, 8, 8, {0, 1, 2});
  // Pixel 0 turns from 200, 10, 10 into 1, 10, 10, which is not in the palette, so this row takes
  // the RGBA path while the other stays indexed.
  foreign[0] = 1;
  const auto dir = t::scratch_dir("painted-level");
  struct Case {
    const char* name;
    ImageFormat format;
    Bytes painted;
    const char* colour;
  };
  const Case cases[] = {
      {"rgba.png", ImageFormat::Zorb, foreign, "RGB+alpha"},
      {"indexed.png", ImageFormat::Png, paint(kPalette, 8, 8, {0, 1, 2, 3}), "palette"},
  };
  for (const Case& c : cases) {
    auto out = encode_painted_image(source_of(c.format, kPalette), c.painted, 8, 8);
    ASSERT_TRUE(out.ok());
    t::write_file(dir / c.name, out->bytes);
    const auto report = dir / (std::string(c.name) + ".txt");
    // Both output streams go into the report, and the zero exit status also shows that pngcheck
    // accepts the file.
    ASSERT_EQ(t::run("pngcheck -vv '" + (dir / c.name).string() + "' > '" + report.string() + "' 2>&1"), 0);
    const Bytes text = t::read_file(report);
    const std::string s(text.begin(), text.end());
    // pngcheck words this from the level class in the zlib header. zlib gives the default class to
    // level 6 alone: lower levels fall in the faster classes, higher ones in the maximum class.
    EXPECT_NE(s.find("default compression"), std::string::npos) << s;
    EXPECT_NE(s.find(c.colour), std::string::npos) << s;
  }
}

TEST(CodeclessDecoder, RefusesJpegWebpAndExrAndOpensTheOwnFormats) {
  const ImageDecoders& none = codecless_decoders();
  // A JFIF header with no image data after it: the refusal has to come from the signature, before
  // any decoding.
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  // The lengths agree with the 34 bytes: RIFF counts the 26 after its first eight, and the VP8L
  // chunk its last 14.
  const Bytes webp = {'R', 'I', 'F', 'F',  26, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 14,
                      0,   0,   0,   0x2F, 0,  0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0};
  auto j = decode_image_bytes(jpeg, "overlay.jpg", none);
  ASSERT_FALSE(j.ok());
  EXPECT_EQ(j.error(), "No JPEG decoder here.");
  auto w = decode_image_bytes(webp, "overlay.webp", none);
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error(), "No WebP decoder here.");
  // The EXR reader is called directly, not through decode_image_bytes; the four bytes are
  // OpenEXR's magic number.
  auto exr = none.read_exr(Bytes{0x76, 0x2F, 0x31, 0x01});
  ASSERT_FALSE(exr.ok());
  EXPECT_EQ(exr.error(), "No OpenEXR reader here.");

  const Bytes pixels = paint(kPalette, 3, 2, {0, 1, 2});
  auto png = encodeRgba8(pixels, 3, 2, 6);
  auto tga = encode_tga(pixels, 3, 2, false);
  // The ZORB is built from indices that repeat the pattern 0, 1, 2 over 3 × 2 pixels. Its palette
  // leaves out the last four bytes, the clear entry, which no pixel uses.
  auto zorb_file =
      zorb::encodeZorb(Bytes{0, 1, 2, 0, 1, 2}, Bytes(kPalette.begin(), kPalette.end() - 4), 3, 2, std::nullopt);
  // All three results are dereferenced in the loop's list, so they are checked together first.
  ASSERT_TRUE(png.ok() && tga.ok() && zorb_file.ok());
  for (const auto& [name, bytes] :
       {std::pair{"a.png", *png}, std::pair{"a.tga", *tga}, std::pair{"a.zorb", *zorb_file}}) {
    auto opened = decode_image_bytes(bytes, name, none);
    ASSERT_TRUE(opened.ok()) << name << ": " << opened.error();
    EXPECT_EQ(opened->rgba, pixels) << name;
  }
}

}  // namespace
}  // namespace vantolin::core
