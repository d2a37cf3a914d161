// The distance transforms and the distance field against scipy's exact Euclidean transform: signed
// and unsigned, on large random masks and on small drawn ones, and the fine grid and grey ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "sdf/distance_transforms.h"
#include "sdf/sdf.h"
#include "sdf/tests/blob_mask.h"
#include "foundation/tests/scratch.h"

namespace sdf {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::blob_mask;

// Debian's own Python, which has Debian's scipy (another python3 may come first on PATH).
constexpr const char* kPython = "/usr/bin/python3";

// Scipy gives the distance between texel centres, and the edge lies half a texel nearer, hence the
// 0.5. A set texel beside a clear one is 1 away from it and becomes +0.5, and its clear neighbour
// becomes -0.5. The subtraction stays in double precision here, so the test that reads these
// values allows a small relative difference instead of asking for equal bits.
const char* kScipySigned = R"PY(
import sys
import numpy as np
from scipy import ndimage
src, dst, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
mask = np.fromfile(src, dtype=np.uint8).reshape(h, w) != 0
inside = ndimage.distance_transform_edt(mask) - 0.5
outside = -(ndimage.distance_transform_edt(~mask) - 0.5)
np.where(mask, inside, outside).astype(np.float64).tofile(dst)
)PY";

fs::path scratch(const std::string& name) { return vantolin::core::testing::scratch_dir(name); }

// One pair of files serves all four masks, overwritten on each round, so each mask must be
// written, transformed and read back before the next one starts.
TEST(SignedEdtScipy, EqualsScipyOnRandomMasks) {
  // Probed first so that a machine without scipy stops here with a useful message, not later with
  // a failed script.
  ASSERT_EQ(std::system((std::string(kPython) + " -c 'import scipy.ndimage' >/dev/null 2>&1").c_str()), 0)
      << "Debian's python3-scipy is missing: run scripts/install-deps.sh";
  const fs::path dir = scratch("signed-edt-scipy");
  const fs::path script = dir / "signed.py";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Python opens it.
  std::ofstream(script) << kScipySigned;
  constexpr std::size_t kSize = 512;
  // The seed is fixed and every mask draws from this one generator in turn, so adding or
  // reordering a draw changes all masks made after it.
  std::mt19937 rng(512);
  std::bernoulli_distribution half(0.5), sparse(0.002);
  struct Mask {
    const char* name;
    Bytes mask;
  } masks[] = {
      {"blobs", blob_mask(rng, kSize, 40)}, {"fine blobs", blob_mask(rng, kSize, 7)}, {"noise", {}}, {"sparse", {}}};
  // The assignment yields the member itself, so the loop fills the stored mask in place.
  for (auto& v : masks[2].mask = Bytes(kSize * kSize)) v = half(rng);
  // With a chance of 0.002, about 524 of the 262144 texels are set, which leaves long distances to
  // cover outside them.
  for (auto& v : masks[3].mask = Bytes(kSize * kSize)) v = sparse(rng);

  for (const Mask& m : masks) {
    const fs::path in = dir / "mask.u8", out = dir / "signed.f64";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(m.mask.data()), std::streamsize(m.mask.size()));
    const std::string cmd = std::string(kPython) + " " + script.string() + " " + in.string() + " " + out.string() +
                            " " + std::to_string(kSize) + " " + std::to_string(kSize);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // A read that meets the end of the file early sets the fail bit, so the check below catches a
    // short file as well as an absent one.
    std::ifstream file(out, std::ios::binary);
    std::vector<double> want(kSize * kSize);
    file.read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * sizeof(double)));
    ASSERT_TRUE(file) << "scipy wrote too little for " << m.name;

    const std::vector<float> got = signed_edt(m.mask, kSize, kSize);
    std::size_t bad = 0;
    double worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The division needs a reference that is not zero. With both values present in the mask, the
      // nearest opposite texel is at least 1 away, so the reference is never smaller than 0.5 in
      // size.
      const double rel = std::fabs(double(got[i]) - want[i]) / std::fabs(want[i]);
      worst = std::max(worst, rel);
      // Written as a negated comparison so that a NaN counts as bad: NaN <= 1e-6 is false, and so
      // is NaN > 1e-6. The maximum above passes over a NaN, so the count is what reveals it.
      if (!(rel <= 1e-6)) ++bad;
    }
    EXPECT_EQ(bad, 0u) << m.name << ": worst relative difference " << worst;
  }
}

