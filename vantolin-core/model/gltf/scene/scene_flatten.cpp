// Flattening one glTF scene into nodes in pre-order, triangle meshes and reduced materials,
// with a warning for everything the reduction leaves out.
#include "vantolin-core/model/gltf/scene/scene_flatten.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/out_of_memory.h"
#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::has_string;
using gltf_detail::object_member;

// Turns one scene of a glTF document into a FlatScene. flatten_scene first settles the child lists
// so that a node has at most one parent, then picks the scene, and sizes each reachable subtree so
// that an oversized scene fails before a single record is made. Only then does it emit the node
// records, and after them the meshes and materials of the whole document, in document order, so
// that glTF indices stay valid positions in the output. The sizing pass and the emitting walk
// share one cache of per-node facts. flat_scene_view exposes the finished result as spans without
// copying vertex data.
std::size_t array_length(const JsonObject& object, std::string_view key) {
  const JsonArray* array = array_member(object, key);
  return array ? array->size() : 0;
}

// The elements that are index values below `count`, in order.
std::vector<std::uint64_t> node_list(const JsonValue* value, std::uint64_t count) {
  std::vector<std::uint64_t> out;
  const JsonArray* array = value ? value->if_array() : nullptr;
  // A missing or non-array value gives an empty list. Duplicates are kept: [2, 9, 2] with a count
  // of 5 gives [2, 2].
  for (std::size_t i = 0; array && i < array->size(); ++i) {
    if (auto index = json_index_below(&(*array)[i], count)) out.push_back(*index);
  }
  return out;
}

// The "name" text of a value that may not be an object.
std::string value_name(const JsonValue& value) {
  const JsonObject* object = value.if_object();
  return object ? object_name(*object) : std::string();
}

// The number is padded to at least three digits and grows beyond that: 7 gives "prefix.007", 1000
// gives "prefix.1000".
std::string copy_name(const std::string& prefix, std::size_t k) {
  std::string digits = std::to_string(k);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return prefix + "." + digits;
}

std::string counted(long long count, std::string_view text) { return std::to_string(count) + std::string(text); }

// What the walk needs of one node, looked up once however often the node is emitted.
struct NodeFacts {
  std::optional<std::uint64_t> mesh;
  bool skinned = false;
  bool camera = false;
  bool light = false;
  // When this is set, the node's own record carries no mesh; the mesh goes to one child record per
  // copy instead.
  std::optional<GpuInstances> instances;  // only for a node with a mesh
};

// Lookup limits gathered once per flattening. The document is held by reference and must outlive
// the context.
struct Context {
  const GltfDocument& document;
  const JsonArray* nodes = nullptr;
  std::size_t mesh_count = 0;
  std::size_t skin_count = 0;
  std::size_t camera_count = 0;
  // While this is false, light_count stays 0 and no node is reported as a light.
  bool lights_honoured = false;
  std::size_t light_count = 0;
};

// Each unexpected shape on the way to the "lights" array gives 0, and with a count of 0 no light
// index can be in range.
std::size_t light_count(const JsonObject& root) {
  const JsonObject* extensions = object_member(root, "extensions");
  const JsonValue* punctual = extensions ? extensions->get("KHR_lights_punctual") : nullptr;
  if (!punctual || !(punctual->if_object() || punctual->if_array())) return 0;
  const JsonValue* lights = punctual->get("lights");
  if (!lights) return 0;
  if (const JsonArray* array = lights->if_array()) return array->size();
  return 0;
}

// Needs context.nodes to be set and `index` to be below its size. A reference to a mesh, skin,
// camera or light counts only when it is in range, so a dangling one is treated as if it were
// absent.
NodeFacts node_facts(const Context& context, std::uint64_t index) {
  const JsonValue& node = (*context.nodes)[index];
  NodeFacts facts;
  facts.mesh = json_index_below(node.get("mesh"), context.mesh_count);
  facts.skinned = json_index_below(node.get("skin"), context.skin_count).has_value();
  facts.camera = json_index_below(node.get("camera"), context.camera_count).has_value();
  if (context.lights_honoured) {
    const JsonValue* light = extension_value(node, "KHR_lights_punctual");
    facts.light = light && light->if_object() && json_index_below(light->get("light"), context.light_count);
  }
  // Copies are only looked up for a node with a mesh, since each copy's record exists to draw that
  // mesh.
  if (facts.mesh) facts.instances = read_gpu_instances(context.document, index);
  return facts;
}

