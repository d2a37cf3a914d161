// Scene JSON operations over the top-level object of scene.json.
#include "vantolin-core/model/scene/scene_json_ops.h"

#include <cmath>
#include <set>
#include <tuple>

#include "vantolin-core/model/scene/bundle.h"

namespace vantolin::core {
namespace {

using V3 = std::array<double, 3>;
using Quat = std::array<double, 4>;

V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Computes v + 2w(u × v) + 2u × (u × v) with u = (x, y, z), without normalizing q. For q = (0, 0,
// 1, 0), a half turn about z, v = (1, 0, 0) gives c = (0, 2, 0) and uc = (-2, 0, 0), so the result
// is (-1, 0, 0).
V3 rotate(const Quat& q, const V3& v) {
  const V3 u{q[0], q[1], q[2]};
  const V3 uv = cross(u, v);
  const V3 c{2 * uv[0], 2 * uv[1], 2 * uv[2]};
  const V3 uc = cross(u, c);
  return {v[0] + q[3] * c[0] + uc[0], v[1] + q[3] * c[1] + uc[1], v[2] + q[3] * c[2] + uc[2]};
}

// Quaternion product p·l in x, y, z, w order. Rotating by the result applies l first and then p,
// so the parent has to be the first argument.
Quat hamilton(const Quat& p, const Quat& l) {
  return {p[3] * l[0] + p[0] * l[3] + p[1] * l[2] - p[2] * l[1], p[3] * l[1] - p[0] * l[2] + p[1] * l[3] + p[2] * l[0],
          p[3] * l[2] + p[0] * l[1] - p[1] * l[0] + p[2] * l[3], p[3] * l[3] - p[0] * l[0] - p[1] * l[1] - p[2] * l[2]};
}

// Places `l` inside `p`: the child's translation is scaled and turned by the parent before the
// parent's translation is added. A parent at (10, 0, 0) with scale 2 puts a child at (1, 0, 0) at
// (12, 0, 0). Scales multiply axis by axis, so the result is again a plain NodeTransform.
NodeTransform compose(const NodeTransform& p, const NodeTransform& l) {
  NodeTransform out;
  const V3 scaled{p.scale[0] * l.translation[0], p.scale[1] * l.translation[1], p.scale[2] * l.translation[2]};
  const V3 moved = rotate(p.rotation, scaled);
  for (int i = 0; i < 3; ++i) out.translation[i] = p.translation[i] + moved[i];
  out.rotation = hamilton(p.rotation, l.rotation);
  for (int i = 0; i < 3; ++i) out.scale[i] = p.scale[i] * l.scale[i];
  return out;
}

double number_or(const JsonValue& v, double fallback) {
  const double* n = v.if_number();
  return n ? *n : fallback;
}

// One slot per node, empty until that node's full transform is known. It must be sized to the node
// count before the first lookup.
struct Memo {
  std::vector<std::optional<NodeTransform>> done;
};

// `cut` reports that the chain was stopped by the depth limit: such a result depends on
// where the walk started, so it is not kept.
NodeTransform world_transform_of(std::size_t k, const std::vector<JsonObject>& nodes, Memo& memo, int depth,
                                 bool& cut) {
  // Only results of complete chains are stored, so a hit leaves `cut` as the caller set it.
  if (memo.done[k]) return *memo.done[k];
  const NodeTransform local = local_transform(nodes[k]);
  NodeTransform result = local;
  bool chain_cut = false;
  // A node that names itself as parent is treated as having none: its local transform is its
  // result, and that result is kept.
  if (auto parent = valid_position(nodes[k].get("p"), nodes.size()); parent && *parent != k) {
    // The limit also ends cycles. Two nodes that name each other recurse from depth 0 to depth
    // 256, where the node's local transform is returned and the cut is reported.
    if (depth <= 255) {
      result = compose(world_transform_of(*parent, nodes, memo, depth + 1, chain_cut), local);
    } else {
      chain_cut = true;
    }
  }
  // The flag passes down through each caller in the chain, so no node that built on a shortened
  // result is stored. `cut` is only ever set to true here; the caller must start it at false.
  if (chain_cut) {
    cut = true;
  } else {
    memo.done[k] = result;
  }
  return result;
}

}  // namespace

// Elements keep their positions because "p" refers to nodes by index. In ["x", {"p": 0}] the text
// becomes an empty object, so the second node stays at index 1 and its parent index still means
// the same element.
std::vector<JsonObject> scene_node_objects(const JsonObject& root) {
  std::vector<JsonObject> out;
  const JsonValue* nodes = root.get("nodes");
  const JsonArray* array = nodes ? nodes->if_array() : nullptr;
  if (!array) return out;
  out.reserve(array->size());
  for (const auto& element : *array) {
    const JsonObject* object = element.if_object();
    out.push_back(object ? *object : JsonObject{});
  }
  return out;
}

// With n = 3, the numbers 0, 1 and 2 pass, while -1, 1.5 and 3 do not; n = 0 accepts nothing.
std::optional<std::size_t> valid_position(const JsonValue* value, std::size_t n) {
  if (!value) return std::nullopt;
  const double* number = value->if_number();
  // The comparisons are negated so that NaN, for which each of them is false, is rejected.
  // Infinity fails the upper bound. The range has to be settled before the cast, as converting an
  // out-of-range double to an integer is undefined.
  if (!number || !(*number >= 0) || std::floor(*number) != *number || !(*number < static_cast<double>(n))) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(*number);
}

// Two nodes that name each other are not roots either, so a list made up only of cycles gives an
// empty result.
std::vector<std::size_t> root_node_indices(const std::vector<JsonObject>& nodes) {
  std::vector<std::size_t> roots;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    if (!valid_position(nodes[k].get("p"), nodes.size())) roots.push_back(k);
  }
  return roots;
}

// Each of "t", "r" and "s" falls back on its own. An array of the wrong length is ignored whole,
// while in one of the right length only the non-number elements take the default: "s": [2, "x", 3]
// gives the scale (2, 1, 3).
NodeTransform local_transform(const JsonObject& node) {
  NodeTransform t;
  auto array_of = [&](std::string_view key, std::size_t size) -> const JsonArray* {
    const JsonValue* v = node.get(key);
    const JsonArray* a = v ? v->if_array() : nullptr;
    return a && a->size() == size ? a : nullptr;
  };
  if (const JsonArray* a = array_of("t", 3)) {
    for (int i = 0; i < 3; ++i) t.translation[i] = number_or((*a)[i], 0);
  }
  if (const JsonArray* a = array_of("r", 4)) {
    // The default for w is 1 and for the others 0, so an array without numbers still gives the
    // identity rotation.
    for (int i = 0; i < 4; ++i) t.rotation[i] = number_or((*a)[i], i == 3 ? 1 : 0);
  }
  if (const JsonArray* a = array_of("s", 3)) {
    for (int i = 0; i < 3; ++i) t.scale[i] = number_or((*a)[i], 1);
  }
  return t;
}

// The result runs parallel to `nodes`. All walks share one memo, so a parent chain finished for
// one node is not walked again for its siblings.
std::vector<NodeTransform> world_transforms(const std::vector<JsonObject>& nodes) {
  Memo memo;
  memo.done.resize(nodes.size());
  std::vector<NodeTransform> out;
  out.reserve(nodes.size());
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    // A fresh flag for each starting node. Its final value is not used: a shortened result is
    // still returned for this node, just not stored for others.
    bool cut = false;
    out.push_back(world_transform_of(k, nodes, memo, 0, cut));
  }
  return out;
}

