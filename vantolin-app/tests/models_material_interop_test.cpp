// Edited material values against independent tools: the optimised file of a model with three
// materials validates and Blender reads the edited factors, while the preview stays the file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vantolin-core/image/encode/codecless_decoder.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-ui/images/worker.h"
#include "vantolin-ui/models/material_values.h"
#include "vantolin-ui/models/open.h"
#include "vantolin-ui/models/update.h"
#include "vantolin-ui/models/worker.h"
#include "vantolin-ui/tests/draw_fixture.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;

// Three squares side by side, one material each.
std::vector<std::uint8_t> three_material_glb() {
  std::vector<double> positions;
  // Four corners for each square, counter-clockwise from the lower left. The first spans x from 0
  // to 1 and the next starts at 2, which leaves a gap of 1 and gives 12 vertices in all.
  for (double x : {0.0, 2.0, 4.0}) positions.insert(positions.end(), {x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0});
  std::string primitives;
  for (int i = 0; i < 3; ++i) {
    if (i) primitives += ',';
    // Accessor 0 holds the positions shared by the three primitives, so the indices of primitive i
    // are accessor i + 1.
    primitives += R"({"attributes":{"POSITION":0},"indices":)" + std::to_string(i + 1) + R"(,"material":)" +
                  std::to_string(i) + "}";
  }
  std::vector<core::Accessor> accessors{testing::vec3(positions)};
  // The first vertex of each square. For 4 the indices are 4, 5, 6 and 4, 6, 7: two triangles
  // sharing a diagonal. The accessors must be added in this order to match the numbers in the
  // JSON.
  for (double first : {0.0, 4.0, 8.0})
    accessors.push_back(testing::scalar_u32({first, first + 1, first + 2, first, first + 2, first + 3}));
  // The materials leave out different keys on purpose of the checks below: glTF then gives white
  // as base colour, 1 for metallic and roughness, and no emission.
  core::GltfDocument document = testing::document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      R"("meshes":[{"primitives":[)" +
          primitives +
          R"(]}],"materials":[)"
          R"({"name":"Wood","pbrMetallicRoughness":{"baseColorFactor":[0.8,0.6,0.4,1],"metallicFactor":0}},)"
          R"({"name":"Steel","pbrMetallicRoughness":{"metallicFactor":0.2,"roughnessFactor":0.3}},)"
          R"({"name":"Glass"}]})",
      std::move(accessors));
  auto glb = core::write_glb(document);
  // A non-fatal check, because gtest's fatal ones need a function returning void. On failure the
  // caller gets an empty vector.
  EXPECT_TRUE(glb) << glb.error();
  return glb ? *glb : std::vector<std::uint8_t>{};
}

// Per file, per material name: the Principled BSDF's inputs and the material's blend settings.
constexpr std::string_view kBlenderScript = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    out = {}
    for m in bpy.data.materials:
        if not m.use_nodes: continue
        bsdf = next((n for n in m.node_tree.nodes if n.type == 'BSDF_PRINCIPLED'), None)
        if bsdf is None: continue
        out[m.name] = {
            'base': list(bsdf.inputs['Base Color'].default_value),
            'metallic': bsdf.inputs['Metallic'].default_value,
            'roughness': bsdf.inputs['Roughness'].default_value,
            'emission': list(bsdf.inputs['Emission'].default_value)[:3],
            'alpha': bsdf.inputs['Alpha'].default_value,
            'blend': m.blend_method,
            'backface': m.use_backface_culling,
        }
    report.append(out)
json.dump(report, open(args[0], 'w'))
)";

// What Blender should report for one material. Alpha has its own field because the importer puts
// it on a separate shader input and not in the base colour. The backface flag is the reverse of
// double_sided: a single-sided material has culling on.
struct Expected {
  const char* name;
  std::array<double, 4> base;
  double metallic;
  double roughness;
  std::array<double, 3> emission;
  const char* blend;
  bool backface;
  double alpha;
};

// A missing key or a value that is not a number gives -1, which no expected factor equals, so the
// comparison fails instead of crashing.
double number(const core::JsonObject& o, const char* key) {
  const core::JsonValue* v = o.get(key);
  return v && v->if_number() ? *v->if_number() : -1.0;
}

// A missing key gives an empty list, which the caller's size checks catch before indexing; an
// element that is not a number becomes -1.
std::vector<double> numbers(const core::JsonObject& o, const char* key) {
  std::vector<double> values;
  if (const core::JsonValue* v = o.get(key); v && v->if_array())
    for (const core::JsonValue& e : *v->if_array()) values.push_back(e.if_number() ? *e.if_number() : -1.0);
  return values;
}

