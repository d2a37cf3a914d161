// Splitting a scene: parts are the roots, or the children of a lone root empty.
#include "vantolin-core/model/scene/split_scene.h"

#include <cmath>
#include <limits>
#include <set>

namespace vantolin::core {
namespace {

using V3 = std::array<double, 3>;

// The three identity tests compare exactly, with no tolerance. The rotation test wants x, y, z, w
// to be 0, 0, 0, 1, so the quaternion 0, 0, 0, -1 is not counted as identity although it turns
// nothing.
bool is_identity_translation(const V3& t) { return t[0] == 0 && t[1] == 0 && t[2] == 0; }
bool is_identity_scale(const V3& s) { return s[0] == 1 && s[1] == 1 && s[2] == 1; }
bool is_identity_rotation(const std::array<double, 4>& r) { return r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 1; }

template <std::size_t N>
JsonValue numbers(const std::array<double, N>& v) {
  JsonArray a;
  for (double x : v) a.emplace_back(x);
  return JsonValue(std::move(a));
}

// A missing key or a value that is not a string adds nothing, so callers can try optional members
// without checking first. The set folds repeated ids into one.
void collect_string(const JsonObject& object, std::string_view key, std::set<std::string>& out) {
  const JsonValue* v = object.get(key);
  if (const JsString* s = v ? v->if_string() : nullptr) out.insert(s->text);
}

const JsonObject* object_member(const JsonObject& object, std::string_view key) {
  const JsonValue* v = object.get(key);
  return v ? v->if_object() : nullptr;
}

// The result follows the order of `objects`, not of the ids, so a part lists its assets in the
// same order as the whole scene. An object without a string "id" is dropped, and an id that
// matches no object is passed over silently. The list comes in by value, so moving entries out of
// it leaves the caller's list whole for the next part.
std::vector<JsonObject> kept_by_id(std::vector<JsonObject> objects, const std::set<std::string>& ids) {
  std::vector<JsonObject> out;
  for (auto& o : objects) {
    const JsonValue* id = o.get("id");
    const JsString* s = id ? id->if_string() : nullptr;
    if (s && ids.contains(s->text)) out.push_back(std::move(o));
  }
  return out;
}

}  // namespace

// With several roots, each root heads a part. A lone root with no "mesh" key gives way to its
// children if it has at least two: a root empty over nodes 1, 4 and 6 gives parts headed by 1, 4
// and 6. With one child the root itself stays the single part, which split_scene then refuses.
Result<std::vector<ScenePart>> scene_parts(const SavedBundle& bundle) {
  auto root = read_bundle_scene(bundle);
  if (!root) return fail(root.error());
  const auto nodes = scene_node_objects(root.value());
  std::vector<std::size_t> heads = root_node_indices(nodes);
  if (heads.size() == 1) {
    const std::size_t h = heads.front();
    std::vector<std::size_t> children;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      const JsonValue* p = nodes[k].get("p");
      const double* n = p ? p->if_number() : nullptr;
      // A "p" that is missing, negative or fractional makes the node nobody's child here. JSON
      // numbers are doubles, so the parent is compared as a double.
      if (n && *n >= 0 && std::floor(*n) == *n && *n == static_cast<double>(h)) children.push_back(k);
    }
    if (!nodes[h].contains_key("mesh") && children.size() >= 2) heads = std::move(children);
  }
  std::vector<ScenePart> parts;
  for (std::size_t h : heads) {
    std::string name = string_member(nodes[h], "n");
    if (name.empty()) name = "part " + std::to_string(h);
    parts.push_back({h, std::move(name)});
  }
  return parts;
}

