// Saving the 200-node scene bundle as a new bundle, untouched and with its textures re-made in
// Images (encoded again as ZORB), beside `gltf-transform copy` of the same scene as .glb.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "benchmarks/scene_scratch.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/busy.h"
#include "vantolin-ui/scenes/open.h"
#include "vantolin-ui/scenes/save.h"
#include "vantolin-ui/shell/workspaces.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

// Times writing an opened scene out as a new bundle, once as it was opened and once with its image
// group marked as changed. Both cases run through save_loop, which opens the bundle, lets the
// image work settle, and then saves repeatedly from the same app into an emptied folder. The
// counters come from the log and the workspace, and show whether textures really were replaced.
// The peer runs a command line tool on the .glb from the same scratch folder.
constexpr int kGrid = 50;  // quads a side: 5,000 triangles a mesh

using Scratch = bench::SceneScratch;

// The folder is declared first because the scene is written into it, and it lasts until the
// program ends, so all benchmarks here reuse one scene.
const Scratch& scratch() {
  static const bench::ScratchDir folder("vantolin-bench-scene-save");
  static const Scratch s = bench::write_scene_scratch(folder.path(), kGrid);
  return s;
}

void save_loop(benchmark::State& state, bool remade) {
  const Scratch& s = scratch();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  app::DesktopHost host;
  const auto codecs = std::make_shared<const codecs::CodecSet>();
  ui::App app(ui::start_with_workspaces(ui::AppStart{.codecs = codecs, .spawn_workers = false}));
  ui::open_scene(app.scenes, host, s.bundle, app.images, *codecs, app.log);
  if (!app.scenes.scene) {
    state.SkipWithError("the bundle did not open");
    return;
  }
  // Steps the app's clock from 0.1 up to at most 19.9 seconds and stops once Images is idle, so
  // image work left from opening does not spill into the timed saves. The cap keeps the loop
  // finite.
  for (int frame = 1; frame < 200 && ui::images_busy(app.images); ++frame)
    ui::update_app_state(app, host, ui::FrameInput{.now = frame * 0.1});
  // Set after the image work has settled and before the first save. The lookup with at() throws if
  // the scene has no group in Images, where operator[] would quietly add one.
  if (remade) app.images.groups.at(ui::scene_group_key(*app.scenes.scene)).changed = true;
  const fs::path target = s.root / "saved";
  std::size_t lines = 0, replaced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each save starts with no target folder and an empty log, so old files cannot pass for new
    // output and the counts below describe one save.
    fs::remove_all(target);
    app.log.clear();
    state.ResumeTiming();
    ui::save_scene(app.scenes, host, target, false, app.images, *codecs, app.log);
    state.PauseTiming();
    lines = app.log.size();
    replaced = 0;
    // Adds one per matching log line. The count rests on the wording of the save's log text, so a
    // change to that text turns the counter to 0.
    for (const auto& entry : app.log) replaced += entry.text.find(" from Images: ") != std::string::npos;
    // Looks for the file on disk, which the removal above guarantees is not a leftover from the
    // previous pass.
    if (!fs::exists(target / "scene.json")) state.SkipWithError("the save wrote no scene.json");
    state.ResumeTiming();
  }
  state.counters["log_lines"] = static_cast<double>(lines);
  state.counters["remade"] = static_cast<double>(replaced);
  state.counters["textures"] = static_cast<double>(app.scenes.texture_links.size());
  fs::remove_all(target);
}

void BM_SceneSave200NodesUntouched(benchmark::State& state) { save_loop(state, false); }
BENCHMARK(BM_SceneSave200NodesUntouched)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneSave200NodesRemadeTextures(benchmark::State& state) { save_loop(state, true); }
BENCHMARK(BM_SceneSave200NodesRemadeTextures)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: node and glTF-Transform read the same scene as .glb and write it again.
void BM_SceneSave200NodesPeerGltfTransformCopy(benchmark::State& state) {
  const Scratch& s = scratch();
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  // Passes write to the same path, inside the scratch folder.
  const fs::path out = s.root / "copy.glb";
  const std::string command =
      "'" + cli.string() + "' copy '" + s.glb.string() + "' '" + out.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform copy failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
  // Removing a file that does not exist is no error, so this also holds after a failed run.
  fs::remove(out);
}
BENCHMARK(BM_SceneSave200NodesPeerGltfTransformCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
