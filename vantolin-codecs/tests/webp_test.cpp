// The WebP adapter against libwebp's own cwebp, dwebp and img2webp on the same pixels.
#include "vantolin-codecs/webp.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-core/image/io/metadata.h"
#include "vantolin-core/image/io/png_writer.h"

namespace vantolin::codecs {
namespace {

using namespace testing;

// Encoding tests compare bytes exactly: a generated picture goes through this helper to
// encode_jpeg_webp and, written as a PNG, through cwebp. Decoding tests compare dimensions and
// RGBA bytes with what dwebp unpacks from the same file. The remaining tests need no peer output
// and pin opacity, refusals and size limits, down to the wording of the errors. A failed encode is
// reported here and yields empty bytes, so the calling test goes on without touching an error
// result.
Bytes our_webp(const core::RgbaPixels& p, double quality, bool lossless) {
  auto out = encode_jpeg_webp(p.rgba, p.width, p.height, true, quality, lossless);
  EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error());
  return out.ok() ? *out : Bytes{};
}

// ASSERT_TRUE returns from the enclosing function, so this helper has to stay void; a failure ends
// the helper, not the test that called it.
void write_png(const fs::path& path, const core::RgbaPixels& p) {
  auto png = core::encodeRgba8(p.rgba, p.width, p.height, 6);
  ASSERT_TRUE(png.ok());
  write_file(path, *png);
}

TEST(WebpEncode, EqualsCwebpOfTheSamePixels) {
  require_tool("cwebp");
  const fs::path dir = scratch_dir("webp-cwebp");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double quality;
    bool lossless;
    std::string peer;  // cwebp's switches
  };
  // The lossy rows pin how a fractional quality becomes an integer: 84.5 rounds up to 85, 84.49
  // down to 84, NaN falls back to 85, -3 is raised to 1, and 100 and 250 both stop at 99. The
  // lossless rows share one peer command whatever the quality, so quality must not change a
  // lossless file.
  const Case cases[] = {{85, false, "-q 85"},    {nan, false, "-q 85"},   {84.5, false, "-q 85"},
                        {84.49, false, "-q 84"}, {-3, false, "-q 1"},     {100, false, "-q 99"},
                        {250, false, "-q 99"},   {85, true, "-lossless"}, {3, true, "-lossless"},
                        {nan, true, "-lossless"}};
  // Each pass overwrites in.png and peer.webp, so the PNG has to be written before the cases run.
  for (bool translucent : {false, true}) {
    const auto picture = test_picture(53, 37, translucent);
    write_png(dir / "in.png", picture);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.peer + " of quality " + std::to_string(c.quality) + (translucent ? ", translucent" : ""));
      ASSERT_EQ(run("cwebp -quiet " + c.peer + " " + (dir / "in.png").string() + " -o " + (dir / "peer.webp").string()),
                0);
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files; the trace above
      // names the failing case instead.
      EXPECT_TRUE(our_webp(picture, c.quality, c.lossless) == read_file(dir / "peer.webp"));
    }
  }
}

TEST(WebpDecode, FilesFromCwebpDecodeAsDwebpDecodesThem) {
  require_tool("cwebp");
  require_tool("dwebp");
  const fs::path dir = scratch_dir("webp-dwebp");
  for (bool translucent : {false, true}) {
    write_png(dir / "in.png", test_picture(45, 29, translucent));
    // Between them the switches cover lossy and lossless streams, each with an opaque and a
    // translucent source.
    for (const char* kind : {"-q 70", "-lossless", "-q 40 -sharp_yuv", "-near_lossless 60"}) {
      SCOPED_TRACE(std::string(kind) + (translucent ? ", translucent" : ""));
      ASSERT_EQ(run(std::string("cwebp -quiet ") + kind + " " + (dir / "in.png").string() + " -o " +
                    (dir / "x.webp").string()),
                0);
      // PAM can carry an alpha channel, so the translucent pictures keep theirs for the
      // comparison.
      ASSERT_EQ(run("dwebp -quiet -pam " + (dir / "x.webp").string() + " -o " + (dir / "x.pam").string()), 0);
      const auto peer = read_pnm(dir / "x.pam");
      ASSERT_TRUE(peer);
      auto ours = decode_webp(read_file(dir / "x.webp"));
      ASSERT_TRUE(ours.ok()) << ours.error();
      EXPECT_EQ(ours->width, peer->width);
      EXPECT_EQ(ours->height, peer->height);
      EXPECT_TRUE(ours->rgba == peer->rgba);
    }
  }
}

// Opaque pixels leave no alpha in the file; decoding then fills alpha with 255.
TEST(WebpDecode, AFileWithoutAlphaDecodesOpaque) {
  const auto picture = test_picture(20, 12);
  const Bytes webp = our_webp(picture, 90, false);
  auto ours = decode_webp(webp);
  ASSERT_TRUE(ours.ok()) << ours.error();
  // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
  for (size_t i = 3; i < ours->rgba.size(); i += 4) ASSERT_EQ(ours->rgba[i], 255);
  EXPECT_FALSE(core::is_webp_lossless(webp));
  EXPECT_TRUE(core::is_webp_lossless(our_webp(picture, 90, true)));
}

