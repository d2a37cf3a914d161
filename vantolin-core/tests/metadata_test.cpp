// Tests of the JPEG and WebP metadata walks: ICC removal and the lossless flag.
#include "vantolin-core/image/io/metadata.h"

#include <gtest/gtest.h>

#include <string>

namespace vantolin::core {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes segment(uint8_t marker, const std::string& content) {
  const size_t len = content.size() + 2;
  Bytes out(4 + content.size());
  out[0] = 0xff, out[1] = marker, out[2] = uint8_t(len >> 8), out[3] = uint8_t(len);
  std::copy(content.begin(), content.end(), out.begin() + 4);
  return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes chunk(const std::string& tag, const Bytes& content) {
  Bytes out(tag.begin(), tag.end());
  const uint32_t n = static_cast<uint32_t>(content.size());
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
  out.insert(out.end(), content.begin(), content.end());
  if (n % 2) out.push_back(0);
  return out;
}

Bytes riff(std::initializer_list<Bytes> chunks) {
  Bytes body = cat(chunks);
  Bytes out = {'R', 'I', 'F', 'F'};
  const uint32_t n = static_cast<uint32_t>(body.size() + 4);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
  out.insert(out.end(), {'W', 'E', 'B', 'P'});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

const std::string kIcc = std::string("ICC_PROFILE\0\x01\x01", 14) + "profile bytes";

TEST(JpegMetadata, DropsExactlyTheIccSegments) {
  const Bytes soi = {0xff, 0xd8};
  const Bytes app0 = segment(0xe0, "JFIF\0\x01\x02"), app1 = segment(0xe1, "Exif\0\0data");
  const Bytes scan = {0xff, 0xda, 0, 4, 1, 2, 0x55, 0x66, 0xff, 0xd9};
  const Bytes in = cat({soi, app0, segment(0xe2, kIcc), segment(0xe2, kIcc + "2"), app1, scan});
  const auto out = strip_jpeg_metadata(in);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, cat({soi, app0, app1, scan}));
  // An MPF APP2 and files without an ICC segment stay as they are.
  EXPECT_FALSE(strip_jpeg_metadata(cat({soi, segment(0xe2, "MPF\0xxxx"), scan})).has_value());
  EXPECT_FALSE(strip_jpeg_metadata(cat({soi, scan})).has_value());
  EXPECT_FALSE(strip_jpeg_metadata(Bytes{0xff, 0xd8, 0xff}).has_value());
  EXPECT_FALSE(strip_jpeg_metadata(Bytes{0x89, 'P', 'N', 'G', 0, 0}).has_value());
  // A segment that runs past the end stops the walk; what follows is carried over.
  Bytes cut = cat({soi, segment(0xe2, kIcc), Bytes{0xff, 0xe1, 0x40, 0x00, 1, 2}});
  EXPECT_EQ(*strip_jpeg_metadata(cut), cat({soi, Bytes{0xff, 0xe1, 0x40, 0x00, 1, 2}}));
}

// The "ICC_PROFILE" text must lie inside the APP2 segment's own length; bytes after a short
// segment only look like one. A length below 2 (it counts itself) ends the walk.
TEST(JpegMetadata, SegmentChecksReadOnlyInsideTheSegment) {
  const Bytes soi = {0xff, 0xd8};
  const Bytes scan = {0xff, 0xda, 0, 4, 1, 2, 0xff, 0xd9};
  const Bytes icc_text(kIcc.begin(), kIcc.end());
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"length 2, the text after it", cat({soi, {0xff, 0xe2, 0, 2}, icc_text, scan})},
      {"the text's zero byte past the end", cat({soi, {0xff, 0xe2, 0, 13}, icc_text, scan})},
      {"half the text inside", cat({soi, {0xff, 0xe2, 0, 8}, icc_text, scan})},
      {"length 0 before a real profile", cat({soi, {0xff, 0xe0, 0, 0}, segment(0xe2, kIcc), scan})},
      {"length 1 before a real profile", cat({soi, {0xff, 0xe0, 0, 1}, segment(0xe2, kIcc), scan})},
  };
  for (const auto& c : cases) EXPECT_FALSE(strip_jpeg_metadata(c.file).has_value()) << c.what;
  // The shortest profile segment that holds the whole text is still dropped.
  EXPECT_EQ(*strip_jpeg_metadata(cat({soi, segment(0xe2, std::string("ICC_PROFILE\0", 12)), scan})), cat({soi, scan}));
}

TEST(WebpMetadata, DropsIccpAndFixesTheHeader) {
  const Bytes vp8 = chunk("VP8 ", Bytes(10, 3));
  const Bytes in = riff({chunk("VP8X", Bytes{0x20 | 0x10, 0, 0, 0, 1, 0, 0, 1, 0, 0}), chunk("ICCP", Bytes(7, 9)),
                         chunk("ICCP", Bytes(2, 8)), chunk("ALPH", Bytes{1}), vp8});
  const auto out = strip_webp_metadata(in);
  ASSERT_TRUE(out.has_value());
  const Bytes want = riff({chunk("VP8X", Bytes{0x10, 0, 0, 0, 1, 0, 0, 1, 0, 0}), chunk("ALPH", Bytes{1}), vp8});
  EXPECT_EQ(*out, want);
  EXPECT_EQ(out->size(), in.size() - (8 + 8) - (8 + 2));  // the odd chunk's padding went with it
  EXPECT_FALSE(strip_webp_metadata(riff({vp8})).has_value());
  EXPECT_FALSE(strip_webp_metadata(Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}).has_value());
  // A profile at the end of the file: the walk ends with it.
  EXPECT_EQ(*strip_webp_metadata(riff({vp8, chunk("ICCP", Bytes(4))})), riff({vp8}));
}

TEST(WebpMetadata, LosslessIsTheFirstImageChunk) {
  EXPECT_TRUE(is_webp_lossless(riff({chunk("VP8X", Bytes(10)), chunk("VP8L", Bytes(5))})));
  EXPECT_FALSE(is_webp_lossless(riff({chunk("VP8X", Bytes(10)), chunk("ALPH", Bytes(3)), chunk("VP8 ", Bytes(5))})));
  EXPECT_FALSE(is_webp_lossless(Bytes(19, 0)));
  EXPECT_FALSE(is_webp_lossless(riff({chunk("VP8X", Bytes(10))})));
}

TEST(CutByteRanges, ConcatenatesTheKeptRanges) {
  const Bytes in = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<ByteRange> kept = {{1, 3}, {3, 3}, {6, 8}};
  EXPECT_EQ(cut_byte_ranges(in, kept), (Bytes{1, 2, 6, 7}));
}

}  // namespace
}  // namespace vantolin::core
