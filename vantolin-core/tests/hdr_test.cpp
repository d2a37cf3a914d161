// Reading and writing Radiance .hdr files: header, resolution line, scanline forms, orientation.
#include "vantolin-core/image/io/hdr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "vantolin-core/tests/memory_limit.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<uint8_t>;

// The tests pin down read_hdr, write_hdr and read_header_line with small files built by hand,
// comparing exact bytes, values and error messages. Input is put together from header text, a
// resolution line and raw pixel bytes, while written files are cut back to their pixel bytes for
// comparison. The reader's tests go from the header to the scanline forms and the orientation; the
// writer's go from single pixels to run-length rows and then round trips through both. A last pair
// covers running out of memory and the splitting of header lines.
Bytes cat(std::string_view text, const Bytes& body = {}) {
  Bytes out(text.begin(), text.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A standard header, the resolution line and the pixel bytes.
Bytes hdr_file(std::string_view resolution, const Bytes& body) {
  return cat("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + std::string(resolution) + "\n", body);
}

Bytes after_header(const Bytes& file) {
  const std::string text(file.begin(), file.end());
  // The search for the newline starts at the width, since the header has newlines before it and
  // the pixel bytes may contain a 10 after it.
  const std::size_t at = text.find("+X ");
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(text.find('\n', at) + 1), file.end());
}

// The values come as whole RGB triples, width × height of them; each pixel gets an alpha of 1.
HdrImage image_of(uint32_t width, uint32_t height, std::vector<float> rgb) {
  HdrImage image{{}, width, height};
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    image.data.insert(image.data.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 1});
  return image;
}

// Exponent 129 means a scale of 2^(129 - 136) = 1/128, and the reader adds half a step to each
// mantissa: 128.5 / 128 = 1.00390625, 64.5 / 128 = 0.50390625, and the 0 becomes 0.5 / 128 =
// 0.00390625.
const Bytes kOnePixel{128, 64, 0, 129};

TEST(ReadHdr, OnePixelRgbeFile) {
  const auto image = read_hdr(cat("#?RGBE\n\n-Y 1 +X 1\n", kOnePixel));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 1u);
  EXPECT_EQ(image->height, 1u);
  EXPECT_EQ(image->data, (std::vector<float>{1.00390625f, 0.50390625f, 0.00390625f, 1.0f}));
}

