// Tests of the zlib stream compressed in pieces: one valid stream whatever the cut, the same bytes
// on any number of threads, and hardly larger than one whole stream.
#include "vantolin-core/image/io/zlib_pieces.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/tests/photo_image.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kPiece = kZlibPieceBytes;

// zlib's inflate, which checks the Adler-32; empty unless it is exactly `size` bytes of one stream.
Bytes inflate_exact(const Bytes& z, std::size_t size) {
  Bytes out(size + 1);
  uLongf got = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &got, z.data(), static_cast<uLong>(z.size())) != Z_OK || got != size) return {};
  out.resize(got);
  return out;
}

Bytes whole_stream(const Bytes& raw, int effort) {
  libdeflate_compressor* z = libdeflate_alloc_compressor(effort);
  Bytes out(libdeflate_zlib_compress_bound(z, raw.size()));
  out.resize(libdeflate_zlib_compress(z, raw.data(), raw.size(), out.data(), out.size()));
  libdeflate_free_compressor(z);
  return out;
}

// Noise (stored blocks), long runs, and text-like bytes, changing every 100 KB so that blocks of
// every kind meet the cuts.
Bytes mixed(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    switch (i / 100'000 % 3) {
      case 0: out[i] = static_cast<std::uint8_t>(seed >> 16); break;
      case 1: out[i] = static_cast<std::uint8_t>(i / 5000); break;
      default: out[i] = static_cast<std::uint8_t>("the rows of an image, "[i % 22] + (seed >> 29)); break;
    }
  }
  return out;
}

TEST(ZlibPieces, OneValidStreamAtEveryCutAndTheSameBytesOnAnyThreads) {
  struct Case {
    std::size_t size, unit;
    int effort;
  };
  const Case cases[] = {
      {2 * kPiece - 1, 1, 10},        // one piece: libdeflate's own stream
      {2 * kPiece, 1, 10},            // the first size cut in two
      {2 * kPiece + 1, 1025, 10},     // a short last row
      {3 * kPiece + 4097, 4097, 10},  // pieces of whole rows, the last shorter
      {5 * kPiece + 333, 64, 6},      // other levels use the same cuts
      {4 * kPiece, 2049, 1},
      {3 * kPiece, 3 * kPiece + 7, 10},  // a row longer than the data: one piece in the end
      {2 * kPiece + 10, 1, 0},           // stored blocks only
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.size) + " bytes in rows of " + std::to_string(c.unit) + " at effort " +
                             std::to_string(c.effort);
    const Bytes raw = mixed(c.size, static_cast<std::uint32_t>(c.size));
    const Bytes one = zlib_compress_in_pieces(raw, c.effort, c.unit, 1);
    EXPECT_EQ(inflate_exact(one, raw.size()), raw) << name;
    EXPECT_EQ(zlib_compress_in_pieces(raw, c.effort, c.unit, 6), one) << name;
    EXPECT_EQ(zlib_compress_in_pieces(raw, c.effort, c.unit, 3), one) << name;
    if (c.size < 2 * kPiece) {
      EXPECT_EQ(one, whole_stream(raw, c.effort)) << name;
    }
  }
  // Empty data is a valid stream too.
  EXPECT_EQ(inflate_exact(zlib_compress_in_pieces({}, 10, 1, 4), 0).size(), 0u);
  EXPECT_FALSE(zlib_compress_in_pieces({}, 10, 1, 4).empty());
}

TEST(ZlibPieces, APhotoIsAtMostOnePercentLargerThanOneWholeStream) {
  const auto photo = bench::photo_like(768, 768, 4);
  Bytes rows;
  for (std::uint32_t y = 0; y < photo.height; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), photo.pixels.begin() + std::ptrdiff_t{y} * 768 * 4,
                photo.pixels.begin() + std::ptrdiff_t{y + 1} * 768 * 4);
  }
  const Bytes pieces = zlib_compress_in_pieces(rows, 10, 768 * 4 + 1, 8);
  ASSERT_EQ(inflate_exact(pieces, rows.size()), rows);
  const Bytes whole = whole_stream(rows, 10);
  EXPECT_LE(double(pieces.size()), double(whole.size()) * 1.01) << pieces.size() << " against " << whole.size();
}

// What the PNG writer compresses, 4 MiB of filtered RGBA rows, within half of the 1 % a file may
// grow: a photo that matches less across the cuts still fits.
TEST(ZlibPieces, ADownscaledRgbaPhotoLosesAtMostHalfAPercentToTheCuts) {
  // A downscaled photo: smoother than the photo itself, so a cut loses more of what it could match.
  const auto photo = bench::photo_like(2048, 2048, 1);
  Bytes rgba(std::size_t{1024} * 1024 * 4);
  for (std::size_t y = 0; y < 1024; ++y)
    for (std::size_t x = 0; x < 1024; ++x)
      for (std::size_t c = 0; c < 4; ++c) {
        unsigned sum = 0;
        for (std::size_t dy = 0; dy < 2; ++dy)
          for (std::size_t dx = 0; dx < 2; ++dx) sum += photo.pixels[((y * 2 + dy) * 2048 + x * 2 + dx) * 4 + c];
        rgba[(y * 1024 + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
  const Bytes png = encodeRgba8(rgba, 1024, 1024, 9).value();
  const std::string tag = "IDAT";
  const auto at = std::search(png.begin(), png.end(), tag.begin(), tag.end());
  ASSERT_NE(at, png.end());
  const std::size_t length = std::size_t{at[-4]} << 24 | std::size_t{at[-3]} << 16 | std::size_t{at[-2]} << 8 | at[-1];
  const Bytes idat(at + 4, at + 4 + std::ptrdiff_t(length));
  const Bytes rows = inflate_exact(idat, (1024 * 4 + 1) * 1024);
  ASSERT_FALSE(rows.empty());
  const Bytes whole = whole_stream(rows, 10);
  EXPECT_LE(double(idat.size()), double(whole.size()) * 1.005) << idat.size() << " against " << whole.size();
}

}  // namespace
}  // namespace vantolin::core
