// Opening a packed scene archive of 10,000 entries by path, beside unzip listing the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/shell/workspaces.h"

namespace vantolin {
namespace {

namespace fs = std::filesystem;

// Times how long the application takes to open a scene archive given by path, with unzip's listing
// of the same archive as the peer. The archive is built once on first use and shared by both
// benchmarks, which ask for it before their loops so that packing is not timed. The scene opener
// is replaced by a counter, so the cost of loading a scene stays out and the count proves that
// each pass reached it.
constexpr int kEntries = 10000;

// scene.json at the root and its meshes and textures in a few folders, as a bundle is packed.
const fs::path& scene_archive() {
  static const fs::path path = [] {
    // Static like the path, so the folder is not removed while the benchmarks still use the
    // archive.
    static const bench::ScratchDir folder("vantolin-bench-scene");
    const fs::path file = folder.path() / "scene.zip";
    std::vector<core::ZipEntry> entries;
    const std::vector<std::uint8_t> body = {'{', '}'};
    auto add = [&](const std::string& name) { entries.push_back(*core::ZipEntry::create(name, body, 0, 33)); };
    add("scene.json");
    // Starts at 1 because scene.json is the first of the 10,000 entries. Odd numbers are meshes
    // and even ones textures, 100 numbers to a folder index: 4321 becomes meshes/m43/4321.bin and
    // 250 becomes textures/t2/250.bin.
    for (int i = 1; i < kEntries; ++i)
      add((i % 2 ? "meshes/m" : "textures/t") + std::to_string(i / 100) + "/" + std::to_string(i) + ".bin");
    auto bytes = core::write_zip(entries);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return file;
  }();
  return path;
}

void BM_OpenPathsSceneArchive(benchmark::State& state) {
  const bench::ScratchDir scratch("vantolin-bench-open");
  app::DesktopHostOptions options;
  options.places = app::ProfilesPlaces{.exe_dir = scratch.path()};
  app::DesktopHost host(std::move(options));
  ui::App app(ui::start_with_workspaces(ui::AppStart{.spawn_workers = false}));
  int scenes = 0;
  // The count is raised before the comparison, so the opener always answers true.
  app.openers.scene = [&](ui::App&, ui::Host&, const fs::path&) { return ++scenes > 0; };
  const std::vector<fs::path> paths = {scene_archive()};
  for (auto _ : state) benchmark::DoNotOptimize(ui::open_paths(app, host, paths));  // reads and lists it anew
  // Exactly one opened scene per iteration is expected; more is an error just as fewer is.
  if (scenes != static_cast<int>(state.iterations())) state.SkipWithError("the archive's scene did not open");
}
BENCHMARK(BM_OpenPathsSceneArchive)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_UnzipListPeer(benchmark::State& state) {
  const std::string command = "unzip -Z1 '" + scene_archive().string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("unzip -Z1 failed (scripts/install-deps.sh installs unzip)");
}
BENCHMARK(BM_UnzipListPeer)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
}  // namespace vantolin
