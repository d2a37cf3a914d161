// The draw scene of a glTF document's default scene, built within a size budget.
#include "vantolin-ui/draw/scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"
#include "vantolin-ui/draw/build_context.h"
#include "vantolin-ui/draw/meshes.h"

namespace vantolin::ui {

using core::Accessor;
using core::ElementType;
using core::JsonArray;
using core::JsonObject;
using core::JsonValue;

namespace {

// Null stands for a missing member and for one that is not an array alike, so callers treat both
// as absent.
const JsonArray* array_member(const JsonObject& object, std::string_view key) {
  const JsonValue* value = object.get(key);
  return value ? value->if_array() : nullptr;
}

// The transform is dressed as a JSON node so that an instance is composed by the same
// gltf_node_matrix call that reads a node's own members.
Mat4 trs_matrix(const core::NodeTransform& t) {
  JsonObject node;
  node.insert_array("translation", {t.translation[0], t.translation[1], t.translation[2]});
  node.insert_array("rotation", {t.rotation[0], t.rotation[1], t.rotation[2], t.rotation[3]});
  node.insert_array("scale", {t.scale[0], t.scale[1], t.scale[2]});
  return gltf_node_matrix(node);
}

// An absent or unreadable "scene" counts as 0. When that scene exists its list is final, even if
// empty. Repeated nodes are kept here, and build_draw_scene drops them when it walks the roots.
std::vector<std::uint64_t> scene_roots(const JsonObject& root, std::uint64_t node_count) {
  const std::uint64_t scene = core::json_index_value(root.get("scene")).value_or(0);
  const JsonArray* scenes = array_member(root, "scenes");
  std::vector<std::uint64_t> roots;
  if (scenes && scene < scenes->size()) {
    for (std::uint64_t n : json_index_list((*scenes)[scene].get("nodes"))) {
      if (n < node_count) roots.push_back(n);
    }
    return roots;
  }
  // Without a usable scene the roots are the nodes that no node names as a child. With three
  // nodes, where node 0 lists child 1, the roots are 0 and 2. Nodes that form a closed ring have
  // no root and stay out.
  std::vector<bool> child(node_count, false);
  if (const JsonArray* nodes = array_member(root, "nodes")) {
    for (const JsonValue& node : *nodes) {
      for (std::uint64_t c : json_index_list(node.get("children"))) {
        if (c < node_count) child[c] = true;
      }
    }
  }
  for (std::uint64_t n = 0; n < node_count; ++n) {
    if (!child[n]) roots.push_back(n);
  }
  return roots;
}

// The scene box as the nodes are measured: the first extent sets it; a NaN never replaces a number.
struct SceneBox {
  bool set = false;
  std::array<double, 3> min{}, max{};

