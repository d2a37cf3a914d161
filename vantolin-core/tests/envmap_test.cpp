// Environment-map conversion: sizes, refusals, empty cells, alpha, yaw, turns and the layout rule.
#include "vantolin-core/image/envmap/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "vantolin-core/tests/memory_limit.h"

namespace vantolin::core {
namespace {

using P = Projection;
using K = FaceLayout;

// Gives width × height × 4 floats in row order, the length convert_envmap requires of its input.
HdrImage filled(uint32_t width, uint32_t height, std::array<float, 4> rgba) {
  HdrImage image{{}, width, height};
  for (uint32_t i = 0; i < width * height; ++i) image.data.insert(image.data.end(), rgba.begin(), rgba.end());
  return image;
}

// The generator starts from the given seed, so a failure can be repeated. Values reach up to 4,
// beyond the 0 to 1 range, and alpha is 1, so no weighting by alpha enters the comparison.
HdrImage noise(uint32_t width, uint32_t height, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(0, 4);
  HdrImage image{{}, width, height};
  for (uint32_t i = 0; i < width * height; ++i)
    image.data.insert(image.data.end(), {value(rng), value(rng), value(rng), 1});
  return image;
}

// Points at the four floats of one pixel. The column and row must lie inside the image, and the
// pointer lasts only as long as the image's data is left unresized.
const float* pixel(const HdrImage& image, uint32_t x, uint32_t y) {
  return image.data.data() + (std::size_t{y} * image.width + x) * 4;
}

// Samples default to 1 here, not to the 2 of EnvMapSettings, so that by default a pixel is a
// single reading.
EnvMapSettings settings(P from, P to, uint32_t size = 0, uint32_t samples = 1) {
  EnvMapSettings s;
  s.from = from;
  s.to = to;
  s.size = size;
  s.samples = samples;
  return s;
}

// The face order stays at its default, so tests that need another one set it afterwards.
CubeLayout cube(K layout, World world = World::YUpLeft, std::array<uint8_t, 6> turns = {}) {
  CubeLayout c;
  c.layout = layout;
  c.world = world;
  c.turns = turns;
  return c;
}

TEST(ConvertEnvmap, Refusals) {
  struct Case {
    const char* what;
    HdrImage image;
    EnvMapSettings settings;
    std::string message;
  };
  // A 4×2 image needs 32 floats; dropping one leaves 31, the smallest possible shortfall.
  HdrImage short_data = filled(4, 2, {1, 1, 1, 1});
  short_data.data.pop_back();
  // A cross is four faces wide, so an input 3 wide has 3 / 4 = 0 whole texels per face. The 5×5
  // column fails the same way on its height, 5 / 6 = 0.
  EnvMapSettings cross_in = settings(P::Cube, P::Equirect);
  cross_in.fromCube.layout = K::CrossH;
  EnvMapSettings column_in = settings(P::Cube, P::Equirect);
  column_in.fromCube.layout = K::Column;
  // This is the largest 32-bit value. Six such faces make a row 25769803770 wide, which no longer
  // fits in 32 bits, so the message is right only if the size is worked out in a wider type.
  EnvMapSettings huge_row = settings(P::Equirect, P::Cube, 4294967295u);
  // 23171×11585 is 268436035 pixels and is refused, while the 23170×11585 of the next test is
  // 268424450 and gets past the limit. The height is half the width rounded down, 23171 / 2 =
  // 11585.
  const Case cases[] = {
      {"data shorter than the size", short_data, settings(P::Equirect, P::Cube),
       "The image's pixels do not match its size."},
      {"no width", HdrImage{{}, 0, 2}, settings(P::Equirect, P::Cube), "The image's pixels do not match its size."},
      {"3×2 as a cross", filled(3, 2, {1, 1, 1, 1}), cross_in, "3×2 is too small for a 4×3 cross cubemap."},
      {"5×5 as a column", filled(5, 5, {1, 1, 1, 1}), column_in, "5×5 is too small for a 1×6 column cubemap."},
      {"equirect 23171 wide", filled(4, 2, {1, 1, 1, 1}), settings(P::Equirect, P::Equirect, 23171),
       "23171×11585 is too big: lower the size."},
      {"angular 16385", filled(4, 2, {1, 1, 1, 1}), settings(P::Equirect, P::Angular, 16385),
       "16385×16385 is too big: lower the size."},
      {"largest face", filled(4, 2, {1, 1, 1, 1}), huge_row, "25769803770×4294967295 is too big: lower the size."},
  };
  for (const Case& c : cases) {
    const auto out = convert_envmap(c.image, c.settings);
    ASSERT_FALSE(out) << c.what;
    EXPECT_EQ(out.error(), c.message) << c.what;
  }
}

// The largest equirect output the size limit allows is 4.3 GB of floats.
TEST(ConvertEnvmap, RunningOutOfMemoryIsAMessage) {
  // The input is built before the limit applies, so the conversion's own allocation is what runs
  // short.
  const HdrImage in = filled(64, 32, {1, 1, 1, 1});
  // The output needs 23170 × 11585 × 16 = 4294791200 bytes and the limit is 2048000000. The
  // verdict is handed back as a bool, true only if the conversion failed with the expected
  // message.
  EXPECT_TRUE(testing::passes_with_memory_limit(2000000ull * 1024, [&] {
    const auto out = convert_envmap(in, settings(P::Equirect, P::Equirect, 23170));
    return !out && out.error() == "There is not enough memory for a 23170×11585 map.";
  }));
}

TEST(ConvertEnvmap, OutputSizes) {
  struct Case {
    uint32_t in_w, in_h;
    P from;
    K from_layout;
    P to;
    K to_layout;
    uint32_t size;
    uint32_t out_w, out_h;
  };
  // With size 0 the expected sizes follow from a face side f: 4f×2f for equirect, 4f square for
  // angular, and f times the columns and rows for a sheet. An equirect or angular input gives f as
  // a quarter of its width, at least 1, so 2×1 becomes 4×2. A cube input gives the whole texels
  // that fit both ways: 601×101 as a row has f = 100. An explicit equirect size of 1 is raised to
  // 2.
  const Case cases[] = {
      {1024, 512, P::Equirect, K::Row, P::Equirect, K::Row, 0, 1024, 512},
      {1024, 512, P::Equirect, K::Row, P::Cube, K::CrossH, 0, 1024, 768},
      {1024, 512, P::Equirect, K::Row, P::Cube, K::Column, 0, 256, 1536},
      {1024, 512, P::Equirect, K::Row, P::Angular, K::Row, 0, 1024, 1024},
      {1024, 512, P::Equirect, K::Row, P::Equirect, K::Row, 1, 2, 1},
      {1024, 512, P::Equirect, K::Row, P::Equirect, K::Row, 2, 2, 1},
      {1024, 512, P::Equirect, K::Row, P::Equirect, K::Row, 3, 3, 1},
      {1024, 512, P::Equirect, K::Row, P::Cube, K::Grid3x2, 7, 21, 14},
      {1024, 512, P::Equirect, K::Row, P::Angular, K::Row, 1, 1, 1},
      // A quarter of 6 is 1.5: its face rounds away from zero to 2.
      {6, 3, P::Equirect, K::Row, P::Cube, K::Row, 0, 12, 2},
      {2, 1, P::Equirect, K::Row, P::Equirect, K::Row, 0, 4, 2},
      {600, 100, P::Cube, K::Row, P::Equirect, K::Row, 0, 400, 200},
      {601, 101, P::Cube, K::Row, P::Cube, K::CrossV, 0, 300, 400},
      {5, 4, P::Cube, K::CrossH, P::Equirect, K::Row, 0, 4, 2},
      {64, 64, P::Angular, K::Row, P::Cube, K::Row, 0, 96, 16},
  };
  for (const Case& c : cases) {
    EnvMapSettings s = settings(c.from, c.to, c.size);
    s.fromCube.layout = c.from_layout;
    s.toCube.layout = c.to_layout;
    const auto out = convert_envmap(filled(c.in_w, c.in_h, {1, 2, 3, 1}), s);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->width, c.out_w) << c.in_w << "×" << c.in_h << " size " << c.size;
    EXPECT_EQ(out->height, c.out_h) << c.in_w << "×" << c.in_h << " size " << c.size;
    EXPECT_EQ(out->data.size(), std::size_t{c.out_w} * c.out_h * 4);
  }
}

// With the same size, no yaw and one sample, each reading lands on a texel centre and must return
// that texel, so noise shows up a shift of any fraction of a pixel.
TEST(ConvertEnvmap, EquirectToItselfIsTheInput) {
  const HdrImage in = noise(256, 128, 1);
  const auto out = convert_envmap(in, settings(P::Equirect, P::Equirect));
  ASSERT_TRUE(out) << out.error();
  ASSERT_EQ(out->data.size(), in.data.size());
  for (std::size_t i = 0; i < in.data.size(); ++i) ASSERT_NEAR(out->data[i], in.data[i], 1e-5) << i;
}

// Only the six face cells of a cross are written; the other six stay transparent black.
TEST(ConvertEnvmap, CrossSheetsLeaveTheirEmptyCellsClear) {
  for (K layout : {K::CrossH, K::CrossV}) {
    EnvMapSettings s = settings(P::Equirect, P::Cube, 0, 2);
    s.toCube.layout = layout;
    const auto out = convert_envmap(filled(1024, 512, {0.5f, 2, 8, 1}), s);
    ASSERT_TRUE(out) << out.error();
    // Size 0 makes faces of 1024 / 4 = 256, the number the cell lookup below divides by.
    const CubeSheetGeometry& g = cube_sheet_geometry(layout);
    ASSERT_EQ(out->width, 256 * g.columns);
    ASSERT_EQ(out->height, 256 * g.rows);
    for (uint32_t y = 0; y < out->height; ++y)
      for (uint32_t x = 0; x < out->width; ++x) {
        // Dividing by 256 gives the cell a pixel lies in: x 300, y 10 is column 1, row 0. It
        // counts as a face if the geometry lists that column and row.
        const bool face = std::any_of(g.cells.begin(), g.cells.end(),
                                      [&](const auto& cell) { return cell[0] == x / 256 && cell[1] == y / 256; });
        const float* p = pixel(*out, x, y);
        // The empty braces stand for four zeros, so alpha is checked as well as colour.
        const std::array<float, 4> expected = face ? std::array<float, 4>{0.5f, 2, 8, 1} : std::array<float, 4>{};
        for (int c = 0; c < 4; ++c) ASSERT_NEAR(p[c], expected[c], 1e-6) << g.name << " at " << x << "," << y;
      }
  }
}

// A 5×4 cross has faces of 1 in its top-left 4×3 cells; the fifth column and fourth row are
// never read.
TEST(ConvertEnvmap, SmallCrossReadsOneTexelPerFace) {
  // Each texel carries its own position, column in red and row in green, and blue is 100 in the
  // part that must not be read. A blend with a neighbour would show as a fraction or as blue.
  HdrImage in{{}, 5, 4};
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 5; ++x)
      in.data.insert(in.data.end(), {float(x), float(y), x >= 4 || y >= 3 ? 100.0f : 0.0f, 1});
  EnvMapSettings s = settings(P::Cube, P::Cube, 0, 4);
  s.fromCube.layout = K::CrossH;
  s.toCube.layout = K::Row;
  const auto out = convert_envmap(in, s);
  ASSERT_TRUE(out) << out.error();
  ASSERT_EQ(out->width, 6u);
  ASSERT_EQ(out->height, 1u);
  const CubeSheetGeometry& cross = cube_sheet_geometry(K::CrossH);
  // Both layouts use the default order, so pixel k of the row shows the same face as slot k of the
  // cross and must hold that cell's column and row.
  for (uint32_t k = 0; k < 6; ++k) {
    const float* p = pixel(*out, k, 0);
    EXPECT_NEAR(p[0], cross.cells[k][0], 1e-6) << "slot " << k;
    EXPECT_NEAR(p[1], cross.cells[k][1], 1e-6) << "slot " << k;
    EXPECT_EQ(p[2], 0.0f) << "slot " << k;
  }
}