// Widens vertex colours to RGBA. The vertex count comes from the byte length, so 24 bytes of
// three-component floats are 24 / (3 * 4) = 2 vertices and give 8 output values, with alpha 1 for
// both.
std::vector<float> colors_of(const Accessor& accessor) {
  const std::vector<float> v = read_accessor_elements(accessor);
  const std::size_t w = element_width(accessor.element_type);
  const std::size_t count = accessor.data.size() / (w * component_size(accessor.component_type));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Reading past the decoded values gives NaN, so the output keeps four values per vertex even
  // when decoding returned fewer.
  auto at = [&](std::size_t i) { return i < v.size() ? v[i] : nan; };
  std::vector<float> out;
  out.reserve(4 * count);
  for (std::size_t i = 0; i < count; ++i) {
    if (w == 4) {
      out.insert(out.end(), {at(4 * i), at(4 * i + 1), at(4 * i + 2), at(4 * i + 3)});
    } else {
      out.insert(out.end(), {at(i * w), at(i * w + 1), at(i * w + 2), 1.0f});
    }
  }
  return out;
}

// A texture info's image through `texture_image_source`, when it is an object with an index.
std::optional<std::uint64_t> texture_info_image(const GltfDocument& document, const JsonObject* info) {
  auto texture = info ? json_index_value(info->get("index")) : std::nullopt;
  return texture ? texture_image_source(document, *texture) : std::nullopt;
}