// One run for many masks: each line of the list is "path width height". scipy measures to the
// nearest zero texel, so the unsigned transform to the seeds is that of the seeds' complement.
// The signed values are made in single precision as ours are (the distance stored as f32, then
// less 0.5), so they compare bit for bit.
const char* kScipySmall = R"PY(
import sys
import numpy as np
from scipy import ndimage
for line in open(sys.argv[1]):
    path, w, h = line.split()
    mask = np.fromfile(path, dtype=np.uint8).reshape(int(h), int(w)) != 0
    dist, idx = ndimage.distance_transform_edt(~mask, return_indices=True)
    dist.astype(np.float32).tofile(path + '.dist')
    (idx[0] * int(w) + idx[1]).astype(np.int64).tofile(path + '.idx')
    d_out = ndimage.distance_transform_edt(mask).astype(np.float32)
    d_in = dist.astype(np.float32)
    half = np.float32(0.5)
    np.where(mask, d_out - half, -(d_in - half)).astype(np.float32).tofile(path + '.signed')
)PY";

// Reads exactly `count` raw values and returns an empty vector when the file is absent or too
// short. Callers take empty as failure, so `count` must be above zero. T has to match the type the
// script wrote: float for float32, std::int64_t for int64, double for float64.
template <class T>
std::vector<T> read_values(const fs::path& path, std::size_t count) {
  std::vector<T> out(count);
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(out.data()), std::streamsize(count * sizeof(T)));
  if (!file) out.clear();
  return out;
}

// The stream lives for this one statement, so the bytes are flushed and the file closed on return,
// and a script started next sees all of them.
void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Texels are stored row by row, texel (x, y) at y * w + x, which is the order the script's
// reshape(h, w) expects.
struct SmallMask {
  std::string name;
  std::size_t w, h;
  Bytes mask;
};

// Calls `inside` once per texel, row by row from the top. The noise masks depend on this order,
// since their callable ignores the position and draws the next random value. Coordinates are
// passed as signed numbers so that a shape may subtract from them freely.
template <class F>
SmallMask drawn(std::string name, std::size_t w, std::size_t h, F inside) {
  SmallMask m{std::move(name), w, h, Bytes(w * h)};
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) m.mask[y * w + x] = inside(long(x), long(y)) ? 1 : 0;
  return m;
}

// Shapes picked for edge cases: corners, ties, single rows and columns, thin lines. A new one
// needs both set and clear texels, because a mask of one value has no edge to measure to. In the
// mask with two pixels, at x = 3 and x = 11, the whole column x = 7 is equally far from both.
std::vector<SmallMask> small_masks() {
  // The initializer list is evaluated from first to last, so a random mask inserted in it changes
  // the random ones that follow, the blobs included.
  std::mt19937 rng(77);
  std::bernoulli_distribution third(0.3);
  std::vector<SmallMask> out = {
      drawn("pixel in the middle", 9, 9, [](long x, long y) { return x == 4 && y == 4; }),
      drawn("pixel in a corner", 13, 7, [](long x, long y) { return x == 0 && y == 0; }),
      drawn("pixel in the far corner", 6, 11, [](long x, long y) { return x == 5 && y == 10; }),
      drawn("two pixels, ties between them", 15, 9, [](long x, long y) { return y == 4 && (x == 3 || x == 11); }),
      drawn("hole in a full mask", 10, 8, [](long x, long y) { return !(x == 6 && y == 2); }),
      drawn("row", 33, 17, [](long, long y) { return y == 8; }),
      drawn("column", 17, 33, [](long x, long) { return x == 3; }),
      drawn("diagonal", 24, 24, [](long x, long y) { return x == y; }),
      drawn("steep line", 20, 31, [](long x, long y) { return x == y / 3 + 2; }),
      drawn("ring", 31, 29,
            [](long x, long y) {
              // Centred on texel (15, 14): texel (24, 14) has r = 9 and belongs to the ring, while
              // (25, 14) has r = 10 and does not.
              const double r = std::hypot(double(x) - 15, double(y) - 14);
              return r >= 9 && r < 10;
            }),
      drawn("cross", 21, 21, [](long x, long y) { return x == 10 || y == 10; }),
      drawn("one row of noise", 50, 1, [&](long, long) { return third(rng); }),
      drawn("one column of noise", 1, 50, [&](long, long) { return third(rng); }),
      drawn("noise", 37, 23, [&](long, long) { return third(rng); }),
      {"blobs", 64, 64, blob_mask(rng, 64, 9)},
  };
  return out;
}