// Corners lie outside the disc; rim pixels are partly covered but keep the colour.
TEST(ConvertEnvmap, AngularDiscEdge) {
  const auto out = convert_envmap(filled(256, 128, {2, 3, 4, 1}), settings(P::Equirect, P::Angular, 64, 4));
  ASSERT_TRUE(out) << out.error();
  // Pixel 5,5 is not a corner but still misses the disc: its innermost corner is at 6 / 64 × 2 − 1
  // = −0.8125 on both axes, a radius of about 1.15.
  for (auto [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 63u}, {63u, 63u}, {5u, 5u}})
    EXPECT_EQ(std::vector<float>(pixel(*out, x, y), pixel(*out, x, y) + 4), std::vector<float>(4, 0.0f))
        << x << "," << y;
  EXPECT_FLOAT_EQ(pixel(*out, 32, 32)[3], 1.0f);
  int partial = 0;
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      const float* p = pixel(*out, x, y);
      if (p[3] > 0 && p[3] < 1) {
        ++partial;
        // The colour is averaged over the covered part alone, so a thinly covered pixel keeps the
        // full 2 and 4 and only its alpha drops.
        EXPECT_NEAR(p[0], 2, 1e-5);
        EXPECT_NEAR(p[2], 4, 1e-5);
      }
    }
  // The rim crosses each of the 64 columns at top and bottom, which gives 128.
  EXPECT_GT(partial, 4 * 32);
  // This pixel spans 0.6875 to 0.71875 on both axes, so its radius runs from about 0.97 to 1.02
  // and the rim at 1 passes through it.
  const float rim = pixel(*out, 54, 9)[3];  // where the disc's edge crosses the diagonal
  EXPECT_GT(rim, 0.0f);
  EXPECT_LT(rim, 1.0f);
  // At one sample a pixel is either in or out.
  const auto hard = convert_envmap(filled(256, 128, {2, 3, 4, 1}), settings(P::Equirect, P::Angular, 64, 1));
  ASSERT_TRUE(hard);
  // Starting at 3 and stepping by 4 visits the alpha values alone.
  for (std::size_t i = 3; i < hard->data.size(); i += 4) ASSERT_TRUE(hard->data[i] == 0 || hard->data[i] == 1);
}

