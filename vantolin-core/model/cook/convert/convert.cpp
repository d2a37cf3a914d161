// The HUBO conversion frame: the scene walk, the animated nodes, each mesh node's placement
// (skinned, bound rigidly to an animated node, or static with its GPU instances), and the
// order of the steps and their warnings.
#include "vantolin-core/model/cook/convert/convert.h"

#include "vantolin-core/model/cook/convert/steps.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core {

namespace {

using namespace cook_detail;

// Converts a glTF document into an .hubo model, mesh node by mesh node. The scene walk and the
// nodes moved by clips lead to a bone table; from these each mesh node gets one placement, at the
// same index, holding its binding and the matrices it is baked with. Sizes are totalled before
// instance matrices or vertex streams are made, and a model too large for 32-bit offsets fails
// there. Each primitive is then gathered once and encoded once per matrix, and the clips and bone
// records follow. Several losses that do not stop the conversion become warnings.
struct Placement {
  Binding binding = Binding::Static;
  std::uint16_t bone = 0;
  std::vector<Mat4> transforms;
  bool instanced = false;  // its transforms are made from the instancing accessors once the size is known
};

std::string mesh_node_name(const JsonArray& nodes, const JsonArray& meshes, const MeshNode& mn) {
  // The node's name wins over the mesh's, and an empty name counts as missing; mesh 3 without
  // either becomes "mesh_3".
  for (const JsonValue* object : {&nodes[mn.node], &meshes[mn.mesh]}) {
    const JsonValue* name = object->get("name");
    if (name && name->if_string() && !name->if_string()->text.empty()) return name->if_string()->text;
  }
  return "mesh_" + std::to_string(mn.mesh);
}

// Triangles the primitive would bake; 0 for one that is left out.
std::uint64_t triangle_estimate(const GltfDocument& document, const JsonObject& primitive, std::uint64_t vertices) {
  const JsonValue* mode_value = primitive.get("mode");
  const auto mode = json_index_value(mode_value);
  std::uint64_t n = vertices;
  if (auto indices = json_index_below(primitive.get("indices"), document.accessors.size())) {
    n = document.accessors[*indices].element_count();
  }
  // Mode 4, glTF's default, takes three entries a triangle, so 12 give 4. Strips and fans add one
  // for each entry after the second, so 5 give 3.
  if (!mode || *mode == 4) return n / 3;
  if (*mode == 5 || *mode == 6) return n >= 3 ? n - 2 : 0;
  return 0;
}

}  // namespace

