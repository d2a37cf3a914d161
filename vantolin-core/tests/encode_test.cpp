// Tests of output encoding: the writer each format and result choose, the refusals and their
// order, the descriptions, and results whose buffers disagree with their size.
#include "vantolin-core/image/encode/encode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/tga.h"
#include "vantolin-core/tests/pipeline_fixture.h"
#include "zorb/zorb.h"

namespace vantolin::core {
namespace {

using testing::FakeCodecs;
using Bytes = std::vector<std::uint8_t>;

// A w × h result, opaque unless told, optionally indexed.
struct Result8 {
  // A consistent result has 4 bytes of rgba a pixel, 4 bytes of palette an entry and one index a
  // pixel. Tests may spoil these sizes on purpose.
  Bytes rgba, palette, indices;
  std::optional<zorb::SdfPlane> sdf;
  std::uint32_t w = 0, h = 0;
  bool indexed = false;

  // The returned input only views this object's buffers and plane, so the result must outlive it
  // and must not be resized while it is in use. Palette and indices are passed on only when
  // indexed is set; otherwise the encoder sees a plain RGBA image.
  EncodeInput input() const {
    EncodeInput in{rgba, std::nullopt, std::nullopt, sdf ? &*sdf : nullptr, w, h};
    if (indexed) {
      in.palette = std::span<const std::uint8_t>(palette);
      in.indices = std::span<const std::uint8_t>(indices);
    }
    return in;
  }
};

// Pixel i shows entry i % entries.
Result8 indexed_result(std::uint32_t w, std::uint32_t h, Bytes palette) {
  Result8 r{{}, std::move(palette), {}, std::nullopt, w, h, true};
  // The count is read from r.palette because the parameter has already been moved from. It must
  // not be zero, since the loop takes the pixel number modulo it.
  const std::size_t entries = r.palette.size() / 4;
  // Pixels and indices are filled together, so they agree by construction. With three entries the
  // indices run 0, 1, 2, 0, 1 and so on, and a decoded file can be compared with rgba directly.
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    r.indices.push_back(std::uint8_t(i % entries));
    r.rgba.insert(r.rgba.end(), r.palette.begin() + std::ptrdiff_t(i % entries * 4),
                  r.palette.begin() + std::ptrdiff_t(i % entries * 4 + 4));
  }
  return r;
}

Result8 rgba_result(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
  Result8 r;
  r.w = w;
  r.h = h;
  // The value goes into the colour channels as well as alpha: an alpha of 3 gives pixels of 3, 3,
  // 3, 3.
  r.rgba.assign(std::size_t{w} * h * 4, alpha);
  return r;
}

const Bytes kOpaque3 = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};

// The IHDR colour type of a PNG file and the zlib header's level bits of its first IDAT.
std::uint8_t png_colour_type(const Bytes& png) { return png.at(25); }
std::uint8_t png_zlib_flevel(const Bytes& png) {
  // The walk starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the
  // data and a 4-byte checksum, hence the step of 12 + len: the 13-byte IHDR leads from 8 to 33.
  // The data starts at i + 8, so i + 9 is the second zlib header byte, whose top two bits hold the
  // level. 0xFF, which two bits cannot give, means no IDAT was found.
  for (std::size_t i = 8; i + 8 < png.size();) {
    const std::uint32_t len = std::uint32_t(png[i]) << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3];
    if (std::string(png.begin() + std::ptrdiff_t(i + 4), png.begin() + std::ptrdiff_t(i + 8)) == "IDAT") {
      return png[i + 9] >> 6;
    }
    i += 12 + len;
  }
  return 0xFF;
}

Result<EncodedOutput> encode(const Result8& r, ImageFormat f, const OutputSettings& s = {}) {
  // One set of codecs serves every call through this helper; a test that inspects the recorded
  // calls or sets a failure makes its own.
  static const FakeCodecs codecs;
  return encode_result(r.input(), f, s, codecs);
}

