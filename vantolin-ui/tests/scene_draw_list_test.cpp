// The Scenes draw list: world matrices from the node tree (against numpy and scipy), what is
// reached and shown, the meshes shared with the scene, and the material of every slot.
#include "vantolin-ui/scenes/draw_list.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vantolin-core/tests/interop_tools.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/scenes/ui/viewport.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/scene_fixtures.h"
#include "vantolin-ui/view3d/draw_list.h"

namespace vantolin::ui {
namespace {

// Makes a node at rest: index, name and parent are set and the other fields keep their defaults.
// It does not enter the node in its parent's children or in the roots, so link() has to run once
// the list is complete.
core::ManifestNode node_at(std::size_t index, std::optional<std::size_t> parent = std::nullopt) {
  core::ManifestNode node;
  node.index = index;
  node.name = "n" + std::to_string(index);
  node.parent = parent;
  return node;
}

// Children and roots from the parents, as the manifest reader links them.
void link(core::SceneManifest& m) {
  // Old links are cleared first, so the function can be run again on the same manifest without
  // doubling entries.
  m.roots.clear();
  for (auto& node : m.nodes) node.children.clear();
  for (const auto& node : m.nodes) {
    // A parent index beyond the list makes the node neither a root nor a child. Nodes that parent
    // each other also get no root, which leaves them out of reach.
    if (!node.parent) m.roots.push_back(node.index);
    else if (*node.parent < m.nodes.size()) m.nodes[*node.parent].children.push_back(node.index);
  }
}

// Compares bytes because == calls 0.0 and -0.0 equal, and the test below must tell them apart.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SceneDrawList, TheStartMatrixHasTheTinyTermsOfItsQuaternion) {
  // 2^-52 is the gap between 1 and the next double, so 1 + e is the smallest step above 1 that can
  // be stored.
  const double e = std::ldexp(1.0, -52);
  // Written column by column: the second group of four is where Y goes, to -Z, and the third is
  // where Z goes, to +Y. That is a quarter turn about X, with rounding left in as the -e and 1 + e
  // terms.
  const Mat4 expected{1, 0, -0.0, 0, -0.0, -e, -(1 + e), 0, 0, 1 + e, -e, 0, 0, 0, 0, 1};
  const Mat4 start = scene_start_matrix();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(same_bits(start[i], expected[i])) << i << ": " << start[i];
  // A lone root at rest is placed by it exactly (the product leaves no negative zeros).
  OpenScene scene;
  scene.bundle.document.manifest.nodes = {node_at(0)};
  link(scene.bundle.document.manifest);
  const SceneDrawList list = build_scene_draw_list(scene, {});
  ASSERT_EQ(list.instances.size(), 1u);
  // Compared by value and not by bits, so a zero that differs only in sign passes here.
  EXPECT_EQ(list.instances[0].world, expected);
  EXPECT_TRUE(list.instances[0].visible);
  EXPECT_FALSE(list.instances[0].parent);
}

TEST(SceneDrawList, WorldMatricesOfRandomTreesMatchNumpyAndScipy) {
  // A fixed seed repeats the same trees on each run with a given standard library, so a failure
  // can be looked at again.
  std::mt19937_64 random(92);
  // Scales lie between 0.5 and 1.5, so no node is flattened or mirrored.
  std::uniform_real_distribution<double> unit(-1, 1), scale(0.5, 1.5);
  std::normal_distribution<double> gauss;
  std::vector<OpenScene> scenes(1000);
  nlohmann::json trees = nlohmann::json::array();
  for (OpenScene& scene : scenes) {
    core::SceneManifest& m = scene.bundle.document.manifest;
    // 1 to 12 nodes per tree list.
    const std::size_t n = 1 + random() % 12;
    nlohmann::json tree = nlohmann::json::array();
    for (std::size_t i = 0; i < n; ++i) {
      // Parents come first in the list so that every node is on a tree; some nodes start new trees.
      std::optional<std::size_t> parent;
      // The first node must be a root, which also keeps random() % i from dividing by zero. Later
      // nodes get an earlier parent three times in four and start a new tree otherwise.
      if (i > 0 && random() % 4 != 0) parent = random() % i;
      core::ManifestNode node = node_at(i, parent);
      // Four normal draws divided by their length give a unit quaternion with no preferred
      // direction.
      std::array<double, 4> q{gauss(random), gauss(random), gauss(random), gauss(random)};
      const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
      for (double& c : q) c /= norm;
      node.rotation = q;
      node.translation = {2 * unit(random), 2 * unit(random), 2 * unit(random)};
      node.scale = {scale(random), scale(random), scale(random)};
      // A root is written as -1 because the script looks for a negative parent to find where to
      // start.
      tree.push_back({{"p", parent ? static_cast<long long>(*parent) : -1},
                      {"t", node.translation},
                      {"r", node.rotation},
                      {"s", node.scale}});
      m.nodes.push_back(node);
    }
    link(m);
    trees.push_back(tree);
  }
  const auto dir = core::testing::scratch_dir("scene-draw-list");
  core::testing::write_text(dir / "trees.json", trees.dump());
  // The script composes the matrices on its own as parent, translation, rotation, scale, with
  // column vectors. It transposes before flattening so that its 16 numbers come out column by
  // column, as Mat4 holds them. scipy reads quaternions as x, y, z, w, so agreement also pins the
  // order in node.rotation.
  core::testing::write_text(dir / "worlds.py", R"(import json, sys
import numpy as np
from scipy.spatial.transform import Rotation
a = 0.7071067811865476
start = np.eye(4)
start[:3, :3] = Rotation.from_quat([-a, 0, 0, a]).as_matrix()
out = []
for tree in json.load(open(sys.argv[1])):
    worlds = [None] * len(tree)
    def place(i, parent):
        n = tree[i]
        t = np.eye(4); t[:3, 3] = n["t"]
        r = np.eye(4); r[:3, :3] = Rotation.from_quat(n["r"]).as_matrix()
        s = np.diag(n["s"] + [1.0])
        worlds[i] = parent @ t @ r @ s
        for c, m in enumerate(tree):
            if m["p"] == i: place(c, worlds[i])
    for i, n in enumerate(tree):
        if n["p"] < 0: place(i, start)
    out.append([w.T.reshape(16).tolist() for w in worlds])
json.dump(out, open(sys.argv[2], "w"))
)");
  // The next step reads the file the script writes, so a run that fails must stop the test here.
  ASSERT_EQ(core::testing::run(std::string(core::testing::kPython) + " " + (dir / "worlds.py").string() + " " +
                               (dir / "trees.json").string() + " " + (dir / "worlds.json").string()),
            0)
      << "Debian's python3 with numpy and scipy is needed (scripts/install-deps.sh)";
  const nlohmann::json worlds = nlohmann::json::parse(core::testing::read_file(dir / "worlds.json"));
  ASSERT_EQ(worlds.size(), scenes.size());
  // Keeps the largest difference over all scenes and checks it once at the end, instead of one
  // check per number.
  double worst = 0;
  for (std::size_t k = 0; k < scenes.size(); ++k) {
    const SceneDrawList list = build_scene_draw_list(scenes[k], {});
    ASSERT_EQ(list.instances.size(), worlds[k].size());
    for (std::size_t i = 0; i < list.instances.size(); ++i) {
      EXPECT_TRUE(list.instances[i].visible);
      EXPECT_EQ(list.instances[i].parent, scenes[k].bundle.document.manifest.nodes[i].parent);
      for (int c = 0; c < 16; ++c)
        worst = std::max(worst, std::abs(list.instances[i].world[c] - worlds[k][i][c].get<double>()));
    }
  }
  // The two sides multiply and round in different ways, so they agree closely but not bit for bit.
  EXPECT_LT(worst, 1e-12);
}

TEST(SceneDrawList, OnlyWhatARootReachesIsPlacedAndShown) {
  OpenScene scene;
  core::SceneManifest& m = scene.bundle.document.manifest;
  // 0 root ─ 1 (hidden) ─ 2 (marked visible); 3 and 4 parent each other; 5 root listed twice.
  m.nodes = {node_at(0), node_at(1, 0), node_at(2, 1), node_at(3, 4), node_at(4, 3), node_at(5)};
  m.nodes[0].translation = {1, 0, 0};
  m.nodes[1].visible = false;
  // The offset makes the check below mean something: had node 3 been placed, its matrix could not
  // be the identity.
  m.nodes[3].translation = {5, 5, 5};
  link(m);
  // Must come after link(), which rebuilds the roots. Index 99 has no node and must be skipped.
  m.roots = {5, 0, 5, 99};  // twice, and one beyond the list
  const SceneDrawList list = build_scene_draw_list(scene, {});
  ASSERT_EQ(list.instances.size(), 6u);
  EXPECT_TRUE(list.instances[0].visible);
  EXPECT_FALSE(list.instances[1].visible);
  EXPECT_FALSE(list.instances[2].visible);  // its parent hides it
  EXPECT_EQ(list.instances[2].parent, 1u);
  // Nodes 1 and 2 are at rest, so both keep the matrix of node 0. Being hidden does not stop a
  // node from being placed.
  EXPECT_EQ(list.instances[2].world, list.instances[0].world);
  // Nodes 3 and 4 keep their entries so that instance and node indices still match, but they stay
  // hidden, with an identity matrix and no parent.
  for (std::size_t cut : {3, 4}) {
    EXPECT_FALSE(list.instances[cut].visible) << cut;
    EXPECT_EQ(list.instances[cut].world, core::kMat4Identity) << cut;
    EXPECT_FALSE(list.instances[cut].parent) << cut;
  }
  EXPECT_TRUE(list.instances[5].visible);
  // Listed twice as a root, node 5 still gets the plain start matrix, so the second mention adds
  // nothing.
  EXPECT_EQ(list.instances[5].world, scene_start_matrix());
  // The start matrix turns about X, so a step of 1 along X comes through unchanged.
  EXPECT_EQ(list.instances[0].world[12], 1.0);
}

// 200,000 nodes in one chain, every 1,000th a mesh a step further along: built without a walk as
// deep as the chain, and drawn as one batch, so a frame does work for the 200 mesh instances only.
TEST(SceneDrawList, ADeepChainIsPlacedInOnePassAndItsMeshesDrawAsOneBatch) {
  constexpr std::size_t kNodes = 200000, kEvery = 1000;
  OpenScene scene;
  core::SceneManifest& m = scene.bundle.document.manifest;
  m.nodes.reserve(kNodes);
  for (std::size_t i = 0; i < kNodes; ++i) {
    m.nodes.push_back(node_at(i, i == 0 ? std::nullopt : std::optional<std::size_t>(i - 1)));
    // True for nodes 999, 1,999 and so on up to 199,999, so the last node of the chain has a mesh
    // too.
    if (i % kEvery == kEvery - 1) {
      m.nodes.back().mesh = core::JsText("quad");
      m.nodes.back().translation = {0.25, 0, 0};
    }
  }
  link(m);
  core::QeshTriangleMesh quad;
  quad.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  quad.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  quad.indices = {0, 1, 2};
  quad.vertexCount = 3;
  quad.triangleCount = 1;
  // The key must be the name the nodes give as their mesh, or they would have nothing to draw.
  scene.draw_meshes["quad"] = make_scene_draw_mesh(std::move(quad));
  const auto assets = scene_draw_assets(build_scene_draw_list(scene, {}), nullptr);
  ASSERT_EQ(assets->nodes.size(), kNodes);
  EXPECT_TRUE(assets->nodes.back().visible);
  // An exact comparison is fine here, because 0.25 and its multiples up to 50 are stored without
  // rounding.
  EXPECT_EQ(assets->nodes.back().world[12], 50.0);  // 200 steps of 0.25 along the chain

  const std::vector<DrawBatch> batches = view_batches(*assets);
  ASSERT_EQ(batches.size(), 1u);
  ASSERT_EQ(batches[0].members.size(), kNodes / kEvery);
  // Members keep the order of the nodes: member 0 is node 999, member 1 is node 1,999.
  for (std::size_t k = 0; k < batches[0].members.size(); ++k)
    EXPECT_EQ(batches[0].members[k].node, k * kEvery + kEvery - 1) << k;
  // All instances share one mesh, so its runs are worked out once and the callback below hands out
  // the same list for whichever key it is asked. The list must outlive that call, as only its
  // address is passed.
  const std::vector<MeshRun> runs = mesh_runs(*assets->meshes.at(0));
  SingleViewFrame frame;
  frame.scene = assets;
  // An identity view leaves the world matrix as it is, so the last model_view can be checked
  // against the same 50.
  frame.frame.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const ViewDraws draws = build_view_draws(
      frame, batches, [&](std::uint64_t) { return &runs; }, 256);
  ASSERT_EQ(draws.commands.size(), 1u);
  EXPECT_EQ(draws.commands[0].instance_count, kNodes / kEvery);
  ASSERT_EQ(draws.instances.size(), kNodes / kEvery);
  EXPECT_EQ(draws.instances.back().model_view[12], 50.0f);
}

// Two triangles in slots 0 and 3, with UVs when asked.
std::shared_ptr<const SceneDrawMesh> slotted_mesh(bool uvs, bool colours) {
  core::QeshTriangleMesh mesh;
  mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  // The second triangle uses the same three corners in the opposite order, so three vertices are
  // enough for two slots.
  mesh.indices = {0, 1, 2, 0, 2, 1};
  // Slots 0 and 3 are used and 1 and 2 are not. The slot count follows the highest number, so this
  // mesh has four.
  mesh.triangleMaterials = {0, 3};
  // Left unset, not empty, when not asked for, which is how the draw list sees a mesh without UVs.
  if (uvs) mesh.uvs = std::vector<float>{0, 0, 1, 0, 0, 1};
  // Four bytes for each of the three vertices.
  if (colours) mesh.colors = std::vector<std::uint8_t>(12, 255);
  mesh.vertexCount = 3;
  mesh.triangleCount = 2;
  return make_scene_draw_mesh(std::move(mesh));
}

OpenScene material_scene() {
  const std::string text =
      R"({"manifestVersion":9,"assets":{"meshes":[{"id":"uv","file":"a"},{"id":"bare","file":"b"},{"id":"empty","file":"c"}],)"
      R"("materials":[)"
      R"({"id":"plain","textureSlots":[{"kind":"diffuse","texture":"own"}]},)"
      R"({"id":"blend","transparency":"blend","textureSlots":[{"kind":"diffuse","texture":"gone"}]},)"
      R"({"id":"cut","transparency":"alpha_test","color":[0.1,0.2,0.3],"specularColor":[0.5,0.5,0.5],"shininess":8,)"
      R"("halfLambert":0.25,"steepAngleDiffusion":0.5,"diffuseSpecularTint":0.75,"alphaCutoff":0.3,)"
      R"("vertexColorModulate":true,"shadingModel":"unlit","cullMode":"none"},)"
      R"({"id":"front","cullMode":"front","textureSlots":[{"kind":"diffuse","texture":"swapped"}]}],)"
      R"("textures":[{"id":"own","path":"own.zorb","embedded":true},{"id":"gone","path":"gone.zorb","embedded":true},)"
      R"({"id":"swapped","path":"s.zorb","embedded":true}]},)"
      R"("nodes":[{"n":"a","mesh":"uv","mats":["plain","cut","nope","front"]},{"n":"b","mesh":"uv","mat":"blend"},)"
      R"({"n":"c","mesh":"bare","mat":"plain"},{"n":"d","mesh":"missing"},{"n":"e"},{"n":"f","mesh":"uv","mats":["plain"]}]})";
  OpenScene scene;
  // Read from text so that the fields pass through the real manifest reader with its defaults.
  // Between them the nodes cover a list of materials, a single one, an unknown name, a mesh that
  // is not held and no mesh at all.
  scene.bundle.document = core::read_manifest_text(text).value();
  scene.draw_meshes["uv"] = slotted_mesh(true, false);
  scene.draw_meshes["bare"] = slotted_mesh(false, true);
  // "gone" is in the manifest but gets no pixels here, so a material can name a texture that
  // cannot be found. The keys 7 and 8 let a test tell the scene's own pixels from a replacement.
  for (const char* id : {"own", "swapped"})
    scene.draw_textures[id] = SceneTextureDraw{std::make_shared<const std::vector<std::uint8_t>>(4, 9),
                                               std::string(id) == "own" ? 7u : 8u, 1, 1};
  return scene;
}

TEST(SceneDrawList, EverySlotGetsItsMaterialAndEachTextureResolvesOnce) {
  const OpenScene scene = material_scene();
  std::vector<std::string> asked;
  const auto swap = std::make_shared<const std::vector<std::uint8_t>>(4, 1);
  // Notes each id it is asked for and answers for "swapped" alone. The other two show what happens
  // without an answer: "own" falls back to the scene's pixels, and "gone" has none to fall back
  // to.
  const SceneDrawList list = build_scene_draw_list(scene, [&](std::string_view id) -> std::optional<DrawTexture> {
    asked.emplace_back(id);
    if (id == "swapped") return DrawTexture{500, swap, 1, 1, {}};
    return std::nullopt;
  });
  // One mesh entry per name used and held, shared with the scene itself.
  ASSERT_EQ(list.meshes.size(), 2u);
  EXPECT_EQ(list.meshes[0], scene.draw_meshes.at("uv"));
  EXPECT_EQ(list.meshes[1], scene.draw_meshes.at("bare"));
  // "own" is asked for once although nodes a and f both draw with it. The order is that of first
  // use: node a's slots, then node b's.
  EXPECT_EQ(asked, (std::vector<std::string>{"own", "swapped", "gone"}));
  // "gone" takes no entry, so a slot's texture index points into a list without gaps.
  ASSERT_EQ(list.textures.size(), 2u);
  EXPECT_EQ(list.textures[0].key, 7u);  // the scene's own, as no one answered for it
  EXPECT_EQ(list.textures[0].pixels, scene.draw_textures.at("own").pixels);
  EXPECT_EQ(list.textures[0].sampler.mip_mode, 2);
  EXPECT_EQ(list.textures[1].key, 500u);
  EXPECT_EQ(list.textures[1].pixels, swap);

  ASSERT_EQ(list.instances.size(), 6u);
  const auto& a = list.instances[0];
  EXPECT_EQ(a.mesh, 0u);
  ASSERT_EQ(a.slots.size(), 4u);
  EXPECT_TRUE(a.slots[0].has_texture);
  EXPECT_EQ(a.slots[0].texture, 0u);
  EXPECT_TRUE(a.slots[0].alpha_test);  // no transparency given, and textured
  EXPECT_EQ(a.slots[0].colour, (std::array<float, 3>{0.8f, 0.8f, 0.8f}));
  EXPECT_EQ(a.slots[0].kind, 2u);
  // This material sets each field away from its default, so a field that is not carried over shows
  // up. It asks for the alpha test outright and so gets it without a texture.
  const SceneSlotMaterial& cut = a.slots[1];
  EXPECT_FALSE(cut.has_texture);
  EXPECT_TRUE(cut.alpha_test);
  EXPECT_EQ(cut.colour, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(cut.specular, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(cut.shininess, 8.0f);
  EXPECT_EQ(cut.half_lambert, 0.25f);
  EXPECT_EQ(cut.steep_angle_diffusion, 0.5f);
  EXPECT_EQ(cut.diffuse_specular_tint, 0.75f);
  EXPECT_EQ(cut.alpha_cutoff, 0.3f);
  EXPECT_FALSE(cut.vertex_colour_modulate);  // the mesh has no vertex colours
  EXPECT_TRUE(cut.unlit);
  // Culling becomes a number: 2 for "none" here and 1 for "front" in slot 3.
  EXPECT_EQ(cut.cull, 2);
  EXPECT_EQ(a.slots[2], SceneSlotMaterial{});  // an unknown material: the defaults
  EXPECT_TRUE(a.slots[3].has_texture);
  EXPECT_EQ(a.slots[3].texture, 1u);
  EXPECT_EQ(a.slots[3].cull, 1);

  // Another transparency is never alpha-tested; a texture that is nowhere leaves the slot untextured.
  const auto& b = list.instances[1];
  // Node b gives a single material through "mat", which fills slot 0 and leaves the others at the
  // defaults.
  EXPECT_FALSE(b.slots[0].has_texture);
  EXPECT_FALSE(b.slots[0].alpha_test);
  EXPECT_EQ(b.slots[3], SceneSlotMaterial{});  // names shorter than the slots
  // Without UVs the colour only, and no alpha test as nothing is textured.
  const auto& c = list.instances[2];
  EXPECT_EQ(c.mesh, 1u);
  EXPECT_FALSE(c.slots[0].has_texture);
  EXPECT_FALSE(c.slots[0].alpha_test);
  // A mesh the scene does not hold, and no mesh: nothing to draw.
  for (std::size_t i : {3, 4}) {
    EXPECT_FALSE(list.instances[i].mesh) << i;
    EXPECT_TRUE(list.instances[i].slots.empty()) << i;
  }
  // Node f uses the same mesh as a and b and gets the same index, which is why six nodes need two
  // mesh entries.
  EXPECT_EQ(list.instances[5].mesh, 0u);
  EXPECT_EQ(make_scene_draw_mesh({})->slot_count, 1u);  // no triangles: one slot
  EXPECT_FALSE(list.ambient);
  EXPECT_TRUE(list.vertex_overrides.empty());
}

TEST(SceneDrawList, VertexColoursModulateOnlyWhereTheMeshHasThem) {
  OpenScene scene = material_scene();
  // Puts "cut", which asks for modulation, on the mesh that has vertex colours. Node a has the
  // same material in slot 1 on a mesh without them, so the two checks below differ by the mesh
  // alone.
  scene.bundle.document.manifest.nodes[2].mat = "cut";
  const SceneDrawList list = build_scene_draw_list(scene, {});
  EXPECT_TRUE(list.instances[2].slots[0].vertex_colour_modulate);
  EXPECT_FALSE(list.instances[0].slots[1].vertex_colour_modulate);
}

TEST(SceneDrawList, TexturesShowFromImagesOnceFollowedOrReMade) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  ScenesWorkspace& scenes = app.scenes;
  ImagesWorkspace& images = app.images;
  // The folder "/s" matters: the images of this scene are grouped under "scene:/s", the key used
  // below.
  scenes.scene = testing::counted_scene("s", "s", 0, 0, 0, "/s");
  // Two links share one texture id. Image 4 is never opened, so the texture must come from image
  // 3.
  scenes.texture_links = {SceneTextureLink{.id = "tex", .image = 3}, SceneTextureLink{.id = "tex", .image = 4}};
  ImageEntry entry;
  entry.id = 3;
  entry.result_version = 2;
  ImagePreview preview;
  // Two by three pixels of four bytes each, in line with the width and height set next.
  preview.output.image = std::make_shared<const std::vector<std::uint8_t>>(2 * 3 * 4, 5);
  preview.output.width = 2;
  preview.output.height = 3;
  entry.result = preview;
  images.entries.push_back(entry);
  // The image has a result, but its group is unchanged and the link does not follow it.
  EXPECT_FALSE(resolve_scene_texture(scenes, images, "tex"));  // the scene's own pixels still show
  images.groups["scene:/s"].changed = true;
  const std::optional<DrawTexture> shown = resolve_scene_texture(scenes, images, "tex");
  ASSERT_TRUE(shown);
  // The pointers are compared, so the pixels must be shared and not copied.
  EXPECT_EQ(shown->pixels, preview.output.image);
  EXPECT_EQ(shown->width, 2u);
  EXPECT_EQ(shown->height, 3u);
  EXPECT_FALSE(resolve_scene_texture(scenes, images, "other"));
  // A new result is a new key.
  images.entries[0].result_version = 3;
  // Without a new key, a cache that goes by key would go on showing the old pixels.
  EXPECT_NE(resolve_scene_texture(scenes, images, "tex")->key, shown->key);
  // The group's mark is taken back first, so that follows_image alone has to bring the texture up.
  images.groups["scene:/s"].changed = false;
  scenes.texture_links[0].follows_image = true;
  EXPECT_TRUE(resolve_scene_texture(scenes, images, "tex"));
  // Following an image is not enough: without a result there are no pixels, and the answer is
  // empty again.
  images.entries[0].result.reset();
  EXPECT_FALSE(resolve_scene_texture(scenes, images, "tex"));
}

}  // namespace
}  // namespace vantolin::ui
