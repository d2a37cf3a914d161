// The codec object as the core sees it: opening JPEG and WebP files by content, the lossy-format
// refusal, OpenEXR both ways, and calls from several threads at once.
#include "vantolin-codecs/codec_set.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "vantolin-codecs/tests/codec_fixtures.h"

namespace vantolin::codecs {
namespace {

using namespace testing;

TEST(CodecSet, OpensJpegAndWebpFilesByContent) {
  const CodecSet codecs;
  const core::ImageCodecs& as_codecs = codecs;
  const auto picture = test_picture(21, 13, true);
  auto opaque = picture;
  // JPEG has no alpha channel, so its source is made opaque first. The WebP cases keep the clear
  // square and the ramp.
  for (size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
  const struct {
    const char* what;
    core::ImageFormat format;
    Bytes file;
    // Empty for JPEG. It is compared as an optional, so a JPEG reported as `false` would fail as
    // well.
    std::optional<bool> lossless;
  } cases[] = {
      {"JPEG", core::ImageFormat::Jpeg, *as_codecs.encode(opaque.rgba, 21, 13, false, 85, false), std::nullopt},
      {"lossy WebP", core::ImageFormat::Webp, *as_codecs.encode(picture.rgba, 21, 13, true, 85, false), false},
      {"lossless WebP", core::ImageFormat::Webp, *as_codecs.encode(picture.rgba, 21, 13, true, 85, true), true},
  };
  for (const auto& c : cases) {
    // No format is passed in, so the one checked below has to come from the bytes themselves.
    auto image = core::decode_image_bytes(c.file, "picture", as_codecs);
    ASSERT_TRUE(image.ok()) << c.what << ": " << image.error();
    EXPECT_EQ(image->source.format, c.format) << c.what;
    EXPECT_EQ(image->source.webp_lossless, c.lossless) << c.what;
    EXPECT_EQ(image->width, 21u);
    EXPECT_EQ(image->height, 13u);
  }
  // Lossless is exact, whatever the quality; libwebp may change the colour under alpha 0.
  const auto back = core::decode_image_bytes(cases[2].file, "x", as_codecs)->rgba;
  // With `compared` at 1 the range starts at byte i + 3, the alpha alone; at 4 it starts at i and
  // takes the whole pixel.
  for (size_t i = 0; i < back.size(); i += 4) {
    const size_t compared = picture.rgba[i + 3] == 0 ? 1 : 4;
    ASSERT_TRUE(
        std::equal(back.begin() + i + 4 - compared, back.begin() + i + 4, picture.rgba.begin() + i + 4 - compared))
        << "pixel " << i / 4;
  }
  // The whole file is compared here, not just its pixels: quality 3 must give the same bytes as
  // quality 85.
  EXPECT_TRUE(*as_codecs.encode(picture.rgba, 21, 13, true, 3, true) == cases[2].file);
}

TEST(CodecSet, RefusesToDecodeTheFormatsItHasNoCodecFor) {
  const CodecSet codecs;
  // Zeros are no valid file of these formats, so the exact messages show that the refusal depends
  // on the format asked for and not on the data.
  const Bytes some(32, 0);
  for (auto [format, message] : {std::pair{core::ImageFormat::Png, "PNG is not a lossy format."},
                                 {core::ImageFormat::Tga, "TGA is not a lossy format."},
                                 {core::ImageFormat::Zorb, "ZORB is not a lossy format."}}) {
    auto out = codecs.decode(some, format);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), message);
  }
}

TEST(CodecSet, WritesAndReadsOpenExr) {
  const CodecSet codecs;
  core::HdrImage image{std::vector<float>(6 * 5 * 4), 6, 5};
  // Runs from -3 to 119 × 0.25 - 3 = 26.75, so negative values and values above 1 must survive
  // too.
  for (size_t i = 0; i < image.data.size(); ++i) image.data[i] = float(i) * 0.25f - 3;
  auto file = codecs.write_exr(image);
  ASSERT_TRUE(file.ok()) << file.error();
  auto back = codecs.read_exr(*file);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->width, 6u);
  EXPECT_EQ(back->height, 5u);
  EXPECT_EQ(back->data, image.data);  // quarters are exact in 16-bit floats
}

// The codec object is shared by the pipeline worker and the interface thread.
TEST(CodecSet, CallsFromSeveralThreadsGiveTheSameAnswers) {
  const CodecSet codecs;
  const auto picture = test_picture(64, 48);
  core::HdrImage hdr{std::vector<float>(64 * 48 * 4, 0.5f), 64, 48};
  auto work = [&] {
    std::vector<Bytes> out;
    for (bool webp : {false, true}) out.push_back(*codecs.encode(picture.rgba, 64, 48, webp, 80, false));
    // Indexes 0 and 1 rely on the loop above, which pushes the JPEG first and the WebP second.
    out.push_back(codecs.decode(out[0], core::ImageFormat::Jpeg)->rgba);
    out.push_back(codecs.decode(out[1], core::ImageFormat::Webp)->rgba);
    out.push_back(*codecs.write_exr(hdr));
    // Only the number of floats read back is kept, as a zero-filled buffer of 64 × 48 × 4 = 12288
    // bytes; their values are not compared here.
    out.push_back(Bytes(codecs.read_exr(out.back())->data.size()));
    return out;
  };
  // Computed before any thread starts, so the reference answers come from calls made one at a
  // time.
  const auto expected = work();
  // Sized up front: each thread writes only its own element, which needs no lock, and the elements
  // are read after the joins.
  std::vector<std::vector<Bytes>> results(6);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&r, &work] { r = work(); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_TRUE(r == expected);
}

}  // namespace
}  // namespace vantolin::codecs
