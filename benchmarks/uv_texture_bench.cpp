// Island footprints of a 1M-triangle UV mesh beside OpenCV's cv2.fillPoly of the same
// triangles, and solidifying the unused texels beside scipy's distance transform with
// indices, both tools timed inside Debian's Python on the same data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/qesh/uv_pixels.h"
#include "vantolin-core/model/qesh/uv_texture.h"

namespace {

using namespace vantolin::core;

constexpr std::uint64_t kSide = 2048;

// 128 islands in a checkerboard of 128-texel blocks, each 89 × 44 quads split in two
// triangles (1,002,496 triangles), with a little jitter inside.
const UvMap& mesh() {
  // Built once and with a fixed seed, so each benchmark, and each run with the same library, works
  // on the same triangles.
  static const UvMap map = [] {
    std::mt19937 rng(61);
    // The unit is one quad. Two neighbours can come at most 0.4 of a quad closer, so no triangle
    // turns over.
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
    constexpr int kBlocks = 16, kQx = 89, kQy = 44;
    // In texels a block is 128 wide, the inset 8 on each side and the inner part 112.
    constexpr float kBlock = 1.0f / kBlocks, kInset = 8.0f / kSide, kInner = kBlock - 2 * kInset;
    std::vector<float> uvs;
    std::vector<std::uint32_t> offsets = {0};
    for (int by = 0; by < kBlocks; ++by) {
      for (int bx = 0; bx < kBlocks; ++bx) {
        // Skips every other block, leaving 128 of 256. Islands never sit side by side, and half of
        // the blocks stay unused for the solidify benchmark to fill.
        if ((bx + by) % 2) continue;
        std::vector<float> points((kQx + 1) * (kQy + 1) * 2);
        for (int j = 0; j <= kQy; ++j) {
          for (int i = 0; i <= kQx; ++i) {
            // Points on the border are not moved, so each island keeps an exact rectangular
            // outline.
            const bool edge = i == 0 || j == 0 || i == kQx || j == kQy;
            const float du = edge ? 0 : jitter(rng) * kInner / kQx, dv = edge ? 0 : jitter(rng) * kInner / kQy;
            points[2 * (j * (kQx + 1) + i)] = bx * kBlock + kInset + kInner * i / kQx + du;
            points[2 * (j * (kQx + 1) + i) + 1] = by * kBlock + kInset + kInner * j / kQy + dv;
          }
        }
        // Appends the stored point, so triangles that share a point repeat exactly the same
        // floats; recomputing it with new jitter would tear the island apart.
        const auto corner = [&](int i, int j) {
          uvs.push_back(points[2 * (j * (kQx + 1) + i)]);
          uvs.push_back(points[2 * (j * (kQx + 1) + i) + 1]);
        };
        for (int j = 0; j < kQy; ++j) {
          for (int i = 0; i < kQx; ++i) {
            corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
            // Offsets count corners, not floats: after the first triangle uvs holds 6 floats and
            // the offset is 3. With the leading 0 there is one more offset than there are faces.
            offsets.push_back(static_cast<std::uint32_t>(uvs.size() / 2));
            corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
            offsets.push_back(static_cast<std::uint32_t>(uvs.size() / 2));
          }
        }
      }
    }
    std::vector<std::uint16_t> materials(offsets.size() - 1, 0);
    return build_uv_map(std::move(uvs), std::move(offsets), std::move(materials));
  }();
  return map;
}

const PaintGrid& paint_grid() {
  // Random bytes give nearly every texel its own colour. The grid is shared and const, so a
  // benchmark that changes it must work on a copy.
  static const PaintGrid grid = [] {
    std::mt19937 rng(5);
    std::vector<std::uint8_t> rgba(kSide * kSide * 4);
    for (auto& b : rgba) b = static_cast<std::uint8_t>(rng());
    return *build_paint_grid(rgba, kSide, kSide, nullptr, 0);
  }();
  return grid;
}

// Takes its own copy, because sorting would reorder the caller's samples. An even count gives the
// mean of the middle two, so 1, 2, 3, 10 gives 2.5; an empty list gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Times only the call itself, on a clock that never runs backwards, so callers can keep set-up and
// clean-up outside the lambda.
template <class F>
double seconds_of(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a Python script once per iteration; it prints the seconds its timed call took.
void python_timed(benchmark::State& state, const std::string& command, std::vector<double>& out) {
  for (auto _ : state) {
    // A negative value marks failure and stays if the process cannot be started, prints no number
    // or ends with an error status. The status is checked too, since a script can fail after
    // printing.
    double seconds = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
      if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
      if (pclose(p) != 0) seconds = -1;
    }
    if (seconds < 0) {
      state.SkipWithError("Debian's python3 with the tool did not run");
      break;
    }
    // The script's own figure becomes the iteration time, so starting Python, importing modules
    // and loading the data are left out.
    state.SetIterationTime(seconds);
    out.push_back(seconds);
  }
}

vantolin::bench::ScratchDir& scratch() {
  static vantolin::bench::ScratchDir dir("vantolin-uv-texture-bench");
  return dir;
}

// Filled by the benchmarks of this library and read by the peers registered after them, which work
// out a ratio. If a filter runs a peer alone, the list is empty and the ratio is left out.
std::vector<double> g_footprint_seconds;
std::vector<double> g_solidify_seconds;

void BM_IslandFootprint1M(benchmark::State& state) {
  const UvMap& map = mesh();
  const TexelGrid& grid = paint_grid().grid;
  for (auto _ : state) {
    // Declared outside the timed lambda, so freeing the footprint is not measured.
    Footprint f;
    const double s = seconds_of([&] { f = island_footprint(map, grid, 0); });
    benchmark::DoNotOptimize(f.data());
    state.SetIterationTime(s);
    g_footprint_seconds.push_back(s);
  }
  state.counters["triangles"] = static_cast<double>(map.face_offsets.size() - 1);
}
// Each repetition adds one sample, so after seven the median is the fourth smallest.
BENCHMARK(BM_IslandFootprint1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);

// The same triangles in grid points, 8 fraction bits, filled by one fillPoly call.
const char* kFillPoly = R"PY(
import sys, time
import numpy as np, cv2
pts = np.fromfile(sys.argv[1], dtype=np.int32).reshape(-1, 3, 2)
side = int(sys.argv[2])
img = np.zeros((side, side), dtype=np.uint8)
start = time.perf_counter()
cv2.fillPoly(img, pts, 1, lineType=cv2.LINE_8, shift=8)
print(time.perf_counter() - start)
)PY";

