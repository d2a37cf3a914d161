// The JPEG adapter against libjpeg-turbo's own cjpeg and djpeg, ImageMagick for CMYK, and files
// written here with the libjpeg API.
#include "vantolin-codecs/jpeg.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stdlib.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/tests/codec_fixtures.h"

namespace vantolin::codecs {
namespace {

using namespace testing;

// Passed as a quality, this must act like 85; see the first case below.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Passes the quality on unrounded and unclamped, so the tests see the encoder's own handling of
// it. A failure is recorded and gives an empty file.
Bytes our_jpeg(const core::RgbaPixels& p, double quality) {
  auto out = encode_jpeg_webp(p.rgba, p.width, p.height, false, quality, false);
  EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error());
  return out.ok() ? *out : Bytes{};
}

// Restores an environment variable when the test ends.
struct ScopedEnv {
  ScopedEnv(const char* name, const char* value) : name(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. An
    // unset variable leaves saved empty, which is different from one set to an empty string.
    if (const char* old = std::getenv(name)) saved = old;
    ::setenv(name, value, 1);
  }
  // A variable that did not exist before is removed again, not left behind as an empty one.
  ~ScopedEnv() { saved ? (void)::setenv(name, saved->c_str(), 1) : (void)::unsetenv(name); }
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name;
  std::optional<std::string> saved;
};

// The bytes cjpeg writes, which differ from ours only in the JFIF minor version (1.01 against 1.02).
// TurboJPEG would obey TJ_RESTART and TJ_OPTIMIZE; the libjpeg API must not.
TEST(JpegEncode, EqualsCjpegOfTheSamePixelsButForTheJfifVersion) {
  require_tool("cjpeg");
  const fs::path dir = scratch_dir("jpeg-cjpeg");
  const auto picture = test_picture(77, 45);
  write_pnm(dir / "in.ppm", picture, false);
  struct Case {
    double quality;
    int as;  // what cjpeg is given
  };
  // Fractions round to the nearest whole quality (84.5 to 85, 84.49 to 84) and the result is held
  // between 1 and 100, so 0.2 gives 1 and 250 gives 100.
  const Case cases[] = {{kNaN, 85}, {84.5, 85}, {84.49, 84}, {-3, 1},    {0.2, 1},
                        {250, 100}, {100, 100}, {89, 89},    {89.5, 90}, {90, 90}};
  for (bool tj_variables : {false, true}) {
    // The first pass leaves both empty and the environment untouched. In the second, emplace
    // builds the objects in place, so no temporary restores the variable early; both are undone
    // when the pass ends.
    std::optional<ScopedEnv> restart, optimize;
    if (tj_variables) {
      restart.emplace("TJ_RESTART", "1");
      optimize.emplace("TJ_OPTIMIZE", "1");
    }
    for (const Case& c : cases) {
      SCOPED_TRACE("quality " + std::to_string(c.quality) + (tj_variables ? " with TJ_RESTART and TJ_OPTIMIZE" : ""));
      // The sampling follows the rounded quality: 89.5 counts as 90 and gets 1x1, while 89 gets
      // 2x2.
      const std::string sample = c.as < 90 ? "2x2" : "1x1";
      // The -baseline option holds the quantization values to 8 bits, which matters at very low
      // qualities such as 1, where the scaled values would grow beyond 255.
      ASSERT_EQ(run("cjpeg -baseline -quality " + std::to_string(c.as) + " -sample " + sample + " " +
                    (dir / "in.ppm").string() + " > " + (dir / "peer.jpg").string()),
                0);
      const Bytes peer = read_file(dir / "peer.jpg");
      Bytes ours = our_jpeg(picture, c.quality);
      // Equal sizes are required before single bytes are looked at.
      ASSERT_EQ(ours.size(), peer.size());
      // The JFIF version starts at byte 11: 2 bytes for the start marker, 2 for the segment's
      // marker, 2 for its length and 5 for "JFIF" with its zero. Byte 12 is the minor version, the
      // one byte patched before the full comparison.
      EXPECT_EQ(ours[11], 1);
      EXPECT_EQ(ours[12], 2);
      EXPECT_EQ(peer[12], 1);
      ours[12] = 1;
      EXPECT_TRUE(ours == peer);
    }
  }
}

// The chroma is sampled 2×2 below quality 90 and not at all from 90: the start-of-frame's sampling bytes.
TEST(JpegEncode, ChromaIsHalvedBelowQuality90) {
  const auto picture = test_picture(16, 16);
  // A sampling byte holds the horizontal factor in its high four bits and the vertical one in its
  // low four, so 0x22 on luma beside 0x11 on chroma halves the chroma both ways. 89.49 and 89.5
  // pin the switch to the rounded quality.
  for (auto [quality, luma_sampling] : {std::pair{89.0, 0x22}, {89.49, 0x22}, {89.5, 0x11}, {90.0, 0x11}}) {
    const Bytes jpeg = our_jpeg(picture, quality);
    // Skips the 2-byte start marker, then goes from segment to segment. The big-endian length
    // after a marker counts its own two bytes but not the marker's, hence the 2 added to each
    // step. The walk stops at FF C0, the baseline frame header.
    size_t sof = 2;
    while (sof + 4 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0))
      sof += 2 + (jpeg[sof + 2] << 8 | jpeg[sof + 3]);
    ASSERT_LT(sof + 12, jpeg.size()) << "no baseline start of frame";
    // Marker, length, precision, height and width take 2 + 2 + 1 + 2 + 2 = 9 bytes before the
    // component count. Three bytes per component follow (id, sampling, table), so the sampling
    // bytes of the first two are at 11 and 14.
    EXPECT_EQ(jpeg[sof + 9], 3);               // components
    EXPECT_EQ(jpeg[sof + 11], luma_sampling);  // Y
    EXPECT_EQ(jpeg[sof + 14], 0x11);           // Cb
  }
}

