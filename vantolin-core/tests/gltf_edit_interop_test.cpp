// Edited models against independent readers: the Khronos glTF validator and Blender's
// importer, for WebP image edits, material factor edits, slot images, scene flattening
// and UV edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/model/gltf/edits/edit.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/scene/scene_flatten.h"
#include "vantolin-core/model/gltf/edits/slot_images.h"
#include "vantolin-core/model/gltf/edits/uvs.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "vantolin-core/tests/gltf_samples.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using testing::kNpm;
using testing::kSamples;

// A single textured box: one image, one primitive and 12 triangles, which the tests below count
// on.
const fs::path kBox = kSamples / "BoxTextured-glTF-Binary/BoxTextured.glb";
// A model with many materials, whose meshes are placed more than once in the scene.
const fs::path kEngine = kSamples / "2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

// Input: the npm folder, then one file a line. Per file: the number of errors and their codes.
constexpr std::string_view kValidateScript = R"(
import { createRequire } from 'module';
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(Boolean);
const validator = createRequire(lines.shift() + '/')('gltf-validator');
for (const file of lines) {
  const r = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), { maxIssues: 0 });
  const codes = [...new Set(r.issues.messages.filter(m => m.severity === 0).map(m => m.code))].sort().join(',');
  console.log(r.issues.numErrors + '\t' + codes);
}
)";

// Per file one JSON object: mesh objects, materials' Principled BSDF values, the image size
// each polygon shows and every loop UV; or the import error.
constexpr std::string_view kBlenderScript = R"(
import sys, json, numpy
numpy.bool = bool
import bpy
args = sys.argv[sys.argv.index('--') + 1:]
report = []
for path in args[1:]:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    try:
        bpy.ops.import_scene.gltf(filepath=path)
    except Exception as e:
        report.append({'error': str(e).splitlines()[0] if str(e) else 'import failed'})
        continue
    materials = {}
    for m in bpy.data.materials:
        if not m.node_tree: continue
        for n in m.node_tree.nodes:
            if n.type == 'BSDF_PRINCIPLED':
                materials[m.name] = {'base': list(n.inputs['Base Color'].default_value),
                                     'metallic': n.inputs['Metallic'].default_value,
                                     'roughness': n.inputs['Roughness'].default_value}
    def image_of(m):
        if not m or not m.node_tree: return 'none'
        for n in m.node_tree.nodes:
            if n.type == 'TEX_IMAGE' and n.image: return '%dx%d' % tuple(n.image.size)
        return 'none'
    polygons, uvs = {}, []
    objects = [o for o in bpy.data.objects if o.type == 'MESH']
    for o in objects:
        me = o.data
        for p in me.polygons:
            m = o.material_slots[p.material_index].material if o.material_slots else None
            key = image_of(m)
            polygons[key] = polygons.get(key, 0) + 1
        if me.uv_layers:
            for d in me.uv_layers[0].data: uvs.append([d.uv[0], d.uv[1]])
    report.append({'mesh_objects': len(objects), 'materials': materials, 'polygons': polygons, 'uvs': uvs})
with open(args[0], 'w') as f: json.dump(report, f)
)";

// A missing sample is reported but does not stop the function, since a gtest ASSERT cannot be used
// where a value is returned. The caller goes on with empty bytes.
Bytes read_sample(const fs::path& path) {
  Bytes bytes = testing::read_file(path);
  EXPECT_FALSE(bytes.empty()) << path << " is missing (scripts/install-deps.sh installs assimp-testmodels)";
  return bytes;
}

// The validator's error count per file, with the codes after a tab.
std::vector<std::string> validate(const std::string& name, const std::vector<fs::path>& files) {
  // The script takes the first line as the folder to load the validator from and treats each later
  // line as a model, so the npm folder must go in first. One line of output comes back per model,
  // in the same order; "0" and a tab with nothing behind it means no errors.
  std::string input = kNpm.string() + "\n";
  for (const auto& f : files) input += f.string() + "\n";
  auto out = testing::run_node(name, kValidateScript, input);
  // Without output from Node the list is empty, so a comparison with the expected lines fails
  // instead of passing unnoticed.
  if (!out) return {};
  return testing::split_lines(*out);
}

