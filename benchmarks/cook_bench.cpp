// Cooking the textured million-triangle grid to .hubo beside gltfpack -c on the same file,
// and each step of the cook on its own: conversion, write and read-back, the gzip estimate
// and the preview.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/run_tool.h"
#include "benchmarks/scratch_dir.h"
#include "hubo/read.h"
#include "hubo/write.h"
#include "vantolin-core/model/cook/convert/convert.h"
#include "vantolin-core/model/cook/cook.h"
#include "vantolin-core/model/cook/preview.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/cook_grid_fixture.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

// Times the whole cook of one shared grid, gltfpack as a child process on the same grid saved to
// disk, and then single steps fed with intermediates. Grid keeps the source bytes, the parsed
// document, the conversion, the written .hubo and its read-back, so a step's benchmark can start
// from the result of the step before it. The benchmarks reach it through grid(), which hands it
// out as const.
const fs::path kNpm = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules";

// Members initialise in declaration order and each builds on earlier ones, so reordering them
// would read unbuilt values. The scratch folder comes first and is therefore destroyed last.
struct Grid {
  vantolin::bench::ScratchDir scratch{"vantolin-cook-bench"};
  fs::path dir = scratch.path();
  fs::path file = dir / "grid.glb";
  std::vector<std::uint8_t> glb = core::testing::textured_grid_glb();
  core::GltfDocument document = core::load_gltf(glb).value();
  core::HuboConversion converted = core::convert_to_hubo(document, glb, {}, 0).value();
  std::vector<std::uint8_t> hubo = hubo::write_hubo(converted.model).value();
  hubo::HuboFile read = hubo::read_hubo(hubo).value();
  Grid() {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // gltfpack opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
  }
};
// Built on the first call and kept until the program ends, so the benchmarks share one grid.
const Grid& grid() {
  static const Grid g;
  return g;
}

void BM_CookHuboGrid(benchmark::State& state) {
  std::uint64_t size = 0;
  for (auto _ : state) {
    auto cooked = core::cook_hubo(grid().glb, {}, 0);
    if (!cooked) {
      state.SkipWithError(cooked.error().c_str());
      break;
    }
    size = cooked->hubo.size();
  }
  state.counters["hubo_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_CookHuboGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GltfpackGrid(benchmark::State& state) {
  const fs::path out = grid().dir / "out.glb";
  for (auto _ : state) {
    if (!vantolin::bench::run_tool(
            {(kNpm / ".bin/gltfpack").string(), "-i", grid().file.string(), "-o", out.string(), "-c"})) {
      state.SkipWithError("gltfpack failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
  // With an error_code, file_size does not throw when a failed run has left no output.
  std::error_code ec;
  state.counters["glb_bytes"] = static_cast<double>(fs::file_size(out, ec));
}
// The work happens in a child process, whose CPU time is not charged to this one, so wall time is
// the meaningful measure.
BENCHMARK(BM_GltfpackGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps, for their shares of the whole cook.
void BM_CookStepReadAndConvert(benchmark::State& state) {
  for (auto _ : state) {
    auto document = core::load_gltf(grid().glb);
    auto converted = core::convert_to_hubo(*document, grid().glb, {}, 0);
    benchmark::DoNotOptimize(converted->model.meshes.data());
  }
}
BENCHMARK(BM_CookStepReadAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both passes: the file and the copy without rebuilt normals.
void BM_CookStepWriteAndReadTwice(benchmark::State& state) {
  // A copy, because the shared grid is const and the other benchmarks need its normal modes as
  // converted.
  hubo::HuboModel plain = grid().converted.model;
  for (auto& mesh : plain.meshes) {
    if (mesh.normal_mode == hubo::NormalMode::Rebuild) mesh.normal_mode = hubo::NormalMode::None;
  }
  for (auto _ : state) {
    // The cast gives both pointers the same const type, without which the braced list has no
    // single element type to deduce.
    for (const hubo::HuboModel* model : {&grid().converted.model, static_cast<const hubo::HuboModel*>(&plain)}) {
      auto bytes = hubo::write_hubo(*model);
      auto read = hubo::read_hubo(*bytes);
      benchmark::DoNotOptimize(read->meshes.data());
    }
  }
}
BENCHMARK(BM_CookStepWriteAndReadTwice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CookStepGzipEstimate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::gzipped_size(grid().hubo));
}
BENCHMARK(BM_CookStepGzipEstimate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CookStepPreview(benchmark::State& state) {
  for (auto _ : state) {
    // The document, read-back file and mesh sources come from the shared grid, so parsing,
    // converting and writing are not repeated here.
    auto preview = core::hubo_preview_gltf(grid().document, grid().read, grid().converted.mesh_sources);
    benchmark::DoNotOptimize(preview->data());
  }
}
BENCHMARK(BM_CookStepPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