Result<FlatScene> flatten_scene(const GltfDocument& document, std::uint64_t max_records) {
  const JsonObject& root = document.root;
  const JsonArray* nodes = array_member(root, "nodes");
  const std::size_t n = nodes ? nodes->size() : 0;

  // Parent links: a node claimed twice belongs to the last claimant, and a scene root to none.
  std::vector<std::vector<std::uint64_t>> children(n);
  std::vector<std::optional<std::uint64_t>> parent(n);
  // Keeps the two tables in step: parent[c] is set exactly when c stands once in that parent's
  // child list. That is why the find below always hits, and why both sides must be changed
  // together.
  auto detach = [&](std::uint64_t c) {
    if (!parent[c]) return;
    auto& list = children[*parent[c]];
    list.erase(std::find(list.begin(), list.end(), c));
    parent[c].reset();
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (std::uint64_t c : node_list((*nodes)[i].get("children"), n)) {
      // Detaching first also handles a child listed twice under the same parent: the earlier entry
      // goes and the later one stays, so [3, 4, 3] becomes [4, 3].
      detach(c);
      children[i].push_back(c);
      parent[c] = i;
    }
  }
  const JsonArray* scenes = array_member(root, "scenes");
  std::vector<std::vector<std::uint64_t>> scene_roots;
  for (std::size_t s = 0; scenes && s < scenes->size(); ++s) {
    scene_roots.push_back(node_list((*scenes)[s].get("nodes"), n));
    // The roots of every scene are detached, not just those of the chosen one. With no parent on a
    // root and at most one on any other node, what can be reached from the roots is a set of
    // trees, so the walks below end even if the file's child links form a loop.
    for (std::uint64_t r : scene_roots.back()) detach(r);
  }
  if (scene_roots.empty()) return fail("the file has no scene to convert");
  // A missing or out-of-range "scene" falls back to the first scene, which exists because the
  // empty case has returned above.
  const std::uint64_t chosen = json_index_below(root.get("scene"), scene_roots.size()).value_or(0);
  const std::vector<std::uint64_t>& roots = scene_roots[chosen];

  Context context{.document = document,
                  .nodes = nodes,
                  .mesh_count = array_length(root, "meshes"),
                  .skin_count = array_length(root, "skins"),
                  .camera_count = array_length(root, "cameras"),
                  .lights_honoured = has_string(array_member(root, "extensionsUsed"), "KHR_lights_punctual")};
  if (context.lights_honoured) context.light_count = light_count(root);

  // Records per subtree, counted before any is made: a scene listing one subtree many
  // times over would otherwise fill memory before the limit is seen.
  std::vector<std::optional<NodeFacts>> facts(n);
  // The vector is sized once and never grows, so the returned reference stays valid while other
  // nodes are looked up.
  auto facts_of = [&](std::uint64_t node) -> const NodeFacts& {
    if (!facts[node]) facts[node] = node_facts(context, node);
    return *facts[node];
  };
  std::vector<std::uint64_t> subtree(n, 0);
  {
    // Sizes saturate one above the limit, which is enough to tell that it was passed and keeps the
    // sums small. With a limit of 10 the cap is 11, and two subtrees of 11 add up to 11 again,
    // still more than 10.
    const std::uint64_t cap = max_records + 1;
    std::vector<std::pair<std::uint64_t, bool>> stack;
    std::vector<bool> seen(n, false);
    for (std::uint64_t r : roots) {
      // Only a root listed more than once is met again here, and its size is already known.
      if (seen[r]) continue;
      stack.emplace_back(r, false);
      while (!stack.empty()) {
        auto [node, done] = stack.back();
        stack.pop_back();
        if (!done) {
          seen[node] = true;
          // The node goes back under its children, so it is popped the second time only after each
          // child's size is stored.
          stack.emplace_back(node, true);
          for (std::uint64_t c : children[node]) stack.emplace_back(c, false);
          continue;
        }
        const NodeFacts& f = facts_of(node);
        // One record for the node itself plus one for each copy, matching what the emitting walk
        // pushes below.
        std::uint64_t size = 1 + (f.instances ? f.instances->instances.size() : 0);
        for (std::uint64_t c : children[node]) size = std::min(cap, size + subtree[c]);
        subtree[node] = std::min(cap, size);
      }
    }
    std::uint64_t total = 0;
    // Repeated roots are added each time they are listed, because the walk emits their subtree
    // each time: a root of 5 records listed 3 times counts 15.
    for (std::uint64_t r : roots) total = std::min(cap, total + subtree[r]);
    if (total > max_records) {
      return fail("the scene has more than " + std::to_string(max_records) + " nodes to convert");
    }
  }

  FlatScene scene;
  long long skinned = 0;
  long long instanced = 0;
  bool disagreed = false;
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> stack;
  // Roots, and later children, are pushed in reverse so that the stack pops them in file order.
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.emplace_back(*r, std::nullopt);
  while (!stack.empty()) {
    // Taken by value, because the entry is popped on the next line and later pushes may move the
    // stack's storage.
    const auto [node, parent_record] = stack.back();
    stack.pop_back();
    // The index this node's record is about to get; copies and children store it as their parent,
    // so nothing may be appended to scene.nodes before the node itself.
    const std::uint64_t record = scene.nodes.size();
    const NodeFacts& f = facts_of(node);
    const JsonValue& object = (*nodes)[node];
    if (f.skinned) ++skinned;

    FlatNode flat{.parent = parent_record, .name = value_name(object), .transform = node_local_transform(object)};
    // A record has a single kind, so a mesh wins over a camera and a camera over a light. An
    // instanced node skips the mesh case and becomes a camera, a light or empty.
    if (f.mesh && !f.instances) {
      flat.mesh = f.mesh;
      flat.kind = NodeKind::Mesh;
    } else if (f.camera) {
      flat.kind = NodeKind::Camera;
    } else if (f.light) {
      flat.kind = NodeKind::Light;
    }
    // Must be built before `flat` is moved away. An unnamed node at record 5 keeps its empty name,
    // but its copies are called "node_5.001", "node_5.002" and so on.
    const std::string prefix = flat.name.empty() ? "node_" + std::to_string(record) : flat.name;
    scene.nodes.push_back(std::move(flat));

    if (f.instances) {
      ++instanced;
      disagreed = disagreed || f.instances->counts_disagreed;
      // The copies follow their node directly, ahead of its real children, which are only pushed
      // on the stack afterwards.
      for (std::size_t k = 0; k < f.instances->instances.size(); ++k) {
        scene.nodes.push_back({.parent = record,
                               .mesh = f.mesh,
                               .name = copy_name(prefix, k + 1),
                               .transform = f.instances->instances[k],
                               .kind = NodeKind::Mesh});
      }
    }
    const auto& list = children[node];
    for (auto c = list.rbegin(); c != list.rend(); ++c) stack.emplace_back(*c, record);
  }

  if (skinned > 0) {
    scene.warnings.push_back(
        counted(skinned, " skinned mesh node(s) come out static, in their bind pose — skeletons are not carried"));
  }
  if (instanced > 0) {
    scene.warnings.push_back(
        counted(instanced, " EXT_mesh_gpu_instancing node(s) become one child node per copy, sharing the mesh"));
  }
  if (disagreed) {
    scene.warnings.push_back(
        "EXT_mesh_gpu_instancing attributes disagreed on the instance count; the short ones were padded with "
        "identity");
  }
  if (const std::size_t animations = array_length(root, "animations")) {
    scene.warnings.push_back(std::to_string(animations) + " animation(s) are not carried");
  }

  long long dropped = 0;
  long long morphed = 0;
  const std::size_t accessor_count = document.accessors.size();
  const std::size_t material_count = array_length(root, "materials");
  const JsonArray* meshes = array_member(root, "meshes");
  // Every mesh is converted, even one that no node uses or that ends up without primitives, so
  // that FlatNode::mesh can stay the glTF index.
  for (std::size_t m = 0; meshes && m < meshes->size(); ++m) {
    FlatMesh mesh{.name = value_name((*meshes)[m])};
    const auto primitives = mesh_primitives(root, m);
    for (std::size_t p = 0; p < primitives.size(); ++p) {
      const JsonObject& primitive = *primitives[p];
      const JsonValue* attributes = primitive.get("attributes");
      auto attribute = [&](std::string_view semantic) {
        return attributes && attributes->if_object() ? json_index_below(attributes->get(semantic), accessor_count)
                                                     : std::nullopt;
      };
      const auto position = attribute("POSITION");
      auto triangles = position ? primitive_triangle_list(document, primitive) : std::nullopt;
      // No triangle list comes back when POSITION is missing or out of range, or when the mode is
      // not a triangle one. Past this point `position` is known to be set.
      if (!triangles) {
        ++dropped;
        continue;
      }
      if (!primitive_target_accessors(primitive).empty()) ++morphed;
      FlatPrimitive flat{.material = json_index_below(primitive.get("material"), material_count),
                         .source_primitive = p,
                         .positions = read_accessor_elements(document.accessors[*position]),
                         .indices = std::move(*triangles)};
      // A stream that is absent or whose accessor is out of range stays unset, which differs from
      // a present but empty one.
      if (auto normal = attribute("NORMAL")) flat.normals = read_accessor_elements(document.accessors[*normal]);
      if (auto uv = attribute("TEXCOORD_0")) flat.uvs = read_accessor_elements(document.accessors[*uv]);
      if (auto color = attribute("COLOR_0")) flat.colors = colors_of(document.accessors[*color]);
      mesh.primitives.push_back(std::move(flat));
    }
    scene.meshes.push_back(std::move(mesh));
  }
  if (dropped > 0) {
    scene.warnings.push_back(counted(dropped, " point or line primitive(s) are not carried — a bundle holds surfaces"));
  }
  if (morphed > 0)
    scene.warnings.push_back(counted(morphed, " primitive(s) have morph targets, which are not carried"));

  long long with_maps = 0;
  long long second_uv = 0;
  const bool unlit_listed = has_string(array_member(root, "extensionsUsed"), "KHR_materials_unlit");
  const JsonArray* materials = array_member(root, "materials");
  for (std::size_t i = 0; materials && i < materials->size(); ++i) {
    FlatMaterial flat;
    const JsonValue& element = (*materials)[i];
    if (const JsonObject* material = element.if_object()) {
      flat.name = value_name(element);
      const JsonObject* pbr = object_member(*material, "pbrMetallicRoughness");
      const JsonObject* base = pbr ? object_member(*pbr, "baseColorTexture") : nullptr;
      if (pbr) {
        const JsonArray* factor = array_member(*pbr, "baseColorFactor");
        // The factor is taken whole or not at all: a wrong length or one non-number leaves the
        // default of four ones.
        if (factor && factor->size() == 4 &&
            std::all_of(factor->begin(), factor->end(), [](const JsonValue& v) { return v.if_number(); })) {
          for (std::size_t c = 0; c < 4; ++c) flat.base_color_factor[c] = *(*factor)[c].if_number();
        }
        if (const JsonValue* x = pbr->get("metallicFactor"); x && x->if_number())
          flat.metallic_factor = *x->if_number();
        if (const JsonValue* x = pbr->get("roughnessFactor"); x && x->if_number()) {
          flat.roughness_factor = *x->if_number();
        }
        flat.base_color_image = texture_info_image(document, base);
      }
      if (const JsonValue* x = material->get("alphaCutoff"); x && x->if_number()) flat.alpha_cutoff = *x->if_number();
      if (const JsonValue* x = material->get("doubleSided"); x && x->if_bool()) flat.double_sided = *x->if_bool();
      // Needs both the listing in "extensionsUsed" and the extension on the material itself.
      flat.unlit = unlit_listed && extension_value(element, "KHR_materials_unlit");
      if (const JsonValue* mode = material->get("alphaMode")) {
        // Any other mode leaves the default, Opaque.
        if (gltf_detail::is_string(*mode, "MASK")) flat.alpha_mode = MaterialAlphaMode::Mask;
        if (gltf_detail::is_string(*mode, "BLEND")) flat.alpha_mode = MaterialAlphaMode::Blend;
      }
      // A map counts only if its texture leads to an existing image, and a material with several
      // maps still counts once.
      const bool has_map = (pbr && texture_info_image(document, object_member(*pbr, "metallicRoughnessTexture"))) ||
                           texture_info_image(document, object_member(*material, "normalTexture")) ||
                           texture_info_image(document, object_member(*material, "occlusionTexture")) ||
                           texture_info_image(document, object_member(*material, "emissiveTexture"));
      if (has_map) ++with_maps;
      const JsonValue* tex_coord = base ? base->get("texCoord") : nullptr;
      // Only TEXCOORD_0 is decoded above, so a base colour image that asks for another set is
      // reported.
      if (flat.base_color_image && tex_coord && tex_coord->if_number() && *tex_coord->if_number() != 0) ++second_uv;
    }
    // Also reached for an element that is not an object. It becomes a default material, so later
    // materials keep their glTF index.
    scene.materials.push_back(std::move(flat));
  }
  if (with_maps > 0) {
    scene.warnings.push_back(
        counted(with_maps, " material(s) have normal, roughness, occlusion or emission maps, which are not carried"));
  }
  if (second_uv > 0) {
    scene.warnings.push_back(counted(second_uv, " base colour texture(s) use a second UV set; the first is written"));
  }
  return scene;
}

}  // namespace