TEST(EncodeResult, PngPicksTheIndexedWriterUnlessThereIsAPlane) {
  Result8 r = indexed_result(4, 3, kOpaque3);
  auto indexed = encode(r, ImageFormat::Png);
  ASSERT_TRUE(indexed.ok());
  EXPECT_EQ(indexed->description, "indexed PNG, level 9");
  EXPECT_EQ(png_colour_type(*indexed->bytes), 3);
  EXPECT_EQ(png_zlib_flevel(*indexed->bytes), 3);  // maximum compression

  // The plane has one level a pixel, 4 × 3 = 12. Its presence alone turns the same indexed result
  // into an RGBA file, colour type 6 instead of 3.
  r.sdf = zorb::SdfPlane{Bytes(12, 1), 1};
  auto with_plane = encode(r, ImageFormat::Png);
  ASSERT_TRUE(with_plane.ok());
  EXPECT_EQ(with_plane->description, "RGBA PNG, level 9");
  EXPECT_EQ(png_colour_type(*with_plane->bytes), 6);
  auto back = decode_png(*with_plane->bytes);
  ASSERT_TRUE(back.ok());
  // The pixels come back unchanged, so the plane affects the choice of writer but not the colours
  // or alpha that are written.
  EXPECT_EQ(back->rgba, r.rgba);

  struct Level {
    double setting;
    const char* text;
    std::uint8_t flevel;  // zlib: 0 fastest, 1 fast, 2 default, 3 maximum
  };
  // The description repeats the setting as given, while the compressor gets a usable level. zlib
  // writes 2 only for level 6, so 6.5 must not round up to 7, and -3 must not reach zlib, where it
  // is no valid level. NaN ends at maximum compression.
  for (const Level& l :
       {Level{12, "RGBA PNG, level 12", 3}, Level{6.5, "RGBA PNG, level 6.5", 2}, Level{-3, "RGBA PNG, level -3", 0},
        Level{NAN, "RGBA PNG, level NaN", 3}, Level{1, "RGBA PNG, level 1", 0}}) {
    OutputSettings s;
    s.pngLevel = l.setting;
    auto out = encode(rgba_result(3, 2), ImageFormat::Png, s);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->description, l.text);
    EXPECT_EQ(png_zlib_flevel(*out->bytes), l.flevel) << l.text;
  }
}

TEST(EncodeResult, TgaColourMapsOnlyAnOpaquePaletteWithoutAPlane) {
  struct Case {
    const char* what;
    Bytes palette;
    bool colour_mapped_setting;
    bool rle;
    bool sdf;
    const char* description;
    std::uint8_t image_type;
  };
  // One entry just below 255 is enough to lose the colour map, even though the other is opaque.
  const Bytes translucent = {255, 0, 0, 255, 0, 255, 0, 254};
  const Case cases[] = {
      {"opaque palette", kOpaque3, true, true, false, "colour-mapped TGA, RLE", 9},
      {"opaque, uncompressed", kOpaque3, true, false, false, "colour-mapped TGA", 1},
      {"an entry of alpha 254", translucent, true, true, false, "true-colour TGA, RLE", 10},
      {"colour mapping off", kOpaque3, false, false, false, "true-colour TGA", 2},
      {"with a plane", kOpaque3, true, true, true, "true-colour TGA, RLE", 10},
  };
  for (const Case& c : cases) {
    Result8 r = indexed_result(5, 2, c.palette);
    if (c.sdf) r.sdf = zorb::SdfPlane{Bytes(10, 1), 1};
    OutputSettings s;
    s.tgaColorMapped = c.colour_mapped_setting;
    s.tgaRle = c.rle;
    auto out = encode(r, ImageFormat::Tga, s);
    ASSERT_TRUE(out.ok()) << c.what;
    EXPECT_EQ(out->description, c.description) << c.what;
    // Byte 2 of the TGA header is the image type: 1 and 2 are colour-mapped and true-colour, and
    // RLE adds 8, giving 9 and 10.
    EXPECT_EQ(out->bytes->at(2), c.image_type) << c.what;
    auto back = decode_tga(*out->bytes);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->rgba, r.rgba) << c.what;
  }
  // Outside TGA's sides: a refusal, not a failure.
  auto wide = encode(rgba_result(65536, 1), ImageFormat::Tga);
  // A refusal is a successful call with problems filled in and no bytes, so callers have to look
  // at both. An error result is kept for broken input and failing codecs.
  ASSERT_TRUE(wide.ok());
  EXPECT_FALSE(wide->bytes);
  EXPECT_EQ(wide->description, "");
  EXPECT_EQ(wide->problems, std::vector<std::string>{"65536×1 is outside TGA's 1–65535 range in each axis."});
}