TEST(JpegEncode, RefusalsAndTheLibrarysOwnLimit) {
  struct Case {
    uint32_t width, height;
    size_t bytes;
    std::string message;  // a prefix
  };
  // The cases fix the order of the checks. The byte count comes first: 70000×70000 with no bytes
  // is refused for its bytes, although it is too large as well. A zero side makes 0 bytes the
  // right count, so 70000×0 gets as far as the width check, and 65535×0 passes that too and fails
  // with the "JPEG encode" message.
  const Case cases[] = {
      {10, 10, 399, "image/jpeg encode: 399 bytes for 10×10."},
      {10, 10, 401, "image/jpeg encode: 401 bytes for 10×10."},
      {0, 10, 0, "JPEG encode: "},
      {70000, 0, 0, "JPEG is at most 65535 wide."},
      {0, 70000, 0, "JPEG is at most 65535 high."},
      {70000, 70000, 0, "image/jpeg encode: 0 bytes for 70000×70000."},
      {65535, 0, 0, "JPEG encode: "},
      // libjpeg stops at 65500 a side; its own words come through.
      {65501, 1, 65501 * 4, "JPEG encode: Maximum supported image dimension is 65500 pixels"},
      {1, 65535, 65535 * 4, "JPEG encode: Maximum supported image dimension is 65500 pixels"},
  };
  for (const Case& c : cases) {
    const Bytes rgba(c.bytes, 255);
    auto out = encode_jpeg_webp(rgba, c.width, c.height, false, 85, false);
    ASSERT_FALSE(out.ok()) << c.width << "x" << c.height;
    EXPECT_EQ(out.error().substr(0, c.message.size()), c.message) << out.error();
  }
  // The largest side the library takes, one pixel below the refused 65501.
  const Bytes wide(65500 * 4, 128);
  EXPECT_TRUE(encode_jpeg_webp(wide, 65500, 1, false, 85, false).ok());
}