// False both when the interpreter cannot be run and when the import fails, as either makes the
// shell return a nonzero status.
bool have_scipy() {
  return std::system((std::string(kPython) + " -c 'import scipy.ndimage' >/dev/null 2>&1").c_str()) == 0;
}

// Writes all masks, runs Python once over the list, then checks each mask against the three files
// the script left beside it. Every comparison is exact, without a tolerance.
TEST(SignedEdtScipy, SmallDrawnMasksEqualScipyExactly) {
  ASSERT_TRUE(have_scipy()) << "Debian's python3-scipy is missing: run scripts/install-deps.sh";
  const fs::path dir = scratch("edt-scipy-small");
  std::ofstream(dir / "small.py") << kScipySmall;
  const std::vector<SmallMask> masks = small_masks();
  {
    // The enclosing block closes the list before the script starts; otherwise its last lines could
    // still sit in the stream's buffer.
    std::ofstream list(dir / "masks.txt");
    for (std::size_t k = 0; k < masks.size(); ++k) {
      const fs::path path = dir / ("mask" + std::to_string(k) + ".u8");
      write_bytes(path, masks[k].mask);
      // The script splits each line at white space into exactly three fields, so the scratch path
      // must not contain a space.
      list << path.string() << " " << masks[k].w << " " << masks[k].h << "\n";
    }
  }
  const std::string cmd = std::string(kPython) + " " + (dir / "small.py").string() + " " + (dir / "masks.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  for (std::size_t k = 0; k < masks.size(); ++k) {
    const SmallMask& m = masks[k];
    const std::size_t n = m.w * m.h;
    // Must be built just as in the writing loop, since the index k is all that ties a mask to its
    // results.
    const fs::path path = dir / ("mask" + std::to_string(k) + ".u8");
    const auto dist = read_values<float>(path.string() + ".dist", n);
    const auto idx = read_values<std::int64_t>(path.string() + ".idx", n);
    const auto want_signed = read_values<float>(path.string() + ".signed", n);
    ASSERT_FALSE(dist.empty() || idx.empty() || want_signed.empty()) << "scipy wrote too little for " << m.name;

    // Unsigned, to the mask's texels as seeds: the same distance, and a nearest seed just as near
    // (which of two equally near seeds is chosen is ours to say).
    const SeedDistances got = edt_with_seeds(m.mask, m.w, m.h);
    std::size_t bad_distance = 0, bad_seed = 0, bad_signed = 0;
    for (std::size_t i = 0; i < n; ++i) {
      bad_distance += got.distance[i] != dist[i];
      const std::uint32_t s = got.nearest[i];
      // Squared distance from texel i to texel j in whole numbers, so ties compare exactly with no
      // square root. With w = 15, texel 67 is (7, 4); seeds 63 at (3, 4) and 71 at (11, 4) both
      // give 16, and either is accepted.
      auto squared = [&](std::int64_t j) {
        const std::int64_t dx = std::int64_t(i % m.w) - j % std::int64_t(m.w);
        const std::int64_t dy = std::int64_t(i / m.w) - j / std::int64_t(m.w);
        return dx * dx + dy * dy;
      };
      // The range check comes first because it guards the lookup in the mask. A seed must then be
      // a set texel and be just as near as scipy's.
      bad_seed += s >= n || !m.mask[s] || squared(s) != squared(idx[i]);
    }
    const std::vector<float> sgn = signed_edt(m.mask, m.w, m.h);
    for (std::size_t i = 0; i < n; ++i) bad_signed += sgn[i] != want_signed[i];
    EXPECT_EQ(bad_distance, 0u) << m.name;
    EXPECT_EQ(bad_seed, 0u) << m.name;
    EXPECT_EQ(bad_signed, 0u) << m.name;
  }
}