TEST(EncodeResult, JpegRefusesSizeThenAlpha) {
  auto big = encode(rgba_result(70000, 10), ImageFormat::Jpeg);
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big->problems,
            std::vector<std::string>{"70000×10 is outside JPEG's 1–65535 range in each axis — resize first."});
  Result8 both = rgba_result(70000, 10);
  // Offsets 3 and 7 are the alpha bytes of the first two pixels. One is clear and one half clear,
  // and both count, which gives the 2 in the message. The size problem still comes first in the
  // list.
  both.rgba[3] = 0;
  both.rgba[7] = 128;
  auto two = encode(both, ImageFormat::Jpeg);
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two->problems,
            (std::vector<std::string>{"70000×10 is outside JPEG's 1–65535 range in each axis — resize first.",
                                      "JPEG has no alpha, and 2 pixels are not fully opaque. Set the alpha mode to "
                                      "Opaque to composite them over the matte colour first."}));
  Result8 one = rgba_result(3, 3);
  // Pixel 4 is the middle of the 3×3 image. Alpha 254 already counts as not opaque, and a count of
  // one switches the message to the singular.
  one.rgba[4 * 4 + 3] = 254;
  auto single = encode(one, ImageFormat::Jpeg);
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(single->problems, std::vector<std::string>{"JPEG has no alpha, and 1 pixel is not fully opaque. Set the "
                                                       "alpha mode to Opaque to composite them over the matte colour "
                                                       "first."});
  // 9721 × 127 = 1,234,567 translucent pixels.
  auto many = encode(rgba_result(9721, 127, 3), ImageFormat::Jpeg);
  ASSERT_TRUE(many.ok());
  EXPECT_EQ(many->problems, std::vector<std::string>{"JPEG has no alpha, and 1,234,567 pixels are not fully opaque. "
                                                     "Set the alpha mode to Opaque to composite them over the matte "
                                                     "colour first."});
}

TEST(EncodeResult, WebpSidesUpTo16383) {
  const char* refused = " is outside WebP's 1–16383 range in each axis — resize first.";
  struct Case {
    std::uint32_t w, h;
    bool ok;
  };
  for (const Case& c : {Case{16383, 16383, true}, Case{16384, 1, false}, Case{1, 16384, false}, Case{0, 5, false}}) {
    // The pixel views stay empty: a real 16383×16383 image would need about 1 GB. The check for
    // WebP therefore has to decide from width and height alone. A side of 0 is refused just like
    // one that is too long.
    EncodeInput in;
    in.width = c.w;
    in.height = c.h;
    const auto problems = output_problems(ImageFormat::Webp, in);
    if (c.ok) {
      EXPECT_TRUE(problems.empty());
    } else {
      EXPECT_EQ(problems, std::vector<std::string>{std::to_string(c.w) + "×" + std::to_string(c.h) + refused});
    }
  }
}

TEST(EncodeResult, JpegAndWebpGoThroughTheCodecs) {
  // This instance is local so that its list of calls holds only the three encodes below, in their
  // order.
  FakeCodecs codecs;
  OutputSettings s;
  s.jpegQuality = 90;
  // A fractional quality has to reach both the codec and the description unrounded.
  s.webpQuality = 82.5;
  const Result8 r = indexed_result(3, 2, kOpaque3);  // the codecs take the RGBA pixels
  auto jpeg = encode_result(r.input(), ImageFormat::Jpeg, s, codecs);
  ASSERT_TRUE(jpeg.ok());
  EXPECT_EQ(jpeg->description, "JPEG, quality 90");
  auto lossy = encode_result(r.input(), ImageFormat::Webp, s, codecs);
  ASSERT_TRUE(lossy.ok());
  EXPECT_EQ(lossy->description, "WebP, quality 82.5");
  s.webpLossless = true;
  s.webpSmallest = true;
  auto lossless = encode_result(r.input(), ImageFormat::Webp, s, codecs);
  ASSERT_TRUE(lossless.ok());
  EXPECT_EQ(lossless->description, "WebP, lossless, the smaller");
  // One codec call is recorded for each encode, even with the "smallest" option on, so the indices
  // below match the order JPEG, lossy WebP, lossless WebP.
  ASSERT_EQ(codecs.calls.size(), 3u);
  // The source is indexed, yet the codec must get the full RGBA pixels.
  EXPECT_EQ(codecs.calls[0].rgba, r.rgba);
  EXPECT_FALSE(codecs.calls[0].webp);
  EXPECT_EQ(codecs.calls[0].quality, 90);
  EXPECT_FALSE(codecs.calls[0].lossless);
  EXPECT_TRUE(codecs.calls[1].webp);
  EXPECT_EQ(codecs.calls[1].quality, 82.5);
  EXPECT_FALSE(codecs.calls[1].lossless);
  EXPECT_TRUE(codecs.calls[2].lossless);
  EXPECT_EQ(*lossless->bytes, Bytes(codecs.lossless_bytes, 'W'));

  // A codec failure makes the whole call fail and its text is passed on word for word, unlike a
  // refusal, which is listed in problems.
  codecs.failure = "WebP encoding failed: out of memory";
  auto failed = encode_result(r.input(), ImageFormat::Webp, s, codecs);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "WebP encoding failed: out of memory");
}

