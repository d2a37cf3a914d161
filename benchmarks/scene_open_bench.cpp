// Opening the 200-node, 1M-triangle scene bundle in the Scenes workspace (listing, loading,
// triangulating, textures into Images) beside `gltf-transform inspect` of the same scene as .glb;
// and rebuilding the draw list of that scene and of a 10,000-node one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/scene_scratch.h"
#include "benchmarks/scratch_dir.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/scenes/draw_list.h"
#include "vantolin-ui/scenes/open.h"
#include "vantolin-ui/shell/workspaces.h"

namespace {

namespace fs = std::filesystem;
using namespace vantolin;

// Times two things on one generated scene: opening its bundle folder into a new app, and
// rebuilding the draw list from a scene already held in memory. The bundle and the .glb are
// written once per process by scratch(), which the benchmarks that read files share. The two draw
// list benchmarks differ in how they fill app.scenes.scene, from disk or by hand, and then hand
// over to draw_list_loop. A failed setup is reported through SkipWithError, and the peer is timed
// as a whole shell command.
constexpr int kGrid = 50;  // quads a side: 5,000 triangles a mesh

using Scratch = bench::SceneScratch;

// Both statics are built on the first call, the folder before the scene written into it, and the
// folder is deleted when the program ends. The cost of generating falls outside the timed loops
// because each caller asks for the scene before its loop.
const Scratch& scratch() {
  static const bench::ScratchDir folder("vantolin-bench-scene-open");
  static const Scratch s = bench::write_scene_scratch(folder.path(), kGrid);
  return s;
}

// Held by pointer so that a caller can choose when the app is destroyed, which lets the open
// benchmark keep that cost out of its time.
std::unique_ptr<ui::App> headless_app(const std::shared_ptr<const codecs::CodecSet>& codecs) {
  return std::make_unique<ui::App>(ui::start_with_workspaces(ui::AppStart{.codecs = codecs, .spawn_workers = false}));
}

void BM_SceneOpen200Nodes(benchmark::State& state) {
  const Scratch& s = scratch();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  app::DesktopHost host;
  const auto codecs = std::make_shared<const codecs::CodecSet>();
  std::size_t meshes = 0, textures = 0;
  for (auto _ : state) {
    // Each opening starts from a fresh workspace, so no queued image jobs pile up between runs.
    state.PauseTiming();
    auto app = headless_app(codecs);
    state.ResumeTiming();
    ui::open_scene(app->scenes, host, s.bundle, app->images, *codecs, app->log);
    // The outcome of an opening is read from the workspace: an empty scene means failure.
    if (!app->scenes.scene) {
      state.SkipWithError("the bundle did not open");
      break;
    }
    // The counts must be taken before app.reset() destroys the workspace; the last pass supplies
    // the counters.
    meshes = app->scenes.scene->draw_meshes.size();
    textures = app->images.entries.size();
    state.PauseTiming();
    // Freeing a million triangles and the images would otherwise count as opening time.
    app.reset();
    state.ResumeTiming();
  }
  state.counters["meshes"] = static_cast<double>(meshes);
  state.counters["images"] = static_cast<double>(textures);
}
BENCHMARK(BM_SceneOpen200Nodes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: node and glTF-Transform read the same scene as .glb and report on it.
void BM_SceneOpen200NodesPeerGltfTransformInspect(benchmark::State& state) {
  const Scratch& s = scratch();
  // No check of s.error is needed here: the .glb is written before the bundle is attempted, so the
  // peer can run when the bundle failed.
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  const std::string command = "'" + cli.string() + "' inspect '" + s.glb.string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform inspect failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
BENCHMARK(BM_SceneOpen200NodesPeerGltfTransformInspect)->Unit(benchmark::kMillisecond)->UseRealTime();

// The viewport's rebuild after an edit, with the Images resolver it passes.
void draw_list_loop(benchmark::State& state, const ui::ScenesWorkspace& scenes, const ui::ImagesWorkspace& images) {
  // Needs scenes.scene to be set, since it is dereferenced unchecked. Each pass builds a whole new
  // list and frees it inside the timed region.
  std::size_t instances = 0;
  for (auto _ : state) {
    const ui::SceneDrawList list = ui::build_scene_draw_list(
        *scenes.scene, [&](std::string_view id) { return ui::resolve_scene_texture(scenes, images, id); });
    instances = list.instances.size();
    benchmark::DoNotOptimize(list.instances.data());
  }
  // Counts the instances in the draw list, not the nodes of the manifest.
  state.counters["nodes"] = static_cast<double>(instances);
}

void BM_SceneDrawList200Nodes(benchmark::State& state) {
  const Scratch& s = scratch();
  // Opening happens once, ahead of the loop, so reading and triangulating stay out of the rebuild
  // time.
  app::DesktopHost host;
  const auto codecs = std::make_shared<const codecs::CodecSet>();
  auto app = headless_app(codecs);
  ui::open_scene(app->scenes, host, s.bundle, app->images, *codecs, app->log);
  if (!app->scenes.scene) {
    state.SkipWithError("the bundle did not open");
    return;
  }
  draw_list_loop(state, app->scenes, app->images);
}
BENCHMARK(BM_SceneDrawList200Nodes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 10,000 nodes four to a parent, 50 shared meshes of two slots, 16 materials on 8 textures.
void BM_SceneDrawList10000Nodes(benchmark::State& state) {
  constexpr std::size_t kNodes = 10000, kMeshes = 50, kMaterials = 16, kTextures = 8;
  ui::App app(ui::start_with_workspaces(ui::AppStart{.spawn_workers = false}));
  ui::OpenScene scene;
  core::SceneManifest& m = scene.bundle.document.manifest;
  for (std::size_t i = 0; i < kMaterials; ++i) {
    core::ManifestMaterial material;
    material.id = "mat" + std::to_string(i);
    material.index = i;
    material.color = core::Vec3{0.5, 0.5, 0.5};
    // Sixteen materials on eight textures pair up: mat0 and mat8 both name tex0.
    material.texture_slots = {core::TextureSlot{"diffuse", "tex" + std::to_string(i % kTextures), 0}};
    // The index entry must equal the material's position in m.materials, which holds because both
    // grow together.
    m.material_index[material.id] = i;
    m.materials.push_back(material);
  }
  for (std::size_t i = 0; i < kTextures; ++i)
    scene.draw_textures["tex" + std::to_string(i)] = ui::SceneTextureDraw{
        std::make_shared<const std::vector<std::uint8_t>>(64 * 64 * 4, 128), ui::next_draw_resource_id(), 64, 64};
  for (std::size_t i = 0; i < kMeshes; ++i) {
    core::QeshTriangleMesh mesh;
    mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Two triangles on the same three corners, wound opposite ways, one per material slot, so both
    // slots of a mesh are in use.
    mesh.indices = {0, 1, 2, 0, 2, 1};
    mesh.triangleMaterials = {0, 1};
    mesh.uvs = std::vector<float>{0, 0, 1, 0, 0, 1};
    scene.draw_meshes["mesh" + std::to_string(i)] = ui::make_scene_draw_mesh(std::move(mesh));
  }
  for (std::size_t i = 0; i < kNodes; ++i) {
    core::ManifestNode node;
    node.index = i;
    // Meshes and materials repeat with different periods: node 53 takes mesh3 with mat5 and mat6,
    // and node 15 wraps round to mat15 and mat0.
    node.mesh = "mesh" + std::to_string(i % kMeshes);
    node.mats =
        std::vector<std::string>{"mat" + std::to_string(i % kMaterials), "mat" + std::to_string((i + 1) % kMaterials)};
    node.translation = {0.1, 0.2, 0.3};
    node.rotation = {0, 0.2588190451025208, 0, 0.9659258262890683};
    if (i > 0) {
      // Nodes 1 to 4 get parent 0, nodes 5 to 8 parent 1, and node 9999 parent 2498 + 1 = 2499, a
      // tree eight levels deep. A parent's number is below its child's, so it is already in
      // m.nodes when its children list is extended.
      node.parent = (i - 1) / 4;
      m.nodes[*node.parent].children.push_back(i);
    } else {
      m.roots.push_back(0);
    }
    m.nodes.push_back(std::move(node));
  }
  // From here on m refers into a moved-from scene, so the manifest has to be complete by this
  // point.
  app.scenes.scene = std::move(scene);
  draw_list_loop(state, app.scenes, app.images);
}
BENCHMARK(BM_SceneDrawList10000Nodes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