core::RgbaPixels decoded(const Bytes& jpeg) {
  auto out = decode_jpeg(jpeg);
  EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error());
  return out.ok() ? *out : core::RgbaPixels{};
}

// The ASSERTs leave only this helper, so a caller's remaining statements still run after a
// mismatch.
void expect_same_pixels(const core::RgbaPixels& ours, const core::RgbaPixels& peer) {
  ASSERT_EQ(ours.width, peer.width);
  ASSERT_EQ(ours.height, peer.height);
  EXPECT_TRUE(ours.rgba == peer.rgba);
}

TEST(JpegDecode, FilesFromCjpegDecodeAsDjpegDecodesThem) {
  require_tool("cjpeg");
  require_tool("djpeg");
  const fs::path dir = scratch_dir("jpeg-djpeg");
  write_pnm(dir / "in.ppm", test_picture(61, 39), false);
  // Between them these cover sequential and progressive files, grey ones, restart markers, full,
  // halved and horizontally halved chroma, and arithmetic coding.
  const char* kinds[] = {"-quality 75",          "-quality 92 -sample 1x1", "-progressive", "-grayscale",
                         "-optimize -restart 2", "-sample 2x1 -quality 50", "-arithmetic"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(run(std::string("cjpeg ") + kind + " " + (dir / "in.ppm").string() + " > " + (dir / "x.jpg").string()),
              0);
    ASSERT_EQ(run("djpeg -pnm -outfile " + (dir / "x.pnm").string() + " " + (dir / "x.jpg").string()), 0);
    const auto peer = read_pnm(dir / "x.pnm");
    ASSERT_TRUE(peer);
    // No tolerance is allowed, so chroma upsampling and rounding have to agree with djpeg's
    // defaults too.
    expect_same_pixels(decoded(read_file(dir / "x.jpg")), *peer);
  }
}

TEST(JpegDecode, OurOwnFilesReadBackClose) {
  const auto picture = test_picture(40, 24);
  const auto back = decoded(our_jpeg(picture, 95));
  ASSERT_EQ(back.rgba.size(), picture.rgba.size());
  int worst = 0;
  // The bytes are widened to int before the subtraction, so a negative difference does not wrap
  // around.
  for (size_t i = 0; i < back.rgba.size(); ++i) worst = std::max(worst, std::abs(back.rgba[i] - picture.rgba[i]));
  EXPECT_LE(worst, 40);  // grain at quality 95
  // JPEG stores no alpha, so the fourth byte of each pixel must come out opaque.
  for (size_t i = 3; i < back.rgba.size(); i += 4) ASSERT_EQ(back.rgba[i], 255);
}

// CMYK and YCCK files store inverted ink (Adobe's way), which ImageMagick writes and reads too.
TEST(JpegDecode, CmykIsWithinOneLevelOfImageMagicksConversion) {
  require_tool("convert");
  const fs::path dir = scratch_dir("jpeg-cmyk");
  write_pnm(dir / "in.ppm", test_picture(33, 21), false);
  ASSERT_EQ(run("convert " + (dir / "in.ppm").string() + " -colorspace CMYK -quality 90 " + (dir / "x.jpg").string()),
            0);
  // ImageMagick converts from the same CMYK file that is decoded here, not from the original
  // picture, so the compression loss is common to both sides and the tolerance of one level need
  // not cover it.
  ASSERT_EQ(run("convert " + (dir / "x.jpg").string() + " -colorspace sRGB " + (dir / "x.ppm").string()), 0);
  const auto peer = read_pnm(dir / "x.ppm");
  ASSERT_TRUE(peer);
  const auto ours = decoded(read_file(dir / "x.jpg"));
  ASSERT_EQ(ours.width, peer->width);
  ASSERT_EQ(ours.height, peer->height);
  int worst = 0;
  for (size_t i = 0; i < ours.rgba.size(); ++i) worst = std::max(worst, std::abs(ours.rgba[i] - peer->rgba[i]));
  EXPECT_LE(worst, 1);
}

