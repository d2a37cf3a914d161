// Benchmarks of welding and simplification on the generated million-triangle grid, flat and wavy,
// each beside its peer: gltfpack's simplifier (the same meshoptimizer), built natively from the
// same source and as npm's WebAssembly build, and glTF-Transform's weld. Every pair goes file to file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/grid_output.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/mesh/simplify.h"
#include "vantolin-core/model/gltf/mesh/weld.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/grid_glb.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

const fs::path kNpmBin = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin";

std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  std::vector<std::uint8_t> bytes(fs::file_size(file));
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

// The grid, and its copy unwelded by glTF-Transform (three vertices a triangle), in a
// folder that goes when the program ends.
struct GridFiles {
  vantolin::bench::ScratchDir scratch{"vantolin-mesh-passes-bench"};
  fs::path dir = scratch.path();
  fs::path grid = dir / "grid.glb";
  fs::path wavy = dir / "wavy.glb";
  fs::path unwelded = dir / "unwelded.glb";
  bool have_unwelded = false;
  GridFiles() {
    const auto glb = core::testing::grid_glb(false);
    std::ofstream(grid, std::ios::binary).write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    const auto waves = core::testing::grid_glb(false, true);
    std::ofstream(wavy, std::ios::binary)
        .write(reinterpret_cast<const char*>(waves.data()), std::streamsize(waves.size()));
    const std::string command = "'" + (kNpmBin / "gltf-transform").string() + "' unweld '" + grid.string() + "' '" +
                                unwelded.string() + "' >/dev/null 2>&1";
    have_unwelded = std::system(command.c_str()) == 0;
  }
};

const GridFiles& files() {
  static const GridFiles f;
  return f;
}

void run_peer(benchmark::State& state, const std::string& command, const char* failure) {
  for (auto _ : state) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
      state.SkipWithError(failure);
      break;
    }
  }
}

const fs::path& grid_file(std::int64_t wavy) { return wavy ? files().wavy : files().grid; }

// File to file as gltfpack works: read, weld, simplify to half at error 0.01, write. Arg: 0 the
// flat grid (the simplifier's easy case), 1 the wavy one.
void BM_ReadWeldSimplifyWriteGrid(benchmark::State& state) {
  const fs::path out = files().dir / "ours.glb";
  for (auto _ : state) {
    auto document = core::load_gltf(read_bytes(grid_file(state.range(0))));
    if (!document) {
      state.SkipWithError(document.error().c_str());
      break;
    }
    auto welded = core::weld_vertices(*document);
    auto simplified = welded ? core::simplify_primitives(*document, {.ratio = 0.5, .error = 0.01}) : welded;
    auto glb = simplified ? core::write_glb(*document) : core::Result<std::vector<std::uint8_t>>(core::fail("failed"));
    if (!glb) {
      state.SkipWithError(glb.error().c_str());
      break;
    }
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb->data()), std::streamsize(glb->size()));
  }
  vantolin::bench::grid_output_counters(state, read_bytes(grid_file(state.range(0))), read_bytes(out));
}
BENCHMARK(BM_ReadWeldSimplifyWriteGrid)->ArgName("wavy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Args: wavy (as above); native 1 for the gltfpack built here from the same source, 0 for npm's.
void BM_GltfpackSimplifyGrid(benchmark::State& state) {
  const std::string tool = state.range(1) ? std::string(GLTFPACK_NATIVE) : (kNpmBin / "gltfpack").string();
  const fs::path out = files().dir / "gltfpack.glb";
  fs::remove(out);
  run_peer(
      state,
      "'" + tool + "' -i '" + grid_file(state.range(0)).string() + "' -o '" + out.string() + "' -si 0.5 -se 0.01 -noq",
      "gltfpack failed (scripts/install-deps.sh installs it)");
  vantolin::bench::grid_output_counters(state, read_bytes(grid_file(state.range(0))), vantolin::bench::file_bytes(out));
}
BENCHMARK(BM_GltfpackSimplifyGrid)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"wavy", "native"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// `weld_vertices` alone on the unwelded grid (3M vertices); the copy it works on is made
// outside the timing.
void BM_WeldUnweldedGrid(benchmark::State& state) {
  if (!files().have_unwelded) {
    state.SkipWithError("gltf-transform unweld failed (scripts/install-deps.sh installs it)");
    return;
  }
  static const auto document = core::load_gltf(read_bytes(files().unwelded));
  if (!document) {
    state.SkipWithError(document.error().c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    core::GltfDocument copy = document->clone();
    state.ResumeTiming();
    auto welded = core::weld_vertices(copy);
    if (!welded) state.SkipWithError(welded.error().c_str());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_WeldUnweldedGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer, file to file: node, glTF-Transform's reader, weld and writer.
void BM_GltfTransformWeldUnweldedGrid(benchmark::State& state) {
  run_peer(state,
           "'" + (kNpmBin / "gltf-transform").string() + "' weld '" + files().unwelded.string() + "' '" +
               (files().dir / "peer-weld.glb").string() + "'",
           "gltf-transform weld failed (scripts/install-deps.sh installs it)");
}
BENCHMARK(BM_GltfTransformWeldUnweldedGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