// The order is scale, rotate, translate, the same as in `compose`. With x scale 2, no rotation and
// translation (1, 0, 0), the point (3, 0, 0) goes to (7, 0, 0).
std::array<double, 3> apply_transform(const NodeTransform& t, const std::array<double, 3>& v) {
  const V3 scaled{t.scale[0] * v[0], t.scale[1] * v[1], t.scale[2] * v[2]};
  const V3 r = rotate(t.rotation, scaled);
  return {t.translation[0] + r[0], t.translation[1] + r[1], t.translation[2] + r[2]};
}

// Inverts the full matrix rather than using the conjugate quaternion, because the rotation is not
// assumed to have unit length. Undoing the example of `apply_transform`: p = (7, 0, 0) gives d =
// (6, 0, 0), det = 2 and r0 = (1, 0, 0), so x = 6 / 2 = 3.
std::array<double, 3> apply_inverse_transform(const NodeTransform& t, const std::array<double, 3>& p) {
  // Columns of M = R·S, from the rotation of each scaled axis.
  std::array<V3, 3> col;
  for (int i = 0; i < 3; ++i) {
    V3 axis{0, 0, 0};
    axis[i] = t.scale[i];
    col[i] = rotate(t.rotation, axis);
  }
  const V3 d{p[0] - t.translation[0], p[1] - t.translation[1], p[2] - t.translation[2]};
  // M⁻¹ d by the adjugate: rows of M⁻¹ are (col1 × col2, col2 × col0, col0 × col1) / det.
  const V3 r0 = cross(col[1], col[2]);
  const V3 r1 = cross(col[2], col[0]);
  const V3 r2 = cross(col[0], col[1]);
  // The divisor of every component, so `t` needs a matrix with a non-zero determinant. With a unit
  // quaternion that means no scale component is zero.
  const double det = col[0][0] * r0[0] + col[0][1] * r0[1] + col[0][2] * r0[2];
  auto dot = [](const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  return {dot(r0, d) / det, dot(r1, d) / det, dot(r2, d) / det};
}

// Dropping node 1 of four maps 0, 2 and 3 to 0, 1 and 2: a "p" of 3 becomes 2, and a "p" of 1 is
// removed, which makes that child a root. Its "t", "r" and "s" are not adjusted for the lost
// parent.
std::vector<JsonObject> keep_nodes(const std::vector<JsonObject>& nodes, const std::vector<bool>& keep) {
  std::vector<std::optional<std::size_t>> new_position(nodes.size());
  std::size_t next = 0;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    // A `keep` shorter than `nodes` drops the nodes past its end. All new positions are worked out
    // before any node is copied, since a parent may come later in the list than its child.
    if (k < keep.size() && keep[k]) new_position[k] = next++;
  }
  std::vector<JsonObject> out;
  out.reserve(next);
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    if (!new_position[k]) continue;
    JsonObject node = nodes[k];
    auto parent = valid_position(node.get("p"), nodes.size());
    if (parent && new_position[*parent]) {
      node.insert("p", JsonValue(static_cast<double>(*new_position[*parent])));
    } else {
      // Also reached when "p" held no valid position to begin with, so each "p" in the result is a
      // valid index into it.
      node.remove("p");
    }
    // Rewritten only where the node already has an "i"; none is added.
    if (node.contains_key("i")) node.insert("i", JsonValue(static_cast<double>(*new_position[k])));
    out.push_back(std::move(node));
  }
  return out;
}