// The box stays axis-aligned after a turn only if it is built anew from its eight mapped corners;
// mapping just min and max would give a wrong box. A node without a "boundsAabb" object is left
// alone.
void remap_bounds_aabb(JsonObject& node, const NodeTransform& outer, const NodeTransform& head) {
  JsonValue* v = node.get("boundsAabb");
  JsonObject* aabb = v ? v->if_object() : nullptr;
  if (!aabb) return;
  const V3 lo = read_three(*aabb, "min");
  const V3 hi = read_three(*aabb, "max");
  constexpr double inf = std::numeric_limits<double>::infinity();
  V3 least{inf, inf, inf};
  V3 greatest{-inf, -inf, -inf};
  for (int c = 0; c < 8; ++c) {
    // The three bits of c pick min or max per axis: c = 5 is binary 101, so it takes x from hi, y
    // from lo and z from hi.
    const V3 corner{(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
    const V3 mapped = apply_transform(outer, apply_inverse_transform(head, corner));
    for (int i = 0; i < 3; ++i) {
      // A NaN coordinate is skipped on its own axis, so it cannot upset the min and max
      // comparisons for the other corners.
      if (std::isnan(mapped[i])) continue;
      least[i] = std::min(least[i], mapped[i]);
      greatest[i] = std::max(greatest[i], mapped[i]);
    }
  }
  aabb->insert("min", three_numbers(least));
  aabb->insert("max", three_numbers(greatest));
}

void carry_bundle_file(const SceneFiles& input, SceneFiles& output, JsonObject& object, std::string_view key) {
  const std::string referenced = string_member(object, key);
  // "scene.json" of the input is its manifest, never a carried file.
  if (referenced == "scene.json") return;
  auto it = input.find(referenced);
  if (it == input.end()) return;
  const auto by_other = name_taken_by_other_bytes(output, it->second);
  // The wanted name is refused if it is "scene.json", which the part's manifest takes later, or if
  // other bytes already hold it. The member is rewritten below because the chosen name can differ
  // from the one it had.
  const std::string name = unique_suffixed_name(carried_base_name(referenced),
                                                [&](std::string_view n) { return n == "scene.json" || by_other(n); });
  output[name] = it->second;
  object.insert(key, JsonValue(name));
}

// Cuts the bundle into parts in one pass per head: mark the head's subtree, place the head, keep
// the marked nodes, then follow references from nodes to meshes, materials and textures, and carry
// the files. The first error ends the whole split, so no partial list of parts is returned.
Result<SceneSplit> split_scene(const SavedBundle& bundle, const SceneSplitOptions& options) {
  auto root_read = read_bundle_scene(bundle);
  if (!root_read) return fail(root_read.error());
  JsonObject& root = root_read.value();
  // A file outside the bundle is never read (reading said so), and no part may name it.
  leave_out_outside_files(root);
  SceneSplit out;
  // Nor a file that was not read: the part would name a file it does not hold.
  const auto not_read = [&](std::string_view path) {
    return path == "scene.json" || !bundle.files.contains(std::string(path));
  };
  for (const LeftOutFile& missing : leave_out_files(root, not_read))
    out.left_out.push_back(bundle.name + ": " + missing.kind + " " + missing.path + " was not read, so it is left out");
  // The part positions come from a separate read of the same bundle but index `nodes`, taken from
  // `root`. Steps that edit `root` before this must therefore not add, remove or reorder nodes.
  auto parts = scene_parts(bundle);
  if (!parts) return fail(parts.error());
  if (parts.value().size() < 2) return fail("The scene has only one part: nothing to split.");

  const auto nodes = scene_node_objects(root);
  const auto world = world_transforms(nodes);
  const auto all_meshes = asset_objects(root, "meshes");
  const auto all_materials = asset_objects(root, "materials");
  const auto all_textures = asset_objects(root, "textures");

  // Children of each node, so that marking a subtree is linear.
  std::vector<std::vector<std::size_t>> children(nodes.size());
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    if (auto p = valid_position(nodes[k].get("p"), nodes.size())) children[*p].push_back(k);
  }

  for (const ScenePart& part : parts.value()) {
    std::vector<bool> marked(nodes.size(), false);
    std::vector<std::size_t> stack{part.node};
    // Marking a node before it is pushed means it is visited once, so the walk ends even if parent
    // links form a loop.
    marked[part.node] = true;
    while (!stack.empty()) {
      const std::size_t k = stack.back();
      stack.pop_back();
      for (std::size_t c : children[k]) {
        if (!marked[c]) {
          marked[c] = true;
          stack.push_back(c);
        }
      }
    }

    std::vector<JsonObject> copies = nodes;
    const NodeTransform& head_world = world[part.node];
    // The head loses its parent below, so its world transform becomes its local one and the part
    // stays where it was in the scene. With reset_transform it gets the identity instead.
    const NodeTransform placed = options.reset_transform ? NodeTransform{} : head_world;
    JsonObject& head = copies[part.node];
    head.set_or_remove("t", numbers(placed.translation), is_identity_translation(placed.translation));
    head.set_or_remove("r", numbers(placed.rotation), is_identity_rotation(placed.rotation));
    head.set_or_remove("s", numbers(placed.scale), is_identity_scale(placed.scale));
    head.remove("p");
    // Bounds need rewriting only if the head really moved. The boxes are carried from the old head
    // placement to the new one, for the marked nodes alone, since the others are dropped next.
    if (!(placed == head_world)) {
      for (std::size_t k = 0; k < copies.size(); ++k) {
        if (marked[k]) remap_bounds_aabb(copies[k], placed, head_world);
      }
    }
    const std::vector<JsonObject> part_nodes =
        drop_camera_light_nodes(keep_nodes(copies, marked), options.drop_cameras, options.drop_lights);

    // Ids are gathered from the nodes that survive the camera and light filter, so an asset used
    // solely by a dropped node does not come along. Particles can name a mesh too.
    std::set<std::string> mesh_ids;
    for (const auto& n : part_nodes) {
      collect_string(n, "mesh", mesh_ids);
      if (const JsonObject* particle = object_member(n, "particle")) collect_string(*particle, "mesh", mesh_ids);
    }
    std::vector<JsonObject> meshes = kept_by_id(all_meshes, mesh_ids);

    std::set<std::string> material_ids;
    for (const auto& m : meshes) {
      collect_string(m, "material", material_ids);
      for (auto& id : string_list_member(m, "materials")) material_ids.insert(std::move(id));
    }
    // Nodes can name materials of their own besides those of their mesh, so both sources feed the
    // set before the materials are picked.
    for (const auto& n : part_nodes) {
      collect_string(n, "mat", material_ids);
      for (auto& id : string_list_member(n, "mats")) material_ids.insert(std::move(id));
    }
    std::vector<JsonObject> materials = kept_by_id(all_materials, material_ids);

    std::set<std::string> texture_ids;
    for (const auto& m : materials) {
      const JsonValue* slots = m.get("textureSlots");
      if (const JsonArray* a = slots ? slots->if_array() : nullptr) {
        for (const auto& slot : *a) {
          if (const JsonObject* o = slot.if_object()) collect_string(*o, "texture", texture_ids);
        }
      }
    }
    for (const auto& n : part_nodes) {
      if (const JsonObject* particle = object_member(n, "particle")) collect_string(*particle, "texture", texture_ids);
      if (const JsonObject* light = object_member(n, "light")) {
        if (const JsonObject* gobo = object_member(*light, "gobo")) collect_string(*gobo, "texture", texture_ids);
      }
    }
    std::vector<JsonObject> textures = kept_by_id(all_textures, texture_ids);

    // Meshes and textures share one file map, so a clash between them is settled too. Carrying may
    // rewrite the "file" or "path" member, so it has to run before the lists are moved into the
    // manifest.
    SceneFiles files;
    for (auto& m : meshes) carry_bundle_file(bundle.files, files, m, "file");
    for (auto& t : textures) {
      const JsonValue* embedded = t.get("embedded");
      if (embedded && embedded->if_bool() && *embedded->if_bool()) carry_bundle_file(bundle.files, files, t, "path");
    }

    JsonObject manifest = root;
    set_asset_lists(manifest, std::move(meshes), std::move(materials), std::move(textures));
    // Roots are worked out again from the part's own node list, because positions in the full
    // scene no longer apply once nodes have been left out.
    const auto part_roots = root_node_indices(part_nodes);
    manifest.insert("nodes", objects_array(part_nodes));
    manifest.insert("roots", numbers_array(part_roots));
    manifest.insert("sceneName", JsonValue(part.name));
    manifest.remove("skipped");
    auto text = write_checked_manifest(manifest);
    if (!text) return fail(text.error());
    files["scene.json"] = std::vector<std::uint8_t>(text.value().begin(), text.value().end());
    out.parts.push_back({part.name, std::move(files)});
  }
  return out;
}

}  // namespace vantolin::core
