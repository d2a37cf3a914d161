// libFuzzer target: any bytes that read as glTF build a draw scene whose meshes hold whole
// triangles into their own vertices, one material number per triangle naming a material of
// each node that draws the mesh, and streams of matching lengths.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-ui/draw/scene.h"

using namespace vantolin;

namespace {

// Small budgets keep each run quick; the limits themselves are what is being tried.
constexpr std::uint64_t kBudget = std::uint64_t{64} << 20;

// A triangle with normals drawn by a plain, a morphed, a skinned and an instanced node.
constexpr const char* kSeed =
    R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":92,"uri":"data:application/octet-stream;base64,)"
    R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/AAAAAAAAAAAAAIA/)"
    R"(AAAAAAAAgD8AAIA/AACAPwAAgD8="}],)"
    R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},)"
    R"({"buffer":0,"byteOffset":72,"byteLength":8},{"buffer":0,"byteOffset":80,"byteLength":12}],)"
    R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
    R"({"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},)"
    R"({"bufferView":2,"componentType":5126,"count":2,"type":"SCALAR"},)"
    R"({"bufferView":3,"componentType":5126,"count":1,"type":"VEC3"}],)"
    R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"targets":[{"POSITION":1}]},)"
    R"({"attributes":{"POSITION":0},"mode":5}]}],)"
    R"("skins":[{"joints":[0,1]}],)"
    R"("nodes":[{"mesh":0,"children":[1,2]},{"mesh":0,"weights":[0.5]},{"mesh":0,"skin":0},)"
    R"({"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":3}}}}],)"
    R"("scenes":[{"nodes":[0,3]}],"scene":0})";

}  // namespace

// Loads the JSON seed with the same reader the target uses, then stores it as a binary GLB. A seed
// the reader refuses aborts at start, so a broken seed cannot go unnoticed.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string text(kSeed);
  std::vector<std::string> seeds;
  auto document = core::load_gltf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!document) std::abort();
  // A failed write leaves the list empty, and seeding goes on without this entry.
  if (auto glb = core::write_glb(*document)) seeds.emplace_back(glb->begin(), glb->end());
  core::write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Input the reader refuses is a normal outcome and ends the run. The same budget bounds the
  // reading here and the scene building below.
  auto document = core::load_gltf(std::span(data, size), nullptr, core::GltfReadLimits{kBudget});
  if (!document) return 0;
  // Builds the scene twice from one document, without pose data and then with it; both results
  // must pass the same checks.
  for (bool pose : {false, true}) {
    const ui::DrawScene scene = ui::build_draw_scene(*document, {.keep_pose_data = pose}, {kBudget, 4096});
    if (scene.assets.nodes.size() != scene.node_order.size()) std::abort();
    // Written as a negated comparison so that NaN fails too, since NaN > 0 is false. The second
    // test catches infinity.
    if (!(scene.size > 0) || !std::isfinite(scene.size)) std::abort();
    for (const auto& mesh : scene.assets.meshes) {
      // The division rounds down, so 10 floats would count as 3 vertices; the remainder test on
      // the next line aborts before that count is used.
      const std::size_t vertices = mesh->positions.size() / 3;
      // Normals are required, unlike the texture coordinates and colours below, which may be
      // absent but must cover each vertex when present: 3 vertices need 6 and 12 values.
      if (mesh->positions.size() % 3 || mesh->normals.size() != mesh->positions.size()) std::abort();
      if (mesh->uvs && mesh->uvs->size() != 2 * vertices) std::abort();
      if (mesh->colors && mesh->colors->size() != 4 * vertices) std::abort();
      // Six indices make two triangles and so need two material numbers. A mesh with no indices
      // passes when it has no material numbers either.
      if (mesh->indices.size() % 3 || mesh->triangle_materials.size() != mesh->indices.size() / 3) std::abort();
      for (std::uint32_t i : mesh->indices) {
        // An index equal to the vertex count is already past the end: 3 vertices allow 0 to 2.
        if (i >= vertices) std::abort();
      }
    }
    for (const ui::DrawNode& node : scene.assets.nodes) {
      if (!node.mesh) continue;
      // Must come before the loop below, which uses this number to index the mesh list.
      if (*node.mesh >= scene.assets.meshes.size()) std::abort();
      // Material numbers count into the node's own list, not the scene's. Nodes may share a mesh,
      // so its numbers are checked again for each node that draws it: a 1 needs at least two
      // materials there.
      for (std::uint16_t m : scene.assets.meshes[*node.mesh]->triangle_materials) {
        if (m >= node.materials.size()) std::abort();
      }
      for (const ui::DrawMaterial& material : node.materials) {
        if (material.texture && *material.texture >= scene.assets.textures.size()) std::abort();
      }
    }
    for (const ui::DrawVertices& pose_copy : scene.vertices) {
      if (pose_copy.normals.size() != pose_copy.positions.size()) std::abort();
      for (const ui::MorphDeltas& deltas : pose_copy.morph_targets) {
        if (deltas.positions.size() != pose_copy.positions.size()) std::abort();
      }
      // One influence entry per vertex, against three floats per position: 3 entries match 9
      // floats. Multiplying, not dividing, also catches a position count that is no multiple of 3.
      if (pose_copy.skin && pose_copy.skin->influences.size() * 3 != pose_copy.positions.size()) std::abort();
    }
  }
  return 0;
}
