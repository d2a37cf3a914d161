// Benchmarks of the sprite sheets. Packing: 20 sets of 500 opaque sprites of 8 to 128 pixels,
// beside npm maxrects-packer 2.7.4 under node on the same sizes (same padding, border = margin,
// no rotation, smart sizing); the sheet areas are compared as counters. Splitting: a 4096²
// sheet of 4000 sprites by regions at gap 0 and gap 2, beside scipy's ndimage.label with
// 8-connectivity plus find_objects on the same alpha mask.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/image/sheet/pack.h"
#include "vantolin-core/image/sheet_split/split.h"
#include "vantolin-core/tests/sheet_fixture.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

constexpr std::uint32_t kPadding = 2;
constexpr std::uint32_t kMargin = 1;
constexpr int kPeerRepetitions = 15;

const fs::path& scratch_dir() {
  static const vantolin::bench::ScratchDir dir("vantolin-sheet-bench");
  return dir.path();
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ----- packing -----

struct SpriteSet {
  std::vector<core::testing::TestSprite> sprites;
  std::vector<core::SpriteInput> views;
};

const std::vector<SpriteSet>& sprite_sets() {
  static const std::vector<SpriteSet> sets = [] {
    std::vector<SpriteSet> out(20);
    std::mt19937 rng(500);
    std::uniform_int_distribution<std::uint32_t> side(8, 128);
    for (std::size_t s = 0; s < out.size(); ++s) {
      for (int i = 0; i < 500; ++i) {
        out[s].sprites.push_back(core::testing::opaque_sprite("s" + std::to_string(i), side(rng), side(rng), i));
      }
      out[s].views = core::testing::views(out[s].sprites);
    }
    return out;
  }();
  return sets;
}

core::PackSettings pack_settings() {
  core::PackSettings s;
  s.padding = kPadding;
  s.margin = kMargin;
  return s;
}

constexpr const char* kPeerScript = R"JS(
import fs from 'fs';
const [modulePath, inputPath, repetitions, maxSize] = process.argv.slice(2);
const { MaxRectsPacker } = await import(modulePath);
const input = JSON.parse(fs.readFileSync(inputPath, 'utf8'));
const options = { smart: true, pot: false, square: false, allowRotation: false, border: input.border };
function packAll() {
  return input.sets.map(sizes => {
    const packer = new MaxRectsPacker(+maxSize, +maxSize, input.padding, options);
    packer.addArray(sizes.map(([width, height]) => ({ width, height })));
    return packer;
  });
}
packAll();  // warms the JIT
const times = [];
let packers;
for (let r = 0; r < +repetitions; ++r) {
  const start = process.hrtime.bigint();
  packers = packAll();
  times.push(Number(process.hrtime.bigint() - start) / 1e9);
}
const areas = packers.map(p => p.bins.reduce((sum, b) => sum + b.width * b.height, 0));
const bins = packers.map(p => p.bins.length);
console.log(JSON.stringify({ times, areas, bins }));
)JS";

struct PeerPack {
  bool ok = false;
  std::string error;
  std::vector<double> times;  // seconds per pass over the 20 sets
  std::vector<double> areas;
  std::vector<int> bins;
};

// One node run, shared by both packing benchmarks.
const PeerPack& peer_pack() {
  static const PeerPack peer = [] {
    PeerPack out;
    const fs::path module =
        fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/maxrects-packer/dist/maxrects-packer.mjs";
    if (!fs::exists(module)) {
      out.error = "maxrects-packer is missing (scripts/install-deps.sh installs it)";
      return out;
    }
    nlohmann::json input;
    input["padding"] = kPadding;
    input["border"] = kMargin;
    input["sets"] = nlohmann::json::array();
    for (const SpriteSet& set : sprite_sets()) {
      nlohmann::json sizes = nlohmann::json::array();
      for (const auto& s : set.sprites) sizes.push_back({s.width, s.height});
      input["sets"].push_back(sizes);
    }
    const fs::path dir = scratch_dir();
    std::ofstream(dir / "sets.json") << input.dump();
    std::ofstream(dir / "peer.mjs") << kPeerScript;
    const std::string command = "node '" + (dir / "peer.mjs").string() + "' 'file://" + module.string() + "' '" +
                                (dir / "sets.json").string() + "' " + std::to_string(kPeerRepetitions) + " " +
                                std::to_string(core::PackSettings{}.maxSize) + " > '" + (dir / "peer.out").string() +
                                "'";
    if (std::system(command.c_str()) != 0) {
      out.error = "node maxrects-packer failed";
      return out;
    }
    const auto result = nlohmann::json::parse(read_text(dir / "peer.out"), nullptr, false);
    if (result.is_discarded()) {
      out.error = "node maxrects-packer printed no result";
      return out;
    }
    out.times = result["times"].get<std::vector<double>>();
    out.areas = result["areas"].get<std::vector<double>>();
    out.bins = result["bins"].get<std::vector<int>>();
    out.ok = true;
    return out;
  }();
  return peer;
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / double(v.size());
}

