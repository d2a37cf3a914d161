// Pixel moves and solidifying checked against numpy and scipy references; turns undone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/model/qesh/uv_edit.h"
#include "vantolin-core/model/qesh/uv_pixels.h"
#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-core/tests/uv_grid_fixture.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::grid_rect;
using testing::map_of_grid_faces;

// Compares texture pixel edits with independent Python references and with their own inverses. The
// two reference tests write masks and pixels as raw files to a scratch directory, then run a
// script there whose exit code is the verdict. The remaining test turns an island until it should
// be back where it began and compares pixels and UVs with the start. Pixels live in a grid larger
// than the texture, so positions carry the grid's origin.
template <class T>
std::vector<std::uint8_t> raw_bytes(const std::vector<T>& values) {
  std::vector<std::uint8_t> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

// mt19937 gives the same sequence for a seed on every platform, so failures repeat. Noise makes a
// misplaced texel show up, where a flat colour would hide it.
std::vector<std::uint8_t> noise_rgba(std::uint64_t texels, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(texels * 4);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// A missing module fails the test and does not skip it. ASSERT_EQ needs a function that returns
// void.
void require_python_module(const char* module) {
  ASSERT_EQ(testing::run(std::string(testing::kPython) + " -c 'import " + module + "' >/dev/null 2>&1"), 0)
      << module << " for Debian's python3 is needed (scripts/install-deps.sh)";
}

// A triangle and a quad sharing a corner (island 0), and a quad close by (island 1), in
// grid points of a 32² texture inside a 96² grid.
UvMap two_islands(const TexelGrid& grid, bool with_neighbour) {
  std::vector<testing::GridFace> faces = {{{36, 36}, {46, 36}, {36, 43}}, grid_rect(46, 36, 50, 40)};
  // The neighbour starts one texel below the quad, at y = 41 against 40, so a turned island can
  // land on its texels.
  if (with_neighbour) faces.push_back(grid_rect(47, 41, 53, 46));
  return map_of_grid_faces(faces, grid);
}

// The ids come out of the set in ascending order. Callers rely on one fixed order, as the
// transformed UVs are matched to this list by index.
std::vector<std::uint64_t> island_of_first_vertex(const UvMap& map) {
  const auto set = island_vertices(map, 0);
  return {set.begin(), set.end()};
}

// The list must not be empty: a snapshot of no vertices has no bounds to dereference.
UvBounds bounds_of(const UvMap& map, const std::vector<std::uint64_t>& vertices) {
  return *selection_snapshot(map.vertex_uvs, std::set<std::uint64_t>(vertices.begin(), vertices.end())).bounds;
}

// Passed to reference.py in decimal, so both sides write the same 32-bit word into vacated texels.
constexpr std::uint32_t kFill = 0x80402010;

TEST(MoveTexturePixelsInterop, TurnedAndMovedIslandsMatchANumpyReference) {
  require_python_module("numpy");
  require_python_module("PIL");
  const fs::path dir = testing::scratch_dir("uv_pixels_numpy");
  const std::vector<std::uint8_t> rgba = noise_rgba(32 * 32, 3);
  auto png = encodeRgba8(rgba, 32, 32, 6);
  ASSERT_TRUE(png);
  testing::write_file(dir / "texture.png", *png);

  const PaintGrid start = *build_paint_grid(rgba, 32, 32, nullptr, 0);
  const TexelGrid& grid = start.grid;
  ASSERT_EQ(grid.origin_x, 32u);
  const UvMap map = two_islands(grid, true);
  ASSERT_EQ(map.island_count, 2u);
  const std::vector<std::uint64_t> island = island_of_first_vertex(map);

  std::ostringstream cases;
  int count = 0;
  for (int kind = -1; kind <= 4; ++kind) {
    // The identity stands for kind -1, a plain move; kinds 0 to 4 are cast to TurnKind.
    TexelTransform t{1, 0, 0, 1, 0, 0};
    // The script applies t to whole texel indices, not to grid points. The two differ for a flip:
    // if point x goes to 86 - x, the texel from i to i + 1 goes to index 85 - i.
    if (kind >= 0) t = texel_index_form(turn_transform(bounds_of(map, island), TurnKind(kind), grid));
    t.tx += 3;
    t.ty -= 2;
    const PixelMovePlan plan = selection_footprint(map, island, grid, t, kFill);
    // A fresh copy for each case, because the script also starts each one from the original
    // texture.
    PaintGrid paint = start;
    auto moved = move_texture_pixels(plan, paint);
    ASSERT_TRUE(moved) << moved.error();
    // The script has no rule for texels that leave the grid, so the cases must not drop any.
    EXPECT_EQ(moved->dropped, 0u);
    const std::string name = "case" + std::to_string(count++);
    // The script takes both masks from the plan, so it checks the move and the fill but not how
    // the footprints were found.
    testing::write_file(dir / (name + ".selected"), plan.selected);
    testing::write_file(dir / (name + ".others"), plan.others);
    testing::write_file(dir / (name + ".pixels"), raw_bytes(paint.rgba));
    cases << name << ' ' << t.a << ' ' << t.b << ' ' << t.c << ' ' << t.d << ' ' << t.tx << ' ' << t.ty << '\n';
  }
  testing::write_text(dir / "cases.txt", cases.str());
  // Vacated texels are filled first, except those other islands use, and the moved ones are
  // written after, so they win where the two overlap. Colours are read from the untouched grid,
  // which keeps an overlapping move from reading its own output. A case that changes nothing also
  // counts as bad.
  testing::write_text(dir / "reference.py", R"(import sys, os
import numpy as np
from PIL import Image
d = sys.argv[1]
fill = int(sys.argv[2])
img = np.asarray(Image.open(os.path.join(d, 'texture.png')).convert('RGBA'), dtype=np.uint8)
tex = img.copy().view('<u4')[:, :, 0]
grid = np.zeros((96, 96), dtype='<u4')
grid[32:64, 32:64] = tex
bad = 0
for line in open(os.path.join(d, 'cases.txt')):
    name, *t = line.split()
    a, b, c, dd, tx, ty = (int(float(v)) for v in t)
    sel = np.fromfile(os.path.join(d, name + '.selected'), dtype=np.uint8).reshape(96, 96) != 0
    oth = np.fromfile(os.path.join(d, name + '.others'), dtype=np.uint8).reshape(96, 96) != 0
    ours = np.fromfile(os.path.join(d, name + '.pixels'), dtype='<u4').reshape(96, 96)
    ref = grid.copy()
    ref[sel & ~oth] = fill
    ys, xs = np.nonzero(sel)
    nx, ny = a * xs + b * ys + tx, c * xs + dd * ys + ty
    ref[ny, nx] = grid[ys, xs]
    if not np.array_equal(ref, ours):
        print(name, 'differs at', int((ref != ours).sum()), 'texels')
        bad += 1
    if np.array_equal(ours, grid):
        print(name, 'moved nothing')
        bad += 1
sys.exit(1 if bad else 0)
)");
  EXPECT_EQ(testing::run(std::string(testing::kPython) + " " + (dir / "reference.py").string() + " " + dir.string() +
                         " " + std::to_string(kFill)),
            0);
}

TEST(MoveTexturePixelsInterop, FourQuarterTurnsAndTwoFlipsGiveTheIslandBack) {
  PaintGrid paint = *build_paint_grid(noise_rgba(32 * 32, 5), 32, 32, nullptr, 0);
  const TexelGrid grid = paint.grid;
  UvMap map = two_islands(grid, false);
  // Texels outside the island's skirt hold the fill, so what a turn lands on comes back.
  fill_unused(paint, map, kFill);
  // Taken after the fill, since the turns below must lead back to the filled grid.
  const PaintGrid start = paint;
  const std::vector<float> start_uvs = map.vertex_uvs;
  const std::vector<std::uint64_t> island = island_of_first_vertex(map);

  // The order matters: the footprint is taken from the old UVs, so the map may be updated only
  // once the pixels have moved. UVs use t as it is, pixels its texel index form.
  const auto turn = [&](TurnKind kind) {
    const TexelTransform t = turn_transform(bounds_of(map, island), kind, grid);
    auto uvs = apply_uv_transform(map, island, t, grid);
    ASSERT_TRUE(uvs) << uvs.error();
    auto moved = move_texture_pixels(selection_footprint(map, island, grid, texel_index_form(t), kFill), paint);
    ASSERT_TRUE(moved) << moved.error();
    for (std::size_t i = 0; i < island.size(); ++i) map.set_vertex_uv(island[i], (*uvs)[2 * i], (*uvs)[2 * i + 1]);
  };
  const auto same_uvs = [&] {
    for (std::size_t i = 0; i < start_uvs.size(); ++i) {
      // One float step at this size. The start UVs lie between 0.125 and 0.875, so stepping
      // towards 1 is always upwards.
      const float ulp = std::nextafter(std::abs(start_uvs[i]), 1.0f) - std::abs(start_uvs[i]);
      EXPECT_LE(std::abs(map.vertex_uvs[i] - start_uvs[i]), ulp) << i;
    }
  };
  // The island's box is 14 by 7 texels, so a quarter turn about its exact centre would put edges
  // on half texels, such as 39.5. Any shift that avoids this must cancel out over four turns.
  for (TurnKind kind : {TurnKind::Clockwise, TurnKind::Anticlockwise}) {
    for (int i = 0; i < 4; ++i) {
      turn(kind);
      if (i == 0) EXPECT_NE(paint, start);
    }
    EXPECT_EQ(paint.rgba, start.rgba);
    same_uvs();
  }
  for (TurnKind kind : {TurnKind::FlipLeftRight, TurnKind::FlipTopBottom, TurnKind::HalfTurn}) {
    turn(kind);
    // Without this check, a turn that did nothing would pass as its own inverse.
    EXPECT_NE(paint, start);
    turn(kind);
    EXPECT_EQ(paint.rgba, start.rgba);
    same_uvs();
  }
}

TEST(SolidifyUnusedInterop, FilledTexelsTakeAColourAtScipysNearestDistance) {
  require_python_module("scipy");
  const fs::path dir = testing::scratch_dir("uv_solidify_scipy");
  // Unequal sides, so that swapped axes show up.
  constexpr std::uint64_t w = 48, h = 40;
  std::mt19937 rng(11);
  std::ostringstream names;
  const double densities[] = {0.002, 0.02, 0.1, 0.4, 0.9};
  for (std::size_t m = 0; m < std::size(densities); ++m) {
    std::bernoulli_distribution covered(densities[m]);
    std::vector<testing::GridFace> faces;
    PaintGrid paint = *build_paint_grid({}, w, h, nullptr, 0);
    for (std::uint64_t y = 0; y < h; ++y) {
      for (std::uint64_t x = 0; x < w; ++x) {
        const double gx = double(x + paint.grid.origin_x);
        const double gy = double(y + paint.grid.origin_y);
        // Each face lies strictly inside one texel and shares no corner with another.
        if (covered(rng)) faces.push_back(grid_rect(gx + 0.25, gy + 0.25, gx + 0.75, gy + 0.75));
        // Each texel's colour names it.
        paint.rgba[(y + paint.grid.origin_y) * paint.grid.grid_width + x + paint.grid.origin_x] =
            static_cast<std::uint32_t>(y * w + x + 1);
      }
    }
    if (m == 0) faces.push_back(grid_rect(40.25, 40.25, 40.75, 40.75));  // never none
    const UvMap map = map_of_grid_faces(faces, paint.grid);
    // Cropped to the texture, as the script expects w * h entries with no margin.
    const Footprint mask = crop_grid_u8(island_footprint(map, paint.grid, 0), paint.grid);
    EXPECT_GT(solidify_unused(paint, map), 0u);
    const std::string name = "mask" + std::to_string(m);
    testing::write_file(dir / (name + ".mask"), mask);
    testing::write_file(dir / (name + ".window"), raw_bytes(crop_grid_rgba(paint.rgba, paint.grid)));
    names << name << '\n';
  }
  testing::write_text(dir / "names.txt", names.str());
  // Subtracting 1 from a colour gives its source texel: 102 becomes 101, which is row 2, column 5
  // at width 48. Several covered texels can be equally near, so the script compares squared
  // distances, not positions: a source 3 across and 4 down must match 25. Covered texels must
  // still hold their own number.
  testing::write_text(dir / "check.py", R"(import sys, os
import numpy as np
from scipy.ndimage import distance_transform_edt
d, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
bad = 0
for name in open(os.path.join(d, 'names.txt')).read().split():
    mask = np.fromfile(os.path.join(d, name + '.mask'), dtype=np.uint8).reshape(h, w) != 0
    got = np.fromfile(os.path.join(d, name + '.window'), dtype='<u4').reshape(h, w).astype(np.int64) - 1
    dist, _ = distance_transform_edt(~mask, return_indices=True)
    ys, xs = np.mgrid[0:h, 0:w]
    sy, sx = got // w, got % w
    ok_src = (got >= 0) & (got < w * h)
    from_covered = np.zeros_like(mask)
    from_covered[ok_src] = mask[sy[ok_src], sx[ok_src]]
    d2 = (sy - ys) ** 2 + (sx - xs) ** 2
    want = np.rint(dist ** 2).astype(np.int64)
    wrong = ~mask & ~(ok_src & from_covered & (d2 == want))
    kept = mask & (got != ys * w + xs)
    if wrong.any() or kept.any():
        print(name, int(wrong.sum()), 'wrong,', int(kept.sum()), 'covered texels changed')
        bad += 1
sys.exit(1 if bad else 0)
)");
  EXPECT_EQ(testing::run(std::string(testing::kPython) + " " + (dir / "check.py").string() + " " + dir.string() + " " +
                         std::to_string(w) + " " + std::to_string(h)),
            0);
}

}  // namespace
}  // namespace vantolin::core
