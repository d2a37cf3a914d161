// Turning a scene draw list into draw assets, sharing each mesh copy while the scene mesh lives.
#include "vantolin-ui/on_model/scene_assets.h"

#include <utility>

namespace vantolin::ui {
namespace {

// Copies a scene's draw list into the records the 3D views draw, reusing mesh copies between
// calls. A mesh is looked up by its id in the caller's map and copied only when no living copy is
// found there. The map holds weak pointers, so a copy lives as long as some draw list holds it.
// Reuse goes by the id alone and compares no vertices, so changed geometry needs a new id to be
// seen.
std::shared_ptr<const DrawMesh> draw_mesh_of(const SceneDrawMesh& scene_mesh,
                                             std::map<std::uint64_t, std::weak_ptr<const DrawMesh>>& meshes) {
  if (auto kept = meshes.find(scene_mesh.id); kept != meshes.end())
    if (auto alive = kept->second.lock()) return alive;
  auto mesh = std::make_shared<DrawMesh>();
  if (scene_mesh.mesh) {
    const core::QeshTriangleMesh& q = *scene_mesh.mesh;
    mesh->positions = q.positions;
    mesh->normals = q.normals;
    mesh->indices = q.indices;
    mesh->triangle_materials = q.triangleMaterials;
    mesh->uvs = q.uvs;  // already V up
    mesh->colors = q.colors;
  }
  mesh->id = scene_mesh.id;
  meshes[scene_mesh.id] = mesh;
  return mesh;
}

}  // namespace

DrawAssets scene_draw_assets(const SceneDrawList& list,
                             std::map<std::uint64_t, std::weak_ptr<const DrawMesh>>& meshes) {
  DrawAssets assets;
  // Of the six numbers the first three make one colour and the last three the other.
  if (list.ambient) {
    const auto& a = *list.ambient;
    assets.ambient = AmbientColours{{a[0], a[1], a[2]}, {a[3], a[4], a[5]}};
  }
  assets.meshes.reserve(list.meshes.size());
  // A missing mesh becomes an empty one, so that the later meshes keep their positions in the
  // list.
  for (const auto& scene_mesh : list.meshes)
    assets.meshes.push_back(scene_mesh ? draw_mesh_of(*scene_mesh, meshes) : std::make_shared<const DrawMesh>());
  assets.textures = list.textures;
  assets.nodes.reserve(list.instances.size());
  for (const SceneNodeInstance& instance : list.instances) {
    DrawNode node;
    // Without a parent or a mesh the node keeps DrawNode's defaults.
    if (instance.parent) node.parent = *instance.parent;
    if (instance.mesh) node.mesh = *instance.mesh;
    node.materials.reserve(instance.slots.size());
    for (const SceneSlotMaterial& slot : instance.slots) node.materials.push_back(scene_slot_material(slot));
    node.world = instance.world;
    node.instances = instance.instance_matrices;
    node.visible = instance.visible ? 1 : 0;
    assets.nodes.push_back(std::move(node));
  }
  assets.posed = list.vertex_overrides;
  // Drop the entries of meshes no list holds any more.
  std::erase_if(meshes, [](const auto& entry) { return entry.second.expired(); });
  return assets;
}

}  // namespace vantolin::ui