TEST(EncodeResult, ZorbRefusalsFailuresAndDescriptions) {
  const char* sdf_text =
      "This texture has an SDF alpha plane, so its palette cannot hold a transparent or partly transparent entry — "
      "the plane is its alpha. Unlock the colours with alpha.";
  // No palette: refused by the format's own check.
  auto unquantised = encode(rgba_result(4, 4), ImageFormat::Zorb);
  ASSERT_TRUE(unquantised.ok());
  EXPECT_EQ(unquantised->problems,
            std::vector<std::string>{"The image is not quantised — ZORB is an indexed format. Turn the palette on."});
  // A palette but no indices.
  Result8 no_indices = indexed_result(2, 2, kOpaque3);
  // The input views no_indices, so dropping its indices changes only the view. The palette is
  // still there, which takes the input past the "not quantised" refusal and on to the error about
  // the missing indices.
  EncodeInput in = no_indices.input();
  in.indices.reset();
  static const FakeCodecs codecs;
  auto not_indexed = encode_result(in, ImageFormat::Zorb, {}, codecs);
  ASSERT_FALSE(not_indexed.ok());
  EXPECT_EQ(not_indexed.error(), "ZORB needs an indexed result: turn on Reduce to a palette.");
  // One fully clear entry with a plane: the plane's refusal alone.
  Result8 clear = indexed_result(2, 2, {0, 0, 0, 0, 255, 255, 255, 255});
  // Four levels match the 2×2 pixels, so the clear entry is the one thing that can be refused.
  clear.sdf = zorb::SdfPlane{Bytes(4, 1), 2};
  auto refused = encode(clear, ImageFormat::Zorb);
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(refused->problems, std::vector<std::string>{sdf_text});
  EXPECT_FALSE(refused->bytes);
  EXPECT_EQ(refused->description, "");
  // Two clear entries: refused earlier, by the format's check.
  Result8 two_clear = indexed_result(2, 2, {0, 0, 0, 0, 1, 1, 1, 0, 255, 255, 255, 255});
  two_clear.sdf = zorb::SdfPlane{Bytes(4, 1), 2};
  auto earlier = encode(two_clear, ImageFormat::Zorb);
  ASSERT_TRUE(earlier.ok());
  // Exactly one problem shows that the format's check stops the encode before the plane's own
  // refusal could be added.
  ASSERT_EQ(earlier->problems.size(), 1u);
  EXPECT_NE(earlier->problems[0], sdf_text);

  struct Case {
    const char* what;
    Result8 result;
    const char* description;
  };
  // A single entry has a fixed encoding in the table; the other cases leave the description null
  // because the test takes the encoding from the file itself.
  Result8 one_entry = indexed_result(3, 3, {10, 20, 30, 255});
  Result8 sixteen = indexed_result(16, 16, [] {
    Bytes p;
    // The red values run from 0 to 240 in steps of 16, so the 16 entries are distinct and fit a
    // byte.
    for (int e = 0; e < 16; ++e) p.insert(p.end(), {std::uint8_t(e * 16), std::uint8_t(255 - e), 7, 255});
    return p;
  }());
  Result8 with_plane = sixteen;
  with_plane.sdf = zorb::SdfPlane{Bytes(256), 3};
  // Three bits allow levels 0 to 7. Since 7 and 8 share no factor, i * 7 % 8 runs 0, 7, 6, 5 and
  // so on through all eight levels.
  for (std::size_t i = 0; i < 256; ++i) with_plane.sdf->levels[i] = std::uint8_t(i * 7 % 8);
  const Case cases[] = {
      {"one entry", one_entry, "ZORB, bitpacked, 1 entries"},
      {"sixteen entries", sixteen, nullptr},
      {"with a 3-bit plane", with_plane, nullptr},
  };
  for (const Case& c : cases) {
    auto out = encode(c.result, ImageFormat::Zorb);
    ASSERT_TRUE(out.ok()) << c.what;
    ASSERT_TRUE(out->bytes) << c.what;
    auto back = zorb::decode_zorb(*out->bytes);
    ASSERT_TRUE(back.ok()) << c.what;
    // The name is derived from the decoded file, so the description is checked against what was
    // really written, whichever encoding the writer picked.
    const std::string encoding = back->encoding == zorb::kRaw         ? "raw"
                                 : back->encoding == zorb::kBitpacked ? "bitpacked"
                                                                      : "opstream";
    std::string want = "ZORB, " + encoding + ", " + std::to_string(c.result.palette.size() / 4) + " entries";
    if (c.result.sdf) want += ", 8-level SDF alpha";
    EXPECT_EQ(out->description, want) << c.what;
    if (c.description) {
      EXPECT_EQ(out->description, c.description);
    }
    EXPECT_EQ(back->to_rgba().size(), c.result.rgba.size());
  }
}

