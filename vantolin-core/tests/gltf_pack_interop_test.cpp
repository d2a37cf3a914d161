// Packed models written as GLB files against independent readers: the Khronos glTF validator
// finds no errors, Blender imports them, and its world boxes of the packed models follow one
// another along X (row) or match each source (origin).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/atlas/atlas.h"
#include "vantolin-core/model/gltf/combine/combine.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/gltf_atlas_fixture.h"
#include "vantolin-core/tests/gltf_interop_runs.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using testing::expect_valid_glb_files;
using testing::json_object;
using testing::split_lines;
using testing::write_glb_file;

// Per file, at the start of the animations, the world X range of the mesh objects under each
// top object ("*": all of them).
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
    bpy.context.scene.frame_set(0)  # the models as they stand, before any animation
    bpy.context.view_layer.update()
    depsgraph = bpy.context.evaluated_depsgraph_get()
    def span(objects):
        xs = []
        for o in objects:
            if o.type == 'MESH':
                e = o.evaluated_get(depsgraph)
                xs += [(e.matrix_world @ Vector(c))[0] for c in e.bound_box]
        return [min(xs), max(xs)] if xs else []
    boxes = {'*': span(bpy.data.objects)}
    for o in bpy.data.objects:
        if o.parent is None:
            boxes[o.name] = span([o] + list(o.children_recursive))
    report.append(boxes)
json.dump(report, open(args[0], 'w'))
)";

// Lights, material variants and an animation through KHR_animation_pointer.
GltfDocument extras_model() {
  GltfDocument d = testing::animated_parts();
  JsonObject& root = d.root;
  // json_object gives an object, so the array is wrapped under a throwaway key and cloned out of
  // it.
  root.insert("extensionsUsed",
              json_object(R"({"l":["KHR_lights_punctual","KHR_materials_variants","KHR_animation_pointer"]})")
                  .get("l")
                  ->clone());
  root.insert("extensions",
              json_object(R"({"KHR_lights_punctual":{"lights":[{"type":"point","intensity":2}]},)"
                          R"("KHR_materials_variants":{"variants":[{"name":"plain"},{"name":"other"}]}})"));
  // Light 0 hangs on node 2, so the base model must have at least three nodes.
  root.get("nodes")->if_array()->at(2).if_object()->insert("extensions",
                                                           json_object(R"({"KHR_lights_punctual":{"light":0}})"));
  // The mappings send variant 1 to material 1 and variant 0 to material 0. Both are plain indices,
  // which combining has to keep in step with the material list.
  root.get("meshes")
      ->if_array()
      ->at(0)
      .get("primitives")
      ->if_array()
      ->at(0)
      .if_object()
      ->insert(
          "extensions",
          json_object(
              R"({"KHR_materials_variants":{"mappings":[{"material":1,"variants":[1]},{"material":0,"variants":[0]}]}})"));
  JsonArray& animations = *root.get("animations")->if_array();
  // The second animation is a copy of the first, cut down to one channel and one sampler.
  JsonValue pointer = animations[0].clone();
  JsonArray& channels = *pointer.get("channels")->if_array();
  // The remaining channel reads sampler 0, so the samplers can be cut to one as well.
  channels.resize(1);
  // The node number sits inside the string "/nodes/1/translation", where renumbering the ordinary
  // node fields would not reach it.
  channels[0] = json_object(
      R"({"sampler":0,"target":{"path":"pointer","extensions":{"KHR_animation_pointer":{"pointer":"/nodes/1/translation"}}}})");
  pointer.get("samplers")->if_array()->resize(1);
  animations.push_back(std::move(pointer));
  return d;
}

// The skinned model with its bone turning.
GltfDocument skinned_animated() {
  GltfDocument d = testing::skinned_elsewhere();
  // Taken before the two accessors are added, so times is the index of the first and times + 1
  // that of the second.
  const std::size_t times = d.accessors.size();
  d.accessors.push_back(testing::make_accessor(ElementType::Scalar, ComponentType::F32, {0, 1}));
  // The quaternions are in x, y, z, w order: no turn at 0 s, then sin 22.5° and cos 22.5° in z and
  // w, a turn of 45° about Z at 1 s.
  d.accessors.push_back(testing::make_accessor(ElementType::Vec4, ComponentType::F32,
                                               {0, 0, 0, 1, 0, 0, 0.3826834323650898, 0.9238795325112867}));
  d.root.insert("animations",
                json_object(R"({"a":[{"name":"bend","channels":[{"sampler":0,"target":{"node":2,"path":"rotation"}}],)"
                            R"("samplers":[{"input":)" +
                            std::to_string(times) + R"(,"output":)" + std::to_string(times + 1) + "}]}]}")
                    .get("a")
                    ->clone());
  return d;
}