TEST(ModelsMaterialInterop, EditedFactorsReachTheOptimisedFile) {
  const fs::path dir = core::testing::scratch_dir("models-materials");
  ImagesWorkspace images{PipelineRemote::run_inline(pipeline_runner(nullptr, [] { return 0.0; }))};
  ModelsWorkspace models(ModelsRemote::run_inline(models_runner(ModelsWorkerContext{nullptr, nullptr})), nullptr);
  core::MessageLog log;
  const std::vector<std::uint8_t> file = three_material_glb();
  ASSERT_TRUE(open_model_glb(models, "three.glb", std::nullopt, file, images, core::codecless_codecs(), log));
  double now = 0;
  // Ten updates 0.3 s apart, 3 simulated seconds, with the clock carried on between calls. The
  // test needs it once after opening and once after the edits, to let the resulting jobs finish.
  const auto settle = [&] {
    for (int i = 0; i < 10; ++i) update_models(models, now += 0.3, images, log);
  };
  settle();
  const std::uint64_t id = models.models.at(0).id;
  ASSERT_EQ(models.models[0].materials.size(), 3u);

  // Each edit starts from the factors read from the file, so values left alone keep what the file
  // says: Steel's roughness stays 0.3.
  core::MaterialFactors wood = models.models[0].materials[0].factors;
  wood.base_color = {0.25, 0.5, 0.75, 1};
  wood.metallic = 0.125;
  wood.roughness = 0.375;
  core::MaterialFactors steel = models.models[0].materials[1].factors;
  steel.emissive = {0.5, 0.25, 0};
  steel.metallic = 1;  // the glTF default: its key goes
  steel.double_sided = true;
  core::MaterialFactors glass = models.models[0].materials[2].factors;
  glass.alpha_mode = core::MaterialAlphaMode::Blend;
  glass.base_color = {1, 1, 1, 0.5};
  ASSERT_TRUE(set_material_values(models, id, 0, wood));
  ASSERT_TRUE(set_material_values(models, id, 1, steel));
  ASSERT_TRUE(set_material_values(models, id, 2, glass));
  settle();
  // Looked up after the last settle, so it shows the finished state. The output must exist and no
  // job may still be running, or an older result could be checked.
  const ModelEntry& model = models.models[0];
  ASSERT_TRUE(model.optimized);
  EXPECT_FALSE(model.job.busy);
  EXPECT_EQ(*model.preview, file);  // Before stays the file

  const fs::path out = dir / "three.optimized.glb";
  core::testing::write_file(out, model.optimized->output);
  core::testing::expect_valid_glb_files({out}, "models-materials");

  const auto report = core::testing::blender_report(dir, kBlenderScript, {out});
  ASSERT_TRUE(report);
  const core::JsonObject* materials = (*report)[0].if_object();
  ASSERT_TRUE(materials);
  // File values, edits and glTF defaults together: Steel's metallic is 1 although its key is gone,
  // because 1 is the default, and its culling is off because it became double-sided. Glass keeps a
  // white base, and its 0.5 shows up as alpha.
  const std::vector<Expected> expected{
      {"Wood", {0.25, 0.5, 0.75, 1}, 0.125, 0.375, {0, 0, 0}, "OPAQUE", true, 1},
      {"Steel", {1, 1, 1, 1}, 1, 0.3, {0.5, 0.25, 0}, "OPAQUE", false, 1},
      {"Glass", {1, 1, 1, 1}, 1, 1, {0, 0, 0}, "BLEND", true, 0.5},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    // Looked up by name, so the order in which Blender lists the materials does not matter.
    const core::JsonValue* entry = materials->get(e.name);
    ASSERT_TRUE(entry && entry->if_object());
    const core::JsonObject& m = *entry->if_object();
    const std::vector<double> base = numbers(m, "base"), emission = numbers(m, "emission");
    ASSERT_EQ(base.size(), 4u);
    ASSERT_EQ(emission.size(), 3u);
    // The fourth base component is left out, since opacity is checked through the separate alpha
    // value. The tolerance allows for Blender storing the factors as 32-bit floats, where 0.3 is
    // not exact.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(base[k], e.base[k], 1e-6) << k;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(emission[k], e.emission[k], 1e-6) << k;
    EXPECT_NEAR(number(m, "metallic"), e.metallic, 1e-6);
    EXPECT_NEAR(number(m, "roughness"), e.roughness, 1e-6);
    EXPECT_NEAR(number(m, "alpha"), e.alpha, 1e-6);
    const core::JsonValue* blend = m.get("blend");
    // A missing or wrongly typed entry becomes an empty string, which matches neither "OPAQUE" nor
    // "BLEND".
    EXPECT_EQ(blend && blend->if_string() ? std::string(blend->if_string()->text.view()) : std::string(), e.blend);
    const core::JsonValue* backface = m.get("backface");
    EXPECT_TRUE(backface && backface->if_bool() && *backface->if_bool() == e.backface);
  }
}

}  // namespace
}  // namespace vantolin::ui
