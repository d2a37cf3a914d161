// A Models workspace with an inline models worker and Images, holding models made in code whose
// UVs are read as the worker reads them, for the UV store's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/uv_store.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/draw_fixture.h"

namespace vantolin::ui::testing {

// Three quads, each an island: two with material "Paint" (base colour: a 16 × 16 texture) at
// u 0.125–0.375, v 0.125–0.375 and u 0.625–0.875, v 0.5–0.875 (glTF's v), and one without a
// material at u 0.5–0.5625, v 0.0625–0.125.
inline std::vector<std::uint8_t> islands_glb(std::uint32_t texture = 16) {
  // Each primitive gets its own three arrays, so the textured and bare quads share no vertices and
  // both index from zero.
  std::vector<double> positions, uvs, indices, bare_positions, bare_uvs, bare_indices;
  auto quad = [](std::vector<double>& p, std::vector<double>& t, std::vector<double>& i, double u0, double v0,
                 double u1, double v1) {
    // Read before the insert, this is the number of vertices already present, three doubles each.
    // For the second Paint quad p holds 12 values, so base is 4 and its triangles use vertices 4
    // to 7.
    const double base = double(p.size() / 3);
    p.insert(p.end(), {u0, v0, 0, u1, v0, 0, u1, v1, 0, u0, v1, 0});
    t.insert(t.end(), {u0, v0, u1, v0, u1, v1, u0, v1});
    i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  quad(positions, uvs, indices, 0.125, 0.125, 0.375, 0.375);
  quad(positions, uvs, indices, 0.625, 0.5, 0.875, 0.875);
  quad(bare_positions, bare_uvs, bare_indices, 0.5, 0.0625, 0.5625, 0.125);
  // The accessor numbers in the JSON are positions in the list at the end of this call: 0 to 2 are
  // the Paint primitive's positions, UVs and indices, 3 to 5 the bare one's. Reordering the list
  // breaks the JSON.
  core::GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"name":"Islands"}],)"
      R"("meshes":[{"name":"Islands","primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,)"
      R"("material":0},{"attributes":{"POSITION":3,"TEXCOORD_0":4},"indices":5}]}],)"
      R"("materials":[{"name":"Paint","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)"
      R"("textures":[{"source":0}]})",
      {vec3(positions), vec2(uvs), scalar_u32(indices), vec3(bare_positions), vec2(bare_uvs),
       scalar_u32(bare_indices)});
  // The JSON's texture names source 0, and this push supplies that image, so it must come before
  // the write.
  document.images.push_back(core::GltfImage{.bytes = png_image(texture, texture), .mime_type = "image/png"});
  auto glb = core::write_glb(document);
  EXPECT_TRUE(glb) << glb.error();
  // EXPECT_TRUE does not stop the function, so a failed write returns an empty vector instead of
  // dereferencing the error.
  return glb ? *glb : std::vector<std::uint8_t>{};
}

struct UvRig {
  UvRig()
      : models(ModelsRemote::run_inline(make_runner<ModelJob, ModelReply>([](ModelJob job) {
                 return run_models_job(ModelsWorkerContext{nullptr, nullptr}, std::move(job));
               })),
               nullptr) {}

  // Opens the model, lets its preview arrive and reads its UVs; its id.
  std::uint64_t open(const std::string& name, std::vector<std::uint8_t> bytes, bool read = true) {
    EXPECT_TRUE(open_model_glb(models, name, std::nullopt, std::move(bytes), images, core::codecless_codecs(), log));
    const std::uint64_t id = models.models.back().id;
    for (int i = 0; i < 3; ++i) update_models(models, 0, images, log);
    if (read) read_uvs(id);
    return id;
  }
  void read_uvs(std::uint64_t id) {
    // Marks the reading as under way, then runs the job directly and applies its reply, so the UV
    // state is settled when this returns.
    find_model(models, id)->uv = UvReading{};
    apply_model_reply(models, run_models_job({}, ReadUvsJob{find_model(models, id)->source, id}), log);
  }
  ModelEntry& model(std::uint64_t id = 1) { return *find_model(models, id); }
  // Needs a finished reading: std::get throws while the entry's uv holds anything but UvReady, as
  // it may after open with read set to false.
  UvEditState& state(std::uint64_t id = 1) { return std::get<UvReady>(model(id).uv).state; }
  core::UvMap& map(std::uint64_t id = 1) { return state(id).uv_mesh->map; }
  std::uint64_t image(std::uint64_t id = 1) { return *model(id).textures.at(0).image_id; }
  std::string key(std::uint64_t id = 1) { return std::to_string(image(id)); }
  // Looks the grid up without creating it, so at() throws if the image has no paint grid yet.
  core::PaintGrid& grid(std::uint64_t id = 1) { return models.paint.paint_grids.at(image(id)); }

  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models;
  core::MessageLog log;
  // Declared last because it is built from models and images, and members are initialised in
  // declaration order.
  ModelsUvStore store{models, images};
};

}  // namespace vantolin::ui::testing