// Colour is weighted by alpha: transparent texels lend no colour, and where nothing visible is read
// the pixel is transparent black, never black with alpha.
TEST(ConvertEnvmap, TransparentTexelsLendNoColour) {
  HdrImage in{{}, 64, 32};
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      // The clear half is given loud colours so that a leak shows. Halfway between the halves a
      // plain average of red would be 50.5; weighted by alpha it is (100 × 0 + 1 × 0.5) / 0.5 = 1.
      // Blue is the same on both sides and tells nothing, so it is not checked among visible
      // pixels.
      const bool clear = x < 32;
      in.data.insert(in.data.end(), {clear ? 100.0f : 1.0f, clear ? 50.0f : 2.0f, 3.0f, clear ? 0.0f : 0.5f});
    }
  // The output is twice as wide as the input, so some samples fall between a clear and a visible
  // column.
  const auto out = convert_envmap(in, settings(P::Equirect, P::Equirect, 128, 4));
  ASSERT_TRUE(out) << out.error();
  int visible = 0, clear = 0;
  for (std::size_t i = 0; i < out->data.size(); i += 4) {
    const float* p = &out->data[i];
    if (p[3] == 0) {
      ++clear;
      ASSERT_EQ(p[0], 0.0f);
      ASSERT_EQ(p[1], 0.0f);
      ASSERT_EQ(p[2], 0.0f);
    } else {
      ++visible;
      ASSERT_LE(p[3], 0.5f + 1e-6);
      ASSERT_NEAR(p[0], 1.0f, 1e-5) << i / 4;
      ASSERT_NEAR(p[1], 2.0f, 1e-5) << i / 4;
    }
  }
  // Both kinds of pixel must occur, or the checks in one branch above would pass without having
  // run.
  EXPECT_GT(visible, 0);
  EXPECT_GT(clear, 0);
}