TEST(EncodeResult, BuffersThatDisagreeWithTheSizeOrPaletteFail) {
  struct Case {
    const char* what;
    // Each function damages one buffer of an otherwise valid result, so the message can come from
    // that damage only.
    std::function<void(Result8&)> spoil;
    ImageFormat format;
    const char* message;
  };
  // The base result is 3×2 with three entries: 24 bytes of pixels, 6 indices and 12 bytes of
  // palette. Index 3 is the first one outside the palette, and one extra byte makes a palette of
  // 13, which does not divide by 4.
  const Case cases[] = {
      {"short pixels", [](Result8& r) { r.rgba.resize(r.rgba.size() - 4); }, ImageFormat::Png,
       "The result holds 20 bytes of pixels; a 3×2 image needs 24."},
      {"long pixels", [](Result8& r) { r.rgba.push_back(0); }, ImageFormat::Webp,
       "The result holds 25 bytes of pixels; a 3×2 image needs 24."},
      {"short indices", [](Result8& r) { r.indices.pop_back(); }, ImageFormat::Png,
       "The result holds 5 palette indices; a 3×2 image needs 6."},
      {"index past the palette (PNG)", [](Result8& r) { r.indices[4] = 3; }, ImageFormat::Png,
       "Pixel 4 of the result uses palette index 3, but the palette has 3 entries."},
      {"index past the palette (TGA)", [](Result8& r) { r.indices[5] = 200; }, ImageFormat::Tga,
       "Pixel 5 of the result uses palette index 200, but the palette has 3 entries."},
      {"broken palette", [](Result8& r) { r.palette.push_back(1); }, ImageFormat::Png,
       "The result's palette is 13 bytes, not a whole number of RGBA entries."},
      {"plane of another size",
       [](Result8& r) {
         r.sdf = zorb::SdfPlane{Bytes(5, 1), 1};
       },
       ImageFormat::Png, "The result's SDF alpha plane holds 5 levels; a 3×2 image needs 6."},
  };
  for (const Case& c : cases) {
    // A new result for each case keeps one case's damage out of the next.
    Result8 r = indexed_result(3, 2, kOpaque3);
    c.spoil(r);
    auto out = encode(r, c.format);
    ASSERT_FALSE(out.ok()) << c.what;
    EXPECT_EQ(out.error(), c.message);
  }
}