Result<FlatScene> flatten_gltf_scene(const GltfDocument& document, std::uint64_t max_records) {
  // The lambda captures the parameters by reference, so it has to run before this function
  // returns.
  return unless_out_of_memory("There is not enough memory to convert the scene.",
                              [&] { return flatten_scene(document, max_records); });
}

// Records, meshes and materials keep their positions, so the indices in the scene hold in the view
// too. The spans point into the scene's own vectors, so adding or removing elements there can
// leave them dangling. Names, node kinds and vertex colours are not part of the view.
FlatSceneView flat_scene_view(const FlatScene& scene) {
  FlatSceneView view;
  view.nodes.reserve(scene.nodes.size());
  for (const FlatNode& node : scene.nodes) {
    view.nodes.push_back({.parent = node.parent,
                          .mesh = node.mesh,
                          .translation = std::span<const double, 3>(node.transform.translation),
                          .rotation = std::span<const double, 4>(node.transform.rotation),
                          .scale = std::span<const double, 3>(node.transform.scale)});
  }
  for (const FlatMesh& mesh : scene.meshes) {
    // Added before its primitives are looked at, so a mesh without any still takes up its index.
    auto& primitives = view.meshes.emplace_back();
    for (const FlatPrimitive& p : mesh.primitives) {
      FlatSceneView::Primitive entry{.material = p.material,
                                     .source_primitive = p.source_primitive,
                                     .positions = p.positions,
                                     .indices = p.indices};
      if (p.normals) entry.normals = std::span<const float>(*p.normals);
      if (p.uvs) entry.uvs = std::span<const float>(*p.uvs);
      primitives.push_back(entry);
    }
  }
  for (const FlatMaterial& material : scene.materials) {
    // Only Blend sets the flag; Mask and Opaque look the same in the view.
    view.materials.push_back(
        {.base_color_image = material.base_color_image, .blend = material.alpha_mode == MaterialAlphaMode::Blend});
  }
  return view;
}

}  // namespace vantolin::core