// A face written with a turn, a world or another order reads back unturned: converting through
// any sheet and back to the plain row gives the plain row.
TEST(ConvertEnvmap, CubeLayoutsReadBackWhatTheyWrite) {
  const HdrImage sky = noise(512, 256, 2);
  // The target layout is left at its default, so this is the plain row that each sheet below has
  // to lead back to.
  EnvMapSettings direct = settings(P::Equirect, P::Cube, 32);
  const auto plain = convert_envmap(sky, direct);
  ASSERT_TRUE(plain) << plain.error();
  struct Case {
    K layout;
    World world;
    std::array<uint8_t, 6> turns;
    std::array<Face, 6> order;
  };
  const std::array<Face, 6> natural{Face::Px, Face::Nx, Face::Py, Face::Ny, Face::Pz, Face::Nz};
  const std::array<Face, 6> shuffled{Face::Nz, Face::Py, Face::Px, Face::Pz, Face::Ny, Face::Nx};
  const Case cases[] = {
      {K::Row, World::YUpLeft, {1, 2, 3, 0, 5, 6}, natural},
      {K::Column, World::YUpRight, {}, natural},
      {K::CrossH, World::ZUpLeft, {0, 1, 2, 3, 0, 1}, natural},
      {K::CrossV, World::YUpLeft, {0, 0, 0, 0, 0, 2}, natural},
      {K::Grid3x2, World::YUpRight, {3, 3, 1, 1, 2, 0}, shuffled},
      {K::Row, World::ZUpLeft, {}, shuffled},
  };
  for (const Case& c : cases) {
    EnvMapSettings there = settings(P::Equirect, P::Cube, 32);
    there.toCube = cube(c.layout, c.world, c.turns);
    there.toCube.order = c.order;
    const auto sheet = convert_envmap(sky, there);
    ASSERT_TRUE(sheet) << sheet.error();
    // Size 0 takes the face side from the sheet, 32 again, and the target stays the plain row.
    EnvMapSettings back = settings(P::Cube, P::Cube, 0);
    // The sheet must be read with the same layout, order, world and turns it was written with; any
    // difference would move or turn a face.
    back.fromCube = there.toCube;
    const auto row = convert_envmap(*sheet, back);
    ASSERT_TRUE(row) << row.error();
    ASSERT_EQ(row->width, plain->width);
    ASSERT_EQ(row->height, plain->height);
    // Turns and worlds carry texel centres onto texel centres, so the second conversion does not
    // blur and the tolerance can stay small even for noise.
    for (std::size_t i = 0; i < row->data.size(); ++i)
      ASSERT_NEAR(row->data[i], plain->data[i], 1e-4) << cube_sheet_geometry(c.layout).name << " value " << i;
  }
}