// A matching node without children is removed, and one with children stays as an "empty" so that
// they keep their parent and placement.
std::vector<JsonObject> drop_camera_light_nodes(std::vector<JsonObject> nodes, bool drop_cameras, bool drop_lights) {
  // With nothing to drop, the list goes back exactly as it came; `keep_nodes` does not run, so "p"
  // and "i" are not rewritten.
  if (!drop_cameras && !drop_lights) return nodes;
  // Marked once, before anything is dropped. A camera whose only child is a light that is dropped
  // in the same call therefore still becomes an "empty" instead of going too.
  std::vector<bool> parent(nodes.size(), false);
  for (const auto& n : nodes) {
    if (auto p = valid_position(n.get("p"), nodes.size())) parent[*p] = true;
  }
  std::vector<bool> keep(nodes.size(), true);
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const JsonValue* type = nodes[k].get("type");
    const JsString* text = type ? type->if_string() : nullptr;
    const bool target =
        text && !text->utf16() && ((drop_cameras && text->text == "camera") || (drop_lights && text->text == "light"));
    if (!target) continue;
    if (parent[k]) {
      nodes[k].insert("type", JsonValue("empty"));
      nodes[k].remove("camera");
      nodes[k].remove("light");
    } else {
      keep[k] = false;
    }
  }
  return keep_nodes(nodes, keep);
}