TEST(ReadHdr, HeaderAndResolutionLine) {
  struct Case {
    std::string text;     // the file up to its pixels
    std::string message;  // empty: the one pixel reads
  };
  const std::string not_understood = "The .hdr resolution line is not understood: ";
  // Of two FORMAT lines the last decides. Numbers may carry a plus sign, and spaces or tabs may
  // repeat, but 4294967296 = 2^32 no longer fits 32 bits. The size limit is on the number of
  // pixels: 16384 × 16384 and 1 × 268435456 are both 2^28 and pass it, while 16385 × 16384 does
  // not. Messages give the width first, so "-Y 0 +X 3" is reported as 3×0.
  const Case cases[] = {
      {"P6\n1 1\n255\n", "Not a Radiance .hdr file."},
      {"#?RADIANC\n\n-Y 1 +X 1\n", "Not a Radiance .hdr file."},
      {"#?RADIANCE", "The .hdr header has no end."},
      {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", "The .hdr header has no end."},
      {"#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n", "Only RGBE .hdr files are read (not XYZE)."},
      {"#?RADIANCE\nFORMAT=  32-bit_rle_rgbe \t\n\n-Y 1 +X 1\n", ""},
      {"#?RADIANCE\nFORMAT=32-bit_rle_xyze\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n", ""},
      {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n",
       "Only RGBE .hdr files are read (not XYZE)."},
      {"#?RADIANCE\r\nGAMMA=1\r\nEXPOSURE=2\r\n\r\n-Y 1 +X 1\r\n", ""},
      {"#?RGBE\n\n-Y 1 +X 1", "The .hdr has no resolution line."},
      {"#?RGBE\n\n", "The .hdr has no resolution line."},
      {"#?RGBE\n\n-Y +1  +X\t+1\n", ""},
      {"#?RGBE\n\n-Y 1 +X\n", not_understood + "-Y 1 +X"},
      {"#?RGBE\n\n-Y 1 +X 1 1\n", not_understood + "-Y 1 +X 1 1"},
      {"#?RGBE\n\n-Y -1 +X 1\n", not_understood + "-Y -1 +X 1"},
      {"#?RGBE\n\n-Y + +X 1\n", not_understood + "-Y + +X 1"},
      {"#?RGBE\n\n-Y 1x +X 1\n", not_understood + "-Y 1x +X 1"},
      {"#?RGBE\n\n-Y 4294967296 +X 1\n", not_understood + "-Y 4294967296 +X 1"},
      {"#?RGBE\n\n-Y 0 +X 3\n", "A .hdr of 3×0 is not read."},
      {"#?RGBE\n\n-Y 16384 +X 16385\n", "A .hdr of 16385×16384 is not read."},
      // Within the limit, the pixels run out long before the claimed size is allocated.
      {"#?RGBE\n\n-Y 16384 +X 16384\n", "The .hdr ends inside its pixels."},
      {"#?RGBE\n\n-Y 1 +X 268435456\n", "The .hdr ends inside its pixels."},
  };
  for (const Case& c : cases) {
    // The pixel bytes follow even a header that is cut short. None of them is a newline, so they
    // cannot end its last line by accident.
    const auto image = read_hdr(cat(c.text, kOnePixel));
    if (c.message.empty()) {
      ASSERT_TRUE(image) << c.text << ": " << image.error();
      EXPECT_EQ(image->data[0], 1.00390625f) << c.text;
    } else {
      ASSERT_FALSE(image) << c.text;
      EXPECT_EQ(image.error(), c.message) << c.text;
    }
  }
}

TEST(ReadHdr, ScanlineForms) {
  struct Case {
    const char* what;
    std::string resolution;
    // The run-length form starts with 2, 2 and the width, high byte first, then holds one pass
    // each for red, green, blue and exponent. A code above 128 repeats the next byte code - 128
    // times, so 136, 1 is eight ones; a code from 1 to 128 is followed by that many literal bytes.
    // Codes must fill a pass exactly: 135 then 130 asks for 7 + 2 = 9 bytes in a scanline of 8.
    Bytes body;
    std::string message;  // empty: reads, and every pixel is `pixel`
    // Red, green and blue only. Cases with a message leave it empty, and the loop moves on before
    // indexing it.
    std::vector<float> pixel = {};
  };
  const std::string ends = "The .hdr ends inside its pixels.";
  const std::string run = "A .hdr run goes past the end of its scanline.";
  const std::string literal = "A .hdr literal goes past the end of its scanline.";
  const float k = 1.0f / 256;  // the scale of exponent 128
  // In flat scanlines the pixel 1, 1, 1, n repeats the previous pixel n times. Each marker
  // directly after another shifts its count 8 bits further, even when the first count is 0: there
  // 0 and then 1 asks for 256 pixels. The shift starts again at a new scanline, though the pixel
  // to repeat carries over: in "repeat across scanlines" the second row's marker means 2 copies,
  // not 512.
  const Case cases[] = {
      {"new style", "-Y 1 +X 8", {2, 2, 0, 8, 136, 1, 136, 2, 136, 3, 136, 128}, "", {1.5f * k, 2.5f * k, 3.5f * k}},
      {"new style, literals",
       "-Y 1 +X 8",
       {2, 2,   0, 8,   8, 1, 1,   1, 1,   1,   1,   1,   1,   3,   2,  2,
        2, 133, 2, 136, 3, 1, 128, 7, 128, 128, 128, 128, 128, 128, 128},
       "",
       {1.5f * k, 2.5f * k, 3.5f * k}},
      {"stored width differs", "-Y 1 +X 8", {2, 2, 0, 9}, "A .hdr scanline says it is 9 wide, not 8."},
      {"code 0", "-Y 1 +X 8", {2, 2, 0, 8, 0, 1}, literal},
      {"literal too long", "-Y 1 +X 8", {2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, literal},
      {"literal bytes missing", "-Y 1 +X 8", {2, 2, 0, 8, 8, 1, 2, 3}, ends},
      {"run too long", "-Y 1 +X 8", {2, 2, 0, 8, 135, 5, 130, 5}, run},
      {"run byte missing", "-Y 1 +X 8", {2, 2, 0, 8, 136}, ends},
      {"passes missing", "-Y 1 +X 8", {2, 2, 0, 8, 136, 1, 136, 2, 136, 3}, ends},
      // Seven pixels are too few for the run-length form, so 2, 2, 0, 7 is an ordinary pixel.
      {"7 wide is flat", "-Y 1 +X 7", {2, 2, 0, 128, 1, 1, 1, 6}, "", {2.5f * k, 2.5f * k, 0.5f * k}},
      {"7 wide repeats past its end", "-Y 1 +X 7", {2, 2, 0, 7, 1, 1, 1, 7}, run},
      {"flat cut short", "-Y 1 +X 2", {1, 2, 3, 128, 1, 2, 3}, ends},
      {"repeat first", "-Y 1 +X 2", {1, 1, 1, 2, 1, 2, 3, 128}, "A .hdr run repeats nothing."},
      {"repeat past the scanline", "-Y 1 +X 3", {1, 2, 3, 128, 1, 1, 1, 3}, run},
      {"repeat across scanlines",
       "-Y 2 +X 2",
       {1, 2, 3, 128, 1, 1, 1, 1, 1, 1, 1, 2},
       "",
       {1.5f * k, 2.5f * k, 3.5f * k}},
      // 1 + 43 + (1 << 8): the second marker in a row counts in units of 256.
      {"shifted repeat", "-Y 1 +X 300", {1, 2, 3, 128, 1, 1, 1, 43, 1, 1, 1, 1}, "", {1.5f * k, 2.5f * k, 3.5f * k}},
      {"zero repeats", "-Y 1 +X 2", {1, 2, 3, 128, 1, 1, 1, 0, 1, 2, 3, 128}, "", {1.5f * k, 2.5f * k, 3.5f * k}},
      {"a repeat after a zero repeat is shifted", "-Y 1 +X 3", {1, 2, 3, 128, 1, 1, 1, 0, 1, 1, 1, 1}, run},
      {"bytes after the last scanline", "-Y 1 +X 1", {1, 2, 3, 128, 9, 9, 9}, "", {1.5f * k, 2.5f * k, 3.5f * k}},
      {"exponent 0 is black", "-Y 1 +X 1", {200, 100, 50, 0}, "", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto image = read_hdr(hdr_file(c.resolution, c.body));
    if (!c.message.empty()) {
      ASSERT_FALSE(image) << c.what;
      EXPECT_EQ(image.error(), c.message) << c.what;
      continue;
    }
    ASSERT_TRUE(image) << c.what << ": " << image.error();
    ASSERT_EQ(image->data.size(), std::size_t{image->width} * image->height * 4) << c.what;
    for (std::size_t i = 0; i < image->data.size(); i += 4)
      ASSERT_EQ(std::vector<float>(image->data.begin() + i, image->data.begin() + i + 4),
                (std::vector<float>{c.pixel[0], c.pixel[1], c.pixel[2], 1.0f}))
          << c.what << " pixel " << i / 4;
  }
}

// Six scanline pixels numbered 0..5 in file order land where the resolution line says.
TEST(ReadHdr, Orientation) {
  struct Case {
    std::string resolution;
    uint32_t width, height;
    std::vector<int> order;  // file pixel number at each image position, rows from the top
  };
  // With X first, each scanline is a column. For "+X 3 -Y 2" the file holds three columns of two,
  // so pixels 0 and 1 go down the left edge and the top row reads 0, 2, 4. For "-X 3 +Y 2" pixel 0
  // lands at the bottom right and pixel 1 above it. The image is 3 wide and 2 high in every case.
  const Case cases[] = {
      {"-Y 2 +X 3", 3, 2, {0, 1, 2, 3, 4, 5}}, {"+Y 2 +X 3", 3, 2, {3, 4, 5, 0, 1, 2}},
      {"-Y 2 -X 3", 3, 2, {2, 1, 0, 5, 4, 3}}, {"+Y 2 -X 3", 3, 2, {5, 4, 3, 2, 1, 0}},
      {"+X 3 -Y 2", 3, 2, {0, 2, 4, 1, 3, 5}}, {"-X 3 +Y 2", 3, 2, {5, 3, 1, 4, 2, 0}},
  };
  Bytes body;
  // Exponent 136 is a scale of 1, so pixel i reads back with a red of 10.5 + i, and taking away
  // 10.5 below recovers its number.
  for (int i = 0; i < 6; ++i) body.insert(body.end(), {static_cast<uint8_t>(10 + i), 0, 0, 136});
  for (const Case& c : cases) {
    const auto image = read_hdr(hdr_file(c.resolution, body));
    ASSERT_TRUE(image) << c.resolution << ": " << image.error();
    EXPECT_EQ(image->width, c.width) << c.resolution;
    EXPECT_EQ(image->height, c.height) << c.resolution;
    std::vector<int> order;
    for (std::size_t i = 0; i < image->data.size(); i += 4) order.push_back(static_cast<int>(image->data[i] - 10.5f));
    EXPECT_EQ(order, c.order) << c.resolution;
  }
}

TEST(WriteHdr, PixelBytes) {
  struct Case {
    std::vector<float> rgb;
    Bytes rgbe;
  };
  const float nan = std::nanf("");
  const float inf = INFINITY;
  // The largest channel sets the exponent for all three: 3 is 0.75 × 2^2, giving 128 + 2 = 130 and
  // a factor of 64, so 0.75, 3, 1.5 become 48, 192, 96. A negative or NaN channel is written as 0
  // and leaves the others alone, but an infinite one turns the whole pixel black, as do values as
  // small as 1e-33.
  const Case cases[] = {
      {{1, 1, 1}, {128, 128, 128, 129}},
      {{0.5f, 0, 0}, {128, 0, 0, 128}},
      {{0, 0, 0}, {0, 0, 0, 0}},
      {{1e-33f, 1e-33f, 0}, {0, 0, 0, 0}},
      {{inf, 1, 1}, {0, 0, 0, 0}},
      {{nan, nan, nan}, {0, 0, 0, 0}},
      {{nan, 0.5f, 0}, {0, 128, 0, 128}},
      {{-1, 0.5f, 0.25f}, {0, 128, 64, 128}},
      {{0.75f, 3, 1.5f}, {48, 192, 96, 130}},
      // Past 2^127 the exponent stops at 255: the value is kept as large as the format allows.
      {{3e38f, 0, 0}, {225, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    const Bytes file = write_hdr(image_of(1, 1, c.rgb));
    EXPECT_EQ(std::string(file.begin(), file.end() - 4), "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n");
    EXPECT_EQ(after_header(file), c.rgbe) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
  }
}

TEST(WriteHdr, RowsBelowEightAreFlat) {
  // Four equal pixels still take four bytes each: the writer uses no repeat markers in a flat row.
  const Bytes file = write_hdr(image_of(4, 1, std::vector<float>(12, 1.0f)));
  EXPECT_EQ(std::string(file.begin(), file.end() - 16), "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 4\n");
  EXPECT_EQ(after_header(file).size(), 16u);
}

// Red bytes below 128 beside a green of 1 keep the exponent at 129, so each red byte is itself.
TEST(WriteHdr, RunLengthPasses) {
  struct Case {
    // Values stay below 128, or red would raise the shared exponent and change the other passes
    // too.
    std::vector<int> red;
    Bytes red_pass;
  };
  // The row is 0 to 99, then 0 to 29, then 170 times 50, which is 300 pixels. A literal holds at
  // most 128 bytes, so the first 130 values split into 128 and 2 (the 28 and 29). A run holds at
  // most 127, so the fifties split into 127 and 43, coded 255 and 171.
  std::vector<int> long_row;
  for (int i = 0; i < 130; ++i) long_row.push_back(i % 100);
  long_row.insert(long_row.end(), 170, 50);
  Bytes long_pass{128};
  for (int i = 0; i < 128; ++i) long_pass.push_back(static_cast<uint8_t>(i % 100));
  long_pass.insert(long_pass.end(), {2, 28, 29, 255, 50, 171, 50});
  // Only three or more equal bytes become a run. The pairs 5, 5 and 9, 9 stay literal, as does the
  // 7, 7 that ends the fourth row, while 7, 7, 7 becomes 131, 7.
  const Case cases[] = {
      {{9, 9, 9, 9, 9, 9, 9, 9}, {136, 9}},
      {{5, 5, 7, 7, 7, 9, 9, 1}, {2, 5, 5, 131, 7, 3, 9, 9, 1}},
      {{1, 2, 3, 4, 5, 6, 6, 6}, {5, 1, 2, 3, 4, 5, 131, 6}},
      {{1, 2, 3, 4, 5, 6, 7, 7}, {8, 1, 2, 3, 4, 5, 6, 7, 7}},
      {long_row, long_pass},
  };
  for (const Case& c : cases) {
    std::vector<float> rgb;
    for (int r : c.red) rgb.insert(rgb.end(), {r / 128.0f, 1, 0});
    const uint32_t width = static_cast<uint32_t>(c.red.size());
    const Bytes body = after_header(write_hdr(image_of(width, 1, rgb)));
    const Bytes head{2, 2, static_cast<uint8_t>(width / 256), static_cast<uint8_t>(width % 256)};
    Bytes expected = head;
    expected.insert(expected.end(), c.red_pass.begin(), c.red_pass.end());
    // The expected pass for a constant channel, cut at 127: a width of 300 gives 127 + 127 + 46,
    // coded 255, 255, 174.
    const auto runs = [&](uint8_t value) {
      Bytes out;
      for (uint32_t left = width; left > 0; left -= std::min(left, 127u))
        out.insert(out.end(), {static_cast<uint8_t>(128 + std::min(left, 127u)), value});
      return out;
    };
    // Green, blue and exponent follow red in this order: green 1 is byte 128 at exponent 129, and
    // blue is 0.
    for (uint8_t value : {128, 0, 129}) {
      const Bytes pass = runs(value);
      expected.insert(expected.end(), pass.begin(), pass.end());
    }
    EXPECT_EQ(body, expected) << "width " << width;
    const auto back = read_hdr(write_hdr(image_of(width, 1, rgb)));
    ASSERT_TRUE(back) << back.error();
    for (uint32_t x = 0; x < width; ++x) EXPECT_EQ(back->data[x * 4], (c.red[x] + 0.5f) / 128) << x;
  }
}

// Written and read back, each pixel's largest channel is within one mantissa step, from 1e-30 to
// 1e30, through flat and run-length rows alike; alpha comes back as 1.
TEST(WriteHdr, RoundTripKeepsTheLargestChannelWithinOneStep) {
  std::mt19937 rng(25);
  std::uniform_real_distribution<double> exponent(-30, 30), fraction(0, 1);
  // The widths lie on both sides of the run-length form's limits, 8 and 32767, the most its width
  // field can hold with the top bit clear.
  for (uint32_t width : {1u, 7u, 8u, 300u, 32767u, 32768u}) {
    const uint32_t height = width > 1000 ? 1 : 5;
    HdrImage image{{}, width, height};
    for (uint32_t i = 0; i < width * height; ++i) {
      const float m = static_cast<float>(std::pow(10.0, exponent(rng)));
      const float other = static_cast<float>(m * fraction(rng));
      // The largest value moves through the channels from pixel to pixel, with a smaller one in
      // the next channel and 0 in the third. Pixel 4 has its largest in green, the other in blue
      // and 0 in red. The check below derives the same positions from i / 4, so the two must
      // change together.
      const int largest = static_cast<int>(i % 3);
      for (int c = 0; c < 3; ++c) image.data.push_back(c == largest ? m : c == (largest + 1) % 3 ? other : 0.0f);
      image.data.push_back(0.25f);
    }
    const auto back = read_hdr(write_hdr(image));
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->width, width);
    ASSERT_EQ(back->height, height);
    for (std::size_t i = 0; i < image.data.size(); i += 4) {
      const int largest = static_cast<int>((i / 4) % 3);
      const double m = image.data[i + largest];
      // For m = 3 the step is 2^(1 - 7) = 1/64: it is stored as 192 and reads back as 192.5 / 64 =
      // 3.0078, inside that step. The smaller channel is held to the same step because it shares
      // the exponent.
      const double step = std::ldexp(1.0, static_cast<int>(std::floor(std::log2(m))) - 7);
      ASSERT_NEAR(back->data[i + largest], m, step) << "width " << width << " pixel " << i / 4;
      ASSERT_NEAR(back->data[i + (largest + 1) % 3], image.data[i + (largest + 1) % 3], step);
      ASSERT_EQ(back->data[i + 3], 1.0f);
    }
  }
}

// 131 kB of repeat markers that expand to 16384 × 16384 pixels, read with 2 GB of address space.
TEST(ReadHdr, RunningOutOfMemoryIsAMessage) {
  Bytes body{1, 2, 3, 128, 1, 1, 1, 255, 1, 1, 1, 63};                                 // 1 + 255 + 63·256 pixels
  // The marker with count 0 comes first so that the next one counts in units of 256. Without it,
  // 64 would mean just 64 pixels and the row would not be filled.
  for (int s = 1; s < 16384; ++s) body.insert(body.end(), {1, 1, 1, 0, 1, 1, 1, 64});  // 64·256 each
  const Bytes file = hdr_file("-Y 16384 +X 16384", body);
  // The image needs 2^28 pixels × 16 bytes = 4 GiB, twice the limit, so the pixels cannot all be
  // held. The check passes only if read_hdr returns its own message instead of letting the failed
  // allocation escape.
  EXPECT_TRUE(testing::passes_with_memory_limit(2000000ull * 1024, [&] {
    const auto image = read_hdr(file);
    return !image && image.error() == "There is not enough memory to read this .hdr.";
  }));
}

TEST(ReadHeaderLine, LinesEndAtNewlines) {
  // Every carriage return before the newline is dropped, and the invalid byte 0xFF comes back as
  // U+FFFD in UTF-8. An empty line is an empty string, distinct from the nullopt for "last", which
  // has no newline; in that case pos stays where it was.
  const std::string text = "one\r\r\ntwo\n\xff\n\nlast";
  const Bytes bytes(text.begin(), text.end());
  std::size_t pos = 0;
  EXPECT_EQ(read_header_line(bytes, pos), "one");
  EXPECT_EQ(read_header_line(bytes, pos), "two");
  EXPECT_EQ(read_header_line(bytes, pos), "\xEF\xBF\xBD");
  EXPECT_EQ(read_header_line(bytes, pos), "");
  const std::size_t before = pos;
  EXPECT_EQ(read_header_line(bytes, pos), std::nullopt);
  EXPECT_EQ(pos, before);
}

}  // namespace
}  // namespace vantolin::core