TEST(WebpDecode, AnimationsAndDamagedFilesAreRefused) {
  require_tool("img2webp");
  const fs::path dir = scratch_dir("webp-anim");
  write_png(dir / "a.png", test_picture(16, 16));
  write_png(dir / "b.png", test_picture(16, 16, true));
  // Two input frames make the output an animation, which decode_webp turns away by its
  // has_animation flag before decoding pixels.
  ASSERT_EQ(run("img2webp -loop 0 " + (dir / "a.png").string() + " " + (dir / "b.png").string() + " -o " +
                (dir / "anim.webp").string() + " >/dev/null 2>&1"),
            0);
  const Bytes good = our_webp(test_picture(16, 16), 80, false);
  Bytes damaged = good;  // the key frame's start code, 9D 01 2A after the frame tag
  // The offset is 12 bytes of RIFF header, 8 of chunk header and 3 of frame tag: 12 + 8 + 3 = 23.
  // The assertion stops the test if the encoder's layout ever moves, since damage elsewhere would
  // test something else.
  ASSERT_EQ(damaged[23], 0x9D);
  damaged[23] = 0;
  // In order: an animation, no bytes at all, a file cut after its first 30 bytes, a broken start
  // code, and a RIFF header with no chunk behind it. The 30 bytes reach just past the frame header
  // (20 + 10), so the dimensions are there but the picture data is not.
  const Bytes cases[] = {read_file(dir / "anim.webp"),
                         {},
                         Bytes(good.begin(), good.begin() + 30),
                         damaged,
                         {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}};
  for (const Bytes& bytes : cases) {
    auto out = decode_webp(bytes);
    ASSERT_FALSE(out.ok()) << bytes.size() << " bytes";
    EXPECT_EQ(out.error(), "Not a WebP this build can decode.");
  }
}

// A lossless stream may declare 16384 a side (one more than a lossy one or the encoder takes): it
// decodes at the size it declares, as the bitstream features give it.
TEST(WebpDecode, ALosslessStreamDecodesAtTheSideItDeclares) {
  // Bare VP8L: 16384×123, no alpha, no transforms, five one-symbol codes (every pixel zero).
  const std::string bare("\x2f\xff\xbf\x1e\x00\x88\x88\x08\0\0\0\0\0\0", 14);
  auto image = decode_webp(std::span(reinterpret_cast<const std::uint8_t*>(bare.data()), bare.size()));
  ASSERT_TRUE(image.ok()) << image.error();
  EXPECT_EQ(image->width, 16384u);
  EXPECT_EQ(image->height, 123u);
  // The size is computed in size_t and comes to 8,060,928 bytes; it is asserted first because the
  // next check reads the first four of them.
  ASSERT_EQ(image->rgba.size(), std::size_t{16384} * 123 * 4);
  EXPECT_EQ((std::vector<std::uint8_t>(image->rgba.begin(), image->rgba.begin() + 4)),
            (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

TEST(WebpEncode, RefusalsComeBackAsMessages) {
  struct Case {
    uint32_t width, height;
    size_t bytes;
    std::string message;
  };
  // A 10×10 picture needs 400 bytes, so 396 and 404 are one pixel short and one pixel over. The
  // other rows pass a byte count that agrees with their sides, so the message must come from the
  // side limit and not from the length check.
  const Case cases[] = {
      {10, 10, 396, "image/webp encode: 396 bytes for 10×10."},
      {10, 10, 404, "image/webp encode: 404 bytes for 10×10."},
      {0, 0, 0, "WebP encode: each side must be 1 to 16383 pixels"},
      {16384, 1, 16384 * 4, "WebP encode: each side must be 1 to 16383 pixels"},
      {1, 16384, 16384 * 4, "WebP encode: each side must be 1 to 16383 pixels"},
      {70000, 0, 0, "WebP encode: each side must be 1 to 16383 pixels"},
  };
  for (const Case& c : cases) {
    const Bytes rgba(c.bytes, 255);
    for (bool lossless : {false, true}) {
      auto out = encode_jpeg_webp(rgba, c.width, c.height, true, 85, lossless);
      ASSERT_FALSE(out.ok()) << c.width << "x" << c.height;
      EXPECT_EQ(out.error(), c.message);
    }
  }
  // The widest side still accepted, as a single row of 16383 × 4 = 65532 bytes; one pixel more is
  // refused above.
  const Bytes edge(16383 * 4, 200);
  EXPECT_TRUE(encode_jpeg_webp(edge, 16383, 1, true, 85, false).ok());
}

}  // namespace
}  // namespace vantolin::codecs
