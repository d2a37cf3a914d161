// The stored-block texture PNG encoder: exact bytes, block cuts, refusals, and pngcheck and
// PIL reading what it writes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/model/gltf/write/stored_zlib.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(TexturePng, OnePixelFileByteForByte) {
  // The IDAT length of 16 is 2 bytes of zlib header, 5 of block header, 5 of raw data (a zero
  // filter byte and the pixel) and 4 of Adler-32. For raw bytes 0, 10, 20, 30, 40 the Adler sums
  // are 101 (0x65) and 205 (0xCD).
  const Bytes expected = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A,  // signature
                          0,    0,    0,    13,   'I',  'H',  'D',  'R',  0,    0,    0,    1,
                          0,    0,    0,    1,    8,    6,    0,    0,    0,           //
                          0x1F, 0x15, 0xC4, 0x89,                                      // IHDR CRC
                          0,    0,    0,    16,   'I',  'D',  'A',  'T',  0x78, 0x01,  //
                          0x01, 0x05, 0x00, 0xFA, 0xFF, 0x00, 0x0A, 0x14, 0x1E, 0x28,  // the one block
                          0x00, 0xCD, 0x00, 0x65,                                      // Adler-32
                          0x7B, 0x27, 0x54, 0xBA,                                      // IDAT CRC
                          0,    0,    0,    0,    'I',  'E',  'N',  'D',  0xAE, 0x42, 0x60, 0x82};
  const Bytes pixel = {10, 20, 30, 40};
  auto png = encode_texture_png(pixel, 1, 1);
  ASSERT_TRUE(png.ok()) << png.error();
  // 8 for the signature, 25 for IHDR, 28 for IDAT and 12 for IEND.
  EXPECT_EQ(png->size(), 73u);
  EXPECT_EQ(*png, expected);

  // Bytes after the image change nothing.
  const Bytes longer = {10, 20, 30, 40, 99, 98, 97};
  EXPECT_EQ(*encode_texture_png(longer, 1, 1), expected);
}

// The block headers of a stored stream: (BFINAL byte, LEN) per block, and the stream
// inflated again by zlib, which also checks the Adler-32.
struct Blocks {
  std::vector<std::pair<int, int>> headers;
  Bytes inflated;
};

// Walks the headers by hand, because inflating alone would not show where the blocks were cut. It
// expects stored blocks only, whose headers start on whole bytes.
Blocks read_blocks(const Bytes& zlib) {
  Blocks out;
  std::size_t at = 2;
  // Starts after the two header bytes and leaves the four Adler-32 bytes out of the walk.
  while (at + 5 <= zlib.size() - 4) {
    const int length = zlib[at + 1] | zlib[at + 2] << 8;
    // The second length field is the complement of the first. The mask is needed because ~length
    // is a negative int: for 5 it leaves 0xFFFA.
    EXPECT_EQ((zlib[at + 3] | zlib[at + 4] << 8), (~length & 0xFFFF));
    out.headers.push_back({zlib[at], length});
    at += 5 + static_cast<std::size_t>(length);
  }
  // Landing exactly on the checksum shows that the lengths add up to the whole stream.
  EXPECT_EQ(at, zlib.size() - 4);
  // Stored blocks only add bytes, so the stream's own size is always room enough for the inflated
  // data.
  out.inflated.resize(zlib.size());
  uLongf size = out.inflated.size();
  EXPECT_EQ(uncompress(out.inflated.data(), &size, zlib.data(), zlib.size()), Z_OK);
  out.inflated.resize(size);
  return out;
}

TEST(TexturePng, RawStreamsAreCutIntoBlocksOf65535Bytes) {
  struct Case {
    std::size_t raw;
    std::vector<std::pair<int, int>> headers;
  };
  // A block length has 16 bits, so 65535 is the most one block holds. Exactly 65535 bytes must
  // give one final block with no empty one after it, and one byte more starts a second.
  const Case cases[] = {
      {5, {{1, 5}}},
      {65535, {{1, 65535}}},
      {65536, {{0, 65535}, {1, 1}}},
      {65537, {{0, 65535}, {1, 2}}},
      {3 * 65535 + 7, {{0, 65535}, {0, 65535}, {0, 65535}, {1, 7}}},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    Bytes raw(c.raw);
    for (auto& b : raw) b = static_cast<std::uint8_t>(random());
    const Bytes zlib = gltf_detail::stored_zlib_stream(raw);
    // For 65536 raw bytes: 2 + 5 * 2 + 65536 + 4 = 65552.
    ASSERT_EQ(zlib.size(), 2 + 5 * c.headers.size() + c.raw + 4);
    EXPECT_EQ(zlib[0], 0x78);
    EXPECT_EQ(zlib[1], 0x01);
    const Blocks blocks = read_blocks(zlib);
    EXPECT_EQ(blocks.headers, c.headers) << c.raw;
    EXPECT_EQ(blocks.inflated, raw) << c.raw;
  }

  // A 16384×1 image has 65537 raw bytes: two blocks in its IDAT.
  const Bytes row(16384 * 4, 200);
  auto png = encode_texture_png(row, 16384, 1);
  ASSERT_TRUE(png.ok());
  // Skips the signature and IHDR (33 bytes) and the IDAT length and type (8), then drops IEND (12)
  // and the IDAT CRC (4). This works only while IDAT is a single chunk directly between those two.
  const Bytes idat(png->begin() + 33 + 8, png->end() - 12 - 4);
  EXPECT_EQ(read_blocks(idat).headers, (std::vector<std::pair<int, int>>{{0, 65535}, {1, 2}}));
}

