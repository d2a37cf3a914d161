// Packing two textured 500,000-triangle models into one, opened as a new model, beside
// `gltf-transform merge` of the same two exported files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/scratch_dir.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/grid_glb.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/export.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/pack.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/fake_host.h"

namespace {

namespace core = vantolin::core;
namespace ui = vantolin::ui;
namespace fs = std::filesystem;

constexpr std::uint32_t kCells = 500;  // 2 × 500² = 500,000 triangles

// The grid with a material whose base colour is a 256 × 256 PNG of its own shade.
std::vector<std::uint8_t> textured_grid(std::uint8_t shade) {
  // `kCells` sets the grid's size. On any failure here the function returns an empty vector, so a
  // caller sees no error text, only bytes that hold no model.
  core::Result<core::GltfDocument> document = core::load_gltf(core::testing::grid_glb_of(kCells, false));
  if (!document) return {};
  std::vector<std::uint8_t> rgba;
  // Red follows x and green follows y, while blue holds the shade, so the two models' textures
  // differ in every pixel. The casts lose nothing, as x and y stop at 255.
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = 0; x < 256; ++x) rgba.insert(rgba.end(), {std::uint8_t(x), std::uint8_t(y), shade, 255});
  auto png = core::encodeRgba8(rgba, 256, 256, 6);
  if (!png.ok()) return {};
  // The JSON below names this image as source 0, which holds only while the grid brings no images
  // of its own.
  document->images.push_back(core::GltfImage{.bytes = *png, .mime_type = "image/png"});
  // The raw string is split around the shade: 40 gives the material name "Shade40".
  auto parsed =
      core::parse_json(R"({"materials":[{"name":"Shade)" + std::to_string(shade) +
                       R"(","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],"textures":[{"source":0}]})");
  if (!parsed.ok()) return {};
  for (const core::JsonMember& member : *parsed->value.if_object()) document->root.insert_key(member.key, member.value);
  // The lookups are dereferenced unchecked, so the grid must have a mesh with a primitive. Only
  // the first primitive of the first mesh gets material 0, the one added above.
  core::JsonArray& meshes = *document->root.get("meshes")->if_array();
  (*meshes[0].if_object()->get("primitives")->if_array())[0].if_object()->insert("material", core::JsonValue(0.0));
  auto glb = core::write_glb(*document);
  return glb ? *glb : std::vector<std::uint8_t>{};
}

// Holds the state both benchmarks share: two opened models and their exported files. Members are
// initialised in declaration order, so `scratch` must stay above `dir`, and it must outlive any
// use of `files`.
struct PackRig {
  ui::ImagesWorkspace images{ui::PipelineRemote::run_inline(ui::pipeline_runner(nullptr, [] { return 0.0; }))};
  ui::ModelsWorkspace models{ui::ModelsRemote::run_inline(ui::models_runner(ui::ModelsWorkerContext{nullptr, nullptr})),
                             nullptr};
  core::MessageLog log;
  vantolin::ui::testing::FakeHost host;
  vantolin::bench::ScratchDir scratch{"vantolin-models-export-bench"};
  fs::path dir = scratch.path();
  std::vector<fs::path> files;
  bool ready = false;

  PackRig() {
    const core::ImageCodecs& codecs = core::codecless_codecs();
    ui::open_model_glb(models, "a.glb", std::nullopt, textured_grid(40), images, codecs, log);
    ui::open_model_glb(models, "b.glb", std::nullopt, textured_grid(200), images, codecs, log);
    // Time is simulated: 39 updates step the clock from 0.1 to 3.9 without waiting, images before
    // models in each step.
    for (int frame = 1; frame < 40; ++frame) {
      images.update(frame * 0.1, nullptr, host, log);
      ui::update_models(models, frame * 0.1, images, log);
    }
    for (const ui::ModelEntry& model : models.models) {
      // Leaving early keeps `ready` false, which both benchmarks test before they touch the models
      // or files.
      if (!model.optimized) return;
      auto exported = ui::export_model_glb(models, model, images, codecs, [](std::string) {});
      if (!exported) return;
      // The file takes the model's name, so the two names must differ or the second export would
      // overwrite the first.
      files.push_back(dir / model.name);
      // The temporary stream closes at the end of the statement, so the file is complete before
      // another process reads it.
      std::ofstream(files.back(), std::ios::binary)
          .write(reinterpret_cast<const char*>(exported->file_bytes.data()),
                 std::streamsize(exported->file_bytes.size()));
    }
    ready = files.size() == 2;
  }
};
PackRig& rig() {
  // Built on the first call, which both benchmarks make ahead of their timed loop, so the setup is
  // not measured.
  static PackRig r;
  return r;
}

// What the pack button runs: both models as export writes them, combined, written and opened.
void BM_ModelsPackTwoTextured(benchmark::State& state) {
  PackRig& r = rig();
  if (!r.ready) {
    state.SkipWithError("the two models did not optimise");
    return;
  }
  // Taken once for all iterations, which works because the cleanup below removes only what the
  // pack added.
  const std::vector<std::uint64_t> ids{r.models.models[0].id, r.models.models[1].id};
  for (auto _ : state) {
    auto packed = ui::pack_models(r.models, ids, "combined.glb", r.images, core::codecless_codecs(), r.log);
    if (!packed) {
      state.SkipWithError(packed.error().c_str());
      break;
    }
    // Untimed, the workspace goes back to its two models, so that each iteration packs the same
    // state. The new model is last in the list, and its images carry its id in their group: id 3
    // would give "model:3".
    state.PauseTiming();
    r.models.models.pop_back();
    std::erase_if(r.images.entries,
                  [&](const ui::ImageEntry& e) { return e.group == "model:" + std::to_string(*packed); });
    r.log.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModelsPackTwoTextured)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer, file to file: node and glTF-Transform reading both exported files, merging, writing.
void BM_GltfTransformMergeTwoTextured(benchmark::State& state) {
  PackRig& r = rig();
  if (!r.ready) {
    state.SkipWithError("the two models did not optimise");
    return;
  }
  const fs::path cli = fs::path(VANTOLIN_SOURCE_DIR) / ".deps/npm/node_modules/.bin/gltf-transform";
  // The quotes keep a path with spaces as one shell argument.
  const std::string command = "'" + cli.string() + "' merge '" + r.files[0].string() + "' '" + r.files[1].string() +
                              "' '" + (r.dir / "merged.glb").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gltf-transform merge failed (scripts/install-deps.sh installs it)");
      break;
    }
  }
}
// Wall time is what counts here, since the work runs in a child process that this process's CPU
// time leaves out.
BENCHMARK(BM_GltfTransformMergeTwoTextured)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