// A null map means that this kind of id is not being renamed. The lookup is done once and not
// repeated on the result: with a → b and b → c in the map, "a" becomes "b", so ids can be swapped
// in one call.
void rename_string_member(JsonObject& object, std::string_view key, const RenameMap* map) {
  if (!map) return;
  JsonValue* v = object.get(key);
  JsString* s = v ? v->if_string() : nullptr;
  if (!s) return;
  auto it = map->find(s->text);
  if (it == map->end() || s->utf16()) return;
  *v = JsonValue(it->second);
}

// Replaces matching elements in place. Order and length stay the same, and elements that are not
// strings or not in the map are left alone.
void rename_string_array_member(JsonObject& object, std::string_view key, const RenameMap* map) {
  if (!map) return;
  JsonValue* v = object.get(key);
  JsonArray* a = v ? v->if_array() : nullptr;
  if (!a) return;
  for (auto& element : *a) {
    JsString* s = element.if_string();
    if (!s || s->utf16()) continue;
    if (auto it = map->find(s->text); it != map->end()) element = JsonValue(it->second);
  }
}

// Changes the places that point at an id, not the "id" members of the asset entries. The caller
// has to rename those with the same maps, or the references will no longer match.
void rename_references(JsonObject& root, const RenameMap* meshes, const RenameMap* materials,
                       const RenameMap* textures) {
  // Missing lists, lists of another type and elements that are not objects are passed over, so the
  // callbacks below only see objects.
  auto each_object = [](JsonValue* list, auto&& fn) {
    JsonArray* a = list ? list->if_array() : nullptr;
    if (!a) return;
    for (auto& element : *a) {
      if (JsonObject* o = element.if_object()) fn(*o);
    }
  };
  if (JsonValue* assets_value = root.get("assets")) {
    if (JsonObject* assets = assets_value->if_object()) {
      each_object(assets->get("meshes"), [&](JsonObject& mesh) {
        rename_string_member(mesh, "material", materials);
        rename_string_array_member(mesh, "materials", materials);
      });
      each_object(assets->get("materials"), [&](JsonObject& material) {
        each_object(material.get("textureSlots"),
                    [&](JsonObject& slot) { rename_string_member(slot, "texture", textures); });
      });
    }
  }
  each_object(root.get("nodes"), [&](JsonObject& node) {
    rename_string_member(node, "mesh", meshes);
    rename_string_member(node, "mat", materials);
    rename_string_array_member(node, "mats", materials);
    if (JsonValue* pv = node.get("particle")) {
      if (JsonObject* particle = pv->if_object()) {
        rename_string_member(*particle, "texture", textures);
        rename_string_member(*particle, "mesh", meshes);
      }
    }
    if (JsonValue* lv = node.get("light")) {
      if (JsonObject* light = lv->if_object()) {
        if (JsonValue* gv = light->get("gobo")) {
          if (JsonObject* gobo = gv->if_object()) rename_string_member(*gobo, "texture", textures);
        }
      }
    }
  });
}

