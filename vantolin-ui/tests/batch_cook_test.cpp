// Batch runs to .hubo: a still and an animated model each become a .hubo file that reads back.
#include <gtest/gtest.h>

#include "hubo/read.h"
#include "vantolin-core/model/cook/cook.h"
#include "vantolin-core/model/gltf/optimize/optimize.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-ui/batch/cook_port.h"
#include "vantolin-ui/batch/batch_run.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/image_fixtures.h"

namespace vantolin::ui {
namespace {

using namespace testing;
using core::testing::document_of;
using core::testing::make_accessor;

// Builds a one-triangle model, with or without a clip. Accessor 0 holds the positions, 1 the key
// times 0 and 1, and 2 the translations (0, 0, 0) and (0, 2, 0), so the clip lifts the node by 2.
// The still model carries the last two accessors unused. If writing fails, the test is marked
// failed and empty bytes come back.
BatchBytes triangle_glb(bool animated) {
  // The text begins with a comma because it is spliced in after the meshes array, just before the
  // closing brace. An empty string leaves the JSON valid.
  const std::string animation =
      animated ? R"(,"animations":[{"name":"bob","channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],
                   "samplers":[{"input":1,"output":2}]}])"
               : "";
  auto glb = core::write_glb(document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
          "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}])" +
          animation + "}",
      {make_accessor(core::ElementType::Vec3, core::ComponentType::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0}),
       make_accessor(core::ElementType::Scalar, core::ComponentType::F32, {0, 1}),
       make_accessor(core::ElementType::Vec3, core::ComponentType::F32, {0, 0, 0, 0, 2, 0})}));
  EXPECT_TRUE(glb) << glb.error();
  return glb ? *glb : BatchBytes{};
}

// The model steps as the application gives them, the cook being the real one.
BatchModelPort model_port() {
  // Reading, optimizing and cooking use the real core functions, while the texture steps report no
  // textures. A result that reads back therefore shows the real steps fitting together.
  BatchModelPort port;
  port.inspect_glb = [](BatchByteView glb) -> std::optional<BatchGlbFacts> {
    auto document = core::load_gltf(glb);
    if (!document) return std::nullopt;
    const core::JsonValue* animations = document->root.get("animations");
    // The vertex count is fixed at 3 to match triangle_glb. A missing animations key counts as
    // none, and a present one must be an array because the result is dereferenced.
    return BatchGlbFacts{.vertices = 3, .animations = animations ? animations->if_array()->size() : 0};
  };
  port.read_model_textures = [](BatchByteView) { return std::vector<BatchModelTexture>{}; };
  port.texture_status_label = [](const BatchModelTexture&) -> std::optional<std::string> { return std::nullopt; };
  port.optimize_model = [](BatchByteView glb, const core::OptimizeSettings& settings, std::span<const BatchTextureEdit>,
                           const core::DracoCodec*) -> core::Result<BatchModelResult> {
    core::OptimizeInputs inputs;
    // The optimizer receives the cook as a function in its inputs. Its cooked_glb is handed on as
    // the intermediate, the glTF binary that a run can cook again.
    inputs.cook = core::cook_with_settings;
    auto out = core::optimize_model(glb, settings, inputs);
    if (!out) return core::fail(out.error());
    return BatchModelResult{.bytes = out->output, .intermediate = out->cooked_glb, .notes = out->notes};
  };
  // This step returns the mesh bytes untouched and adds no clip of its own, so the clip expected
  // in bob.hubo has to come through the optimizer and the cook.
  port.optimize_animation_over_mesh = [](BatchByteView mesh, BatchByteView, const core::AnimationOptimizeSettings&,
                                         const std::string&,
                                         const BatchLineSink&) { return BatchBytes(mesh.begin(), mesh.end()); };
  port.cook_hubo = batch_cook_hubo;
  return port;
}

TEST(BatchCook, StillAndAnimatedModelsBecomeHuboFilesThatReadBack) {
  FakeHost host;
  ASSERT_TRUE(host.write_file("/in/still.glb", triangle_glb(false)));
  ASSERT_TRUE(host.write_file("/in/bob.glb", triangle_glb(true)));
  auto run = BatchRun::create(host, "/in", core::Profile{}, std::string("/out"), BatchFormat::Hubo);
  ASSERT_TRUE(run) << run.error();
  LossyFakeCodecs codecs;
  const BatchModelPort port = model_port();
  const BatchCodecs batch{.images = codecs, .models = port};
  while (!run->done) run->step(host, batch);
  EXPECT_EQ(run->written, 2u) << batch_report_text(*run);
  EXPECT_EQ(run->failed, 0u) << batch_report_text(*run);
  for (const char* name : {"/out/still.hubo", "/out/bob.hubo"}) {
    auto bytes = host.read_file(name);
    ASSERT_TRUE(bytes) << name << ": " << batch_report_text(*run);
    auto read = hubo::read_hubo(*bytes);
    ASSERT_TRUE(read) << name << ": " << read.error();
    EXPECT_EQ(read->meshes.size(), 1u) << name;
  }
  // The loop above has already asserted that this file exists and reads, so both results can be
  // dereferenced here without another check.
  auto bob = hubo::read_hubo(*host.read_file("/out/bob.hubo"));
  EXPECT_EQ(bob->clips.size(), 1u);
}

// A single byte is no glTF binary. Comparing the port's error with that of a direct call using the
// same arguments shows that the text is passed on unaltered.
TEST(BatchCook, TheCookPortPassesTheCooksRefusalOn) {
  const BatchBytes not_glb{'x'};
  auto cooked = batch_cook_hubo(not_glb, {}, 0);
  ASSERT_FALSE(cooked);
  EXPECT_EQ(cooked.error(), core::cook_hubo(not_glb, {}, 0).error());
}

}  // namespace
}  // namespace vantolin::ui
