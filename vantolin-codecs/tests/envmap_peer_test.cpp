// Equirect-to-cube and cube-to-equirect conversions beside OpenEXR's exrenvmap on the same map,
// written as EXR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// The same directions with detail a footprint can blur: bands of longitude and latitude on top.
core::HdrImage detailed_map(uint32_t width, uint32_t height) {
  core::HdrImage image = direction_map(width, height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const double phi = ((x + 0.5) / width - 0.5) * 2 * std::numbers::pi;
      const double theta = (y + 0.5) / height * std::numbers::pi;
      float* p = &image.data[(size_t{y} * width + x) * 4];
      p[0] += float(0.5 * std::sin(6 * phi) * std::sin(theta));
      p[1] += float(0.5 * std::sin(5 * theta));
      p[2] *= float(1 + 3 * std::pow(std::max(0.0, std::sin(theta) * std::cos(phi - 1)), 8));  // a bright sun
    }
  return image;
}

// Ours and exrenvmap's faces, in exrenvmap's orientation (see above).
core::HdrImage faces_mirrored(const core::HdrImage& column) {
  core::HdrImage out = column;
  const uint32_t f = column.width;
  for (uint32_t face = 0; face < 6; ++face) {
    const bool y_face = face == 2 || face == 3;
    for (uint32_t y = 0; y < f; ++y)
      for (uint32_t x = 0; x < f; ++x) {
        const uint32_t ox = y_face ? x : f - 1 - x, oy = y_face ? f - 1 - y : y;
        std::copy_n(&column.data[(size_t{face * f + oy} * f + ox) * 4], 4,
                    &out.data[(size_t{face * f + y} * f + x) * 4]);
      }
  }
  return out;
}

struct Difference {
  double mean = 0, worst = 0;  // |ours − theirs| over colour, relative to the map's mean level
};

Difference difference(const core::HdrImage& ours, const core::HdrImage& theirs) {
  double sum = 0, level = 0, worst = 0;
  for (size_t i = 0; i < ours.data.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = std::abs(double(ours.data[i]) - double(theirs.data[i]));
    sum += d;
    worst = std::max(worst, d);
    level += std::abs(double(theirs.data[i]));
  }
  return {sum / level, worst / (level / double(ours.data.size() * 3 / 4))};
}

// At equal samples (exrenvmap's -f radius 1 with n × n samples, ours n × n) both ways round. The
// footprints differ: exrenvmap weighs samples over a filter about one output pixel wide on the
// sphere, ours averages n × n bilinear reads inside the pixel, so the bright sun's rim differs most.
TEST(EnvmapPeer, BothWaysAtEqualSamplesStayCloseToExrenvmap) {
  ASSERT_TRUE(core::testing::have_tool("exrenvmap")) << "exrenvmap (Debian openexr) comes from scripts/install-deps.sh";
  const fs::path dir = scratch_dir("envmap-peer-both-ways");
  const core::HdrImage map = detailed_map(512, 256);
  core::EnvMapSettings to_cube;
  to_cube.from = core::Projection::Equirect;
  to_cube.to = core::Projection::Cube;
  to_cube.toCube.layout = core::FaceLayout::Column;
  to_cube.size = 64;
  // Bounds relative to the map's mean level; both footprints are about a pixel whatever the
  // samples, so one bound holds for all (measured: means 0.8–1.1%, worst 7–10% at the sun).
  constexpr double kMean = 0.015, kWorst = 0.15;
  for (const uint32_t samples : {1u, 2u, 4u}) {
    const struct { uint32_t samples; } c{samples};
    to_cube.samples = c.samples;
    const std::string filter = " -f 1 " + std::to_string(c.samples) + " ";
    // Equirect to cube.
    const auto exr = write_exr(mirrored(map));
    ASSERT_TRUE(exr) << exr.error();
    write_file(dir / "latlong.exr", *exr);
    ASSERT_EQ(run("exrenvmap -li -c -w 64" + filter + "'" + (dir / "latlong.exr").string() + "' '" +
                  (dir / "cube.exr").string() + "' >/dev/null"),
              0);
    const auto their_cube = read_exr(read_file(dir / "cube.exr"));
    ASSERT_TRUE(their_cube) << their_cube.error();
    const auto our_cube = core::convert_envmap(map, to_cube);
    ASSERT_TRUE(our_cube) << our_cube.error();
    ASSERT_EQ(their_cube->width, our_cube->width);
    ASSERT_EQ(their_cube->height, our_cube->height);
    const Difference cube = difference(faces_mirrored(*our_cube), *their_cube);

    // Cube to equirect, both from our cube.
    core::EnvMapSettings to_map;
    to_map.from = core::Projection::Cube;
    to_map.fromCube.layout = core::FaceLayout::Column;
    to_map.to = core::Projection::Equirect;
    to_map.size = 256;
    to_map.samples = c.samples;
    const auto cube_exr = write_exr(faces_mirrored(*our_cube));
    ASSERT_TRUE(cube_exr) << cube_exr.error();
    write_file(dir / "faces.exr", *cube_exr);
    ASSERT_EQ(run("exrenvmap -ci -l -w 256" + filter + "'" + (dir / "faces.exr").string() + "' '" +
                  (dir / "map.exr").string() + "' >/dev/null"),
              0);
    const auto their_map = read_exr(read_file(dir / "map.exr"));
    ASSERT_TRUE(their_map) << their_map.error();
    const auto our_map = core::convert_envmap(*our_cube, to_map);
    ASSERT_TRUE(our_map) << our_map.error();
    ASSERT_EQ(their_map->width, 256u);
    ASSERT_EQ(their_map->height, 128u);
    const Difference back = difference(mirrored(*our_map), *their_map);

    std::printf("samples %u: to cube mean %.5f worst %.4f; to equirect mean %.5f worst %.4f\n", c.samples, cube.mean,
                cube.worst, back.mean, back.worst);
    EXPECT_LE(cube.mean, kMean) << "samples " << c.samples;
    EXPECT_LE(cube.worst, kWorst) << "samples " << c.samples;
    EXPECT_LE(back.mean, kMean) << "samples " << c.samples;
    EXPECT_LE(back.worst, kWorst) << "samples " << c.samples;
  }
}

}  // namespace
}  // namespace vantolin::codecs
