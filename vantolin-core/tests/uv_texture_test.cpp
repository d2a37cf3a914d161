// Island footprints (checked against shapely), background colours and paint grids.
#include "vantolin-core/model/qesh/uv_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/uv_grid_fixture.h"

namespace vantolin::core {
namespace {

using testing::covered_texels;
using testing::grid_rect;
using testing::map_of_grid_faces;
using Texels = std::vector<std::array<std::uint64_t, 2>>;

TEST(IslandFootprint, TexelsOverlappingWithPositiveAreaAreCovered) {
  const TexelGrid grid = texture_grid(8, 8);
  // (1, 2)'s centre lies on the long edge; (2, 2) touches it only at a corner.
  const Footprint f = island_footprint(map_of_grid_faces({{{0, 0}, {4, 0}, {0, 4}}}, grid), grid, 0);
  Texels expected;
  for (std::uint64_t y = 0; y < 4; ++y) {
    for (std::uint64_t x = 0; x + y <= 3; ++x) expected.push_back({x, y});
  }
  EXPECT_EQ(covered_texels(f, 8), expected);
  EXPECT_EQ(expected.size(), 10u);

  // Zero-area faces: along a diagonal they cover the texels they pass through, along a grid line none.
  EXPECT_EQ(covered_texels(island_footprint(map_of_grid_faces({{{0, 0}, {2, 2}, {3, 3}}}, grid), grid, 0), 8),
            (Texels{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(covered_texels(island_footprint(map_of_grid_faces({{{0, 2}, {3, 2}, {5, 2}}}, grid), grid, 0), 8),
            Texels{});
  // NaN covers nothing; a face past the grid is clipped.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  UvMap with_nan = build_uv_map({0, 0, 1, 0, nan, 1}, {0, 3}, {0});
  EXPECT_EQ(covered_texels(island_footprint(with_nan, grid, 0), 8), Texels{});
  EXPECT_EQ(covered_texels(island_footprint(map_of_grid_faces({grid_rect(-5, 6, 2, 40)}, grid), grid, 0), 8),
            (Texels{{0, 6}, {1, 6}, {0, 7}, {1, 7}}));
}

TEST(IslandFootprint, SkirtsAndTheTurnedOverV) {
  const TexelGrid row = texture_grid(16, 4);
  const UvMap map = map_of_grid_faces({grid_rect(2, 1, 6, 2)}, row);  // u from 2/16 to 6/16
  EXPECT_EQ(covered_texels(island_footprint(map, row, 0), 16), (Texels{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  Texels skirt;
  for (std::uint64_t y = 0; y < 3; ++y) {
    for (std::uint64_t x = 1; x <= 6; ++x) skirt.push_back({x, y});
  }
  EXPECT_EQ(covered_texels(island_footprint(map, row, 1), 16), skirt);
  // Two passes, clipped at the grid's top edge.
  EXPECT_EQ(covered_texels(island_footprint(map, row, 2), 16).size(), 8u * 4);

  // v = 1 is the texture's top row in the grid, v = 0 the row below its bottom.
  const TexelGrid margin{12, 12, 4, 4, 4, 4};
  const UvMap whole = build_uv_map({0, 0, 1, 0, 1, 1, 0, 1}, {0, 4}, {0});
  Texels window;
  for (std::uint64_t y = 4; y < 8; ++y) {
    for (std::uint64_t x = 4; x < 8; ++x) window.push_back({x, y});
  }
  EXPECT_EQ(covered_texels(island_footprint(whole, margin, 0), 12), window);
}

TEST(IslandFootprint, IslandSetsAndTheirComplement) {
  const TexelGrid grid = texture_grid(8, 2);
  const UvMap map = map_of_grid_faces({grid_rect(0, 0, 1, 1), grid_rect(3, 0, 4, 1), grid_rect(6, 0, 7, 1)}, grid);
  ASSERT_EQ(map.island_count, 3u);
  EXPECT_EQ(covered_texels(rasterize_islands(map, {0, 2}, grid, 0), 8), (Texels{{0, 0}, {6, 0}}));
  EXPECT_EQ(covered_texels(other_islands_footprint(map, {0, 2}, grid, 0), 8), (Texels{{3, 0}}));
  EXPECT_EQ(covered_texels(other_islands_footprint(map, {0, 1, 2}, grid, 1), 8), Texels{});
  EXPECT_EQ(covered_texels(rasterize_islands(map, {}, grid, 1), 8), Texels{});
}

// Every texel whose square meets a random triangle with positive area, as shapely finds it.
TEST(IslandFootprint, AgreesWithShapelyOnRandomTriangles) {
  namespace fs = std::filesystem;
  ASSERT_EQ(testing::run(std::string(testing::kPython) + " -c 'import shapely' >/dev/null 2>&1"), 0)
      << "shapely for Debian's python3 is needed (scripts/install-deps.sh)";
  const TexelGrid grid{24, 24, 16, 16, 4, 4};
  std::mt19937 rng(7);
  // Triangles of up to 6 × 6 texels anywhere on the grid; every other one on quarter-texel
  // points, where edges and corners touch texel sides.
  std::uniform_real_distribution<double> centre(-2, 26);
  std::uniform_real_distribution<double> spread(-3, 3);
  std::ostringstream triangles;
  triangles.precision(17);
  std::vector<Footprint> ours;
  int made = 0;
  while (made < 10000) {
    const bool lattice = made % 2 == 0;
    const auto quarter = [](double x) { return std::round(x * 4) / 4; };
    double cx = centre(rng), cy = centre(rng);
    if (lattice) cx = quarter(cx), cy = quarter(cy);
    std::vector<float> uvs(6);
    for (int k = 0; k < 3; ++k) {
      double x = cx + spread(rng), y = cy + spread(rng);
      if (lattice) x = quarter(x), y = quarter(y);
      uvs[2 * k] = static_cast<float>((x - 4) / 16);
      uvs[2 * k + 1] = static_cast<float>(1 - (y - 4) / 16);
    }
    double p[6];
    for (int k = 0; k < 3; ++k) {
      p[2 * k] = double(uvs[2 * k]) * 16 + 4;
      p[2 * k + 1] = (1 - double(uvs[2 * k + 1])) * 16 + 4;
    }
    const double area = (p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1]);
    if (std::abs(area) < 1e-6) continue;
    ours.push_back(island_footprint(build_uv_map(uvs, {0, 3}, {0}), grid, 0));
    for (double x : p) triangles << x << ' ';
    triangles << '\n';
    ++made;
  }
  const fs::path dir = testing::scratch_dir("uv_footprint_shapely");
  testing::write_text(dir / "triangles.txt", triangles.str());
  testing::write_text(dir / "cover.py", R"(import sys
from shapely.geometry import Polygon, box
import math
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    p = [float(t) for t in line.split()]
    tri = Polygon([(p[0], p[1]), (p[2], p[3]), (p[4], p[5])])
    xs, ys = p[0::2], p[1::2]
    cells = []
    for y in range(max(0, math.floor(min(ys))), min(23, math.ceil(max(ys))) + 1):
        for x in range(max(0, math.floor(min(xs))), min(23, math.ceil(max(xs))) + 1):
            if tri.intersection(box(x, y, x + 1, y + 1)).area > 0:
                cells.append(y * 24 + x)
    out.write(' '.join(map(str, cells)) + '\n')
)");
  ASSERT_EQ(testing::run(std::string(testing::kPython) + " " + (dir / "cover.py").string() + " " +
                         (dir / "triangles.txt").string() + " " + (dir / "cover.txt").string()),
            0);
  std::ifstream in(dir / "cover.txt");
  std::string line;
  std::size_t t = 0;
  int disagreements = 0;
  for (; std::getline(in, line) && t < ours.size(); ++t) {
    std::istringstream cells(line);
    Footprint theirs(24 * 24, 0);
    for (std::uint64_t i; cells >> i;) theirs[i] = 1;
    if (theirs != ours[t] && ++disagreements <= 5) ADD_FAILURE() << "triangle " << t;
  }
  EXPECT_EQ(t, ours.size());
  EXPECT_EQ(disagreements, 0);
}

TEST(DominantColour, MostFrequentOutsideTheMaskFirstSeenOnTies) {
  constexpr std::uint32_t A = 0xFF0000FF, B = 0xFF00FF00, C = 7;
  struct Case {
    std::vector<std::uint32_t> values;
    std::vector<std::uint8_t> mask;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {{A, A, B, B}, {}, A},          {{B, A, A, B}, {}, B},
      {{A, A, B, C}, {1, 1}, B},  // masked texels do not count; beyond the mask nothing is masked
      {{A, B}, {1, 1}, std::nullopt}, {{}, {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(dominant_colour(c.values, 2, 2, c.mask), c.expected);
  // Only width × height values count.
  EXPECT_EQ(dominant_colour(std::vector<std::uint32_t>{A, B, B, B}, 1, 1, {}), A);
}

// Against a plain ordered count, over textures of few colours in long runs up to many colours
// (the tally grows several times), with and without a mask.
TEST(DominantColour, AgreesWithAPlainCountFromFewToManyColours) {
  std::mt19937 rng(17);
  struct Case {
    std::uint32_t colours;
    std::uint32_t run;  // texels of one colour in a row
    bool masked;
  };
  for (const Case& c : {Case{1, 1, false}, Case{3, 1, true}, Case{16, 37, false}, Case{16, 37, true},
                        Case{300, 2, false}, Case{1u << 20, 1, false}, Case{1u << 20, 1, true}}) {
    const std::uint64_t width = 512, height = 400;
    std::vector<std::uint32_t> values(width * height);
    std::uniform_int_distribution<std::uint32_t> colour(0, c.colours - 1);
    for (std::size_t i = 0; i < values.size(); i += c.run) {
      const std::uint32_t v = colour(rng) * 2654435761u;  // spread over the whole range
      for (std::size_t k = i; k < std::min<std::size_t>(values.size(), i + c.run); ++k) values[k] = v;
    }
    std::vector<std::uint8_t> mask;
    if (c.masked) {
      mask.resize(values.size() / 2);  // the rest counts
      for (auto& m : mask) m = static_cast<std::uint8_t>(rng() % 3 == 0);
    }
    std::map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> counts;  // count, first index
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i < mask.size() && mask[i]) continue;
      auto [it, added] = counts.try_emplace(values[i], 0, i);
      ++it->second.first;
    }
    std::optional<std::uint32_t> expected;
    std::pair<std::uint64_t, std::uint64_t> best{0, 0};
    for (const auto& [v, tally] : counts) {
      if (!expected || tally.first > best.first || (tally.first == best.first && tally.second < best.second))
        expected = v, best = tally;
    }
    EXPECT_EQ(dominant_colour(values, width, height, mask), expected) << c.colours << " colours, runs of " << c.run;
  }
}

TEST(PaintGrid, MarginsHalveAboveAMegatexel) {
  struct Case {
    std::uint64_t w, h;
    TexelGrid grid;
  };
  const Case cases[] = {
      {512, 512, {1536, 1536, 512, 512, 512, 512}},
      {1024, 1024, {3072, 3072, 1024, 1024, 1024, 1024}},
      {2048, 1024, {4096, 2048, 2048, 1024, 1024, 512}},
      {1001, 1101, {2003, 2203, 1001, 1101, 501, 551}},
  };
  for (const Case& c : cases) {
    auto g = build_paint_grid({}, c.w, c.h, nullptr, 9);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->grid, c.grid) << c.w << "x" << c.h;
    EXPECT_EQ(g->rgba.size(), c.grid.grid_width * c.grid.grid_height);
    EXPECT_EQ(g->source_revision, 9u);
  }
  EXPECT_FALSE(build_paint_grid({}, 8193, 8192, nullptr, 0));
  EXPECT_FALSE(build_paint_grid({}, std::uint64_t{1} << 40, std::uint64_t{1} << 40, nullptr, 0));
}

TEST(PaintGrid, TextureInsideABackgroundMargin) {
  // 4 × 2 texels: an island over the left column; the rest is mostly grey.
  const std::uint32_t red = 0xFF0000FF, grey = 0xFF808080, blue = 0xFFFF0000;
  const std::vector<std::uint32_t> texels = {red, blue, grey, grey, red, grey, grey, blue};
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t t : texels) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(t >> (8 * b)));
  }
  auto plain = build_paint_grid(bytes, 4, 2, nullptr, 0);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->rgba[0], 0u);  // without a map the margin is transparent black
  EXPECT_EQ(plain->rgba[2 * 12 + 4], red);
  EXPECT_EQ(painted_texture_rgba(*plain), bytes);

  // The island's skirt covers columns 0 and 1; grey is the most frequent of the rest.
  const UvMap map = map_of_grid_faces({grid_rect(0, 0, 0.5, 2)}, texture_grid(4, 2));
  EXPECT_EQ(texture_background_colour(texels, 4, 2, map), grey);
  auto painted = build_paint_grid(bytes, 4, 2, &map, 0);
  ASSERT_TRUE(painted);
  EXPECT_EQ(painted->rgba[0], grey);
  EXPECT_EQ(painted_texture_rgba(*painted), bytes);

  // Short data: only the texels present are copied.
  auto short_grid = build_paint_grid(std::span(bytes).first(4 * 5 + 3), 4, 2, nullptr, 0);
  ASSERT_TRUE(short_grid);
  EXPECT_EQ(crop_grid_rgba(short_grid->rgba, short_grid->grid),
            (std::vector<std::uint32_t>{red, blue, grey, grey, red, 0, 0, 0}));
  // An Indices grid has no RGBA to hand back; a short buffer crops to zeros at the end.
  PaintGrid indices{PaintKind::Indices, {1, 2, 3, 4, 5}, {}, texture_grid(3, 2), 0};
  EXPECT_FALSE(painted_texture_rgba(indices));
  EXPECT_EQ(crop_grid_u8(indices.indices, indices.grid), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0}));
}

}  // namespace
}  // namespace vantolin::core
