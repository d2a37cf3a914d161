// Benchmark of reading and writing a whole .glb, file to file, on the generated grid at three sizes
// (20,000, 180,000 and a million triangles), beside glTF-Transform reading and writing the same file
// inside one node process (the goal's pair), and beside `gltf-transform copy` as a whole process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/grid_glb.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

// The grids written once to a folder that goes when the program ends: `cells` × `cells` squares.
struct GridFile {
  vantolin::bench::ScratchDir scratch{"vantolin-gltf-write-bench"};
  fs::path dir = scratch.path();
  fs::path input = dir / "grid.glb";
  GridFile() {
    for (std::uint32_t cells : {100u, 300u, 708u}) {
      const auto glb = core::testing::grid_glb_of(cells, false);
      std::ofstream(of(cells), std::ios::binary)
          .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    }
  }
  fs::path of(std::int64_t cells) const {
    return cells == 708 ? input : dir / ("grid-" + std::to_string(cells) + ".glb");
  }
};

const GridFile& grid_file() {
  static const GridFile file;
  return file;
}

std::vector<std::uint8_t> read_all(const fs::path& path) {
  std::vector<std::uint8_t> bytes(fs::file_size(path));
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// `load_gltf` then `write_glb`. Argument files 0: in memory; 1: file to file, as the peer works
// (read the file, read the model, write the model, save the file). Argument cells: the grid's size.
void BM_ReadWriteGlb(benchmark::State& state) {
  const bool files = state.range(0) != 0;
  const fs::path input = grid_file().of(state.range(1));
  const fs::path out = grid_file().dir / "ours.glb";
  const std::vector<std::uint8_t> in_memory = files ? std::vector<std::uint8_t>() : read_all(input);
  std::size_t written = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = files ? read_all(input) : std::vector<std::uint8_t>();
    auto document = core::load_gltf(files ? bytes : in_memory);
    if (!document) {
      state.SkipWithError(document.error().c_str());
      break;
    }
    auto glb = core::write_glb(*document);
    if (!glb) {
      state.SkipWithError(glb.error().c_str());
      break;
    }
    if (files)
      std::ofstream(out, std::ios::binary)
          .write(reinterpret_cast<const char*>(glb->data()), std::streamsize(glb->size()));
    written = glb->size();
    benchmark::DoNotOptimize(glb);
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(input)) / 1e6;
  state.counters["out_MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_ReadWriteGlb)
    ->ArgNames({"files", "cells"})
    ->Args({0, 708})
    ->Args({1, 100})
    ->Args({1, 300})
    ->Args({1, 708})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The writer alone, on the document read once.
void BM_WriteGlb(benchmark::State& state) {
  static const auto document = core::load_gltf(core::testing::grid_glb(false));
  for (auto _ : state) {
    auto glb = core::write_glb(*document);
    if (!glb) state.SkipWithError(glb.error().c_str());
    benchmark::DoNotOptimize(glb);
  }
}
BENCHMARK(BM_WriteGlb)->Unit(benchmark::kMillisecond)->UseRealTime();

// glTF-Transform's reader and writer on the same file, file to file, timed inside one node process:
// its runs but the first (the JIT's warm-up), each iteration taking the next.
fs::path peer_file(std::int64_t cells) { return grid_file().dir / ("peer-in-node-" + std::to_string(cells) + ".glb"); }

void BM_GltfTransformReadWriteGlb(benchmark::State& state) {
  constexpr int kRuns = 9;
  static std::map<std::int64_t, std::vector<double>> cache;
  auto& runs = cache[state.range(0)];
  if (runs.empty()) {
    const fs::path root = VANTOLIN_SOURCE_DIR;
    const std::string command = "node '" + (root / "benchmarks/glb_gltf_transform.mjs").string() + "' '" +
                                (root / ".deps/npm").string() + "' " + std::to_string(kRuns) + " '" +
                                grid_file().of(state.range(0)).string() + "' '" + peer_file(state.range(0)).string() +
                                "'";
    if (FILE* p = popen(command.c_str(), "r")) {
      for (double s = 0; std::fscanf(p, "%lf", &s) == 1;) runs.push_back(s);
      if (pclose(p) != 0) runs.clear();
    }
    if (runs.size() != kRuns) {
      runs.clear();
      state.SkipWithError("node with @gltf-transform/core (scripts/install-deps.sh) did not run");
      return;
    }
    runs.erase(runs.begin());
  }
  std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(runs[next++ % runs.size()]);
  state.counters["out_MB"] = static_cast<double>(fs::file_size(peer_file(state.range(0)))) / 1e6;
}
BENCHMARK(BM_GltfTransformReadWriteGlb)
    ->ArgName("cells")
    ->Arg(100)
    ->Arg(300)
    ->Arg(708)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The peer on the same file as a whole process: node, glTF-Transform's reader and writer, file to file.
void BM_GltfTransformCopyGrid(benchmark::State& state) {
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const fs::path peer = grid_file().dir / "peer.glb";
  const std::string command = "'" + cli.string() + "' copy '" + grid_file().of(state.range(0)).string() + "' '" +
                              peer.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform copy failed (scripts/install-deps.sh installs it)");
      return;
    }
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(grid_file().of(state.range(0)))) / 1e6;
  state.counters["out_MB"] = static_cast<double>(fs::file_size(peer)) / 1e6;
}
BENCHMARK(BM_GltfTransformCopyGrid)
    ->ArgName("cells")
    ->Arg(100)
    ->Arg(300)
    ->Arg(708)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
