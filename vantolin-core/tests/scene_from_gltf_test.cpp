/*
 * Builds flattened scenes by hand, turns them into bundles and checks the file list, the text of
 * scene.json, the counts, the warnings and the refusals. The helpers make one mesh, node or
 * material each, and convert() runs the conversion with fixed version and time strings. Most
 * checks search scene.json for exact pieces of text, so key order and number formatting are part
 * of what is tested. Meshes, materials, images and parent nodes refer to one another by index, so
 * the order in which a test fills its lists decides what its expected text must say.
 */
#include "vantolin-core/model/scene_gltf/from_gltf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vantolin-core/model/scene/manifest.h"
#include "zorb/zorb.h"

namespace vantolin::core {
namespace {

std::vector<std::uint8_t> tiny_zorb() {
  const std::vector<std::uint8_t> indices{0, 0, 0, 0};
  const std::vector<std::uint8_t> palette{200, 10, 10, 255};
  return zorb::encodeZorb(indices, palette, 2, 2, std::nullopt).value();
}

// One triangle per material, each 1 further along Z, so primitives share no corner: two materials
// give vertexCount 6 and triCount 2.
FlatMesh triangle_mesh(std::string name, std::vector<std::optional<std::uint64_t>> materials = {std::nullopt}) {
  FlatMesh mesh{std::move(name), {}};
  float z = 0;
  for (const auto& material : materials) {
    FlatPrimitive p;
    p.material = material;
    p.positions = {0, 0, z, 1, 0, z, 0, 1, z};
    p.indices = {0, 1, 2};
    mesh.primitives.push_back(std::move(p));
    z += 1;
  }
  return mesh;
}

FlatNode mesh_node(std::uint64_t mesh, std::string name = "n", std::optional<std::uint64_t> parent = std::nullopt) {
  FlatNode node;
  node.kind = NodeKind::Mesh;
  node.mesh = mesh;
  node.name = std::move(name);
  node.parent = parent;
  return node;
}

// The defaults, fully rough and not metallic, give no specular colour and no warning, so a test
// sees only what it sets itself.
FlatMaterial material(std::string name, double roughness = 1, double metallic = 0) {
  FlatMaterial m;
  m.name = std::move(name);
  m.roughness_factor = roughness;
  m.metallic_factor = metallic;
  return m;
}

// Checks that the manifest comes last, which the other tests rely on as well.
std::string scene_json(const GltfBundle& bundle) {
  const auto& last = bundle.files.back();
  EXPECT_EQ(last.first, "scene.json");
  return std::string(last.second.begin(), last.second.end());
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

Result<GltfBundle> convert(const FlatScene& scene, std::string_view name = "Forest Hut",
                           const std::map<std::uint64_t, GltfTextureFile>& textures = {}) {
  return bundle_from_gltf(scene, name, textures, "3.10.0", "now");
}

TEST(BundleFromGltf, IdsOfMeshesMaterialsAndTextures) {
  FlatScene scene;
  // Names are lowered and cleaned to ids: "Rock" and "rock" collide and the second gets _2, "!!!"
  // leaves nothing and takes the scene's name plus _mesh, and "mat rock" takes an id that a
  // material would want.
  scene.meshes = {triangle_mesh("Rock", {0}), triangle_mesh("rock", {1, 2}), triangle_mesh("!!!", {3}),
                  triangle_mesh("mat rock", {4})};
  scene.materials = {material("Bark"), material("Bark2"), material(""), material("Rock"), material("Rock")};
  scene.materials[0].base_color_image = 0;
  scene.materials[1].base_color_image = 3;
  scene.materials[2].base_color_image = 0;  // the same image twice is written once
  for (std::uint64_t m = 0; m < 4; ++m) scene.nodes.push_back(mesh_node(m));
  // Only the last extension is dropped, so "bark.diffuse.png" becomes tex_bark_diffuse. ".png" has
  // nothing left and is named after image 3.
  const std::map<std::uint64_t, GltfTextureFile> textures = {
      {0, {"bark.diffuse.png", tiny_zorb()}},
      {3, {".png", tiny_zorb()}},
      {9, {"unused.png", {1, 2, 3}}}};  // never needed, so never decoded
  auto bundle = convert(scene, "Forest Hut", textures);
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  std::vector<std::string> names;
  for (const auto& [name, bytes] : bundle->files) names.push_back(name);
  // Meshes come first in scene order, then textures, then the manifest.
  EXPECT_EQ(names, (std::vector<std::string>{"rock.qesh", "rock_2.qesh", "forest_hut_mesh.qesh", "mat_rock.qesh",
                                             "tex_bark_diffuse.zorb", "tex_texture_3.zorb", "scene.json"}));
  const std::string text = scene_json(*bundle);
  EXPECT_TRUE(has(text, R"("id":"rock_2","file":"rock_2.qesh","sourceName":"rock","vertexCount":6,"triCount":2,)"))
      << text;
  // A mesh with several materials lists them under "materials"; one with a single material has
  // "material" instead, as the next check shows.
  EXPECT_TRUE(has(text, R"("materials":["mat_bark2","mat_material_2"],"kind":"static")")) << text;
  EXPECT_TRUE(has(text, R"("material":"mat_bark","kind":"static")"));
  // The mesh "mat rock" took "mat_rock" first.
  EXPECT_TRUE(has(text, R"({"id":"mat_rock_2","sourceName":"Rock",)")) << text;
  EXPECT_TRUE(has(text, R"({"id":"mat_rock_3","sourceName":"Rock",)")) << text;
  EXPECT_TRUE(has(text, R"("textureSlots":[{"kind":"diffuse","texture":"tex_bark_diffuse"}])"));
  // A material without a name is called by its index, and that id also serves as its sourceName.
  EXPECT_TRUE(has(text, R"({"id":"mat_material_2","sourceName":"mat_material_2",)")) << text;
  EXPECT_TRUE(has(text, R"("textures":[{"id":"tex_bark_diffuse","path":"tex_bark_diffuse.zorb",)"
                        R"("sourceName":"bark.diffuse.png","embedded":true},{"id":"tex_texture_3",)"))
      << text;
  EXPECT_EQ(bundle->mesh_count, 4u);
  // Three materials have an image, but two of them share image 0.
  EXPECT_EQ(bundle->texture_count, 2u);
  EXPECT_EQ(bundle->triangle_count, 5u);

  scene.meshes = {triangle_mesh("###")};
  scene.nodes = {mesh_node(0)};
  // No textures are given here although the materials still name images: the one mesh left uses no
  // material, so none of those images is needed. The name "***" leaves nothing either, and the id
  // falls back to "scene".
  bundle = convert(scene, "***");
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  EXPECT_EQ(bundle->files.front().first, "scene_mesh.qesh");
}

TEST(BundleFromGltf, MaterialsFromRoughnessAndModes) {
  FlatScene scene;
  // The expected numbers fit shininess 2/r⁴ − 2 held to 1–512, and specular (1 − r)² with r at
  // least 0.05. Roughness 0.5 gives 30 and 0.25; 0.01 gives 512 and 0.95² = 0.9025; 1 gives 0,
  // raised to 1, and no specular.
  scene.materials = {material("Rough", 1), material("Half", 0.5, 0.5), material("Shiny", 0.01), material("Cut")};
  scene.materials[3].alpha_mode = MaterialAlphaMode::Mask;
  scene.materials[3].alpha_cutoff = 0.25;
  scene.materials[3].double_sided = true;
  scene.materials[3].unlit = true;
  // Tests the number format: six decimals, and a tiny negative is written as 0.0, not −0.0. The
  // fourth component, alpha, does not appear in the colour.
  scene.materials[3].base_color_factor = {0.1234567, -0.0000001, 1, 0.5};
  scene.materials[2].alpha_mode = MaterialAlphaMode::Blend;
  // The primitive without a material brings in mat_default beside the four named ones.
  scene.meshes = {triangle_mesh("m", {std::nullopt, 0, 1, 2, 3})};
  scene.nodes = {mesh_node(0)};
  auto bundle = convert(scene);
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  const std::string text = scene_json(*bundle);
  const std::vector<std::string> entries = {
      R"({"id":"mat_default","sourceName":"default","color":[1.0,1.0,1.0],"specularColor":[0.0,0.0,0.0],)"
      R"("shininess":1.0,"textureSlots":[],"cullMode":"back"})",
      R"({"id":"mat_rough","sourceName":"Rough","color":[1.0,1.0,1.0],"specularColor":[0.0,0.0,0.0],)"
      R"("shininess":1.0,"textureSlots":[],"cullMode":"back"})",
      R"({"id":"mat_half","sourceName":"Half","color":[1.0,1.0,1.0],"specularColor":[0.25,0.25,0.25],)"
      R"("shininess":30.0,"textureSlots":[],"cullMode":"back"})",
      R"({"id":"mat_shiny","sourceName":"Shiny","color":[1.0,1.0,1.0],)"
      R"("specularColor":[0.9025,0.9025,0.9025],"shininess":512.0,"textureSlots":[],"cullMode":"back",)"
      R"("transparency":"blend"})",
      R"({"id":"mat_cut","sourceName":"Cut","color":[0.123457,0.0,1.0],"specularColor":[0.0,0.0,0.0],)"
      R"("shininess":1.0,"textureSlots":[],"cullMode":"none","shadingModel":"unlit",)"
      R"("transparency":"alpha_test","alphaCutoff":0.25})",
  };
  for (const std::string& entry : entries) EXPECT_TRUE(has(text, entry)) << entry << "\n" << text;
  // Only a metallic value above 0 is reported; the other materials are silent.
  EXPECT_EQ(bundle->warnings,
            std::vector<std::string>{"Half: metallic 0.5 is not carried — the engine shades Blinn-Phong"});
}

TEST(BundleFromGltf, NodesTurnToZUp) {
  FlatScene scene;
  scene.meshes = {triangle_mesh("a"), triangle_mesh("unused")};
  scene.warnings = {"flattening said so"};
  FlatNode root = mesh_node(0, "Root");
  // Y up becomes Z up: translation (x, y, z) turns to (x, −z, y), the quarter turn about Y becomes
  // one about Z, and scale swaps Y and Z without a sign, giving (1, 3, 2).
  root.transform.translation = {1, 2, 3};
  root.transform.rotation = {0, 0.7071068, 0, 0.7071068};
  root.transform.scale = {1, 2, 3};
  FlatNode camera;
  camera.kind = NodeKind::Camera;
  camera.parent = 0;
  FlatNode light = camera;
  light.kind = NodeKind::Light;
  // Copied from the camera, so the parent has to be cleared to make the light a second root.
  light.parent = std::nullopt;
  FlatNode bare;
  bare.kind = NodeKind::Mesh;  // a mesh node without a mesh
  bare.parent = 2;
  // Parents are positions in this list: the light at 2 carries the bare node at 5, and the nodes
  // at 1, 2 and 3 are the three counted in the warning.
  scene.nodes = {root, camera, light, camera, mesh_node(0, "Again", 0), bare};
  auto bundle = convert(scene);
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  EXPECT_EQ(bundle->files.size(), 2u);  // one mesh file: the unused mesh is not written
  const std::string text = scene_json(*bundle);
  // A root has no "p" at all, and a node without a name is called by its index.
  EXPECT_TRUE(has(text, R"("nodes":[{"i":0,"n":"Root","t":[1.0,-3.0,2.0],"r":[0.0,0.0,0.707107,0.707107],)"
                        R"("s":[1.0,3.0,2.0],"type":"mesh","mesh":"a","role":"none"},)"
                        R"({"i":1,"n":"node_1","t":[0.0,0.0,0.0],"r":[0.0,0.0,0.0,1.0],"s":[1.0,1.0,1.0],)"
                        R"("type":"camera","p":0,"role":"none"},)"))
      << text;
  EXPECT_TRUE(has(text, R"({"i":4,"n":"Again",)"));
  EXPECT_TRUE(has(text, R"("type":"mesh","p":0,"mesh":"a","role":"none"})"));
  // A mesh node that points to no mesh is written as "empty" and keeps its place, so the indices
  // of other nodes and their parents still hold.
  EXPECT_TRUE(has(text, R"("type":"empty","p":2,"role":"none"}],"roots":[0,2],"extensions":{}})")) << text;
  EXPECT_EQ(bundle->warnings, (std::vector<std::string>{
                                  "flattening said so",
                                  "3 camera/light node(s) keep their transforms; their parameters are not carried"}));
  // The text must also pass the project's own manifest reader, which has to find the same two
  // roots.
  auto read = read_manifest_text(text);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->manifest.roots, (std::vector<std::size_t>{0, 2}));
}

TEST(BundleFromGltf, Refusals) {
  // A scene that converts as it stands; the variants below each change one thing in a copy.
  FlatScene base;
  base.meshes = {triangle_mesh("a", {0})};
  base.materials = {material("Bark")};
  base.materials[0].base_color_image = 4;
  base.nodes = {mesh_node(0)};
  const std::map<std::uint64_t, GltfTextureFile> good = {{4, {"bark.png", tiny_zorb()}}};

  FlatScene no_mesh = base;
  // A default node has no mesh, so the mesh in the list is not used by any node and the scene
  // counts as empty.
  no_mesh.nodes = {FlatNode{}};
  FlatScene bad_node = base;
  bad_node.nodes.push_back(mesh_node(5));
  FlatScene bad_material = base;
  bad_material.meshes[0].primitives[0].material = 7;
  FlatScene far = base;
  far.meshes[0].primitives[0].positions[0] = 40;

  std::vector<std::uint8_t> damaged = tiny_zorb();
  // Half of a valid file: the start is intact, the rest is cut off.
  damaged.resize(damaged.size() / 2);
  struct Case {
    const FlatScene* scene;
    std::map<std::uint64_t, GltfTextureFile> textures;
    std::string message;  // ending in ": " means: starts with it, and says more
  };
  // Errors are compared whole, except the ZORB one, where the decoder's own reason must follow the
  // prefix.
  const std::vector<Case> cases = {
      {&no_mesh, good, "the scene has no mesh in it"},
      {&bad_node, good, "node mesh 5 is not in the scene"},
      {&bad_material, good, "material 7 is not in the scene"},
      {&base, {}, "image 4 is a base colour, and no ZORB was given for it"},
      {&base, {{4, {"bark.png", damaged}}}, "bark.png is not a valid ZORB file: "},
      {&far, good,
       "a: 1 vertex(es) lie more than 32 m from the mesh origin, which QESH cannot store — scale the model down or "
       "split it"},
  };
  for (const Case& c : cases) {
    auto bundle = convert(*c.scene, "s", c.textures);
    ASSERT_FALSE(bundle.ok()) << c.message;
    if (c.message.ends_with(": "))
      EXPECT_TRUE(bundle.error().starts_with(c.message) && bundle.error().size() > c.message.size()) << bundle.error();
    else EXPECT_EQ(bundle.error(), c.message);
  }
  // Shows that the refusals above come from the single change in each case, not from the base
  // scene.
  EXPECT_TRUE(convert(base, "s", good).ok());
}

TEST(BundleFromGltf, TexturedUvsPastTheEdgeAreSaidOnceForTheBundle) {
  // Mesh 0: two textured primitives; mesh 1: one textured, one plain; mesh 2 plain. Each case
  // gives every primitive's UVs (none: no UVs) and the number of meshes the warning counts.
  FlatScene scene;
  scene.meshes = {triangle_mesh("box", {0, 0}), triangle_mesh("crate", {0, 1}), triangle_mesh("post", {1})};
  scene.materials = {material("Painted"), material("Plain")};
  scene.materials[0].base_color_image = 0;
  scene.nodes = {mesh_node(0), mesh_node(1), mesh_node(2)};
  using Uvs = std::optional<std::vector<float>>;
  // The noise values pass 0 and 1 by about 1e-7 and must not count as outside. The tiled value 6
  // stays within ±8 even after V is flipped to −5, so QESH can store it and a warning is all that
  // results.
  const std::vector<float> inside{0, 0, 1, 0, 0, 1}, noise{-1e-7f, 0, 1.0000001f, 0, 0, 1}, tiled{0, 0, 6, 0, 0, 6},
      below{-0.5f, 0, 1, 0, 0, 1};
  const struct {
    std::vector<Uvs> uvs;  // box, box, crate, crate, post
    std::size_t meshes;
  } cases[] = {
      {{inside, inside, inside, inside, inside}, 0},     {{noise, noise, noise, inside, inside}, 0},
      {{inside, std::nullopt, inside, tiled, tiled}, 0},  // outside only where nothing is textured
      {{tiled, tiled, inside, inside, inside}, 1},        // one mesh, however many of its primitives
      {{inside, below, tiled, inside, inside}, 2},
  };
  for (const auto& c : cases) {
    // k runs through the five UV sets in mesh order. The scene is reused, so every primitive is
    // overwritten each round, also with nullopt, and nothing is left from the case before.
    std::size_t k = 0;
    for (FlatMesh& mesh : scene.meshes)
      for (FlatPrimitive& p : mesh.primitives) p.uvs = c.uvs[k++];
    auto bundle = convert(scene, "Boxes", {{0, {"paint.png", tiny_zorb()}}});
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    // With a count of 0 the whole list of warnings must be empty.
    const std::vector<std::string> want =
        c.meshes ? std::vector<std::string>{std::to_string(c.meshes) +
                                            " textured mesh(es) have UVs outside 0–1, but a scene's textures clamp "
                                            "at the edge: there they show the texture's edge pixels stretched, not "
                                            "the texture repeated"}
                 : std::vector<std::string>{};
    EXPECT_EQ(bundle->warnings, want) << c.meshes;
  }
}

TEST(BundleFromGltf, MemoryReaderAnswersExactNamesOnly) {
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {{"a.qesh", {1, 2}}};
  // Paths are compared as they stand: "./a.qesh" is not shortened to "a.qesh" but reported as
  // missing, in the form of a file system error.
  const MemoryBundleReader reader(files);
  EXPECT_EQ(reader.read("a.qesh").value(), (std::vector<std::uint8_t>{1, 2}));
  auto missing = reader.read("./a.qesh");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "ENOENT: ./a.qesh");
}

}  // namespace
}  // namespace vantolin::core