TEST(EncodeResult, DescribeOutput) {
  struct Case {
    ImageFormat format;
    std::function<void(OutputSettings&)> set;
    // The flag is passed on as describe_output's last argument. It selects "indexed" for PNG; for
    // TGA the colour-mapped text needs both the flag and the setting. The JPEG, WebP and ZORB rows
    // do not show it in their text.
    bool flag;
    const char* text;
  };
  const Case cases[] = {
      {ImageFormat::Png, [](OutputSettings&) {}, true, "indexed PNG, level 9"},
      {ImageFormat::Png, [](OutputSettings& s) { s.pngLevel = 0; }, false, "RGBA PNG, level 0"},
      {ImageFormat::Tga, [](OutputSettings&) {}, true, "colour-mapped TGA, RLE"},
      {ImageFormat::Tga, [](OutputSettings& s) { s.tgaColorMapped = false; }, true, "true-colour TGA, RLE"},
      {ImageFormat::Tga, [](OutputSettings& s) { s.tgaRle = false; }, false, "true-colour TGA"},
      {ImageFormat::Jpeg, [](OutputSettings& s) { s.jpegQuality = 1e21; }, false,
       "JPEG, quality 1000000000000000000000"},
      {ImageFormat::Webp, [](OutputSettings&) {}, false, "WebP, quality 85"},
      {ImageFormat::Webp,
       [](OutputSettings& s) {
         s.webpQuality = 0.125;
         s.webpSmallest = true;
       },
       false, "WebP, quality 0.125, the smaller"},
      {ImageFormat::Zorb, [](OutputSettings&) {}, true, "ZORB"},
  };
  for (const Case& c : cases) {
    OutputSettings s;
    c.set(s);
    EXPECT_EQ(describe_output(c.format, s, c.flag), c.text);
  }
}

TEST(EncodeResult, TheSourceFormatKeepsAWebpSourcesKind) {
  // The default settings follow the source's format, as the checks below show.
  OutputSettings s;
  SourceInfo webp;
  webp.format = ImageFormat::Webp;
  webp.webp_lossless = true;
  ResolvedOutput r = resolve_output_format(s, webp);
  EXPECT_EQ(r.format, ImageFormat::Webp);
  EXPECT_TRUE(r.settings.webpLossless);
  // A known source kind wins over the setting in both directions: here a lossy source turns off
  // the lossless option that is set on the next line.
  webp.webp_lossless = false;
  s.webpLossless = true;
  EXPECT_FALSE(resolve_output_format(s, webp).settings.webpLossless);
  // With the kind unknown there is nothing to keep, so the setting stands.
  webp.webp_lossless.reset();
  EXPECT_TRUE(resolve_output_format(s, webp).settings.webpLossless);
  s.format = OutputFormat::Webp;  // chosen outright: the setting holds
  webp.webp_lossless = false;
  EXPECT_TRUE(resolve_output_format(s, webp).settings.webpLossless);
  SourceInfo zorb_source;
  zorb_source.format = ImageFormat::Zorb;
  EXPECT_EQ(resolve_output_format(OutputSettings{}, zorb_source).format, ImageFormat::Zorb);
  // An explicit format also wins over the source's format, not only over its WebP kind.
  s.format = OutputFormat::Tga;
  EXPECT_EQ(resolve_output_format(s, zorb_source).format, ImageFormat::Tga);
}

TEST(EncodeResult, TheOutputOfARunIsItsView) {
  PipelineOutput out;
  // Eight bytes are the two RGBA pixels of a 2×1 image.
  out.image = std::make_shared<const Bytes>(Bytes(8, 9));
  out.width = 2;
  out.height = 1;
  out.palette = StagePalette{{9, 9, 9, 9}, false, 0};
  out.indices = std::make_shared<const Bytes>(Bytes{0, 0});
  const EncodeInput in = encode_input_of(out);
  EXPECT_TRUE(in.indexed());
  // Equal addresses, not just equal contents, prove that the input borrows the buffers. The
  // pipeline output must therefore stay alive until encoding is done.
  EXPECT_EQ(in.rgba.data(), out.image->data());
  EXPECT_EQ(in.indices->data(), out.indices->data());
  EXPECT_EQ(in.sdf, nullptr);
  // The palette remains, so this shows that an input counts as indexed only with indices as well.
  // It also frees the buffer that in.indices views, so in must not be read through after this; the
  // next line builds a new input.
  out.indices.reset();
  EXPECT_FALSE(encode_input_of(out).indexed());
}

}  // namespace
}  // namespace vantolin::core