TEST(TexturePng, Refusals) {
  const Bytes some(64, 1);
  struct Case {
    std::uint32_t width, height;
    std::size_t bytes;
    const char* message;
  };
  // The order of the checks shows in the messages: zero sizes first, then the chunk limit, then
  // the byte count. At 1x429463962 the raw data is 2147319810 bytes, exactly 32766 full blocks, so
  // IDAT takes 2147483646. One more row adds 5 bytes and another 5-byte block header, which passes
  // the limit. The last case would overflow 64-bit arithmetic if its sizes were simply multiplied.
  const Case cases[] = {
      {0, 5, 64, "a PNG needs a positive size; got 0x5"},
      {5, 0, 64, "a PNG needs a positive size; got 5x0"},
      {0, 0, 0, "a PNG needs a positive size; got 0x0"},
      {2, 2, 15, "encodePng: got 15 bytes, need 16 for 2x2"},
      {4, 4, 0, "encodePng: got 0 bytes, need 64 for 4x4"},
      // The largest one-column image whose IDAT still fits, and the first that does not.
      {1, 429463962, 0, "encodePng: got 0 bytes, need 1717855848 for 1x429463962"},
      {1, 429463963, 0, "a PNG chunk holds at most 2147483647 bytes; 1x429463963 needs more"},
      {32768, 16384, 64, "a PNG chunk holds at most 2147483647 bytes; 32768x16384 needs more"},
      {4294967295u, 4294967295u, 0, "a PNG chunk holds at most 2147483647 bytes; 4294967295x4294967295 needs more"},
  };
  for (const Case& c : cases) {
    // No case may ask for more than the 64 bytes in the buffer; the huge sizes are refused without
    // any pixels behind them.
    auto png = encode_texture_png(std::span(some).first(c.bytes), c.width, c.height);
    ASSERT_FALSE(png.ok()) << c.message;
    EXPECT_EQ(png.error(), c.message);
  }
}

TEST(TexturePngInterop, PngcheckAndPilReadTheSamePixels) {
  // A missing tool fails the test instead of skipping it.
  ASSERT_TRUE(testing::have_tool("pngcheck")) << "pngcheck comes with scripts/install-deps.sh";
  ASSERT_TRUE(testing::have_pil()) << "PIL comes with scripts/install-deps.sh";
  const auto dir = testing::scratch_dir("texture-png");
  std::mt19937 random(48);
  std::string files;
  for (int i = 0; i < 20; ++i) {
    // Mostly small, some past one block, a few one pixel wide or tall.
    const std::uint32_t width = i % 7 == 0 ? 1 : 1 + random() % (i % 3 == 0 ? 300 : 40);
    // Image 12 is the one that can reach 300 by 200, since 12 divides by both 3 and 4 but not by 5
    // or 7. The fixed seed gives the same sizes on each run.
    const std::uint32_t height = i % 5 == 0 ? 1 : 1 + random() % (i % 4 == 0 ? 200 : 40);
    Bytes rgba(std::size_t{width} * height * 4);
    for (auto& b : rgba) b = static_cast<std::uint8_t>(random());
    auto png = encode_texture_png(rgba, width, height);
    ASSERT_TRUE(png.ok()) << png.error();
    const std::string name = (dir / ("t" + std::to_string(i))).string();
    testing::write_file(name + ".png", *png);
    testing::write_file(name + ".rgba", rgba);
    // Stored without an extension, as the script adds .png and .rgba itself; the quotes keep each
    // path one shell argument.
    files += " '" + name + "'";
  }
  std::string pngcheck = "pngcheck -q";
  for (int i = 0; i < 20; ++i) pngcheck += " '" + (dir / ("t" + std::to_string(i) + ".png")).string() + "'";
  EXPECT_EQ(testing::run(pngcheck + " >/dev/null"), 0) << "pngcheck refused a file";

  const auto script = dir / "compare.py";
  // The mode is compared as well as the bytes, so a file that opens as anything but RGBA counts as
  // different. The first mismatch ends the script with status 1, the only result the test looks
  // at.
  testing::write_text(script, R"(
import sys
from PIL import Image
for name in sys.argv[1:]:
    image = Image.open(name + '.png')
    same = image.mode == 'RGBA' and image.tobytes() == open(name + '.rgba', 'rb').read()
    print(name, image.size, 'same' if same else 'differs')
    if not same:
        sys.exit(1)
)");
  EXPECT_EQ(testing::run(std::string(testing::kPython) + " '" + script.string() + "'" + files + " >/dev/null"), 0)
      << "PIL decoded other pixels";
}

}  // namespace
}  // namespace vantolin::core
