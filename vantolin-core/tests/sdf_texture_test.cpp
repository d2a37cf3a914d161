// The SDF texture and the ZORB SDF plane: refusals, the PNG against pngcheck, ImageMagick and
// PIL, and the plane's levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "vantolin-core/image/sdf/sdf_plane.h"
#include "vantolin-core/image/sdf/sdf_texture.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

using namespace testing;
using Bytes = std::vector<uint8_t>;

// 64 × 64: opaque left of column 32, column 32 half covered, clear beyond. Centre downscaling
// puts the edge on column 32's centre, so distances there are whole numbers of texels.
Bytes half_plane(uint32_t w = 64, uint32_t h = 64) {
  // Zero-filled, so the colour bytes stay black and only the alpha byte, at offset 3 of each
  // pixel, is set. The product is taken in size_t so that large sides do not wrap in 32 bits.
  Bytes rgba(size_t(w) * h * 4, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) rgba[(size_t(y) * w + x) * 4 + 3] = x < 32 ? 255 : x == 32 ? 128 : 0;
  return rgba;
}

// A zero side and a buffer one byte short of 10 × 1 pixels give the same message, so the byte
// count is held against the size as well as the sides themselves.
TEST(GenerateSdf, RefusesNoPixelsAndFieldsLargerThanTheToolMakes) {
  const Bytes px(10 * 4, 255);
  SdfSettings huge;
  // 16384 × 16384 is exactly the limit of 268,435,456 texels. One texel of padding on each side
  // makes it 16386 × 16386 = 268,500,996, so the check has to count the padding.
  huge.width = 16384, huge.height = 16384, huge.padding = 1;
  SdfSettings tall;
  // The padded height, 4294967295 + 2 × 1024 = 4294969343, no longer fits in 32 bits. Wrapped it
  // would be 2047, and 2049 × 2047 texels would slip under the limit, so the sum needs a wider
  // type.
  tall.width = 1, tall.height = 4294967295u, tall.padding = 1024;
  struct Case {
    Bytes rgba;
    uint32_t w, h;
    SdfSettings settings;
    std::string message;
  } cases[] = {
      {px, 0, 10, {}, "SDF: the image has no pixels."},
      {px, 10, 0, {}, "SDF: the image has no pixels."},
      {Bytes(10 * 4 - 1, 255), 10, 1, {}, "SDF: the image has no pixels."},
      {px, 10, 1, huge, "SDF: a 16386×16386 field is more than the 268,435,456 texels this tool makes."},
      {px, 10, 1, tall, "SDF: a 2049×4294969343 field is more than the 268,435,456 texels this tool makes."},
  };
  for (const Case& c : cases) {
    const auto r = generate_sdf(c.rgba, c.w, c.h, c.settings);
    ASSERT_FALSE(r.ok()) << c.message;
    EXPECT_EQ(r.error(), c.message);
  }
}

TEST(GenerateSdf, DefaultsPutTheEdgeAtGrey128AndTheSpreadsAtTheEnds) {
  const auto r = generate_sdf(half_plane(), 64, 64, SdfSettings{});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->grey.width, 64u);
  EXPECT_EQ(r->grey.height, 64u);
  EXPECT_FALSE(r->grey.sixteen_bit);
  EXPECT_EQ(r->field.upscale, 4u);
  EXPECT_TRUE(r->field.notes.empty());
  // Steps of 9 reach both the first row and the last, 63. The image is the same in every row, so
  // the samples must be too.
  for (size_t y = 0; y < 64; y += 9) {
    EXPECT_EQ(r->grey.samples[y * 64 + 32], 128) << y;  // on the edge
    EXPECT_EQ(r->grey.samples[y * 64 + 28], 255) << y;  // four texels inside
    EXPECT_EQ(r->grey.samples[y * 64 + 36], 0) << y;    // four texels outside
    // Two texels inside, half of the inside spread of four: 0.5 + 0.5 × 2/4 = 0.75, and 0.75 × 255
    // = 191.25 gives 191. The edge itself is 0.5 × 255 = 127.5, rounded up to 128.
    EXPECT_EQ(r->grey.samples[y * 64 + 30], 191) << y;
  }
}

// Writes NAME.u16 (the samples as little-endian 16-bit values) and prints "NAME MODE W H".
const char* kPilSamples = R"PY(
import sys
import numpy as np
from PIL import Image
for path in sys.argv[1:]:
    im = Image.open(path)
    np.asarray(im).astype('<u2').tofile(path + '.u16')
    print(path.rsplit('/', 1)[-1], im.mode, im.size[0], im.size[1])
)PY";

// Returns what the command writes to standard output. A failing exit status adds a marker, so that
// output which looks right before the failure still does not match the expected text.
std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    if (pclose(p) != 0) out += "[failed]";
  }
  return out;
}

