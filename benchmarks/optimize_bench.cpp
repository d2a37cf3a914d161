// Benchmarks of the model path beside its peers: optimize_model decimating the grid (beside
// gltfpack in mesh_passes_bench), re-normalling it beside glTF-Transform's normals(), and the
// in-place image patch beside one copy of the file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/tests/grid_glb.h"

namespace {

namespace core = vantolin::core;
namespace fs = std::filesystem;

// Times model optimisation and image patching, each against a peer or a plain baseline. The
// file-to-file runs share one generated grid in a scratch folder and include reading and writing
// in the measured time, because the node process they are compared with does both too. The size
// series works from memory instead, so its growth reflects the optimiser and not the disk. The
// patch and copy benchmarks share one synthetic GLB that is built on first use.
const fs::path kNpm = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules";

std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  // The buffer must have its full size before the read, which fills it in place and does not grow
  // it.
  std::vector<std::uint8_t> bytes(fs::file_size(file));
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}
void write_bytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be read by another process straight after.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// glTF-Transform's normals({overwrite: true}), file to file.
constexpr std::string_view kNormalsScript = R"(
import { createRequire } from 'module';
const req = createRequire(process.argv[2] + '/');
const { NodeIO } = req('@gltf-transform/core');
const { normals } = req('@gltf-transform/functions');
const io = new NodeIO();
const doc = await io.read(process.argv[3]);
await doc.transform(normals({ overwrite: true }));
await io.write(process.argv[4], doc);
)";

// Members are initialised in declaration order: the scratch folder has to exist before the paths
// derived from it, and the constructor body then fills the files.
struct Files {
  vantolin::bench::ScratchDir scratch{"vantolin-optimize-bench"};
  fs::path dir = scratch.path();
  fs::path grid = dir / "grid.glb";
  fs::path script = dir / "normals.mjs";
  Files() {
    write_bytes(grid, core::testing::grid_glb(false));
    std::ofstream(script) << kNormalsScript;
  }
};
const Files& files() {
  static const Files f;
  return f;
}

// Shared loop of the file-to-file benchmarks; only the settings differ between them. The source is
// read anew in each pass because its bytes are handed over to the optimiser, and a failure ends
// the loop with the optimiser's own message.
void optimize_file(benchmark::State& state, const core::OptimizeSettings& settings) {
  const fs::path out = files().dir / "ours.glb";
  for (auto _ : state) {
    auto result = core::optimize_model(read_bytes(files().grid), settings, {});
    if (!result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    write_bytes(out, result->output);
  }
}

void BM_OptimizeDecimateGrid(benchmark::State& state) {
  core::OptimizeSettings settings;
  settings.decimate = true;
  optimize_file(state, settings);
}
BENCHMARK(BM_OptimizeDecimateGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// How simplification grows: the wavy grid of 177², 354² and 708² cells (62,658 to 1,002,528
// triangles) decimated from bytes in memory to bytes; items are source triangles.
void BM_OptimizeDecimateGridSizes(benchmark::State& state) {
  const auto cells = std::uint32_t(state.range(0));
  const std::vector<std::uint8_t> glb = core::testing::grid_glb_of(cells, false, true);
  core::OptimizeSettings settings;
  settings.decimate = true;
  for (auto _ : state) {
    auto result = core::optimize_model(glb, settings, {});
    if (!result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(result->output.data());
  }
  // Two triangles per cell: 177 cells a side give 2 × 177 × 177 = 62,658 items per iteration. The
  // 64-bit factors keep the product from wrapping in 32 bits.
  state.SetItemsProcessed(state.iterations() * 2 * std::int64_t(cells) * cells);
}
BENCHMARK(BM_OptimizeDecimateGridSizes)
    ->ArgName("cells")
    ->Arg(177)
    ->Arg(354)
    ->Arg(708)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Read, normals by method (0 smooth, 1 flat, 2 smart), write.
void BM_OptimizeNormalsGrid(benchmark::State& state) {
  core::OptimizeSettings settings;
  settings.normals.enabled = true;
  // The benchmark argument is cast straight to the enum, so the registered values 0, 1 and 2 must
  // follow its numbering.
  settings.normals.method = static_cast<core::NormalMethod>(state.range(0));
  optimize_file(state, settings);
}
BENCHMARK(BM_OptimizeNormalsGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GltfTransformNormalsGrid(benchmark::State& state) {
  // The argument order is what the script reads: argv[2] is the package folder that its require
  // starts from, argv[3] the input and argv[4] the output.
  const std::string command = "node '" + files().script.string() + "' '" + kNpm.string() + "' '" +
                              files().grid.string() + "' '" + (files().dir / "peer.glb").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("node or glTF-Transform failed (scripts/install-deps.sh installs them)");
      break;
    }
  }
}
BENCHMARK(BM_GltfTransformNormalsGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 60 MB GLB whose 16 MB image sits before 44 MB of other data.
const std::vector<std::uint8_t>& big_glb() {
  static const std::vector<std::uint8_t> glb = [] {
    // Shifting by 20 makes these MiB: 16,777,216 image bytes and 46,137,344 others, 62,914,560 in
    // all.
    const std::size_t image = 16u << 20, rest = 44u << 20;
    // Two views cover the buffer without a gap. The first is the image at offset 0, the second
    // starts where it ends, so a change in the image's length concerns everything behind it.
    const std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(image + rest) +
                             R"(}],"bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(image) +
                             R"(},{"buffer":0,"byteOffset":)" + std::to_string(image) + R"(,"byteLength":)" +
                             std::to_string(rest) + R"(}],"images":[{"bufferView":0,"mimeType":"image/png"}]})";
    // Every byte is 3, so the image is a PNG by its declared type only; nothing here can decode
    // it.
    std::vector<std::uint8_t> bin(image + rest, 3);
    return core::pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), bin).value();
  }();
  return glb;
}

void BM_PatchGlbImage(benchmark::State& state) {
  // The new image is 1,000 bytes longer than the old one and so cannot fit in its byte range.
  // source_length has to match the 16 MiB view that big_glb declares for image 0.
  const std::vector<core::EditedImage> edits = {{.bytes = std::vector<std::uint8_t>((16u << 20) + 1000, 9),
                                                 .mime_type = "image/png",
                                                 .image_index = 0,
                                                 .source_length = 16u << 20}};
  for (auto _ : state) {
    auto patched = core::patch_glb_images(big_glb(), edits);
    if (!patched) {
      state.SkipWithError("declined");
      break;
    }
    benchmark::DoNotOptimize(patched->glb.data());
  }
}
BENCHMARK(BM_PatchGlbImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: one copy of the same file.
void BM_CopyGlb(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(big_glb());
    // Marks the copy as used, so the compiler cannot drop it.
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyGlb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