namespace {

// A missing member or one of another type counts as false; the text "true" does not count as true.
bool is_true(const JsonValue* v) { return v && v->if_bool() && *v->if_bool(); }

// Removes the entries of assets[kind] whose file member `leave` picks; the ids that no remaining
// entry holds.
std::set<std::string> remove_entries(JsonObject& assets, std::string_view kind, std::string_view file_key,
                                     bool embedded_only, const std::function<bool(std::string_view)>& leave,
                                     std::vector<LeftOutFile>& out) {
  JsonValue* list_value = assets.get(kind);
  JsonArray* list = list_value ? list_value->if_array() : nullptr;
  if (!list) return {};
  // Both sets are needed because two entries can share an id. If "m" is held by one entry that
  // goes and one that stays, it is taken out of `gone` below, and references to "m" keep pointing
  // at the remaining entry.
  std::set<std::string> gone, kept;
  const std::string kind_word = kind == "meshes" ? "mesh" : "texture";
  // The predicate also fills `out`, `kept` and `gone` as it decides. Elements that are not objects
  // stay in the list and hold no id.
  erase_if(*list, [&](const JsonValue& element) {
    const JsonObject* entry = element.if_object();
    if (!entry) return false;
    const std::string id = string_member(*entry, "id");
    const JsonValue* file = entry->get(file_key);
    const JsString* path = file ? file->if_string() : nullptr;
    // An entry stays when it has no file text, when only embedded ones are wanted and it is not
    // embedded, or when `leave` declines it. The path test comes first because `leave` needs the
    // text.
    if (!path || (embedded_only && !is_true(entry->get("embedded"))) || !leave(path->text.view())) {
      kept.insert(id);
      return false;
    }
    out.push_back(LeftOutFile{kind_word, id, path->text});
    gone.insert(id);
    return true;
  });
  for (const std::string& id : kept) gone.erase(id);
  return gone;
}

// Takes the whole member out instead of emptying it; the rest of the object stays.
void remove_reference(JsonObject& object, std::string_view key, const std::set<std::string>& ids) {
  const JsonValue* v = object.get(key);
  const JsString* s = v ? v->if_string() : nullptr;
  if (s && !s->utf16() && ids.contains(s->text)) object.remove(key);
}

// Null when the member is missing or is not an object. The result points into `object`, so changes
// made through it change the scene itself.
JsonObject* object_member(JsonObject& object, std::string_view key) {
  JsonValue* v = object.get(key);
  return v ? v->if_object() : nullptr;
}

}  // namespace

// Entries go first, because the references to clear are known only from the ids no longer held.
// The returned list names every entry taken out, even one whose id another entry still holds.
std::vector<LeftOutFile> leave_out_files(JsonObject& root, const std::function<bool(std::string_view path)>& leave) {
  std::vector<LeftOutFile> out;
  JsonObject* assets = object_member(root, "assets");
  if (!assets) return out;
  const std::set<std::string> meshes = remove_entries(*assets, "meshes", "file", false, leave, out);
  const std::set<std::string> textures = remove_entries(*assets, "textures", "path", true, leave, out);
  // When no entry was taken out, the nodes and materials are not touched, even if they already
  // refer to ids that no entry has.
  if (out.empty()) return out;
  // A reference left behind would find another scene's entry of that id once bundles merge.
  if (JsonValue* materials = assets->get("materials"); materials && materials->if_array()) {
    for (JsonValue& element : *materials->if_array()) {
      JsonObject* material = element.if_object();
      JsonValue* slots = material ? material->get("textureSlots") : nullptr;
      if (!slots || !slots->if_array()) continue;
      // The slot goes as a whole, not just its "texture" member. Slots without a texture text
      // stay.
      erase_if(*slots->if_array(), [&](const JsonValue& slot) {
        const JsonObject* o = slot.if_object();
        const JsonValue* t = o ? o->get("texture") : nullptr;
        const JsString* s = t ? t->if_string() : nullptr;
        return s && !s->utf16() && textures.contains(s->text);
      });
    }
  }
  if (JsonValue* nodes = root.get("nodes"); nodes && nodes->if_array()) {
    for (JsonValue& element : *nodes->if_array()) {
      JsonObject* node = element.if_object();
      if (!node) continue;
      // Only the reference is removed. The node stays in the list, so the positions used by "p"
      // remain right.
      remove_reference(*node, "mesh", meshes);
      if (JsonObject* particle = object_member(*node, "particle")) {
        remove_reference(*particle, "mesh", meshes);
        remove_reference(*particle, "texture", textures);
      }
      if (JsonObject* light = object_member(*node, "light")) {
        if (JsonObject* gobo = object_member(*light, "gobo")) remove_reference(*gobo, "texture", textures);
      }
    }
  }
  return out;
}

