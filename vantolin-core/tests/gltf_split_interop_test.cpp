// Split parts written as GLB files against independent readers: the Khronos glTF validator
// finds no errors, and Blender places every mesh object of a part where it stood in the
// whole model (world bounding boxes).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/combine/split.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-core/tests/gltf_parts_fixture.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::expect_valid_glb_files;
using testing::write_glb_file;

// Per file, the world bounding box (min x y z, max x y z) of every mesh object by name.
constexpr std::string_view kBlenderScript = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
from mathutils import Vector
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    bpy.context.view_layer.update()
    depsgraph = bpy.context.evaluated_depsgraph_get()
    boxes = {}
    for o in bpy.data.objects:
        if o.type != 'MESH':
            continue
        e = o.evaluated_get(depsgraph)
        corners = [e.matrix_world @ Vector(c) for c in e.bound_box]
        boxes[o.name] = [min(c[i] for c in corners) for i in range(3)] + [max(c[i] for c in corners) for i in range(3)]
    report.append(boxes)
json.dump(report, open(args[0], 'w'))
)";

struct Model {
  std::string name;
  GltfDocument document;
};

// Each call builds the documents afresh. The name becomes part of the file names, so two models
// with the same name would overwrite each other's files.
std::vector<Model> models() {
  return {{"two-top-nodes", testing::two_top_nodes()},
          {"held", testing::held_parts()},
          {"skinned", testing::skinned_elsewhere()},
          {"animated", testing::animated_parts()}};
}

TEST(GltfSplitInterop, PartsValidate) {
  const fs::path dir = testing::scratch_dir("gltf-split-validate");
  std::vector<fs::path> files;
  for (const Model& model : models()) {
    // The whole model is validated along with its parts, so a fault already present in the source
    // shows up under its own file name.
    files.push_back(write_glb_file(dir / (model.name + ".glb"), model.document));
    for (bool reset : {false, true}) {
      auto parts = split_gltf_parts(model.document, {.reset_transform = reset});
      ASSERT_TRUE(parts.ok()) << model.name << ": " << parts.error();
      for (std::size_t k = 0; k < parts->size(); ++k) {
        // The "-reset-" and "-part-" infixes keep the two runs over a model from writing to the
        // same path, which would leave just the later one to be validated.
        files.push_back(write_glb_file(dir / (model.name + (reset ? "-reset-" : "-part-") + std::to_string(k) + ".glb"),
                                       (*parts)[k].document));
      }
    }
  }
  // The files are gathered first and checked together after the loops.
  expect_valid_glb_files(files, "gltf_split_validate");
}

using Boxes = std::map<std::string, std::vector<double>>;

// Works in two passes around a single Blender run. The first writes the files and notes which
// belong together by their index in files, and the second compares the boxes reported for those
// indices.
TEST(GltfSplitInterop, BlenderPlacesEveryPartWhereItStood) {
  const fs::path dir = testing::scratch_dir("gltf-split-blender");
  std::vector<fs::path> files;
  struct Expect {
    std::size_t whole;  // the file index of the whole model
    std::vector<std::size_t> parts;
  };
  std::vector<Expect> expects;
  for (const Model& model : models()) {
    // The index is taken before the push, so it is the place the whole model is about to get.
    Expect e{files.size(), {}};
    files.push_back(write_glb_file(dir / (model.name + ".glb"), model.document));
    auto parts = split_gltf_parts(model.document, {});
    ASSERT_TRUE(parts.ok()) << model.name << ": " << parts.error();
    for (std::size_t k = 0; k < parts->size(); ++k) {
      e.parts.push_back(files.size());
      files.push_back(write_glb_file(dir / (model.name + "-part-" + std::to_string(k) + ".glb"), (*parts)[k].document));
    }
    expects.push_back(e);
  }
  // The script appends one entry per path in the order given, so entry i of the report belongs to
  // files[i].
  const auto reports = testing::blender_report(dir, kBlenderScript, files);
  ASSERT_TRUE(reports);
  std::vector<Boxes> boxes;
  for (const JsonValue& file : *reports) {
    Boxes b;
    for (const JsonMember& member : *file.if_object()) {
      // The map creates an empty vector at the first number of a name, and the following ones are
      // appended in order: three minima, then three maxima.
      for (const JsonValue& x : *member.value.if_array()) b[member.key.text].push_back(*x.if_number());
    }
    boxes.push_back(std::move(b));
  }

  for (const Expect& e : expects) {
    const Boxes& whole = boxes[e.whole];
    // With fewer than two mesh objects there would be nothing to separate, and the comparisons
    // below would prove little.
    EXPECT_GE(whole.size(), 2u) << files[e.whole];
    // Names are collected over all the parts of a model, so an object may appear in more than one
    // part.
    std::set<std::string> seen;
    for (std::size_t part : e.parts) {
      for (const auto& [name, box] : boxes[part]) {
        seen.insert(name);
        // Names can be matched between files because the script starts from an empty scene for
        // each import, so Blender has no earlier object of that name that would make it add a
        // suffix.
        const auto it = whole.find(name);
        ASSERT_NE(it, whole.end()) << files[part] << " has " << name;
        ASSERT_EQ(box.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
          // The tolerance is absolute per coordinate and allows for rounding, since the same box
          // is reached through a different file.
          EXPECT_NEAR(box[i], it->second[i], 1e-5) << files[part] << " " << name << " " << i;
        }
      }
    }
    // The loop above shows that a part has nothing foreign or displaced. This one covers the other
    // direction, that no mesh object of the whole model was lost in the split.
    for (const auto& [name, box] : whole) EXPECT_TRUE(seen.count(name)) << files[e.whole] << ": no part has " << name;
  }
}

}  // namespace
}  // namespace vantolin::core