// One iteration packs all 20 sets: preparing, trials and composing the sheet's pixels.
void BM_PackSheet(benchmark::State& state) {
  const auto& sets = sprite_sets();
  const core::PackSettings settings = pack_settings();
  std::vector<double> areas(sets.size());
  std::size_t left_out = 0;
  for (auto _ : state) {
    left_out = 0;
    for (std::size_t s = 0; s < sets.size(); ++s) {
      auto sheet = core::pack_sheet(sets[s].views, settings);
      if (!sheet) {
        state.SkipWithError(sheet.error().c_str());
        return;
      }
      areas[s] = double(sheet->width) * sheet->height;
      left_out += sheet->left_out.size();
      benchmark::DoNotOptimize(sheet);
    }
  }
  state.counters["mean_area"] = mean(areas);
  state.counters["left_out"] = double(left_out);
  const PeerPack& peer = peer_pack();
  if (peer.ok) state.counters["area_vs_peer"] = mean(areas) / mean(peer.areas);
}
BENCHMARK(BM_PackSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

// How packing grows with the sprite count: the first 125, 250 or 500 sprites of the first set
// in one sheet; items are sprites.
void BM_PackSheetSizes(benchmark::State& state) {
  const auto count = std::size_t(state.range(0));
  const auto& views = sprite_sets().front().views;
  const std::vector<core::SpriteInput> some(views.begin(), views.begin() + std::ptrdiff_t(count));
  const core::PackSettings settings = pack_settings();
  for (auto _ : state) {
    auto sheet = core::pack_sheet(some, settings);
    if (!sheet) {
      state.SkipWithError(sheet.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(sheet);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(count));
}
BENCHMARK(BM_PackSheetSizes)
    ->ArgName("sprites")
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer's own timing of a pass over the 20 sets (sizes only, inside node, JIT warm): each
// repetition of this benchmark reports the next of node's timed passes.
void BM_MaxrectsPackerNode(benchmark::State& state) {
  const PeerPack& peer = peer_pack();
  if (!peer.ok) {
    state.SkipWithError(peer.error.c_str());
    return;
  }
  static std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(peer.times[next++ % peer.times.size()]);
  state.counters["mean_area"] = mean(peer.areas);
  int bins = 0;
  for (int b : peer.bins) bins += b;
  state.counters["bins"] = bins;
}
BENCHMARK(BM_MaxrectsPackerNode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ----- splitting -----

constexpr std::uint32_t kSheetSide = 4096;

// 4000 sprites in 64-pixel cells: a blob of 16 to 56 pixels each, and for half of them a small
// piece two clear columns off its side, which gap 2 joins to it.
const std::vector<std::uint8_t>& split_sheet_pixels() {
  static const std::vector<std::uint8_t> px = [] {
    std::vector<std::uint8_t> out(std::size_t(kSheetSide) * kSheetSide * 4, 0);
    std::mt19937 rng(4000);
    std::uniform_int_distribution<std::uint32_t> side(16, 56);
    for (std::uint32_t n = 0; n < 4000; ++n) {
      const std::uint32_t cx = (n % 64) * 64, cy = (n / 64) * 64;
      const std::uint32_t w = side(rng), h = side(rng);
      const auto blob = core::testing::blob_sprite("", w, h, rng);
      const std::uint32_t ox = cx + rng() % (62 - w), oy = cy + rng() % (62 - h);
      std::uint32_t right = 0, top = h, low = 0;  // the blob's visible columns and rows
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
          const std::uint8_t* from = blob.pixels.data() + (std::size_t(y) * w + x) * 4;
          if (from[3] == 0) continue;
          right = std::max(right, x);
          top = std::min(top, y);
          low = y;
          std::copy_n(from, 4, out.data() + ((std::size_t(oy) + y) * kSheetSide + ox + x) * 4);
        }
      }
      // Two clear columns right of the blob's bounds, level with its middle.
      const std::uint32_t sx = ox + right + 3, sy = oy + (top + low) / 2;
      if (n % 2 == 0 && sx + 3 <= cx + 64) {
        for (std::uint32_t y = sy; y < sy + 3; ++y) {
          for (std::uint32_t x = sx; x < sx + 3; ++x) out[(std::size_t(y) * kSheetSide + x) * 4 + 3] = 255;
        }
      }
    }
    return out;
  }();
  return px;
}

// Finds the frames of a side × side sheet at a gap, counting them.
void time_split(benchmark::State& state, const std::vector<std::uint8_t>& px, std::uint32_t side, std::uint32_t gap) {
  core::SplitSettings settings;
  settings.gap = gap;
  std::size_t frames = 0;
  for (auto _ : state) {
    auto found = core::find_sheet_frames(px, side, side, settings);
    frames = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["frames"] = double(frames);
}

void BM_SplitRegions(benchmark::State& state) {
  time_split(state, split_sheet_pixels(), kSheetSide, std::uint32_t(state.range(0)));
}
BENCHMARK(BM_SplitRegions)->Arg(0)->Arg(2)->ArgName("gap")->Unit(benchmark::kMillisecond)->UseRealTime();

// How splitting grows: the sheet's top-left 1024², 2048² or whole 4096² (256, 1024 or 4000
// sprites) at gap 2; items are pixels.
void BM_SplitRegionsSizes(benchmark::State& state) {
  const auto side = std::uint32_t(state.range(0));
  const auto& sheet = split_sheet_pixels();
  std::vector<std::uint8_t> px(std::size_t(side) * side * 4);
  for (std::uint32_t y = 0; y < side; ++y)
    std::copy_n(sheet.data() + std::size_t(y) * kSheetSide * 4, std::size_t(side) * 4,
                px.data() + std::size_t(y) * side * 4);
  time_split(state, px, side, 2);
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_SplitRegionsSizes)
    ->ArgName("side")
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

constexpr const char* kScipyScript = R"PY(
import sys, time
import numpy as np
from scipy import ndimage
path, side, repetitions = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
alpha = np.fromfile(path, np.uint8).reshape(side, side, 4)[:, :, 3]
mask = alpha > 0
structure = np.ones((3, 3))
ndimage.find_objects(ndimage.label(mask, structure)[0])
times = []
for _ in range(repetitions):
    start = time.perf_counter()
    labels, count = ndimage.label(mask, structure)
    boxes = ndimage.find_objects(labels)
    times.append(time.perf_counter() - start)
print(count, *times)
)PY";

struct PeerLabel {
  std::string error;
  double objects = 0;
  std::vector<double> times;  // seconds per label plus find_objects
};

const PeerLabel& peer_label() {
  static const PeerLabel peer = [] {
    PeerLabel out;
    const fs::path dir = scratch_dir();
    const fs::path raw = dir / "sheet.rgba";
    const auto& px = split_sheet_pixels();
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size()));
    std::ofstream(dir / "label.py") << kScipyScript;
    const std::string command = "/usr/bin/python3 '" + (dir / "label.py").string() + "' '" + raw.string() + "' " +
                                std::to_string(kSheetSide) + " " + std::to_string(kPeerRepetitions) + " > '" +
                                (dir / "label.out").string() + "'";
    if (std::system(command.c_str()) != 0) {
      out.error = "scipy's ndimage.label failed (scripts/install-deps.sh installs python3-scipy)";
      return out;
    }
    std::istringstream text(read_text(dir / "label.out"));
    text >> out.objects;
    for (double t; text >> t;) out.times.push_back(t);
    if (out.times.empty()) out.error = "scipy printed no timing";
    return out;
  }();
  return peer;
}

// scipy's own timing of label plus find_objects on the ready mask, all in one Python run: each
// repetition of this benchmark reports the next timed call.
void BM_ScipyLabel(benchmark::State& state) {
  const PeerLabel& peer = peer_label();
  if (!peer.error.empty()) {
    state.SkipWithError(peer.error.c_str());
    return;
  }
  static std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(peer.times[next++ % peer.times.size()]);
  state.counters["frames"] = peer.objects;
}
BENCHMARK(BM_ScipyLabel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
