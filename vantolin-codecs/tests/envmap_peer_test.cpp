// Equirect-to-cube conversion beside OpenEXR's exrenvmap on the same map, written as EXR.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "vantolin-codecs/exr.h"
#include "vantolin-codecs/tests/codec_fixtures.h"
#include "vantolin-core/image/envmap/convert.h"

namespace vantolin::codecs {
namespace {

using namespace testing;

// A smooth map that tells every axis and its sign apart: 1 + d with a little of each product.
core::HdrImage direction_map(uint32_t width, uint32_t height) {
  core::HdrImage image{{}, width, height};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const double phi = ((x + 0.5) / width - 0.5) * 2 * std::numbers::pi;
      const double theta = (y + 0.5) / height * std::numbers::pi;
      const double dx = std::sin(phi) * std::sin(theta), dy = std::cos(theta), dz = std::cos(phi) * std::sin(theta);
      image.data.insert(image.data.end(), {float(1 + dx + 0.3 * dx * dy), float(1 + dy + 0.3 * dy * dz),
                                           float(1 + dz + 0.3 * dz * dx), 1.0f});
    }
  return image;
}

core::HdrImage mirrored(const core::HdrImage& image) {
  core::HdrImage out = image;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      for (int c = 0; c < 4; ++c)
        out.data[(size_t{y} * image.width + x) * 4 + c] =
            image.data[(size_t{y} * image.width + (image.width - 1 - x)) * 4 + c];
  return out;
}

// exrenvmap's lat-long runs the other way round, and its faces (+X, −X, +Y, −Y, +Z, −Z down a
// column, like ours) are the mirror images of ours: left–right for ±X and ±Z, top–bottom for ±Y.
TEST(EnvmapPeer, ColumnCubeMatchesExrenvmap) {
  ASSERT_TRUE(core::testing::have_tool("exrenvmap")) << "exrenvmap (Debian openexr) comes from scripts/install-deps.sh";
  const fs::path dir = scratch_dir("envmap-peer");
  const core::HdrImage map = direction_map(1024, 512);
  const auto exr = write_exr(mirrored(map));
  ASSERT_TRUE(exr) << exr.error();
  write_file(dir / "latlong.exr", *exr);
  ASSERT_EQ(run("exrenvmap -li -c -w 128 '" + (dir / "latlong.exr").string() + "' '" + (dir / "cube.exr").string() +
                "' >/dev/null"),
            0);
  const auto theirs = read_exr(read_file(dir / "cube.exr"));
  ASSERT_TRUE(theirs) << theirs.error();
  ASSERT_EQ(theirs->width, 128u);
  ASSERT_EQ(theirs->height, 768u);

  core::EnvMapSettings s;
  s.from = core::Projection::Equirect;
  s.to = core::Projection::Cube;
  s.toCube.layout = core::FaceLayout::Column;
  s.size = 128;
  s.samples = 4;
  const auto ours = core::convert_envmap(map, s);
  ASSERT_TRUE(ours) << ours.error();
  ASSERT_EQ(ours->width, 128u);
  ASSERT_EQ(ours->height, 768u);

  const uint32_t f = 128;
  for (uint32_t face = 0; face < 6; ++face) {
    const bool y_face = face == 2 || face == 3;
    double sum = 0;
    for (uint32_t y = 0; y < f; ++y)
      for (uint32_t x = 0; x < f; ++x) {
        const uint32_t ox = y_face ? x : f - 1 - x;
        const uint32_t oy = y_face ? f - 1 - y : y;
        const float* a = &ours->data[(size_t{face * f + oy} * f + ox) * 4];
        const float* b = &theirs->data[(size_t{face * f + y} * f + x) * 4];
        for (int c = 0; c < 3; ++c) sum += std::abs(a[c] - b[c]);
      }
    EXPECT_LE(sum / (f * f * 3), 0.005) << "face " << face;
  }
}

}  // namespace
}  // namespace vantolin::codecs
