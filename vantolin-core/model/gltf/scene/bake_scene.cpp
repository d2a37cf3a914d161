// Copying a flattened scene for the texture bake.
#include "vantolin-core/model/gltf/scene/bake_scene.h"

#include <limits>

namespace vantolin::core {

namespace {

// Copies a flattened scene list by list into the bake's form, leaving the source untouched. Every
// index passes through narrow on the way: 4294967295 is kept, while 4294967296 becomes absent
// instead of wrapping round to 0. Nodes, meshes, primitives and materials each keep their order
// and number, so an index into a source list means the same entry in the copy.
std::optional<std::uint32_t> narrow(std::optional<std::uint64_t> index) {
  if (!index || *index > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*index);
}

}  // namespace

AoModelSource bake_scene_from_flat_scene(const FlatScene& scene) {
  AoModelSource out;
  out.nodes.reserve(scene.nodes.size());
  for (const FlatNode& node : scene.nodes) {
    out.nodes.push_back({.parent = narrow(node.parent),
                         .mesh = narrow(node.mesh),
                         .translation = node.transform.translation,
                         .rotation = node.transform.rotation,
                         .scale = node.transform.scale});
  }
  out.meshes.reserve(scene.meshes.size());
  for (const FlatMesh& mesh : scene.meshes) {
    // A mesh without primitives still gets its entry; skipping it would shift the meshes after it
    // away from the indexes the nodes hold.
    AoMesh& copy = out.meshes.emplace_back();
    copy.primitives.reserve(mesh.primitives.size());
    for (const FlatPrimitive& p : mesh.primitives) {
      copy.primitives.push_back({.material = narrow(p.material),
                                 .source_index = narrow(p.source_primitive),
                                 .positions = p.positions,
                                 .indices = p.indices,
                                 .normals = p.normals,
                                 .uvs = p.uvs});
    }
  }
  out.materials.reserve(scene.materials.size());
  for (const FlatMaterial& material : scene.materials) {
    // Every alpha mode other than Blend gives blend = false.
    out.materials.push_back({.base_color_texture = narrow(material.base_color_image),
                             .blend = material.alpha_mode == MaterialAlphaMode::Blend});
  }
  return out;
}

}  // namespace vantolin::core
