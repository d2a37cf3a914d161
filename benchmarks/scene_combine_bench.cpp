// Combining 20 saved bundles read from disk (50 mesh files of 1 MB, half of them shared) and
// splitting the result, beside `cp -r` of the same 20 folders.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/model/scene/combine.h"
#include "vantolin-core/model/scene/split_scene.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin::core;

// Times one full pass over twenty generated scene folders, and a plain copy of the same folders to
// compare with. Both benchmarks take their input from bundles_root, which writes the folders on
// its first call and returns the same path afterwards, so that work falls before the timed loops.
// The combine benchmark reads each folder through a FolderReader, merges the bundles in memory and
// splits the merged one again. Each benchmark has an output folder of its own, emptied at the
// start of each pass.
constexpr int kBundles = 20;
constexpr int kMeshes = 50;
constexpr std::size_t kMeshBytes = 1 << 20;

class FolderReader final : public BundleReader {
 public:
  explicit FolderReader(fs::path folder) : folder_(std::move(folder)) {}
  Result<BundleBytes> read(std::string_view path) const override {
    // Opening at the end makes tellg the file size, so the buffer is allocated once and filled by
    // a single read after the seek back.
    std::ifstream in(folder_ / std::string(path), std::ios::binary | std::ios::ate);
    if (!in) return fail("ENOENT: " + std::string(path));
    BundleBytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }

 private:
  fs::path folder_;
};

// Mesh j lands in bundle j % 20; meshes j and j + 25 hold the same bytes under the same id.
const fs::path& bundles_root() {
  // Declared before root because root's initialiser uses its path, and static so that the folders
  // outlast the first caller and serve both benchmarks.
  static const vantolin::bench::ScratchDir scratch("vantolin-bench-scene-combine");
  static const fs::path root = [] {
    const fs::path& dir = scratch.path();
    std::vector<std::string> meshes(kBundles), nodes(kBundles);
    for (int j = 0; j < kMeshes; ++j) {
      const int b = j % kBundles;
      // Mesh 30 goes to b10 with content 5, the same as mesh 5 in b5. No folder gets one file name
      // twice: b0 takes meshes 0, 20 and 40, whose contents are 0, 20 and 15.
      const int content = j % (kMeshes / 2);
      const fs::path folder = dir / ("b" + std::to_string(b));
      fs::create_directories(folder);
      const std::string id = "mesh" + std::to_string(content);
      std::vector<char> bytes(kMeshBytes, static_cast<char>(content));
      std::ofstream(folder / (id + ".qesh"), std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!meshes[b].empty()) meshes[b] += ",";
      meshes[b] += R"({"id":")" + id + R"(","file":")" + id + R"(.qesh","bounds":{"min":[0,0,0],"max":[1,1,1]}})";
      if (!nodes[b].empty()) nodes[b] += ",";
      nodes[b] += R"({"n":")" + id + R"(","mesh":")" + id + R"("})";
    }
    // The manifests wait until all meshes are placed, because a folder's entries arrive 20 apart:
    // b0 to b9 collect three each, b10 to b19 two.
    for (int b = 0; b < kBundles; ++b) {
      std::ofstream(dir / ("b" + std::to_string(b)) / "scene.json")
          << R"({"manifestVersion":9,"assets":{"meshes":[)" << meshes[b] << R"(]},"nodes":[)" << nodes[b] << "]}";
    }
    return dir;
  }();
  return root;
}

void write_files(const fs::path& folder, const SceneFiles& files) {
  // Creates missing parents as well, which the callers rely on after removing the whole target.
  fs::create_directories(folder);
  for (const auto& [name, bytes] : files) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

// Read, combined and split; with argument 1 the results are also written, as the Scenes
// workspace's pack and split would write them.
void BM_SceneCombineThenSplit(benchmark::State& state) {
  const bool write = state.range(0) != 0;
  const fs::path root = bundles_root();
  const vantolin::bench::ScratchDir scratch("vantolin-bench-scene-combine-out");
  const fs::path& target = scratch.path();
  for (auto _ : state) {
    // This runs inside the timed loop, so with argument 1 each pass after the first also pays for
    // deleting the previous output.
    fs::remove_all(target);
    std::vector<SavedBundle> inputs;
    for (int b = 0; b < kBundles; ++b) {
      FolderReader reader(root / ("b" + std::to_string(b)));
      auto read = bundle_file_list(reader, "scene.json", "b" + std::to_string(b));
      inputs.push_back(std::move(read.value().bundle));
    }
    ScenePackOptions options;
    options.side_by_side = true;
    auto combined = combine_scenes(inputs, options);
    // The packed files must be written before the split, which takes them by move.
    if (write) write_files(target / "packed", combined.value().files);
    auto parts = split_scene(SavedBundle{"packed", std::move(combined.value().files)}, {});
    if (write) {
      for (const auto& part : parts.value().parts) write_files(target / "parts" / part.name, part.files);
    }
    benchmark::DoNotOptimize(parts.value().parts.size());
  }
}
BENCHMARK(BM_SceneCombineThenSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SceneCombinePeerCpR(benchmark::State& state) {
  const fs::path root = bundles_root();
  const vantolin::bench::ScratchDir scratch("vantolin-bench-scene-combine-copy");
  const fs::path& target = scratch.path();
  for (auto _ : state) {
    fs::remove_all(target);
    // With several sources cp needs an existing directory as its target, and the line above has
    // just removed it.
    fs::create_directories(target);
    std::string command = "cp -r";
    for (int b = 0; b < kBundles; ++b) command += " " + (root / ("b" + std::to_string(b))).string();
    command += " " + target.string();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp -r failed");
  }
}
BENCHMARK(BM_SceneCombinePeerCpR)->Unit(benchmark::kMillisecond);

}  // namespace