void BM_CvFillPoly1M(benchmark::State& state) {
  const UvMap& map = mesh();
  const TexelGrid& grid = paint_grid().grid;
  const auto dir = scratch().path();
  const auto points = dir / "triangles.i32", script = dir / "fillpoly.py";
  // The first repetition writes the data and the script, and later ones reuse them. The points
  // file stands for both in this check.
  if (!std::filesystem::exists(points)) {
    std::vector<std::int32_t> fixed(map.corner_uvs.size());
    for (std::size_t c = 0; c < map.corner_uvs.size() / 2; ++c) {
      // Moves the corner from UV to grid position, with the grid's origin added so that the peer
      // fills the same places as the footprint. The y line uses 1 - v because v grows upwards and
      // rows count downwards.
      const double x = map.corner_uvs[2 * c] * double(grid.texture_width) + double(grid.origin_x);
      const double y = (1 - double(map.corner_uvs[2 * c + 1])) * double(grid.texture_height) + double(grid.origin_y);
      // Multiplying by 256 gives the 8 fraction bits that shift=8 in the script expects: 512.5
      // becomes 131,200.
      fixed[2 * c] = static_cast<std::int32_t>(std::lround(x * 256));
      fixed[2 * c + 1] = static_cast<std::int32_t>(std::lround(y * 256));
    }
    // Raw 32-bit integers, six for each triangle. The script reshapes them to (-1, 3, 2), which
    // works because each face of the mesh has exactly three corners.
    std::ofstream(points, std::ios::binary)
        .write(reinterpret_cast<const char*>(fixed.data()), std::streamsize(fixed.size() * 4));
    std::ofstream(script) << kFillPoly;
  }
  std::vector<double> theirs;
  python_timed(
      state, "/usr/bin/python3 '" + script.string() + "' '" + points.string() + "' " + std::to_string(grid.grid_width),
      theirs);
  // Static because each repetition calls the function again with a single new sample. The ratio
  // uses the samples so far, so the last repetition's figure rests on the most data. Below 1 means
  // this library was faster.
  static std::vector<double> all;
  all.insert(all.end(), theirs.begin(), theirs.end());
  if (!g_footprint_seconds.empty() && !all.empty())
    state.counters["ours_over_opencv"] = median(g_footprint_seconds) / median(all);
}
BENCHMARK(BM_CvFillPoly1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);