TEST(GenerateSdf, PngsPassPngcheckAndReadBackExactly) {
  ASSERT_TRUE(have_tool("pngcheck")) << "pngcheck missing: run scripts/install-deps.sh";
  ASSERT_TRUE(have_tool("identify")) << "ImageMagick missing: run scripts/install-deps.sh";
  ASSERT_TRUE(have_pil()) << "PIL missing: run scripts/install-deps.sh";
  const fs::path dir = scratch_dir("sdf-texture");
  struct Case {
    const char* name;
    SdfOutput output;
    uint32_t padding;
    std::string identify;  // '%z %[colorspace] %w %h'
    const char* pil_mode;  // Debian's PIL opens 16-bit grey as "I"
  } cases[] = {
      {"grey8.png", SdfOutput::Grey8, 0, "8 Gray 64 64", "L"},
      {"grey16.png", SdfOutput::Grey16, 0, "16 Gray 64 64", "I"},
      {"plane.png", SdfOutput::Plane, 0, "8 Gray 64 64", "L"},
      {"padded.png", SdfOutput::Grey16, 3, "16 Gray 70 70", "I"},
  };
  // A ring, so the samples cover the whole ramp and the outside padding.
  Bytes ring(64 * 64 * 4, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Distance of the pixel's centre from a ring centre that lies off the pixel grid, so the
      // coverage along the rim takes many different values.
      const double r = std::hypot(x + 0.5 - 30.2, y + 0.5 - 33.9);
      // Opaque up to 4 texels from the circle of radius 18, then falling to clear at 5. A distance
      // of 4.5 gives 0.5 × 255 = 127.5, rounded to 128. The clamp must come before the cast, since
      // the unclamped value runs from negative up to 1275.
      ring[size_t(y * 64 + x) * 4 + 3] = uint8_t(std::clamp(std::lround((5 - std::fabs(r - 18)) * 255), 0L, 255L));
    }
  std::string pil_args;
  // The results are kept in the order of the cases, because PIL reads all the files in one run
  // after this loop and its lines are matched to them by index.
  std::vector<GeneratedSdf> made;
  for (const Case& c : cases) {
    SdfSettings s;
    s.output = c.output;
    s.padding = c.padding;
    auto r = generate_sdf(ring, 64, 64, s);
    ASSERT_TRUE(r.ok()) << r.error();
    const fs::path p = dir / c.name;
    write_file(p, r->png);
    EXPECT_EQ(run("pngcheck -q '" + p.string() + "' >/dev/null"), 0) << c.name;
    EXPECT_EQ(run_output("identify -format '%z %[colorspace] %w %h' '" + p.string() + "'"), c.identify) << c.name;
    pil_args += " '" + p.string() + "'";
    made.push_back(std::move(*r));
  }
  const fs::path script = dir / "samples.py";
  write_text(script, kPilSamples);
  std::istringstream lines(run_output(std::string(kPython) + " '" + script.string() + "'" + pil_args));
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string name, mode;
    uint64_t w = 0, h = 0;
    lines >> name >> mode >> w >> h;
    EXPECT_EQ(name, cases[i].name);
    EXPECT_EQ(mode, cases[i].pil_mode) << cases[i].name;
    EXPECT_EQ(w, made[i].grey.width);
    EXPECT_EQ(h, made[i].grey.height);
    const Bytes raw = read_file(dir / (std::string(cases[i].name) + ".u16"));
    std::vector<uint16_t> samples(raw.size() / 2);
    // Joins the low byte and the high byte. The samples of 8-bit images are only widened, not
    // scaled, so they are compared as 0 to 255.
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = uint16_t(raw[2 * k] | raw[2 * k + 1] << 8);
    EXPECT_EQ(samples, made[i].grey.samples) << cases[i].name;
  }
  // The 8-bit samples reach both ends and the edge value.
  const auto& g8 = made[0].grey.samples;
  for (uint16_t v : {0, 128, 255}) EXPECT_NE(std::find(g8.begin(), g8.end(), v), g8.end()) << v;
}

// Requested bit depths are brought into 1 to 3: 0 becomes 1 and 5 becomes 3.
TEST(MakeSdfPlane, LevelsAtThePlaneSizeWithTheClampedBits) {
  struct Case {
    uint8_t plane_bits, bits;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {5, 3}};
  for (const Case& c : cases) {
    SdfSettings s;
    s.plane_bits = c.plane_bits;
    // None of these reach the plane.
    s.width = 7, s.height = 3, s.padding = 5, s.inside = 0.5, s.outside = 9, s.edge = 1, s.levels = 2;
    // The 64 × 64 image is squeezed unevenly onto the plane, two source texels to a plane texel
    // across and four down. Nothing changes down the image, so the expected distances depend on
    // the column alone.
    const SdfPlaneBuild b = make_sdf_plane(half_plane(), 64, 64, s, 32, 16);
    EXPECT_EQ(b.bits, c.bits);
    ASSERT_EQ(b.levels.size(), 32u * 16u);
    EXPECT_EQ(b.field.width, 32u);
    EXPECT_EQ(b.field.height, 16u);
    const uint8_t top = uint8_t((1 << c.bits) - 1);
    for (size_t y = 0; y < 16; ++y) {
      for (size_t x = 0; x < 32; ++x) {
        const float d = b.field.values[y * 32 + x];
        const uint8_t level = b.levels[y * 32 + x];
        EXPECT_LE(level, top);
        if (d >= 1) {
          EXPECT_EQ(level, top) << x;
        }
        if (d <= -1) {
          EXPECT_EQ(level, 0) << x;
        }
      }
    }
    // The edge (the half-covered column's centre) lies at 16.25 plane texels: plane texel 15 is
    // 0.75 inside, texel 16 0.25 outside.
    EXPECT_FLOAT_EQ(b.field.values[15], 0.75f);
    EXPECT_FLOAT_EQ(b.field.values[16], -0.25f);
    // A distance d maps to (d + 1) / 2 of the top level, rounded: 0.75 gives 0.875 and -0.25 gives
    // 0.375. With two bits the top is 3, so the levels are floor(3.125) = 3 and floor(1.625) = 1.
    EXPECT_EQ(b.levels[15], uint8_t(std::floor(0.875 * top + 0.5)));
    EXPECT_EQ(b.levels[16], uint8_t(std::floor(0.375 * top + 0.5)));
    // Texel 17 is 1.25 outside and texel 14 is 1.75 inside, both past the spread of one plane
    // texel, so they sit at the ends.
    EXPECT_EQ(b.levels[17], 0);
    EXPECT_EQ(b.levels[14], top);
  }
}

}  // namespace
}  // namespace vantolin::core