  void merge(const std::array<double, 3>& lo, const std::array<double, 3>& hi) {
    if (!set) {
      min = lo, max = hi, set = true;
      return;
    }
    for (int a = 0; a < 3; ++a) {
      // Comparing with NaN is false, so without the isnan test a first extent holding NaN would
      // block all later numbers.
      if (lo[a] < min[a] || std::isnan(min[a])) min[a] = lo[a];
      if (hi[a] > max[a] || std::isnan(max[a])) max[a] = hi[a];
    }
  }
};

// All eight corners are transformed, not just the two extremes, because a rotation can make any
// corner the outermost. Each copy's matrix applies before the node's world matrix. Null instances
// mean one copy at the world matrix, while an empty list measures nothing.
void measure(SceneBox& scene_box, const Mat4& world, const SharedMatrices& instances,
             const std::vector<std::array<double, 6>>& boxes) {
  const std::size_t k = instances ? instances->size() : 1;
  for (std::size_t i = 0; i < k; ++i) {
    const Mat4 m = instances ? core::mat4_mul(world, (*instances)[i]) : world;
    for (const auto& box : boxes) {
      bool counted = false;
      std::array<double, 3> lo{}, hi{};
      for (int j = 0; j < 8; ++j) {
        // A box holds the three minimums, then the three maximums, and each bit of j picks between
        // them for one axis. For j = 5 the corner is maximum x, minimum y, maximum z.
        const double x = box[j & 1 ? 3 : 0], y = box[j & 2 ? 4 : 1], z = box[j & 4 ? 5 : 2];
        const std::array<double, 3> p = {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                                         m[2] * x + m[6] * y + m[10] * z + m[14]};
        // One corner that overflows or is NaN is left out, so the remaining corners can still give
        // a finite box.
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        if (!counted) lo = hi = p, counted = true;
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
      }
      // With no finite corner at all, the untransformed local bounds stand in for this copy.
      if (!counted) lo = {box[0], box[1], box[2]}, hi = {box[3], box[4], box[5]};
      scene_box.merge(lo, hi);
    }
  }
}

// An overflowing product sticks at the maximum instead of wrapping round to a small number: 2^63
// times 4 would wrap to 0. The test of a against zero also guards the division.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

bool mesh_is_morphed(const JsonObject& root, std::uint64_t mesh) {
  const auto primitives = core::mesh_primitives(root, mesh);
  return std::any_of(primitives.begin(), primitives.end(),
                     [](const JsonObject* p) { return !core::primitive_target_accessors(*p).empty(); });
}

}  // namespace

// The longest readable attribute decides: 10 translations with 4 scales ask for 10 copies. Zero is
// a real answer, given when the readable attributes are empty, and differs from none, which lets
// build_draw_scene count one plain copy.
std::optional<std::uint64_t> node_instance_count(const core::GltfDocument& document, std::uint64_t node) {
  const JsonArray* nodes = array_member(document.root, "nodes");
  if (!nodes || node >= nodes->size()) return std::nullopt;
  const JsonValue* instancing = core::extension_value((*nodes)[node], "EXT_mesh_gpu_instancing");
  const JsonValue* attributes = instancing && instancing->if_object() ? instancing->get("attributes") : nullptr;
  if (!attributes || !attributes->if_object()) return std::nullopt;
  bool readable = false;
  std::uint64_t count = 0;
  for (const auto& [name, width] : {std::pair{"TRANSLATION", 3}, {"ROTATION", 4}, {"SCALE", 3}}) {
    const auto index = core::json_index_below(attributes->get(name), document.accessors.size());
    if (!index) continue;
    const Accessor& accessor = document.accessors[*index];
    const ElementType type = accessor.element_type;
    // Width 3 takes only Vec3. Width 4 takes Vec4 or Mat2, which both have four components. An
    // attribute of another type is passed over without spoiling the others.
    if (width == 3 ? type != ElementType::Vec3 : type != ElementType::Vec4 && type != ElementType::Mat2) continue;
    readable = true;
    count = std::max<std::uint64_t>(count, accessor.element_count());
  }
  if (!readable) return std::nullopt;
  return count;
}

// Null and empty differ for the caller: null draws the node once at its world matrix, an empty
// list draws no copies of it.
SharedMatrices node_instance_matrices(const core::GltfDocument& document, std::uint64_t node,
                                      std::vector<std::string>& warnings) {
  const auto copies = core::read_gpu_instances(document, node);
  if (!copies) return nullptr;
  if (copies->counts_disagreed) {
    warnings.push_back("node " + std::to_string(node) +
                       ": EXT_mesh_gpu_instancing attributes disagree on the instance count; the short ones are "
                       "padded with identity");
  }
  auto matrices = std::make_shared<std::vector<Mat4>>();
  matrices->reserve(copies->instances.size());
  for (const core::NodeTransform& t : copies->instances) matrices->push_back(trs_matrix(t));
  return matrices;
}

// Walks the nodes depth first with an explicit stack, so a deep hierarchy cannot exhaust the call
// stack. Each mesh is priced before it is built. After the first one that does not fit, the walk
// goes on but adds nodes without meshes, which keeps the hierarchy whole.
DrawScene build_draw_scene(const core::GltfDocument& document, const DrawSceneOptions& options,
                           const DrawSceneLimits& limits) {
  DrawBuildContext context{document, options, {}, all_node_world_matrices(document.root), {}, {}, {}};
  const JsonArray* nodes = array_member(document.root, "nodes");
  const std::uint64_t node_count = nodes ? nodes->size() : 0;
  const std::uint64_t meshes = core::mesh_count(document.root);

  DrawScene scene;
  SceneBox box;
  // Results by mesh index, for nodes that can share a mesh. Nodes with their own build neither
  // read nor fill it.
  std::unordered_map<std::uint64_t, MeshDrawData> cache;
  std::uint64_t bytes = 0, draws = 0, wanted = 0, drawn = 0;
  bool too_large = false;

  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> stack;
  const auto roots = scene_roots(document.root, node_count);
  // Pushed in reverse so that the first root is popped first, which keeps the document's order.
  for (auto r = roots.rbegin(); r != roots.rend(); ++r) stack.push_back({*r, std::nullopt});
  std::vector<bool> visited(node_count, false);
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    // Child indices arrive here unchecked. The visited test ends cycles, and a node named by two
    // parents appears once, under the parent it is reached from first.
    if (node >= node_count || visited[node]) continue;
    visited[node] = true;
    // The position in the scene's own node list, not the document's node number. Parents and
    // primitive entries use it too, and node_order leads back to the document number.
    const std::uint64_t index = scene.assets.nodes.size();
    DrawNode draw{.parent = parent, .world = context.world[node]};
    const JsonValue& node_value = (*nodes)[node];
    const JsonObject* node_object = node_value.if_object();

    const auto mesh = core::json_index_below(node_value.get("mesh"), meshes);
    // Counted even after the budget is spent, so that the closing warning can give the full number
    // of nodes with a mesh.
    if (mesh) ++wanted;
    if (mesh && !too_large) {
      // Such a node gets a build of its own, because the result depends on its skin or weights, or
      // keeps pose data for its morphs.
      const bool own = node_object && (node_object->contains_key("skin") || node_object->contains_key("weights") ||
                                       (options.keep_pose_data && mesh_is_morphed(document.root, *mesh)));
      // What this node would cost, known before anything is made.
      const auto instanced = node_instance_count(document, node);
      const std::uint64_t copies = instanced.value_or(1);
      // read_gpu_instances holds every copy's transform before they become matrices.
      const std::uint64_t instance_bytes = instanced ? saturating_mul(*instanced, 128 + 208) : 0;
      const std::uint64_t primitives =
          std::min<std::uint64_t>(core::mesh_primitives(document.root, *mesh).size(), kMaxMeshPrimitives);
      const auto cached = own ? cache.end() : cache.find(*mesh);
      std::uint64_t cost = instance_bytes;
      // For an own build the iterator is also end(), so this prices both that case and a shared
      // mesh's first use. A mesh already in the cache costs only its instances.
      if (cached == cache.end()) {
        const bool skinned = node_object && node_object->contains_key("skin");
        cost += draw_mesh_bytes_bound(document, *mesh, own && options.keep_pose_data, skinned);
      }
      const std::uint64_t node_draws = saturating_mul(copies, primitives);
      // The cost is held against the room left, since adding it to the sum so far could overflow.
      // The min keeps the subtraction from wrapping when actual sizes have passed the limit. With
      // 1,048,576 draws allowed and 1,048,000 used, a node of 600 draws is refused.
      if (cost > limits.max_bytes - std::min(bytes, limits.max_bytes) ||
          node_draws > limits.max_draws - std::min(draws, limits.max_draws)) {
        // This holds for the rest of the walk: a smaller mesh further on is left out too, even if
        // it would fit.
        too_large = true;
      } else {
        ++drawn;
        draws += node_draws;
        draw.instances = node_instance_matrices(document, node, context.warnings);
        bytes += instance_bytes;
        const MeshDrawData* result = nullptr;
        // Declared outside the branch because result points at it until the primitives are
        // recorded.
        MeshDrawData own_result;
        if (own) {
          own_result = build_draw_meshes(context, *mesh, node);
          if (own_result.has_mesh) bytes += draw_mesh_bytes(*context.assets.meshes[own_result.mesh]);
          if (own_result.vertices) {
            // The size must be read before the next line moves the vertices away.
            bytes += draw_vertices_bytes(*own_result.vertices);
            scene.vertices.push_back(std::move(*own_result.vertices));
            own_result.vertices.reset();
          }
          result = &own_result;
        } else if (cached != cache.end()) {
          result = &cached->second;
        } else {
          MeshDrawData shared = build_draw_meshes(context, *mesh, node);
          // A shared mesh keeps no vertices of its own here, so only own builds add to
          // scene.vertices and to its bytes.
          shared.vertices.reset();
          if (shared.has_mesh) bytes += draw_mesh_bytes(*context.assets.meshes[shared.mesh]);
          // Elements of an unordered_map stay put when it grows, so the pointer holds for the rest
          // of this node.
          result = &cache.emplace(*mesh, std::move(shared)).first->second;
        }
        if (result->has_mesh) draw.mesh = result->mesh;
        draw.materials = result->materials;
        measure(box, draw.world, draw.instances, result->primitive_bounds);
        // Totals count each copy: 3 instances of a 100-triangle mesh add 300, and an empty
        // instance list adds nothing.
        const std::uint64_t k = draw.instances ? draw.instances->size() : 1;
        scene.triangle_count += k * result->triangle_count;
        scene.vertex_count += k * result->vertex_count;
        if (result->has_mesh) {
          for (std::uint64_t s = 0; s < result->primitives.size(); ++s) {
            const MeshPrimitiveEntry& e = result->primitives[s];
            // One entry per primitive however many instances the node has. Position s is the index
            // into the built primitives, while e.primitive carries the entry's own number.
            scene.primitives.push_back({e.material, index, s, node, *mesh, e.primitive, e.has_uv0});
          }
        }
      }
    }
    // Reached by each visited node, with or without a mesh, so that index stays the node's true
    // position.
    scene.assets.nodes.push_back(std::move(draw));
    scene.node_order.push_back(node);
    const auto children = json_index_list(node_value.get("children"));
    for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back({*c, index});
  }

  if (box.set) {
    double size = std::nan("");
    for (int a = 0; a < 3; ++a) {
      scene.center[a] = (box.min[a] + box.max[a]) * 0.5;
      const double edge = box.max[a] - box.min[a];
      scene.extent[a] = edge;
      // Finds the longest edge. Size starts as NaN, so the negated test accepts the first number,
      // and a NaN edge leaves it alone. Edges 2, 5 and 3 give 2, then 5, then 5 again.
      if (!(edge <= size)) size = std::isnan(edge) ? size : edge;
    }
    // A single point, or an edge that is infinite or NaN throughout, falls back to 1.0, so size is
    // always finite and above zero.
    scene.size = std::isfinite(size) && size > 0 ? size : 1.0;
  }
  if (too_large) {
    context.warnings.push_back("the model is too large to draw whole: " + std::to_string(drawn) + " of its " +
                               std::to_string(wanted) + " nodes are drawn");
  }
  // Moved out only now, because the walk reads mesh sizes from the context and the warning above
  // is still added to it.
  scene.assets.meshes = std::move(context.assets.meshes);
  scene.assets.textures = std::move(context.assets.textures);
  scene.warnings = std::move(context.warnings);
  return scene;
}

}  // namespace vantolin::ui