// Uses the same path test as `bundle_file_list`, so the files taken out here are among those that
// it refuses to read.
std::vector<LeftOutFile> leave_out_outside_files(JsonObject& root) {
  return leave_out_files(root, [](std::string_view path) { return !is_bundle_relative_path(path); });
}

// Asks `place` once per mesh with a file and once per embedded texture with a path, meshes first.
// Entries that share a file are each asked about, so `place` must give the same answer for both if
// they are to go on sharing it.
void place_files(JsonObject& root,
                 const std::function<std::optional<std::string>(std::string_view kind, const std::string& id,
                                                                std::string_view path)>& place) {
  JsonObject* assets = object_member(root, "assets");
  if (!assets) return;
  for (const auto& [kind, file_key, list_key] :
       {std::tuple{"mesh", "file", "meshes"}, {"texture", "path", "textures"}}) {
    JsonValue* list = assets->get(list_key);
    if (!list || !list->if_array()) continue;
    for (JsonValue& element : *list->if_array()) {
      JsonObject* entry = element.if_object();
      const JsonValue* file = entry ? entry->get(file_key) : nullptr;
      const JsString* path = file ? file->if_string() : nullptr;
      if (!path || (std::string_view(kind) == "texture" && !is_true(entry->get("embedded")))) continue;
      const std::optional<std::string> placed = place(kind, string_member(*entry, "id"), path->text.view());
      // A path equal to the present one is not written again.
      if (placed && *placed != path->text.view()) entry->insert(file_key, JsonValue(*placed));
    }
  }
}

// Elements that are not objects are skipped, so an index here can differ from the one in the JSON
// array, unlike in `scene_node_objects`. These are copies: changes reach the scene only when
// written back, for instance with `set_asset_lists`.
std::vector<JsonObject> asset_objects(const JsonObject& root, std::string_view kind) {
  std::vector<JsonObject> out;
  const JsonValue* assets = root.get("assets");
  const JsonValue* list = assets && assets->if_object() ? assets->get(kind) : nullptr;
  const JsonArray* a = list ? list->if_array() : nullptr;
  if (!a) return out;
  for (const auto& element : *a) {
    if (const JsonObject* o = element.if_object()) out.push_back(*o);
  }
  return out;
}

std::vector<std::string> string_list_member(const JsonObject& object, std::string_view key) {
  std::vector<std::string> out;
  const JsonValue* v = object.get(key);
  const JsonArray* a = v ? v->if_array() : nullptr;
  if (!a) return out;
  for (const auto& element : *a) {
    if (const JsString* s = element.if_string()) out.push_back(s->text);
  }
  return out;
}

// A missing member, one of another type and an empty string all give the same result; a caller
// that must tell them apart has to look at the member itself.
std::string string_member(const JsonObject& object, std::string_view key) {
  const JsonValue* v = object.get(key);
  const JsString* s = v ? v->if_string() : nullptr;
  return s ? s->text.str() : std::string();
}