// A face missing from the order is read from slot 0.
TEST(ConvertEnvmap, MissingFaceReadsSlotZero) {
  HdrImage in{{}, 6, 1};
  // The red value names the slot a pixel came from: slot k holds k.
  for (int k = 0; k < 6; ++k) in.data.insert(in.data.end(), {float(k), 0, 0, 1});
  EnvMapSettings s = settings(P::Cube, P::Cube, 1);
  // +X is absent and −X is listed twice. Output slot 0 asks for +X and falls back to slot 0;
  // output slot 1 asks for −X, and its first entry, also slot 0, wins over the one in slot 1.
  // Hence two zeros in the expected list.
  s.fromCube.order = {Face::Nx, Face::Nx, Face::Py, Face::Ny, Face::Pz, Face::Nz};
  const auto out = convert_envmap(in, s);
  ASSERT_TRUE(out) << out.error();
  const std::vector<float> slots{out->data[0], out->data[4], out->data[8], out->data[12], out->data[16], out->data[20]};
  EXPECT_EQ(slots, (std::vector<float>{0, 0, 2, 3, 4, 5}));
}

TEST(ConvertEnvmap, UnreadableYawGivesClearPixels) {
  // A yaw that is no finite number is not refused: the conversion succeeds at its normal size, and
  // colour and alpha are zero throughout.
  for (double yaw : {std::nan(""), double(INFINITY)}) {
    EnvMapSettings s = settings(P::Equirect, P::Cube, 4);
    s.yaw = yaw;
    const auto out = convert_envmap(filled(16, 8, {1, 1, 1, 1}), s);
    ASSERT_TRUE(out) << out.error();
    for (float v : out->data) ASSERT_EQ(v, 0.0f);
  }
}