// Runs Blender once for all files and gives its report as JSON, with one entry per file in the
// order passed. An import that fails becomes an entry with "error", so the files after it are
// still read.
nlohmann::json blender(const std::string& name, const std::vector<fs::path>& files) {
  const fs::path dir = testing::scratch_dir(name);
  const fs::path script = dir / "report.py";
  const fs::path report = dir / "report.json";
  testing::write_text(script, std::string(kBlenderScript));
  // Factory startup keeps the user's own settings and add-ons out of the result. The exit code
  // option makes an exception in the script show as a failed command, which Blender would
  // otherwise end with 0. Blender leaves whatever follows the bare -- to the script: first the
  // report path, then the models.
  std::string command = "blender -b --factory-startup --python-exit-code 3 --python '" + script.string() + "' -- '" +
                        report.string() + "'";
  // Each path is put in single quotes, so spaces are fine but a single quote inside a path would
  // break the command.
  for (const auto& f : files) command += " '" + f.string() + "'";
  EXPECT_EQ(testing::run(command + " >'" + (dir / "blender.log").string() + "' 2>&1"), 0)
      << "Blender failed (scripts/install-deps.sh installs it); see " << dir / "blender.log";
  const Bytes text = testing::read_file(report);
  // Parsing is told not to throw. A missing or broken report gives a discarded value, which is not
  // an array, so the callers test `is_array()` before they index into it.
  return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

// Returns the full path, ready for `validate` and `blender`, which both take paths and not bytes.
fs::path write_out(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  const fs::path path = dir / name;
  testing::write_file(path, bytes);
  return path;
}

TEST(GltfEditInterop, AWebpTextureValidatesAndBackToPngBlenderImportsIt) {
  const fs::path dir = testing::scratch_dir("gltf-edit-webp");
  auto document = load_gltf(read_sample(kBox));
  ASSERT_TRUE(document.ok()) << document.error();
  ASSERT_EQ(document->images.size(), 1u);
  // A copy, since the edit below replaces the image in the document and these bytes are needed
  // again for the way back.
  const Bytes png = document->images[0].bytes;

  // A lossless WebP of the same texture, made by PIL.
  const fs::path png_path = write_out(dir, "texture.png", png);
  const fs::path webp_path = dir / "texture.webp";
  // Encoding happens in a separate Python process, so the WebP does not come from the code under
  // test. Both paths are passed as arguments and not pasted into the Python source.
  ASSERT_EQ(testing::run(std::string(testing::kPython) +
                         " -c \"import sys; from PIL import Image; "
                         "Image.open(sys.argv[1]).save(sys.argv[2], 'WEBP', lossless=True)\" '" +
                         png_path.string() + "' '" + webp_path.string() + "'"),
            0)
      << "PIL could not write WebP (scripts/install-deps.sh installs python3-pil)";
  const Bytes webp = testing::read_file(webp_path);
  ASSERT_FALSE(webp.empty());

  // `source_length` is the byte length of the image that is being replaced: the PNG's here, and
  // the WebP's in the second edit.
  const EditedImage to_webp{.bytes = webp, .mime_type = "image/webp", .image_index = 0, .source_length = png.size()};
  EXPECT_TRUE(replace_edited_images(*document, std::span(&to_webp, 1)).empty());
  // Written out before the document is edited again, so the WebP state is kept in a file of its
  // own.
  auto webp_glb = write_glb(*document);
  ASSERT_TRUE(webp_glb.ok()) << webp_glb.error();
  const fs::path with_webp = write_out(dir, "webp.glb", *webp_glb);

  // The second edit works on the same document, not on a fresh load, so it has to undo whatever
  // the first one added to the JSON.
  const EditedImage to_png{.bytes = png, .mime_type = "image/png", .image_index = 0, .source_length = webp.size()};
  EXPECT_TRUE(replace_edited_images(*document, std::span(&to_png, 1)).empty());
  auto png_glb = write_glb(*document);
  ASSERT_TRUE(png_glb.ok()) << png_glb.error();
  const fs::path with_png = write_out(dir, "png.glb", *png_glb);
  // Searches the whole JSON text, so a leftover MIME type or a WebP extension name anywhere would
  // be found.
  EXPECT_EQ(testing::json_text(document->root).find("webp"), std::string::npos);

  // Both files go through the validator, but only the PNG one is handed to Blender.
  EXPECT_EQ(validate("gltf_edit_webp_validate", {with_webp, with_png}), (std::vector<std::string>{"0\t", "0\t"}));
  const nlohmann::json report = blender("gltf-edit-webp-blender", {with_png});
  ASSERT_TRUE(report.is_array() && report.size() == 1) << report.dump();
  ASSERT_FALSE(report[0].contains("error")) << report.dump();
  // All 12 triangles must show the box's 211x211 texture. `value` gives 0 when no polygon has an
  // image of that size, so the check fails with the report printed and nothing throws.
  EXPECT_EQ(report[0]["polygons"].value("211x211", 0), 12) << report.dump();
}

TEST(GltfEditInterop, MaterialEditsReachBlenderAndLeaveTheBinChunk) {
  const fs::path dir = testing::scratch_dir("gltf-edit-materials");
  const Bytes input = read_sample(kEngine);
  auto listed = list_glb_materials(input);
  ASSERT_TRUE(listed.ok()) << listed.error();
  // Guards the direct indexing of entries 1 and 30 below. The two names are pinned as well,
  // because the edits go by index while Blender's report is keyed by name.
  ASSERT_EQ(listed->size(), 34u);
  ASSERT_EQ((*listed)[1].name, "Material_21");
  ASSERT_EQ((*listed)[30].name, "Material_19");

  // Keyed by material index. Each edit starts from the listed factors, so everything not assigned
  // here keeps the value it had in the file.
  MaterialEdits edits;
  MaterialFactors a = (*listed)[1].factors;
  // These factors are multiples of 1/8, which a 32-bit float holds exactly, so the trip through
  // JSON and Blender adds no rounding of its own.
  a.base_color = {0.25, 0.5, 0.75, 1};
  a.metallic = 0.375;
  a.roughness = 0.625;
  edits[1] = a;
  MaterialFactors b = (*listed)[30].factors;
  b.base_color = {1, 1, 1, 1};
  b.metallic = 1;
  b.roughness = 0.125;
  b.double_sided = true;
  edits[30] = b;
  auto edited = apply_glb_material_edits(input, edits);
  ASSERT_TRUE(edited.ok()) << edited.error();
  auto before = read_glb_container(input);
  auto after = read_glb_container(*edited);
  // Both containers, and then both optional BIN chunks, must be there before they are
  // dereferenced.
  ASSERT_TRUE(before.ok() && after.ok());
  ASSERT_TRUE(before->bin && after->bin);
  // With both ends given, `std::equal` also compares the lengths, so a chunk that was padded or
  // cut would fail too. Material edits may change the JSON only.
  EXPECT_TRUE(std::equal(before->bin->begin(), before->bin->end(), after->bin->begin(), after->bin->end()));
  const fs::path out = write_out(dir, "engine.glb", *edited);

  EXPECT_EQ(validate("gltf_edit_materials_validate", {out}), std::vector<std::string>{"0\t"});
  const nlohmann::json report = blender("gltf-edit-materials-blender", {out});
  ASSERT_TRUE(report.is_array() && report.size() == 1) << report.dump();
  ASSERT_FALSE(report[0].contains("error")) << report.dump();
  const std::pair<const char*, MaterialFactors> wanted[] = {{"Material_21", a}, {"Material_19", b}};
  for (const auto& [name, factors] : wanted) {
    // Looked up first, because reading a missing key from a const JSON object is undefined in
    // nlohmann::json.
    ASSERT_TRUE(report[0]["materials"].contains(name)) << report[0]["materials"].dump();
    const nlohmann::json& m = report[0]["materials"][name];
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m["base"][c].get<double>(), factors.base_color[c], 1e-6) << name;
    EXPECT_NEAR(m["metallic"].get<double>(), factors.metallic, 1e-6) << name;
    EXPECT_NEAR(m["roughness"].get<double>(), factors.roughness, 1e-6) << name;
  }
}