// The name begins the file names, and each model's own name goes into the combined model. With
// atlas set, the materials are packed into atlases after combining.
struct Pack {
  std::string name;
  std::vector<std::pair<std::string, GltfDocument>> models;
  bool atlas = false;
};

// "copies" and "atlas" hold the same model twice under two names, so everything inside them
// clashes by name. "extras" and "skinned" put the harder features next to a second model.
std::vector<Pack> packs() {
  return {{"copies", {{"first", testing::two_top_nodes()}, {"second", testing::two_top_nodes()}}},
          {"extras", {{"extras", extras_model()}, {"boxes", testing::two_top_nodes()}}},
          {"skinned", {{"skinned", skinned_animated()}, {"held", testing::held_parts()}}},
          {"atlas", {{"three", testing::three_materials()}, {"copy", testing::three_materials()}}, true}};
}

// Fits the PNG reader to the decoder that atlas_materials takes. A failed read becomes an empty
// result.
std::optional<ChannelImage> decode(std::span<const std::uint8_t> bytes) {
  auto png = decode_png(bytes);
  if (!png) return std::nullopt;
  return ChannelImage{png->rgba, png->width, png->height};
}

// models and sources run in parallel: entry k of both is about the same model. The placement tells
// the reader of the file which rule its boxes must follow.
struct Written {
  fs::path file;
  std::vector<std::string> models;
  std::vector<fs::path> sources;  // one file per model
  Placement placement = Placement::Row;
};

// Writes each pack twice, once per placement, next to its source models. A pack that cannot be
// combined is left out, so the result can be shorter than the eight files expected.
std::vector<Written> write_packs(const fs::path& dir) {
  std::vector<Written> out;
  for (const Pack& pack : packs()) {
    for (Placement placement : {Placement::Row, Placement::Origin}) {
      Written w{.file = dir / (pack.name + (placement == Placement::Row ? "-row.glb" : "-origin.glb")),
                .placement = placement};
      std::vector<NamedModel> models;
      for (const auto& [name, document] : pack.models) {
        w.models.push_back(name);
        // The name leaves out the placement, so the second pass writes the same source to the same
        // path.
        w.sources.push_back(write_glb_file(dir / (pack.name + "-" + name + ".glb"), document));
        // combine_models takes the models over, and the second placement still needs them, hence
        // the clone.
        models.push_back({name, document.clone()});
      }
      auto combined = combine_models(std::move(models), {.placement = placement});
      // ASSERT is not possible in a function that returns a value, so the failure is recorded and
      // the loop goes on.
      EXPECT_TRUE(combined.ok());
      if (!combined.ok()) continue;
      if (pack.atlas) {
        // This changes the combined document in place, so it has to come before the file is
        // written.
        auto notes = atlas_materials(combined->document, decode, {});
        EXPECT_TRUE(notes.ok()) << (notes.ok() ? "" : notes.error());
      }
      write_glb_file(w.file, combined->document);
      out.push_back(std::move(w));
    }
  }
  return out;
}

TEST(GltfPackInterop, PacksValidate) {
  const std::vector<Written> written = write_packs(testing::scratch_dir("gltf-pack-validate"));
  // Four packs in two placements. A pack that failed to combine shows up here as a smaller count.
  ASSERT_EQ(written.size(), 8u);
  std::vector<fs::path> files;
  for (const Written& w : written) files.push_back(w.file);
  expect_valid_glb_files(files, "gltf_pack_validate");
}