// Returns the name itself if it is free, else counts up from 2 until `taken` says no: with
// "tex.png" and "tex_2.png" taken, the result is "tex_3.png". The name is not reserved, so the
// caller must record it before asking for the next one.
std::string unique_suffixed_name(const std::string& name, const NameTaken& taken) {
  if (!taken(name)) return name;
  std::string stem = name;
  std::string extension;
  // The number goes before the last dot, so "a.tar.gz" becomes "a.tar_2.gz". A leading dot does
  // not start an extension: ".cfg" becomes ".cfg_2".
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot != 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n) + extension;
    if (!taken(candidate)) return candidate;
  }
}

// The returned function holds a reference to `files`. The map must outlive it, and names added
// later are seen as taken.
NameTaken file_name_taken(const SceneFiles& files) {
  return [&files](std::string_view name) { return files.contains(std::string(name)); };
}

// Holds `objects` by reference, so the list must outlive the returned function. Each call scans
// the list, so ids appended in between count as well.
NameTaken id_taken(const std::vector<JsonObject>& objects) {
  return [&objects](std::string_view name) {
    for (const auto& o : objects) {
      const JsonValue* id = o.get("id");
      const JsString* s = id ? id->if_string() : nullptr;
      if (s && s->text == name) return true;
    }
    return false;
  };
}

// A name whose file has the same bytes counts as free, which lets equal files share one entry.
// With `unique_suffixed_name`, a "wood.png" that differs from the stored one becomes "wood_2.png",
// or shares an existing "wood_2.png" with equal bytes. Both arguments are held by reference and
// must outlive the result.
NameTaken name_taken_by_other_bytes(const SceneFiles& files, const std::vector<std::uint8_t>& bytes) {
  return [&files, &bytes](std::string_view name) {
    auto it = files.find(std::string(name));
    return it != files.end() && it->second != bytes;
  };
}

// "maps/wood.png" gives "wood.png", and "maps/" gives "file". Different paths can give the same
// name, so the result still has to be made unique.
std::string carried_base_name(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (base.empty() || base == "." || base == "..") return "file";
  return base;
}

JsonValue objects_array(std::vector<JsonObject> objects) {
  JsonArray out;
  out.reserve(objects.size());
  for (auto& o : objects) out.emplace_back(std::move(o));
  return JsonValue(std::move(out));
}

// Replaces all three lists, so an empty vector writes an empty array instead of keeping the old
// list. Starting from a copy of "assets" keeps its other members; an "assets" that is not an
// object is replaced.
void set_asset_lists(JsonObject& root, std::vector<JsonObject> meshes, std::vector<JsonObject> materials,
                     std::vector<JsonObject> textures) {
  const JsonValue* assets_value = root.get("assets");
  JsonObject assets = assets_value && assets_value->if_object() ? *assets_value->if_object() : JsonObject{};
  assets.insert("meshes", objects_array(std::move(meshes)));
  assets.insert("materials", objects_array(std::move(materials)));
  assets.insert("textures", objects_array(std::move(textures)));
  root.insert("assets", JsonValue(std::move(assets)));
}

// JSON numbers are doubles here, which hold whole positions exactly up to 2^53.
JsonValue numbers_array(const std::vector<std::size_t>& positions) {
  JsonArray a;
  a.reserve(positions.size());
  for (std::size_t p : positions) a.emplace_back(static_cast<double>(p));
  return JsonValue(std::move(a));
}

JsonValue three_numbers(const std::array<double, 3>& v) { return JsonValue(JsonArray{v[0], v[1], v[2]}); }

// Reads back what `three_numbers` writes. [1, "x", 3] gives (1, 0, 3), but [1, 2] has the wrong
// length and gives (0, 0, 0), so a missing member looks the same as a stored zero vector.
std::array<double, 3> read_three(const JsonObject& object, std::string_view key) {
  const JsonValue* v = object.get(key);
  const JsonArray* a = v ? v->if_array() : nullptr;
  if (!a || a->size() != 3) return {0, 0, 0};
  return {number_or((*a)[0], 0), number_or((*a)[1], 0), number_or((*a)[2], 0)};
}

}  // namespace vantolin::core