// One mesh of two quads sharing material "Body", which shows a 4x4 texture.
GltfDocument two_quads() {
  // Four corners per quad give 12 position numbers and 8 UV numbers for each, stored one quad
  // after the other; the slices below rely on that.
  std::vector<double> positions, uvs;
  for (int q = 0; q < 2; ++q) {
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
      // The second quad is moved by 2 along x and so spans 2 to 3, leaving a gap to the first. The
      // UVs are not moved, so both quads show the full texture.
      positions.insert(positions.end(), {static_cast<double>(x + 2 * q), static_cast<double>(y), 0.0});
      uvs.insert(uvs.end(), {static_cast<double>(x), static_cast<double>(y)});
    }
  }
  GltfDocument document = testing::document_of(R"({"asset": {"version": "2.0"},
    "scenes": [{"nodes": [0]}], "scene": 0, "nodes": [{"mesh": 0}],
    "meshes": [{"name": "Car", "primitives": [
      {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2, "material": 0},
      {"attributes": {"POSITION": 3, "TEXCOORD_0": 4}, "indices": 2, "material": 0}]}],
    "materials": [{"name": "Body", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
    "textures": [{"source": 0}]})");
  // The order of the pushes has to match the accessor numbers in the JSON: positions 0, UVs 1 and
  // indices 2 for the first quad, then positions 3 and UVs 4 for the second.
  for (int q = 0; q < 2; ++q) {
    document.accessors.push_back(
        testing::make_accessor(ElementType::Vec3, ComponentType::F32,
                               std::vector<double>(positions.begin() + 12 * q, positions.begin() + 12 * q + 12)));
    document.accessors.push_back(testing::make_accessor(
        ElementType::Vec2, ComponentType::F32, std::vector<double>(uvs.begin() + 8 * q, uvs.begin() + 8 * q + 8)));
    // One index accessor serves both quads, as each counts its own corners from 0. The indices 0,
    // 1, 2 and 0, 2, 3 split a quad into two triangles.
    if (q == 0) {
      document.accessors.push_back(testing::make_accessor(ElementType::Scalar, ComponentType::U16, {0, 1, 2, 0, 2, 3}));
    }
  }
  // Four bytes for each of the 16 pixels. The colour does not matter, since the Blender report
  // tells images apart by their size.
  const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
  document.images.push_back({.bytes = encode_texture_png(rgba, 4, 4).value(), .mime_type = "image/png"});
  return document;
}