// scipy has nothing to measure to when a mask has only one value (it measures from the array's
// border then); ours gives the W + H that stands for "no edge" on every texel.
TEST(SignedEdtScipy, MasksOfOneValueMeasureWidthPlusHeight) {
  // For 5 by 4 the sum is 9, so set texels expect 8.5 and clear ones -8.5. The narrow sizes cover
  // a single texel and a single column.
  for (const auto& [w, h] : {std::pair<std::size_t, std::size_t>{5, 4}, {1, 1}, {1, 7}}) {
    const Bytes on(w * h, 1), off(w * h, 0);
    const SeedDistances none = edt_with_seeds(off, w, h);
    const std::vector<float> inside = signed_edt(on, w, h), outside = signed_edt(off, w, h);
    // Larger than any true distance in the grid, so it cannot be mistaken for one: in 5 by 4 the
    // farthest two texels are 5 apart, against 9.
    const float wh = float(w + h);
    for (std::size_t i = 0; i < w * h; ++i) {
      EXPECT_EQ(none.distance[i], wh);
      EXPECT_EQ(none.nearest[i], kNoSeed);
      EXPECT_EQ(inside[i], wh - 0.5f);
      EXPECT_EQ(outside[i], -(wh - 0.5f));
    }
  }
}

// The field of a hard mask in output texels: padding is outside, the fine grid is the mask
// enlarged n times and the centre of each n × n block (n odd) is read and divided by n. Then the
// grey ramp: the edge at `edge`, the inside spread reaching the top level, the outside reaching 0.
const char* kScipyField = R"PY(
import sys
import numpy as np
from scipy import ndimage
path, w, h, pad, n, inside, outside, edge, levels = sys.argv[1:10]
w, h, pad, n, levels = int(w), int(h), int(pad), int(n), int(levels)
inside, outside, edge = float(inside), float(outside), float(edge)
mask = np.pad(np.fromfile(path, dtype=np.uint8).reshape(h, w) != 0, pad)
fine = np.kron(mask, np.ones((n, n), dtype=bool))
half = np.float32(0.5)
d = np.where(fine, ndimage.distance_transform_edt(fine).astype(np.float32) - half,
             -(ndimage.distance_transform_edt(~fine).astype(np.float32) - half))