// A progressive file with `scans` scans: the DC of all three components, then single-component AC bands.
Bytes progressive_with_scans(int scans) {
  // One DC scan plus these bands makes the total: 1 + 63 + 19 + 17 = 100, and 18 in the last place
  // for 101. A component has 63 AC coefficients and so at most 63 bands, which limits the argument
  // to 84 through 146.
  const int bands[3] = {63, 19, scans - 1 - 63 - 19};
  std::vector<jpeg_scan_info> script;
  // The fields are the number of components, their indices, the first and last coefficient and two
  // bit positions. Only a DC scan may hold several components in a progressive file, so the AC
  // bands below take one each.
  script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < bands[c]; ++i) {
      // Integer division cuts coefficients 1 to 63 into bands that touch without overlapping. With
      // 19 bands the first is 1 to 3 and the second 4 to 6, and the last always ends at 63.
      script.push_back({1, {c, 0, 0, 0}, 1 + i * 63 / bands[c], (i + 1) * 63 / bands[c], 0, 0});
    }
  }
  const auto picture = test_picture(24, 16);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // The standard error manager ends the process on a fatal error, so no return codes are checked
  // below. It must be in place before the compressor is created.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  // Starting from a null pointer, the library allocates the buffer itself and leaves it to the
  // caller to free.
  jpeg_mem_dest(&cinfo, &data, &size);
  cinfo.image_width = picture.width;
  cinfo.image_height = picture.height;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_RGBA;
  // Reads in_color_space to choose the settings, so that must be set already. It also clears any
  // scan script, which is why the script is attached afterwards.
  jpeg_set_defaults(&cinfo);
  cinfo.scan_info = script.data();
  cinfo.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&cinfo, TRUE);
  for (uint32_t y = 0; y < picture.height; ++y) {
    // The library takes non-const rows but only reads them when compressing.
    JSAMPROW row = const_cast<JSAMPROW>(&picture.rgba[y * picture.width * 4]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The pointer and size are final only after jpeg_finish_compress, and destroying the compressor
  // does not release this buffer.
  Bytes out(data, data + size);
  std::free(data);
  return out;
}

TEST(JpegDecode, AHundredScansAreReadAndTheHundredAndFirstRefused) {
  require_tool("djpeg");
  const fs::path dir = scratch_dir("jpeg-scans");
  for (int scans : {100, 101}) {
    SCOPED_TRACE(std::to_string(scans) + " scans");
    const Bytes file = progressive_with_scans(scans);
    write_file(dir / "x.jpg", file);
    // djpeg gets the same limit, so both sides of it are checked against a peer: 100 scans pass
    // and 101 fail.
    const int peer = run("djpeg -maxscans 100 -pnm -outfile " + (dir / "x.pnm").string() + " " +
                         (dir / "x.jpg").string() + " 2>/dev/null");
    auto ours = decode_jpeg(file);
    if (scans == 100) {
      ASSERT_EQ(peer, 0);
      ASSERT_TRUE(ours.ok()) << ours.error();
      const auto pnm = read_pnm(dir / "x.pnm");
      ASSERT_TRUE(pnm);
      expect_same_pixels(*ours, *pnm);
    } else {
      EXPECT_NE(peer, 0);
      ASSERT_FALSE(ours.ok());
      EXPECT_EQ(ours.error(), "Not a JPEG this build can decode (more than 100 scans).");
    }
  }
}

TEST(JpegDecode, RefusalsNameTheDecodersReason) {
  const Bytes wide = our_jpeg(test_picture(16385, 10), 85);
  const Bytes tall = our_jpeg(test_picture(3, 16385), 85);
  const Bytes good = our_jpeg(test_picture(16, 16), 85);
  // 20 bytes are exactly the start marker and the 18-byte JFIF segment, so the file breaks off
  // before any frame header.
  const Bytes cut(good.begin(), good.begin() + 20);
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
  };
  // Messages that stop at the opening bracket leave the reason open, since only a prefix is
  // compared. The first two show that the limit applies to either side alone, even in a picture
  // with few pixels.
  const Case cases[] = {
      {"16385 wide", wide, "Not a JPEG this build can decode (16385×10 is more than 16384 pixels a side)."},
      {"16385 high", tall, "Not a JPEG this build can decode (3×16385 is more than 16384 pixels a side)."},
      {"empty", {}, "Not a JPEG this build can decode (Empty input file)."},
      {"marker only", {0xFF, 0xD8, 0xFF}, "Not a JPEG this build can decode ("},
      {"cut in the header", cut, "Not a JPEG this build can decode ("},
      {"not a JPEG",
       {'G', 'I', 'F', '8', '9', 'a'},
       "Not a JPEG this build can decode (Not a JPEG file: starts with 0x47 0x49)."},
  };
  for (const Case& c : cases) {
    auto out = decode_jpeg(c.bytes);
    ASSERT_FALSE(out.ok()) << c.what;
    EXPECT_EQ(out.error().substr(0, c.message.size()), c.message) << c.what << ": " << out.error();
  }
  // 16384 itself is still accepted.
  const auto edge = decoded(our_jpeg(test_picture(16384, 2), 85));
  EXPECT_EQ(edge.width, 16384u);
}