TEST(GltfPackInterop, BlenderPlacesPackedModels) {
  const fs::path dir = testing::scratch_dir("gltf-pack-blender");
  const std::vector<Written> written = write_packs(dir);
  std::vector<fs::path> files;
  for (const Written& w : written) {
    // Each packed file is followed by its sources in model order. The indices further down count
    // on that.
    files.push_back(w.file);
    files.insert(files.end(), w.sources.begin(), w.sources.end());
  }
  const auto found = testing::blender_report(dir, kBlenderScript, files);
  ASSERT_TRUE(found);
  const JsonArray& reports = *found;
  // Gives the two ends of an X range, or an empty list when the name is unknown or nothing under
  // it has a mesh. Callers check for two values before they read any.
  const auto span = [&](std::size_t file, const std::string& key) {
    const JsonValue* range = reports[file].get(key);
    std::vector<double> out;
    if (range && range->if_array()) {
      for (const JsonValue& x : *range->if_array()) out.push_back(*x.if_number());
    }
    return out;
  };
  // Position of the current packed file in the report. With two models per pack the packed files
  // are at 0, 3, 6 and so on, and the sources at 1 and 2 after each.
  std::size_t at = 0;
  for (const Written& w : written) {
    SCOPED_TRACE(w.file.string());
    const std::size_t packed = at;
    // The widest source sets the gap for the whole row, so it has to be known before any position
    // is checked.
    double widest = 0;
    for (std::size_t k = 0; k < w.models.size(); ++k) {
      const auto source = span(packed + 1 + k, "*");
      ASSERT_EQ(source.size(), 2u);
      widest = std::max(widest, source[1] - source[0]);
    }
    // The row starts at X = 0.
    double cursor = 0;
    for (std::size_t k = 0; k < w.models.size(); ++k) {
      // The script lists objects without a parent by name, so this lookup also requires a top node
      // named after each model.
      const auto box = span(packed, w.models[k]), source = span(packed + 1 + k, "*");
      ASSERT_EQ(box.size(), 2u) << w.models[k];
      if (w.placement == Placement::Row) {
        EXPECT_NEAR(box[0], cursor, 1e-4) << w.models[k];
        // The row may move a model but not scale it.
        EXPECT_NEAR(box[1] - box[0], source[1] - source[0], 1e-4) << w.models[k];
        // The next model begins a tenth of the widest width further on: with two models 2 wide,
        // the first spans 0 to 2 and the second starts at 2.2. Going on from the measured edge
        // keeps small errors from adding up.
        cursor = box[1] + widest * 0.1;
      } else {
        // At the origin nothing moves, so both ends must match the source.
        EXPECT_NEAR(box[0], source[0], 1e-4) << w.models[k];
        EXPECT_NEAR(box[1], source[1], 1e-4) << w.models[k];
      }
    }
    // Steps over the packed file and its sources.
    at += 1 + w.models.size();
  }
}

// PIL reads the atlas PNGs; numpy bakes each material's source texels on its own (linear-light
// factor, straight alpha) and finds them at the region its UVs span.
constexpr std::string_view kAtlasScript = R"(
import sys, json
import numpy as np
from PIL import Image
spec = json.load(open(sys.argv[1]))
def load(path):
    return np.asarray(Image.open(path).convert('RGBA')).astype(np.float64)
def lin(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
def srgb(x):
    x = np.clip(x, 0, 1)
    return np.where(x <= 0.0031308, x * 12.92, x ** (1 / 2.4) * 1.055 - 0.055)
def bake(src, rgb, a):
    out = src.copy()
    out[..., :3] = np.floor(srgb(lin(src[..., :3] / 255) * np.array(rgb)) * 255 + 0.5)
    out[..., 3] = np.floor(src[..., 3] * a + 0.5)
    return out
for check in spec:
    atlas = load(check['atlas'])
    h, w = atlas.shape[:2]
    u0, v0, u1, v1 = check['uv']
    x, y = round(u0 * w), round(v0 * h)
    rw, rh = round((u1 - u0) * w), round((v1 - v0) * h)
    region = atlas[y:y + rh, x:x + rw]
    if 'source' in check:
        want = bake(load(check['source']), check['rgb'], check['alpha'])
    else:
        want = np.broadcast_to(np.array(check['texel'], dtype=np.float64), region.shape)
    if 'opaque' in check:
        want = want.copy(); want[..., 3] = 255
    ok = region.shape == want.shape and np.abs(region - want).max() <= 1
    print(check['what'], 'ok' if ok else 'differs %s %s' % (region.shape, want.shape))
)";

