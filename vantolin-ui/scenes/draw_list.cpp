// The Scenes draw list: a depth-first walk of the node tree from the roots in f64, then per node
// its mesh (converted once) and the material of each slot, textures resolved once per id.
#include "vantolin-ui/scenes/draw_list.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "vantolin-core/model/scene/texture_edit.h"
#include "vantolin-ui/images/workspace.h"
#include "vantolin-ui/models/view_scenes.h"
#include "vantolin-ui/scenes/workspace.h"

namespace vantolin::ui {

namespace {

// T · R · S, the rotation from the quaternion (x, y, z, w) as given.
Mat4 local_matrix(const core::Vec3& t, const std::array<double, 4>& r, const core::Vec3& s) {
  // The quaternion is not normalised here, so one that is not of unit length would also scale or
  // skew the result.
  const double x = r[0], y = r[1], z = r[2], w = r[3];
  // Each group of four values is one column, which is why a whole column shares one scale factor
  // and the translation fills the last group. With rotation (0, 0, 0, 1) and scale (2, 3, 4) the
  // diagonal comes out as 2, 3, 4, 1.
  return Mat4{(1 - 2 * y * y - 2 * z * z) * s[0],
              (2 * x * y + 2 * z * w) * s[0],
              (2 * x * z - 2 * y * w) * s[0],
              0,
              (2 * x * y - 2 * z * w) * s[1],
              (1 - 2 * x * x - 2 * z * z) * s[1],
              (2 * y * z + 2 * x * w) * s[1],
              0,
              (2 * x * z + 2 * y * w) * s[2],
              (2 * y * z - 2 * x * w) * s[2],
              (1 - 2 * x * x - 2 * y * y) * s[2],
              0,
              t[0],
              t[1],
              t[2],
              1};
}

std::array<float, 3> to_f32(const core::Vec3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// An absent mode compares unequal to both names, so it ends at 0 (back) just like an unknown one.
std::uint8_t cull_of(const std::optional<std::string>& mode) {
  if (mode == "front") return 1;
  if (mode == "none") return 2;
  return 0;
}

// Three arrays parallel to the manifest's nodes. A node the walk never reaches keeps the identity
// matrix and stays unreached and invisible.
struct Walked {
  std::vector<Mat4> world;
  std::vector<bool> reached;
  std::vector<bool> visible;
};

// Uses its own stack instead of recursion, so a deep tree cannot exhaust the call stack. Each
// entry carries its parent's finished matrix and visibility, so a node is complete once it is
// popped.
Walked walk_nodes(const core::SceneManifest& m) {
  const std::size_t n = m.nodes.size();
  Walked out{std::vector<Mat4>(n, core::kMat4Identity), std::vector<bool>(n, false), std::vector<bool>(n, false)};
  struct Entry {
    Mat4 parent;
    std::size_t node;
    bool parent_visible;
  };
  std::vector<Entry> stack;
  // Acts as the parent of every root, so each world matrix of a reached node already includes the
  // turn to the viewer's axes.
  const Mat4 start = scene_start_matrix();
  // Pushed in reverse so that the first root is popped first. The order matters when a node is
  // listed twice, because the first visit decides its matrix.
  for (auto root = m.roots.rbegin(); root != m.roots.rend(); ++root) stack.push_back({start, *root, true});
  while (!stack.empty()) {
    // Copied, not referenced: the pop ends the element, and the pushes below may move the stack's
    // storage.
    const Entry e = stack.back();
    stack.pop_back();
    // Skips indices outside the manifest and nodes already placed. The second test also ends
    // cycles: a node that lists itself as a child is pushed once more and dropped here.
    if (e.node >= n || out.reached[e.node]) continue;
    const core::ManifestNode& node = m.nodes[e.node];
    out.reached[e.node] = true;
    out.world[e.node] = core::mat4_mul(e.parent, local_matrix(node.translation, node.rotation, node.scale));
    // A hidden node hides everything below it, yet its children are still walked so that their
    // matrices are right.
    const bool visible = e.parent_visible && node.visible;
    out.visible[e.node] = visible;
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
      stack.push_back({out.world[e.node], *child, visible});
  }
  return out;
}

}  // namespace

Mat4 scene_start_matrix() {
  // A turn of −90° about X: x is −sin 45° and w is cos 45°. Up to rounding, (0, 0, 1) becomes (0,
  // 1, 0) and (0, 1, 0) becomes (0, 0, −1).
  return local_matrix({0, 0, 0}, {-0.7071067811865476, 0, 0, 0.7071067811865476}, {1, 1, 1});
}

// Walks the tree first, then makes one instance per node in manifest order, reached or not. Meshes
// and textures are numbered by first use, and nodes and slots refer to them by that number.
SceneDrawList build_scene_draw_list(const OpenScene& scene, const SceneTextureResolver& resolver) {
  const core::SceneManifest& m = scene.bundle.document.manifest;
  SceneDrawList list;
  if (m.ambient) {
    const auto& a = *m.ambient;
    list.ambient = std::array<double, 6>{a.sky_color[0],    a.sky_color[1],    a.sky_color[2],
                                         a.ground_color[0], a.ground_color[1], a.ground_color[2]};
  }
  const Walked walked = walk_nodes(m);
  std::map<std::string_view, std::size_t> mesh_slot;
  // A texture that could not be found is remembered too, as an empty index.
  std::map<std::string, std::optional<std::size_t>, std::less<>> texture_slot;

  // Gives the index of a texture in the list, adding it on first use. The resolver is asked before
  // the scene's own textures, so a picture from Images takes precedence; if neither has it, the
  // slot stays untextured.
  auto resolve = [&](std::string_view id) -> std::optional<std::size_t> {
    if (auto known = texture_slot.find(id); known != texture_slot.end()) return known->second;
    std::optional<DrawTexture> found = resolver ? resolver(id) : std::nullopt;
    if (!found) {
      if (auto own = scene.draw_textures.find(std::string(id)); own != scene.draw_textures.end())
        found = DrawTexture{own->second.id, own->second.pixels, own->second.width, own->second.height,
                            kSceneTextureSampler};
    }
    std::optional<std::size_t> index;
    if (found) {
      // The size before the push is the index the new texture gets.
      index = list.textures.size();
      list.textures.push_back(std::move(*found));
    }
    texture_slot.emplace(std::string(id), index);
    return index;
  };

  list.instances.reserve(m.nodes.size());
  for (const core::ManifestNode& node : m.nodes) {
    SceneNodeInstance instance;
    // The walk's arrays are indexed by the node's own index, which must be below the node count.
    instance.world = walked.world[node.index];
    instance.visible = walked.visible[node.index];
    // A parent is named only when the walk reached both nodes.
    if (walked.reached[node.index] && node.parent && *node.parent < m.nodes.size() && walked.reached[*node.parent])
      instance.parent = node.parent;
    const std::shared_ptr<const SceneDrawMesh>* draw = nullptr;
    if (node.mesh) {
      // A name without a converted mesh leaves the instance with no mesh and no slots, but the
      // instance still takes its place in the list.
      if (auto found = scene.draw_meshes.find(*node.mesh); found != scene.draw_meshes.end()) draw = &found->second;
    }
    if (draw != nullptr) {
      // The current list size is offered as the index and used only if the name is new; the push
      // on the next line then makes it true. Nodes using A, B, A get indices 0, 1, 0 and the list
      // holds two meshes.
      auto [at, fresh] = mesh_slot.try_emplace(*node.mesh, list.meshes.size());
      if (fresh) list.meshes.push_back(*draw);
      instance.mesh = at->second;
      const core::QeshTriangleMesh& mesh = *(*draw)->mesh;
      const std::size_t slots = (*draw)->slot_count;
      const std::vector<std::string_view> names = core::node_material_ids(m, *node.mesh, node.mat, node.mats);
      instance.slots.reserve(slots);
      // The mesh decides how many slots there are, not the material names. With three slots and
      // two names, the third keeps the defaults of SceneSlotMaterial.
      for (std::size_t i = 0; i < slots; ++i) {
        SceneSlotMaterial slot;
        const core::ManifestMaterial* material = nullptr;
        if (i < names.size()) {
          if (auto it = m.material_index.find(std::string(names[i])); it != m.material_index.end())
            material = &m.materials[it->second];
        }
        if (material != nullptr) {
          // Without UVs the texture is not even looked up, so it does not enter the list on
          // account of this node.
          if (mesh.uvs) {
            if (auto texture = core::material_diffuse_texture(m, material->id)) {
              if (auto index = resolve(*texture)) {
                slot.has_texture = true;
                slot.texture = *index;
              }
            }
          }
          // A field the material leaves unset keeps the slot's default, for example 32 for
          // shininess.
          if (material->color) slot.colour = to_f32(*material->color);
          if (material->specular_color) slot.specular = to_f32(*material->specular_color);
          if (material->shininess) slot.shininess = static_cast<float>(*material->shininess);
          if (material->half_lambert) slot.half_lambert = static_cast<float>(*material->half_lambert);
          if (material->steep_angle_diffusion)
            slot.steep_angle_diffusion = static_cast<float>(*material->steep_angle_diffusion);
          if (material->diffuse_specular_tint)
            slot.diffuse_specular_tint = static_cast<float>(*material->diffuse_specular_tint);
          if (material->alpha_cutoff) slot.alpha_cutoff = static_cast<float>(*material->alpha_cutoff);
          // Needs vertex colours in the mesh as well as the material's wish.
          slot.vertex_colour_modulate = material->vertex_color_modulate.value_or(false) && mesh.colors.has_value();
          // A stated transparency decides alone, so any value but "alpha_test" turns the test off
          // even with a texture. Unstated, it follows has_texture, which must therefore be settled
          // above.
          slot.alpha_test = material->transparency ? *material->transparency == "alpha_test" : slot.has_texture;
          slot.unlit = material->shading_model == "unlit";
          slot.cull = cull_of(material->cull_mode);
        }
        instance.slots.push_back(slot);
      }
    }
    list.instances.push_back(std::move(instance));
  }
  return list;
}

// None makes build_scene_draw_list fall back to the scene's own pixels, so every early return here
// means "show what the bundle has".
std::optional<DrawTexture> resolve_scene_texture(const ScenesWorkspace& scenes, const ImagesWorkspace& images,
                                                 std::string_view texture_id) {
  const auto& links = scenes.texture_links;
  auto link = std::find_if(links.begin(), links.end(), [&](const SceneTextureLink& l) { return l.id == texture_id; });
  if (link == links.end() || !link->image) return std::nullopt;
  // A link that does not follow its image counts only while the scene's textures are re-made as a
  // group.
  if (!link->follows_image && !scene_textures_remade(scenes, images)) return std::nullopt;
  const ImageEntry* entry = find_image(images, *link->image);
  if (entry == nullptr || !entry->result) return std::nullopt;
  const std::uint64_t key = result_texture_key(*entry);
  if (const auto* preview = std::get_if<ImagePreview>(&*entry->result)) {
    const core::PipelineOutput& out = preview->output;
    if (!out.image) return std::nullopt;
    return DrawTexture{key, out.image, static_cast<std::uint32_t>(out.width), static_cast<std::uint32_t>(out.height),
                       kSceneTextureSampler};
  }
  // std::get throws on any alternative but FieldPreview, so a further kind of result would need
  // its own branch before this line.
  const auto& field = std::get<FieldPreview>(*entry->result);
  if (!field.rgba) return std::nullopt;
  return DrawTexture{key, field.rgba, field.width, field.height, kSceneTextureSampler};
}

DrawMaterial scene_slot_material(const SceneSlotMaterial& slot) {
  DrawMaterial m;
  // Left at the renderer's default when there is no texture, because the slot's index 0 would
  // otherwise name the first texture in the list.
  if (slot.has_texture) m.texture = slot.texture;
  m.diffuse = slot.colour;
  m.specular = slot.specular;
  m.shininess = slot.shininess;
  m.half_lambert = slot.half_lambert;
  m.steep_angle_diffusion = slot.steep_angle_diffusion;
  m.diffuse_specular_tint = slot.diffuse_specular_tint;
  m.alpha_cutoff = slot.alpha_cutoff;
  m.vertex_color_modulate = slot.vertex_colour_modulate ? 1 : 0;
  m.alpha_test = slot.alpha_test ? 1 : 0;
  m.unlit = slot.unlit ? 1 : 0;
  m.cull = slot.cull;
  return m;
}

}  // namespace vantolin::ui