void BM_SolidifyUnused2048(benchmark::State& state) {
  const UvMap& map = mesh();
  for (auto _ : state) {
    // Solidifying writes into the grid, so each iteration needs a fresh copy; a second pass over
    // the same one would start from colours already spread. The copy is made outside the timed
    // call.
    PaintGrid grid = paint_grid();
    std::uint64_t changed = 0;
    const double s = seconds_of([&] { changed = solidify_unused(grid, map); });
    benchmark::DoNotOptimize(changed);
    state.SetIterationTime(s);
    g_solidify_seconds.push_back(s);
  }
}
BENCHMARK(BM_SolidifyUnused2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);

// The texture window's coverage; scipy's nearest covered texel of every texel, then the
// colours gathered from it (what solidifying does with the indices).
const char* kScipyNearest = R"PY(
import sys, time
import numpy as np
from scipy import ndimage
side = int(sys.argv[3])
covered = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(side, side) != 0
pixels = np.fromfile(sys.argv[2], dtype=np.uint32).reshape(side, side)
start = time.perf_counter()
_, (iy, ix) = ndimage.distance_transform_edt(~covered, return_indices=True)
out = pixels[iy, ix]
print(time.perf_counter() - start)
)PY";

void BM_ScipyNearest2048(benchmark::State& state) {
  const auto dir = scratch().path();
  const auto mask = dir / "covered.u8", pixels = dir / "pixels.u32", script = dir / "nearest.py";
  if (!std::filesystem::exists(mask)) {
    const PaintGrid& grid = paint_grid();
    // The footprint covers the whole grid, so it is cropped to the texture window; the script
    // reshapes both files to side × side and would fail on any other size.
    const auto covered = crop_grid_u8(island_footprint(mesh(), grid.grid, 0), grid.grid);
    const auto window = crop_grid_rgba(grid.rgba, grid.grid);
    std::ofstream(mask, std::ios::binary)
        .write(reinterpret_cast<const char*>(covered.data()), std::streamsize(covered.size()));
    std::ofstream(pixels, std::ios::binary)
        .write(reinterpret_cast<const char*>(window.data()), std::streamsize(window.size() * 4));
    std::ofstream(script) << kScipyNearest;
  }
  std::vector<double> theirs;
  python_timed(state,
               "/usr/bin/python3 '" + script.string() + "' '" + mask.string() + "' '" + pixels.string() + "' " +
                   std::to_string(kSide),
               theirs);
  // Kept across repetitions for the same reason as in the fillPoly benchmark.
  static std::vector<double> all;
  all.insert(all.end(), theirs.begin(), theirs.end());
  if (!g_solidify_seconds.empty() && !all.empty())
    state.counters["ours_over_scipy"] = median(g_solidify_seconds) / median(all);
}
BENCHMARK(BM_ScipyNearest2048)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);