TEST(GltfEditInterop, SlotImagesShowOnlyOnTheirPrimitivesInBlender) {
  const fs::path dir = testing::scratch_dir("gltf-edit-slots");
  // 8x2 differs from the 4x4 of the original texture, so the report shows which image a polygon
  // ended up with.
  const std::vector<std::uint8_t> rgba(8 * 2 * 4, 50);
  // A target is a mesh and a primitive: {0, 0} is the first quad, and adding {0, 1} covers both
  // users of the material.
  const SlotImage split{
      .targets = {{0, 0}}, .name = "paint", .mime_type = "image/png", .bytes = encode_texture_png(rgba, 8, 2).value()};
  SlotImage all = split;
  all.targets = {{0, 0}, {0, 1}};

  GltfDocument partly = two_quads();
  auto split_result = replace_slot_images(partly, std::span(&split, 1));
  // The second quad still needs the old texture, so the new image is appended as image 1.
  EXPECT_EQ(split_result.added, (std::vector<AddedSlotImage>{{.image = 1, .slot = 0}}));
  GltfDocument wholly = two_quads();
  auto all_result = replace_slot_images(wholly, std::span(&all, 1));
  // With every primitive of the material covered, nothing needs the old image any more. The new
  // one takes its place at index 0, and the image count stays 1.
  EXPECT_EQ(all_result.added, (std::vector<AddedSlotImage>{{.image = 0, .slot = 0}}));
  EXPECT_EQ(wholly.images.size(), 1u);

  auto partly_glb = write_glb(partly);
  auto wholly_glb = write_glb(wholly);
  ASSERT_TRUE(partly_glb.ok() && wholly_glb.ok());
  const fs::path partly_path = write_out(dir, "partly.glb", *partly_glb);
  const fs::path wholly_path = write_out(dir, "wholly.glb", *wholly_glb);
  EXPECT_EQ(validate("gltf_edit_slots_validate", {partly_path, wholly_path}), (std::vector<std::string>{"0\t", "0\t"}));

  const nlohmann::json report = blender("gltf-edit-slots-blender", {partly_path, wholly_path});
  ASSERT_TRUE(report.is_array() && report.size() == 2) << report.dump();
  ASSERT_FALSE(report[0].contains("error")) << report.dump();
  // Each quad is two triangles, so the split model shows two polygons with each image. In the
  // other model all four show the new one.
  EXPECT_EQ(report[0]["polygons"], (nlohmann::json{{"8x2", 2}, {"4x4", 2}})) << report.dump();
  // The split quad needs a material of its own, named after the old one with the slot image's name
  // in brackets.
  EXPECT_TRUE(report[0]["materials"].contains("Body (paint)")) << report.dump();
  EXPECT_EQ(report[1]["polygons"], (nlohmann::json{{"8x2", 4}})) << report.dump();
}