// A file cut inside its scan decodes as djpeg decodes it (the library fills the rest; djpeg's exit
// status 2 says it warned), and the warning is not printed.
TEST(JpegDecode, ATruncatedScanDecodesAsDjpegDoes) {
  require_tool("djpeg");
  const fs::path dir = scratch_dir("jpeg-cut");
  const Bytes whole = our_jpeg(test_picture(64, 64), 85);
  const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  write_file(dir / "cut.jpg", cut);
  ASSERT_EQ(
      run("djpeg -pnm -outfile " + (dir / "cut.pnm").string() + " " + (dir / "cut.jpg").string() + " 2>/dev/null"), 2);
  const auto peer = read_pnm(dir / "cut.pnm");
  ASSERT_TRUE(peer);
  ::testing::internal::CaptureStderr();
  const auto ours = decoded(cut);
  // Collecting the text also ends the capture, so later failure messages reach the terminal again.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  expect_same_pixels(ours, *peer);
}

// A file that ends early says so, as djpeg's warning does, through the open path's warnings; a
// whole file has none.
TEST(JpegDecode, AFileThatEndsEarlySaysSo) {
  const Bytes whole = our_jpeg(test_picture(64, 64), 85);
  const std::string early = "the file ends early (Premature end of JPEG file); whatever is missing shows grey.";
  // The last length drops only the 2-byte end marker, so a file with all its picture data still
  // gets the warning.
  for (const std::size_t keep : {whole.size() / 2, whole.size() * 3 / 4, whole.size() - 2}) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    auto pixels = decode_jpeg(cut);
    ASSERT_TRUE(pixels.ok()) << keep << ": " << pixels.error();
    // Exactly one warning is expected, however much of the file is gone.
    EXPECT_EQ(pixels->warnings, std::vector<std::string>{early}) << keep;
    const CodecSet codecs;
    // The same bytes go through the general opening path, which must hand the decoder's warning on
    // in its source record.
    auto opened = core::decode_image_bytes(cut, "cut.jpg", codecs);
    ASSERT_TRUE(opened.ok()) << keep;
    EXPECT_EQ(opened->source.warnings, std::vector<std::string>{early}) << keep;
  }
  auto fine = decode_jpeg(whole);
  ASSERT_TRUE(fine.ok());
  EXPECT_TRUE(fine->warnings.empty());
}

}  // namespace
}  // namespace vantolin::codecs