Result<HuboConversion> convert_to_hubo(const GltfDocument& document, std::span<const std::uint8_t> glb,
                                       const HuboSettings& settings, std::uint64_t recipe_hash) {
  const JsonObject& root = document.root;
  const JsonArray& nodes = member_list(root, "nodes");
  const JsonArray& meshes = member_list(root, "meshes");
  const JsonArray* skins = member_array(root, "skins");

  HuboConversion out;
  const NodeWalk walk = walk_scene(root);

  std::vector<AnimClip> clips;
  if (const JsonArray* animations = member_array(root, "animations"); animations && !animations->empty()) {
    // Unreadable animations cost a warning, not the conversion; with no clips, no node counts as
    // animated and the meshes stay skinned or static.
    auto read = read_clips(glb);
    if (read) {
      clips = std::move(read->clips);
    } else {
      out.warnings.push_back("the animations could not be read, and are left out: " + read.error());
    }
  }
  std::vector<bool> animated(nodes.size(), false);
  bool any_animated = false;
  for (const AnimClip& clip : clips) {
    for (const AnimChannel& channel : clip.channels) {
      // Morph weights do not move the node, so they do not make it animated. The bounds test
      // guards the write, since the index comes from the clip.
      const bool moves = channel.path.is<TargetPath::Translation>() || channel.path.is<TargetPath::Rotation>() ||
                         channel.path.is<TargetPath::Scale>();
      if (moves && channel.node < nodes.size()) animated[channel.node] = any_animated = true;
    }
  }

  std::vector<MeshNode> mesh_nodes;
  for (std::uint64_t node : walk.order) {
    auto mesh = json_index_below(nodes[node].get("mesh"), meshes.size());
    if (!mesh) continue;
    // Without a skins list the limit is 0, so a skin reference resolves to nothing and the node
    // counts as unskinned.
    mesh_nodes.push_back({node, *mesh, json_index_below(nodes[node].get("skin"), skins ? skins->size() : 0)});
  }

  // With nothing animated the list still has one empty entry per node, as the placement loop
  // indexes it by node.
  const auto nearest =
      any_animated ? nearest_animated(walk, animated) : std::vector<std::optional<std::uint64_t>>(nodes.size());
  auto built = build_bones(document, walk, mesh_nodes, nearest);
  if (!built) return fail(built.error());
  const BoneTable& bones = *built;
  if (bones.mismatch_count > 0) {
    out.warnings.push_back(std::to_string(bones.mismatch_count) +
                           " joint(s) are bound differently by two skins; an .hubo has one skin, and the first "
                           "skin's bind is kept");
  }

  // Placements first, so that the baked size is known before any stream is made.
  std::uint64_t instanced_under_animation = 0;
  std::vector<Placement> placements;
  placements.reserve(mesh_nodes.size());
  // Counts from the file are multiplied here, and 64 bits could wrap to a small total that passes
  // the check. Vertices and triangles together may reach 357,913,941, which is 4,294,967,295 / 12
  // rounded down.
  unsigned __int128 total_vertices = 0, total_triangles = 0;
  for (const MeshNode& mn : mesh_nodes) {
    Placement p;
    std::uint64_t copies = 1;
    if (mn.skin) {
      p.binding = Binding::Skinned;
      // glTF ignores the node transform of a skinned mesh; its joints place it.
      p.transforms.push_back(kMat4Identity);
    } else if (nearest[mn.node]) {
      const std::uint64_t a = *nearest[mn.node];
      p.binding = Binding::Rigid;
      p.bone = bones.node_to_bone.at(a);
      const auto world_inverse = mat4_inverse(walk.world[a]);
      // The mesh's place as seen from the animated node: with that node at x = 10 and the mesh at
      // x = 12, a shift of 2. A world matrix without an inverse, such as one with a zero scale,
      // falls back to identity.
      const Mat4 relative = world_inverse ? mat4_mul(*world_inverse, walk.world[mn.node]) : kMat4Identity;
      // Baking with the bind matrix cancels the inverse bind that skinning applies, so in motion
      // the vertices end up at the bone's pose times `relative`.
      const Mat4 bind = mat4_inverse(node_inverse_bind(bones, walk, a)).value_or(kMat4Identity);
      p.transforms.push_back(mat4_mul(bind, relative));
      if (read_gpu_instances(document, mn.node)) ++instanced_under_animation;
    } else if (auto count = gpu_instance_count(document, mn.node)) {
      // Counted now, made after the size check: many nodes may share one large accessor.
      p.instanced = true;
      copies = *count;
    } else {
      p.transforms.push_back(walk.world[mn.node]);
    }
    if (!p.instanced) copies = p.transforms.size();
    for (const JsonObject* primitive : mesh_primitives(root, mn.mesh)) {
      const Accessor* positions = primitive_positions(document, *primitive);
      if (!positions) continue;
      const std::uint64_t vertices = positions->element_count();
      total_vertices += static_cast<unsigned __int128>(vertices) * copies;
      total_triangles += static_cast<unsigned __int128>(triangle_estimate(document, *primitive, vertices)) * copies;
    }
    // Pushed for mesh nodes without usable primitives too, which keeps placements in step with
    // mesh_nodes.
    placements.push_back(std::move(p));
  }
  // The float streams handed to the writer: 12 bytes a vertex, 12 a triangle. .hubo offsets are 32-bit.
  if (total_vertices * 12 + total_triangles * 12 > 0xFFFFFFFFu) {
    auto text = [](unsigned __int128 v) {
      return v > UINT64_MAX ? std::string("more than 18446744073709551615")
                            : std::to_string(static_cast<std::uint64_t>(v));
    };
    return fail("the model would bake " + text(total_vertices) + " vertices and " + text(total_triangles) +
                " triangles, more than an .hubo holds");
  }

  for (std::size_t i = 0; i < mesh_nodes.size(); ++i) {
    Placement& p = placements[i];
    if (!p.instanced) continue;
    const std::uint64_t node = mesh_nodes[i].node;
    if (auto copies = read_gpu_instances(document, node)) {
      p.transforms.reserve(copies->instances.size());
      // Instance transforms are local to the node, so they apply before its world matrix.
      for (const NodeTransform& copy : copies->instances)
        p.transforms.push_back(mat4_mul(walk.world[node], trs_matrix(copy)));
    } else {
      p.transforms.push_back(walk.world[node]);
    }
  }

  PrimitiveCounts counts;
  TextureSlots slots;
  for (std::size_t i = 0; i < mesh_nodes.size(); ++i) {
    const MeshNode& mn = mesh_nodes[i];
    const Placement& p = placements[i];
    const std::string name = mesh_node_name(nodes, meshes, mn);
    const std::vector<std::uint64_t> joints = mn.skin ? skin_joints(root, *mn.skin) : std::vector<std::uint64_t>{};
    const std::vector<const JsonObject*> primitives = mesh_primitives(root, mn.mesh);
    for (std::size_t k = 0; k < primitives.size(); ++k) {
      auto streams = gather_primitive(document, *primitives[k], p.binding, p.bone, joints, bones, counts);
      if (!streams) continue;
      // Chosen after the streams, so a primitive that is left out has no effect on the images or
      // texture slots.
      const MaterialChoice material = choose_material(document, *primitives[k], slots, out.model.images, out.warnings);
      // Each matrix gives a mesh of its own, so a primitive on a node with three instances adds
      // three meshes under one name.
      for (const Mat4& transform : p.transforms) {
        EncodedMesh encoded = encode_mesh(*streams, transform, name, material, settings, bones.bone_scales);
        encoded.source.material = json_index_value(primitives[k]->get("material"));
        encoded.source.mesh = mn.mesh;
        encoded.source.primitive = k;
        out.model.meshes.push_back(std::move(encoded.mesh));
        // One source per mesh, at the same index.
        out.mesh_sources.push_back(std::move(encoded.source));
      }
    }
  }
  if (counts.morphs > 0) {
    out.warnings.push_back(
        std::to_string(counts.morphs) +
        " primitive(s) have morph targets, which an .hubo does not carry; their base shape is written");
  }
  if (counts.left_out > 0) {
    out.warnings.push_back(std::to_string(counts.left_out) +
                           " point or line primitive(s) are left out \u2014 an .hubo holds triangles");
  }
  if (instanced_under_animation > 0) {
    out.warnings.push_back(std::to_string(instanced_under_animation) +
                           " EXT_mesh_gpu_instancing node(s) under animated nodes are written once, at the node");
  }

  ClipConversion converted = convert_clips(clips, root, walk, settings, out.warnings);
  out.model.clips = std::move(converted.clips);
  out.clip_scales = std::move(converted.scales);
  // A model without bones gets no skin.
  if (!bones.bones.empty()) out.model.skin = bone_records(root, bones, walk);
  out.model.recipe = recipe_hash;
  out.model.vertex_cache_order = settings.reorder == Reorder::VertexCache;
  return out;
}

}  // namespace vantolin::core