TEST(GltfPackInterop, AtlasHoldsEachMaterialsBakedTexels) {
  const fs::path dir = testing::scratch_dir("gltf-pack-atlas");
  GltfDocument d = testing::three_materials();
  // atlas_materials rewrites d, images and UVs included, so the original textures are kept in a
  // clone.
  const GltfDocument source = d.clone();
  auto notes = atlas_materials(d, decode, {});
  ASSERT_TRUE(notes.ok()) << notes.error();
  std::map<std::string, fs::path> atlases;
  // The images left in the document are the atlases, each known by its name, which the spec below
  // uses to find them.
  for (const GltfImage& image : d.images) {
    const std::string name = image.members.get("name")->if_string()->text;
    atlases[name] = dir / (name + ".png");
    testing::write_file(atlases[name], image.bytes);
  }
  // Base colour, normal, metallic-roughness and emissive.
  ASSERT_EQ(atlases.size(), 4u);
  std::vector<fs::path> sources;
  for (std::size_t i = 0; i < source.images.size(); ++i) {
    // The spec counts on this order: 0 is A's base colour, 1 A's normal map, 2 B's base colour and
    // 3 C's emissive.
    sources.push_back(dir / ("source" + std::to_string(i) + ".png"));
    testing::write_file(sources.back(), source.images[i].bytes);
  }
  // Each box's UV range, which must be its region.
  std::vector<std::string> uv;
  // Meshes 0, 1 and 2 stand for A, B and C in the checks.
  for (std::size_t mesh = 0; mesh < 3; ++mesh) {
    const JsonValue& p = d.root.get("meshes")->if_array()->at(mesh).get("primitives")->if_array()->at(0);
    const auto values =
        read_accessor_elements(d.accessors.at(std::size_t(*p.get("attributes")->get("TEXCOORD_0")->if_number())));
    // The start values lie outside 0 to 1 on the far side, so the first UV pair replaces them all.
    float u0 = 2, v0 = 2, u1 = -1, v1 = -1;
    // The values are one flat list of u and v in turn, read in pairs.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
      u0 = std::min(u0, values[i]), u1 = std::max(u1, values[i]), v0 = std::min(v0, values[i + 1]),
      v1 = std::max(v1, values[i + 1]);
    }
    // Six decimals are enough, because the script rounds each edge to a whole texel.
    uv.push_back("[" + std::to_string(u0) + "," + std::to_string(v0) + "," + std::to_string(u1) + "," +
                 std::to_string(v1) + "]");
  }
  const auto path = [](const fs::path& p) { return "\"" + p.string() + "\""; };
  // A check with "source" expects that image with its factors baked in; one with "texel" expects a
  // single colour throughout. The factors work in linear light: a red of 255 times 0.5 becomes
  // 188, not 128. "opaque" expects full alpha whatever the source has. glTF keeps roughness in
  // green and metallic in blue, so B's [255,255,128,255] is fully rough and about half metallic.
  // [128,128,255] is a normal pointing straight out, and white leaves a colour factor unchanged.
  const std::string spec = "[{\"what\":\"A base\",\"atlas\":" + path(atlases["atlas_baseColor"]) + ",\"uv\":" + uv[0] +
                           ",\"source\":" + path(sources[0]) +
                           ",\"rgb\":[0.5,1,1],\"alpha\":1,\"opaque\":1},"
                           "{\"what\":\"A normal\",\"atlas\":" +
                           path(atlases["atlas_normal"]) + ",\"uv\":" + uv[0] + ",\"source\":" + path(sources[1]) +
                           ",\"rgb\":[1,1,1],\"alpha\":1},"
                           "{\"what\":\"B base\",\"atlas\":" +
                           path(atlases["atlas_baseColor"]) + ",\"uv\":" + uv[1] + ",\"source\":" + path(sources[2]) +
                           ",\"rgb\":[1,1,1],\"alpha\":1,\"opaque\":1},"
                           "{\"what\":\"B metallic\",\"atlas\":" +
                           path(atlases["atlas_metallicRoughness"]) + ",\"uv\":" + uv[1] +
                           ",\"texel\":[255,255,128,255]},"
                           "{\"what\":\"B flat normal\",\"atlas\":" +
                           path(atlases["atlas_normal"]) + ",\"uv\":" + uv[1] +
                           ",\"texel\":[128,128,255,255]},"
                           "{\"what\":\"C emissive\",\"atlas\":" +
                           path(atlases["atlas_emissive"]) + ",\"uv\":" + uv[2] + ",\"source\":" + path(sources[3]) +
                           ",\"rgb\":[1,0.5,0],\"alpha\":1,\"opaque\":1},"
                           "{\"what\":\"C white base\",\"atlas\":" +
                           path(atlases["atlas_baseColor"]) + ",\"uv\":" + uv[2] + ",\"texel\":[255,255,255,255]}]";
  const auto output = testing::run_debian_python("gltf_pack_atlas", kAtlasScript, spec);
  ASSERT_TRUE(output) << "Debian's python3 with PIL and numpy comes with scripts/install-deps.sh";
  const auto lines = split_lines(*output);
  // One line per check, so a script that stops halfway is noticed.
  ASSERT_EQ(lines.size(), 7u) << *output;
  // A failed check ends with the two shapes instead. The script lets each channel be off by 1 for
  // rounding.
  for (const std::string& line : lines) EXPECT_EQ(line.substr(line.size() - 3), " ok") << line;
}

}  // namespace
}  // namespace vantolin::core
