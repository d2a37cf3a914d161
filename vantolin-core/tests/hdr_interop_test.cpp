// Radiance .hdr files against ImageMagick's reader and writer (16-bit, so values up to 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

using testing::read_file;
using testing::run;
using testing::scratch_dir;
using testing::write_file;

struct Rgb16 {
  uint32_t width = 0, height = 0;
  std::vector<double> rgb;  // 0..1
};

// A binary 16-bit PPM, comments allowed between the header words.
Rgb16 read_ppm16(const std::vector<uint8_t>& bytes) {
  std::size_t pos = 0;
  std::vector<std::string> words;
  while (words.size() < 4 && pos < bytes.size()) {
    if (bytes[pos] == '#') {
      while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
    } else if (std::isspace(bytes[pos])) {
      ++pos;
    } else {
      std::string word;
      while (pos < bytes.size() && !std::isspace(bytes[pos])) word += static_cast<char>(bytes[pos++]);
      words.push_back(word);
    }
  }
  // Skipping further white space would be wrong: a first sample byte of 10 or 32 would pass for
  // it, and every later sample would shift.
  ++pos;  // the one white-space byte before the samples
  Rgb16 out;
  EXPECT_EQ(words.size(), 4u);
  // A bad header gives back an empty image, which fails the callers' size assertions before they
  // index rgb.
  if (words.size() != 4 || words[0] != "P6" || words[3] != "65535") return out;
  out.width = static_cast<uint32_t>(std::stoul(words[1]));
  out.height = static_cast<uint32_t>(std::stoul(words[2]));
  // The high byte comes first: 78, 32 is 78 × 256 + 32 = 20000, or about 0.305. A file cut short
  // leaves rgb short.
  for (std::size_t i = 0; i < std::size_t{out.width} * out.height * 3 && pos + 1 < bytes.size(); ++i, pos += 2)
    out.rgb.push_back((bytes[pos] * 256 + bytes[pos + 1]) / 65535.0);
  return out;
}

void write_ppm16(const testing::fs::path& path, uint32_t width, uint32_t height, const std::vector<uint16_t>& rgb) {
  const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  for (uint16_t v : rgb) bytes.insert(bytes.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 255)});
  write_file(path, bytes);
}

// ImageMagick's own reading of an .hdr, as linear 16-bit values (relabelled so that no transfer
// curve is applied on the way out).
Rgb16 imagemagick_values(const testing::fs::path& hdr) {
  // The stem keeps the names apart: theirs-6.hdr gives theirs-6-im.ppm, beside the input in-6.ppm.
  const auto ppm = hdr.parent_path() / (hdr.stem().string() + "-im.ppm");
  EXPECT_EQ(run("convert '" + hdr.string() + "' -set colorspace sRGB -depth 16 '" + ppm.string() + "'"), 0);
  return read_ppm16(read_file(ppm));
}

// One RGBE mantissa step of a pixel whose largest channel is m, and a 16-bit step on top.
double tolerance(double m) {
  // For m = 0.25 the logarithm is -2, so the step is 2^-9 = 1/512. Zero has no logarithm and gets
  // only the 16-bit step.
  const double step = m > 0 ? std::ldexp(1.0, static_cast<int>(std::floor(std::log2(m))) - 7) : 0;
  return step + 1.0 / 65535;
}

TEST(HdrInterop, ImageMagickReadsOurFiles) {
  ASSERT_TRUE(testing::have_tool("convert")) << "ImageMagick comes from scripts/install-deps.sh";
  const auto dir = scratch_dir("hdr-interop-ours");
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(0, 1);
  // Flat rows, run-length rows, and runs among literals.
  for (uint32_t width : {5u, 64u, 300u}) {
    HdrImage image{{}, width, 4};
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        // Row 1 is constant in red and green; the other rows are constant in columns 0 to 9, 30 to
        // 39 and so on, with random values between. At width 5 that makes red and green constant
        // in each row.
        const bool run_part = y == 1 || (x / 10) % 3 == 0;
        const float r = run_part ? 0.25f : value(rng);
        const float g = run_part ? 0.25f : value(rng) * (y == 3 ? 0.001f : 1.0f);
        image.data.insert(image.data.end(), {r, g, x % 7 == 0 ? 0.0f : value(rng) * r, 1});
      }
    const auto path = dir / ("ours-" + std::to_string(width) + ".hdr");
    write_file(path, write_hdr(image));
    const Rgb16 theirs = imagemagick_values(path);
    ASSERT_EQ(theirs.width, width);
    ASSERT_EQ(theirs.height, 4u);
    ASSERT_EQ(theirs.rgb.size(), std::size_t{width} * 4 * 3);
    for (std::size_t i = 0; i < std::size_t{width} * 4; ++i) {
      const float* p = &image.data[i * 4];
      // The three channels share one exponent, so a small green beside a red of 0.25 can be off by
      // as much as the red.
      const double tol = tolerance(std::max({p[0], p[1], p[2]}));
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(theirs.rgb[i * 3 + c], p[c], tol) << "width " << width << " pixel " << i << " channel " << c;
    }
  }
}

TEST(HdrInterop, WeReadImageMagickFiles) {
  ASSERT_TRUE(testing::have_tool("convert")) << "ImageMagick comes from scripts/install-deps.sh";
  const auto dir = scratch_dir("hdr-interop-theirs");
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> value(0, 65535);
  for (uint32_t width : {6u, 100u}) {
    const uint32_t height = 3;
    std::vector<uint16_t> rgb;
    // The middle row is all 20000, a row of equal pixels between two random ones.
    for (uint32_t i = 0; i < width * height; ++i)
      for (int c = 0; c < 3; ++c) rgb.push_back(i / width == 1 ? 20000 : static_cast<uint16_t>(value(rng)));
    const auto ppm = dir / ("in-" + std::to_string(width) + ".ppm");
    const auto hdr = dir / ("theirs-" + std::to_string(width) + ".hdr");
    write_ppm16(ppm, width, height, rgb);
    ASSERT_EQ(run("convert '" + ppm.string() + "' '" + hdr.string() + "'"), 0);

    const std::vector<uint8_t> bytes = read_file(hdr);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n"), std::string::npos);
    const auto ours = read_hdr(bytes);
    ASSERT_TRUE(ours) << ours.error();
    // The reference is ImageMagick's reading of the .hdr, not the samples in rgb, so what convert
    // changed while writing the file does not count against read_hdr.
    const Rgb16 theirs = imagemagick_values(hdr);
    ASSERT_EQ(ours->width, width);
    ASSERT_EQ(ours->height, height);
    ASSERT_EQ(theirs.rgb.size(), std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
      const float* p = &ours->data[i * 4];
      const double tol = tolerance(std::max({p[0], p[1], p[2]}));
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(p[c], theirs.rgb[i * 3 + c], tol) << "width " << width << " pixel " << i << " channel " << c;
      ASSERT_EQ(p[3], 1.0f);
    }
  }
}

}  // namespace
}  // namespace vantolin::core