TEST(GltfEditInterop, FlatteningTheSamples) {
  // Loading a file without a scene works; it is the flattening that refuses it, with a message
  // meant for the user.
  auto no_scene = load_gltf(read_sample(kSamples / "TestNoRootNode/NoScene.gltf"));
  ASSERT_TRUE(no_scene.ok()) << no_scene.error();
  auto refused = flatten_gltf_scene(*no_scene);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "the file has no scene to convert");

  // The node graph of this sample refers back to itself, so the walk has to end by itself. It must
  // succeed with two nodes and not report an error.
  auto recursive = load_gltf(read_sample(kSamples / "RecursiveNodes/RecursiveNodes.gltf"));
  ASSERT_TRUE(recursive.ok()) << recursive.error();
  auto walked = flatten_gltf_scene(*recursive);
  ASSERT_TRUE(walked.ok()) << walked.error();
  EXPECT_EQ(walked->nodes.size(), 2u);

  auto engine = load_gltf(read_sample(kEngine));
  ASSERT_TRUE(engine.ok()) << engine.error();
  auto flat = flatten_gltf_scene(*engine);
  ASSERT_TRUE(flat.ok()) << flat.error();
  // Only nodes of kind Mesh are counted, to match the script, which counts Blender's objects of
  // type MESH.
  const auto meshes = std::count_if(flat->nodes.begin(), flat->nodes.end(),
                                    [](const FlatNode& node) { return node.kind == NodeKind::Mesh; });
  const nlohmann::json report = blender("gltf-edit-flatten-blender", {kEngine});
  ASSERT_TRUE(report.is_array() && report.size() == 1) << report.dump();
  // The count is held against Blender's first and then against a fixed 67, so a change on either
  // side can be told apart. The 29 meshes are fewer because several nodes can place the same mesh.
  EXPECT_EQ(meshes, report[0]["mesh_objects"].get<long>());
  EXPECT_EQ(meshes, 67);
  EXPECT_EQ(flat->meshes.size(), 29u);
  EXPECT_EQ(flat->materials.size(), 34u);
}

TEST(GltfEditInterop, EditedUvsValidateAndBlenderShowsTheEditorsCorners) {
  const fs::path dir = testing::scratch_dir("gltf-edit-uvs");
  const Bytes input = read_sample(kBox);
  auto document = load_gltf(input);
  ASSERT_TRUE(document.ok()) << document.error();
  // The UVs as they are in the file. `changed_uv_primitives` later needs them unchanged to find
  // what was edited, so the edit goes to the separate mesh built from them.
  const GlbUvs uvs = read_glb_uvs(*document);
  ASSERT_EQ(uvs.primitives.size(), 1u);
  auto mesh = uv_mesh_from_primitives(uvs.primitives);
  ASSERT_TRUE(mesh);
  // Every UV vertex moves, all its corners with it, as the editor moves them.
  std::vector<float>& corners = mesh->map.corner_uvs;
  // U and V alternate, two floats per corner. Corner UV (1, 1) becomes (0.75, 0.625). Equal inputs
  // give equal results, so corners that shared a UV vertex still share one.
  for (std::size_t c = 0; c < mesh->map.corner_count; ++c) {
    corners[2 * c] = corners[2 * c] * 0.5f + 0.25f;
    corners[2 * c + 1] = corners[2 * c + 1] * 0.5f + 0.125f;
  }
  // Compares the moved mesh with the UVs that were read; the box has one primitive, so one edit is
  // expected.
  const auto edits = changed_uv_primitives(uvs.primitives, *mesh);
  ASSERT_EQ(edits.size(), 1u);
  // Takes the original file bytes, not the loaded document, and gives back a complete new GLB.
  auto written = write_glb_uvs(input, edits, nullptr);
  ASSERT_TRUE(written.ok()) << written.error();
  const fs::path out = write_out(dir, "box.glb", *written);
  EXPECT_EQ(validate("gltf_edit_uvs_validate", {out}), std::vector<std::string>{"0\t"});

  const nlohmann::json report = blender("gltf-edit-uvs-blender", {out});
  ASSERT_TRUE(report.is_array() && report.size() == 1) << report.dump();
  ASSERT_FALSE(report[0].contains("error")) << report.dump();
  // Blender may list its loops in another order than the mesh's corners, so both sides are sorted.
  // This shows that the same UV pairs occur equally often, not which corner holds which pair. V is
  // compared as it is, without a flip, so both sides count it in the same direction.
  std::vector<std::pair<double, double>> theirs, ours;
  for (const auto& uv : report[0]["uvs"]) theirs.emplace_back(uv[0].get<double>(), uv[1].get<double>());
  for (std::size_t c = 0; c < mesh->map.corner_count; ++c) ours.emplace_back(corners[2 * c], corners[2 * c + 1]);
  std::sort(theirs.begin(), theirs.end());
  std::sort(ours.begin(), ours.end());
  // The sizes must agree before the loop, which indexes both lists with one counter.
  ASSERT_EQ(theirs.size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_NEAR(theirs[i].first, ours[i].first, 1e-6) << i;
    EXPECT_NEAR(theirs[i].second, ours[i].second, 1e-6) << i;
  }
}

}  // namespace
}  // namespace vantolin::core
