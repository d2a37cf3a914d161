// The Models viewer pair and the bake sources on frames where nothing changed, over 50 models,
// and the pair rebuilt after a slot change on the million-triangle grid.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/bake_sources.h"
#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/models/worker.h"

namespace {

namespace core = vantolin::core;
namespace ui = vantolin::ui;

// Times the viewer pair with and without a change in the models, and counts rebuilds as well as
// time. A rig holds the models and images workspaces, which the benchmarks fill by hand with
// already decoded pixels and scenes. The first benchmark builds everything once before the loop
// and then counts how often a later frame differs from that. The second changes one slot before
// each frame and checks that the new pair still uses the source mesh.
struct Rig {
  ui::ModelsWorkspace models{ui::ModelsRemote::run_inline(ui::models_runner(ui::ModelsWorkerContext{nullptr, nullptr})),
                             nullptr};
  ui::ImagesWorkspace images{ui::PipelineRemote::run_inline(ui::pipeline_runner(nullptr, [] { return 0.0; }))};

  void add_image(std::uint64_t id) {
    ui::ImageEntry image{.id = id};
    // 16 × 16 RGBA pixels make 1,024 bytes, each 128.
    image.source_pixels = std::make_shared<const std::vector<std::uint8_t>>(16 * 16 * 4, 128);
    image.size = {16, 16};
    images.entries.push_back(std::move(image));
  }
  // A model drawing `scene` whose one slot shows image `image`, its own open texture.
  void add_model(std::uint64_t id, ui::SharedDrawScene scene, ui::SharedFlatScene flat, std::uint64_t image) {
    ui::ModelEntry model;
    model.id = id;
    model.before_scene = std::move(scene);
    model.flat = std::move(flat);
    model.before_slots = {ui::PrimitiveSlot{.name = "Paint"}};
    // Before and after slots are equal, as for a model that no job has changed.
    model.after_slots = model.before_slots;
    model.slot_images["Paint"] = image;
    model.textures.push_back(ui::ModelTexture{.file_name = "t.png", .image_id = image});
    models.models.push_back(std::move(model));
  }
};

struct Grid {
  ui::SharedDrawScene scene;
  ui::SharedFlatScene flat;
};

// A failed read leaves the matching member null instead of reporting it, so callers test the
// members they need before use.
Grid grid_of(const std::vector<std::uint8_t>& glb) {
  Grid g;
  auto scene = ui::read_draw_scene(glb, nullptr);
  if (scene) g.scene = std::make_shared<const ui::DrawScene>(std::move(*scene));
  if (auto document = core::load_gltf(glb, nullptr))
    if (auto flat = core::flatten_gltf_scene(*document))
      g.flat = std::make_shared<const core::FlatScene>(std::move(*flat));
  return g;
}

// 50 small models with their textures in Images: one frame's viewer pair and bake sources.
void BM_ModelsViewUnchanged(benchmark::State& state) {
  const Grid grid = grid_of(core::testing::grid_glb_of(8, false));
  if (!grid.scene || !grid.flat) {
    state.SkipWithError("the grid did not read");
    return;
  }
  Rig rig;
  for (std::uint64_t id = 1; id <= 50; ++id) {
    rig.add_image(id);
    rig.add_model(id, grid.scene, grid.flat, id);
  }
  // This pair is kept for the whole loop as the reference for every later one; the sync below
  // likewise does its first work untimed.
  const auto first = ui::viewer_scenes(rig.models, rig.images);
  ui::sync_model_bake_sources(rig.models, rig.images);
  // The build counter is read after the first sync, so only builds made inside the loop show in
  // the difference.
  const std::uint64_t builds = ui::model_bake_geometry_builds();
  std::uint64_t rebuilt = 0;
  for (auto _ : state) {
    const auto pair = ui::viewer_scenes(rig.models, rig.images);
    ui::sync_model_bake_sources(rig.models, rig.images);
    // Adds 1 for a frame whose first scene is not the reference one; 0 at the end means the pair
    // was reused throughout.
    rebuilt += pair.first != first.first;
    benchmark::DoNotOptimize(pair);
  }
  state.counters["pairs_built"] = double(rebuilt);
  state.counters["geometries_built"] = double(ui::model_bake_geometry_builds() - builds);
}
BENCHMARK(BM_ModelsViewUnchanged)->Unit(benchmark::kMicrosecond);

// The million-triangle grid with its slot switched between two images: every frame a new pair.
void BM_ModelsViewSlotChangeGrid(benchmark::State& state) {
  const Grid grid = grid_of(core::testing::grid_glb(false));
  if (!grid.scene) {
    state.SkipWithError("the grid did not read");
    return;
  }
  Rig rig;
  rig.add_image(1);
  rig.add_image(2);
  // No flat scene is given, since this benchmark never syncs the bake sources.
  rig.add_model(1, grid.scene, nullptr, 1);
  std::uint64_t shown = 1;
  bool shared = true;
  for (auto _ : state) {
    // Alternates between the two image ids: 3 - 1 = 2, then 3 - 2 = 1.
    shown = 3 - shown;
    rig.models.models[0].slot_images["Paint"] = shown;
    const auto pair = ui::viewer_scenes(rig.models, rig.images);
    // Once a frame fails this test the flag stays false, so the counter reports 1 only if both
    // scenes of every pair kept the grid's mesh.
    shared = shared && pair.first->meshes.at(0) == grid.scene->assets.meshes.at(0) &&
             pair.second->meshes.at(0) == grid.scene->assets.meshes.at(0);
    benchmark::DoNotOptimize(pair);
  }
  state.counters["triangles"] = double(grid.scene->triangle_count);
  state.counters["meshes_shared"] = shared ? 1 : 0;
}
BENCHMARK(BM_ModelsViewSlotChangeGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