field = (d[n // 2::n, n // 2::n].astype(np.float64) / n).astype(np.float32)
f = field.astype(np.float64)
t = np.where(f >= 0, f * (1 - edge) / max(inside, 1e-6) + edge, f * edge / max(outside, 1e-6) + edge)
m = levels - 1
field.tofile(path + '.field')
(np.clip(t, 0, 1) * m + 0.5).astype(np.float64).tofile(path + '.level')
)PY";

// Checks two stages in turn: the field must equal the script's bit for bit, and the grey samples
// must follow from the script's levels.
TEST(SignedEdtScipy, HardMaskFieldAndGreyRampFollowScipysDistances) {
  ASSERT_TRUE(have_scipy()) << "Debian's python3-scipy is missing: run scripts/install-deps.sh";
  const fs::path dir = scratch("edt-scipy-field");
  std::ofstream(dir / "field.py") << kScipyField;
  std::mt19937 rng(4);
  // Each upscale is odd, so that n // 2 is the true centre of a block. The spreads are in output
  // texels, because the script divides by n before it applies the ramp.
  struct Case {
    const char* name;
    std::uint32_t upscale, padding, levels;
    double inside, outside, edge;
  } cases[] = {
      {"upscale 1, no padding", 1, 0, 256, 4, 4, 0.5},
      {"upscale 3, padding 2, uneven spreads", 3, 2, 256, 2.5, 6, 0.3},
      {"upscale 5, padding 1, 16 levels", 5, 1, 16, 1, 3, 0.7},
  };
  const std::uint32_t w = 40, h = 28;
  const Bytes coarse = blob_mask(rng, 40, 8);
  Bytes mask(std::size_t(w) * h), rgba(mask.size() * 4, 0);
  // The blob mask is square, 40 by 40, and rows 6 to 33 of it become the 28 rows used here, so
  // width and height differ and a swap of the two would show.
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) mask[y * w + x] = coarse[(y + 6) * 40 + x];
  // Only the fourth byte of each pixel carries the mask; the other three stay 0, so a field taken
  // from them would not match.
  for (std::size_t i = 0; i < mask.size(); ++i) rgba[i * 4 + 3] = mask[i] ? 255 : 0;
  write_bytes(dir / "mask.u8", mask);

  for (const Case& c : cases) {
    SdfSettings s;
    s.mask = SdfMask::Hard;
    s.upscale = c.upscale;
    s.padding = c.padding;
    s.levels = c.levels;
    s.inside = c.inside;
    s.outside = c.outside;
    s.edge = c.edge;
    // The order must match the names the script unpacks after the path. Seventeen significant
    // digits let Python read back exactly the same double.
    char args[160];
    std::snprintf(args, sizeof args, " %u %u %u %u %.17g %.17g %.17g %u", w, h, c.padding, c.upscale, c.inside,
                  c.outside, c.edge, c.levels);
    const std::string cmd =
        std::string(kPython) + " " + (dir / "field.py").string() + " " + (dir / "mask.u8").string() + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const DistanceField field = compute_distance_field(rgba, w, h, s);
    ASSERT_EQ(field.upscale, c.upscale) << c.name;
    // Padding is added on both sides, and the size is in output texels, not those of the fine
    // grid: with padding 2 the field is 44 by 32.
    ASSERT_EQ(field.width, w + 2 * c.padding) << c.name;
    ASSERT_EQ(field.height, h + 2 * c.padding) << c.name;
    const std::size_t n = field.values.size();
    const auto want = read_values<float>(dir / "mask.u8.field", n);
    const auto level = read_values<double>(dir / "mask.u8.level", n);
    ASSERT_FALSE(want.empty() || level.empty()) << "scipy wrote too little for " << c.name;

    const GreyField grey = quantize_distance_field(field, s);
    const double m = c.levels - 1;
    std::size_t bad_field = 0, bad_grey = 0, saturated = 0;
    for (std::size_t i = 0; i < n; ++i) {
      bad_field += field.values[i] != want[i];
      // The script has already added 0.5, so rounding down gives the nearest level. In the third
      // case a set texel beside the edge has the field value 0.5: 0.5 * 0.3 / 1 + 0.7 = 0.85,
      // times 15 plus 0.5 is 13.25, so level 13.
      const double lv = std::min(m, std::floor(level[i]));
      saturated += lv == 0 || lv == m;
      // Spreads the levels over 0 to 255. With 16 levels one step is 17, so level 13 becomes 221;
      // with 256 levels the value stays as it is.
      bad_grey += grey.samples[i] != std::uint16_t(std::floor(lv * 255 / m + 0.5));
    }
    EXPECT_EQ(bad_field, 0u) << c.name;
    EXPECT_EQ(bad_grey, 0u) << c.name;
    // The spreads are small against the blobs, so both ends of the ramp are reached and held there.
    EXPECT_GT(saturated, n / 8) << c.name;
  }
}

}  // namespace
}  // namespace sdf