// The background colour of the 2048² texture outside its islands, as a paint grid is built:
// the tally as it was (a hash map entry per colour) beside the flat one, over 16 colours in
// runs (a painted texture) and over noise (a colour nearly every texel).
std::optional<std::uint32_t> dominant_colour_map_copy(std::span<const std::uint32_t> values, std::uint64_t width,
                                                      std::uint64_t height, std::span<const std::uint8_t> mask) {
  struct Tally {
    std::uint64_t count = 0;
    std::uint64_t first = 0;
  };
  std::unordered_map<std::uint32_t, Tally> tallies;
  // Limits the scan to the values there are, should the span be shorter than width × height.
  const std::uint64_t n = std::min<std::uint64_t>(width * height, values.size());
  std::optional<std::uint32_t> best;
  Tally best_tally;
  for (std::uint64_t i = 0; i < n; ++i) {
    // Non-zero means covered by an island, and such texels do not count as background. Texels past
    // the end of a short mask count as uncovered.
    if (i < mask.size() && mask[i] != 0) continue;
    // Inserts only when the colour is new, so first keeps the index where the colour was first
    // seen.
    auto [it, added] = tallies.try_emplace(values[i], Tally{0, i});
    ++it->second.count;
    const Tally& t = it->second;
    // Compares after each count, so no second pass over the map is needed. Equal counts go to the
    // colour seen first, whatever the map's order: for 7, 5, 5, 7 the best is 7, then 5 at the
    // third texel, then 7 again at the fourth, as it began at 0. With every texel masked there is
    // no result.
    if (!best || t.count > best_tally.count || (t.count == best_tally.count && t.first < best_tally.first)) {
      best = values[i];
      best_tally = t;
    }
  }
  return best;
}

struct BackgroundInput {
  std::vector<std::uint32_t> values;
  Footprint covered;
};

const BackgroundInput& background_input(bool noise) {
  static const auto make = [](bool random) {
    BackgroundInput in;
    in.covered = island_footprint(mesh(), texture_grid(kSide, kSide), 1);
    in.values.resize(kSide * kSide);
    std::mt19937 rng(9);
    // The painted input has runs of 48 texels in 16 opaque greys: texel 100 is in run 2 and gets
    // 0xFF1E1E1E. The largest step is 15 × 0x0F = 0xE1, so no channel carries into the next.
    for (std::size_t i = 0; i < in.values.size(); ++i)
      in.values[i] = random ? static_cast<std::uint32_t>(rng())
                            : 0xFF000000u | static_cast<std::uint32_t>((i / 48) % 16) * 0x0F0F0Fu;
    return in;
  };
  // Both inputs are made on the first call, whichever is asked for, and that call comes before the
  // timed loop.
  static const BackgroundInput painted = make(false), random = make(true);
  return noise ? random : painted;
}

// Runs either tally over the same input, so the two differ only in the function passed in.
template <class F>
void background_loop(benchmark::State& state, F&& dominant) {
  const BackgroundInput& in = background_input(state.range(0) != 0);
  std::optional<std::uint32_t> colour;
  for (auto _ : state) {
    colour = dominant(in.values, kSide, kSide, in.covered);
    benchmark::DoNotOptimize(colour);
  }
  // Reports the colour found, so that the two tallies can be checked against each other; a double
  // holds any 32-bit value exactly. No colour shows as 0.
  state.counters["colour"] = static_cast<double>(colour.value_or(0));
}

void BM_BackgroundColourMapCopy(benchmark::State& state) { background_loop(state, dominant_colour_map_copy); }
BENCHMARK(BM_BackgroundColourMapCopy)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackgroundColour(benchmark::State& state) {
  background_loop(state, [](auto&&... a) { return dominant_colour(a...); });
}
// Argument 0 selects the painted input and 1 the noise, the same pair as for the map version, so
// the rows can be compared one to one.
BENCHMARK(BM_BackgroundColour)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
