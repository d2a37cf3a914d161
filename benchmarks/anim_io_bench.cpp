// Benchmarks of reading and writing an animation GLB (300 joints, 2,000 keys per track, on a
// 1M-triangle skinned mesh), beside `gltf-transform copy` of the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vantolin-core/model/anim/clip.h"
#include "vantolin-core/model/anim/write.h"
#include "benchmarks/sway_scratch.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

constexpr int kJoints = 300;
constexpr int kKeys = 2000;
constexpr int kColumns = 501, kRows = 1001;  // 2 × 500 × 1000 triangles

const vantolin::bench::SwayScratch& scratch() {
  static const vantolin::bench::SwayScratch s("anim-bench", kJoints, kKeys, kColumns, kRows);
  return s;
}

using vantolin::bench::read_all;

// File to file, as the peer works: read the GLB, read its clips, write them (keep mode), save.
void BM_AnimReadWriteKeep(benchmark::State& state) {
  const fs::path out = scratch().dir / "ours.glb";
  std::size_t written = 0;
  for (auto _ : state) {
    const auto bytes = read_all(scratch().input);
    auto file = core::read_clips(bytes);
    if (!file) {
      state.SkipWithError(file.error().c_str());
      break;
    }
    std::vector<core::ClipToWrite> clips;
    for (core::AnimClip& clip : file->clips) {
      clips.push_back(core::ClipToWrite{clip.name, std::move(clip.channels), std::move(clip.source)});
    }
    auto glb = core::write_animation_glb(*file, clips, false);
    if (!glb) {
      state.SkipWithError(glb.error().c_str());
      break;
    }
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb->data()), std::streamsize(glb->size()));
    written = glb->size();
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(scratch().input)) / 1e6;
  state.counters["out_MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_AnimReadWriteKeep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer on the same file: node, glTF-Transform's reader and writer, file to file.
void BM_GltfTransformCopy(benchmark::State& state) {
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const std::string command = std::string("'") + cli.string() + "' copy '" + scratch().input.string() + "' '" +
                              (scratch().dir / "peer.glb").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform copy failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_GltfTransformCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