TEST(SampleRegionBilinear, WrapsColumnsAndClampsRows) {
  // Red is the column, green ten times the row and blue 1, so blue's sum must equal the alpha sum.
  // Column 3 has alpha 0.5 to make the weighting visible.
  HdrImage image{{}, 4, 2};
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      image.data.insert(image.data.end(), {float(x), float(10 * y), 1, x == 3 ? 0.5f : 1});
  struct Case {
    double x, y;
    SampleRegion region;
    bool wrap;
    AlphaWeightedSums expected;
  };
  // Texel centres lie at half positions and a region's end is exclusive. The sums are weighted by
  // alpha and not divided by it: at x 0.0 half of column 3 gives 0.5 × 3 × 0.5 = 0.75 in red. In
  // the last row −7.25 lies a quarter of the way from texel −8 to −7, which wrap within columns 2
  // and 3 to 2 and 3, so the weights are 0.75 and 0.25.
  const Case cases[] = {
      // Halfway between column 3 (alpha 0.5) and column 0, wrapped.
      {0.0, 0.5, {0, 0, 4, 2}, true, {0.75, 0, 0.75, 0.75}},
      // The same spot clamped reads column 0 only.
      {0.0, 0.5, {0, 0, 4, 2}, false, {0, 0, 1, 1}},
      {1.5, 1.0, {0, 0, 4, 2}, false, {1, 5, 1, 1}},
      {1.5, -3.0, {0, 0, 4, 2}, false, {1, 0, 1, 1}},
      // Inside a one-texel region everything reads that texel.
      {9.0, 9.0, {2, 1, 3, 2}, false, {2, 10, 1, 1}},
      {-7.25, 0.5, {2, 0, 4, 1}, true, {2 * 0.75 + 3 * 0.25 * 0.5, 0, 0.875, 0.875}},
  };
  for (const Case& c : cases) {
    const AlphaWeightedSums s = sample_region_bilinear(image, c.x, c.y, c.region, c.wrap);
    EXPECT_NEAR(s.r, c.expected.r, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(s.g, c.expected.g, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(s.b, c.expected.b, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(s.a, c.expected.a, 1e-12) << c.x << "," << c.y;
  }
  // Positions beyond any index saturate instead of overflowing.
  for (double v : {1e300, -1e300, std::nan("")}) {
    // No value is expected here; the call just has to return for huge positions and for NaN, which
    // has no index at all.
    const AlphaWeightedSums s = sample_region_bilinear(image, v, v, {0, 0, 4, 2}, true);
    (void)s;
  }
}

TEST(CubeFaceLayout, ResetsTurnsAndTurnsMinusZInAVerticalCross) {
  // Each slot starts with a turn other than zero, so one that is not reset shows up in the
  // comparison.
  CubeLayout turned = cube(K::Row, World::ZUpLeft, {1, 2, 3, 1, 2, 3});
  for (K layout : {K::Row, K::Column, K::CrossH, K::CrossV, K::Grid3x2}) {
    const CubeLayout out = cube_face_layout(turned, layout);
    EXPECT_EQ(out.layout, layout);
    EXPECT_EQ(out.world, World::ZUpLeft);
    EXPECT_EQ(out.order, turned.order);
    const std::array<uint8_t, 6> expected =
        layout == K::CrossV ? std::array<uint8_t, 6>{0, 0, 0, 0, 0, 2} : std::array<uint8_t, 6>{};
    EXPECT_EQ(out.turns, expected) << cube_sheet_geometry(layout).name;
  }
  CubeLayout moved;
  // With −Z moved to slot 0 the half turn has to move with it.
  moved.order = {Face::Nz, Face::Px, Face::Nx, Face::Py, Face::Ny, Face::Pz};
  EXPECT_EQ(cube_face_layout(moved, K::CrossV).turns, (std::array<uint8_t, 6>{2, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vantolin::core
