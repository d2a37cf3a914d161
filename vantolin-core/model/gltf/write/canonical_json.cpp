// The canonical form of a written glTF root: fixed member order per object kind, the same
// defaults dropped or spelt out, sorted extension lists, no empty root members.
#include <algorithm>
#include <iterator>

#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/write/write.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

// Rewrites a glTF root in place so that equivalent inputs come closer to one written form.
// canonicalize_gltf_json visits the objects of each kind, and their helpers drop or add default
// members first and reorder last, so that added members also land in their fixed place. The
// extension lists are rebuilt next, then the root itself is reordered, and finally its empty
// members are removed. Reordering moves members out of an object and assigns a new one, so
// pointers to nested values must not be kept across it.
bool is_plain_key(const JsString& key, std::string_view text) { return !key.utf16() && key.text == text; }

// The members in the new order, moved out of `members`; array-index keys still lead, as
// they do in every object with JavaScript's property order.
JsonObject reordered(CompactVector<JsonMember> members, std::initializer_list<std::string_view> leading) {
  CompactVector<JsonMember> out;
  out.reserve(members.size());
  // Marks members already moved out, whose keys must not be read again.
  std::vector<bool> taken(members.size());
  for (std::string_view key : leading) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (!taken[i] && is_plain_key(members[i].key, key)) {
        out.push_back(std::move(members[i]));
        taken[i] = true;
        break;
      }
    }
  }
  // "extensions" is held back and appended after all other members, while unlisted ones keep their
  // relative order.
  std::optional<std::size_t> extensions;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (taken[i]) continue;
    if (is_plain_key(members[i].key, "extensions")) {
      extensions = i;
    } else {
      out.push_back(std::move(members[i]));
    }
  }
  if (extensions) out.push_back(std::move(members[*extensions]));
  // With "name" leading, the members 5, b, extensions, name first become name, 5, b, extensions.
  // This step then gives 5, name, b, extensions.
  std::stable_partition(out.begin(), out.end(),
                        [](const JsonMember& m) { return array_index_of(m.key.text).has_value(); });
  return JsonObject::adopt_ordered(std::move(out));
}

// Leading names that the object lacks are skipped. The object is left with moved-from members
// until the assignment puts the new order in place.
void reorder(JsonObject& object, std::initializer_list<std::string_view> leading) {
  CompactVector<JsonMember> members(std::make_move_iterator(object.begin()), std::make_move_iterator(object.end()));
  object = reordered(std::move(members), leading);
}

// A missing value or one of another type is not equal, so an absent member is never taken for a
// default.
bool is_number(const JsonValue* value, double x) {
  const double* n = value ? value->if_number() : nullptr;
  return n && *n == x;
}

bool is_string(const JsonValue* value, std::string_view text) { return value && gltf_detail::is_string(*value, text); }

bool is_false(const JsonValue* value) {
  const bool* b = value ? value->if_bool() : nullptr;
  return b && !*b;
}

// An array of exactly these numbers (64-bit equality: -0 matches 0).
bool is_numbers(const JsonValue* value, std::initializer_list<double> numbers) {
  const JsonArray* array = value ? value->if_array() : nullptr;
  if (!array || array->size() != numbers.size()) return false;
  // The sizes are equal by now, so this iterator cannot run past the list.
  auto x = numbers.begin();
  for (const JsonValue& element : *array) {
    if (!is_number(&element, *x++)) return false;
  }
  return true;
}

bool is_empty_array(const JsonValue* value) {
  const JsonArray* array = value ? value->if_array() : nullptr;
  return array && array->empty();
}

// The test receives null when the key is absent and has to accept it; the tests used here answer
// false, so nothing is removed then.
template <class Test>
void remove_when(JsonObject& object, std::string_view key, Test&& test) {
  if (test(object.get(key))) object.remove(key);
}

// Each object element of the array under `key`.
template <class Fn>
void each_object(JsonObject& parent, std::string_view key, Fn&& fn) {
  if (JsonArray* array = array_member(parent, key)) {
    for (JsonValue& element : *array) {
      if (JsonObject* object = element.if_object()) fn(*object);
    }
  }
}

// Defaults are mostly dropped here, with two exceptions that are written out: the cutoff of a MASK
// material and the pbrMetallicRoughness object.
void canonicalize_material(JsonObject& material) {
  remove_when(material, "alphaMode", [](const JsonValue* v) { return is_string(v, "OPAQUE"); });
  remove_when(material, "doubleSided", is_false);
  // Only MASK gets a cutoff added, and an existing one is kept whatever its value.
  if (is_string(material.get("alphaMode"), "MASK") && !material.get("alphaCutoff")) {
    material.insert("alphaCutoff", 0.5);
  }
  remove_when(material, "emissiveFactor", [](const JsonValue* v) { return is_numbers(v, {0, 0, 0}); });
  if (!material.get("pbrMetallicRoughness")) material.insert_object("pbrMetallicRoughness", {});
  // Looked up after the insertion above, so a newly added object is found too. A value that is not
  // an object is left as it is.
  if (JsonObject* pbr = object_member(material, "pbrMetallicRoughness")) {
    remove_when(*pbr, "baseColorFactor", [](const JsonValue* v) { return is_numbers(v, {1, 1, 1, 1}); });
    remove_when(*pbr, "roughnessFactor", [](const JsonValue* v) { return is_number(v, 1); });
    remove_when(*pbr, "metallicFactor", [](const JsonValue* v) { return is_number(v, 1); });
    canonicalize_texture_info(*pbr, "baseColorTexture");
    canonicalize_texture_info(*pbr, "metallicRoughnessTexture");
    reorder(*pbr,
            {"baseColorFactor", "roughnessFactor", "metallicFactor", "baseColorTexture", "metallicRoughnessTexture"});
  }
  canonicalize_texture_info(material, "emissiveTexture");
  canonicalize_texture_info(material, "normalTexture", "scale");
  canonicalize_texture_info(material, "occlusionTexture", "strength");
  reorder(material, {"name", "extras", "alphaMode", "alphaCutoff", "doubleSided", "pbrMetallicRoughness",
                     "emissiveFactor", "emissiveTexture", "normalTexture", "occlusionTexture"});
}

// Unlike most material defaults, a missing primitive mode is spelt out, as 4. Only an empty
// "weights" array is removed; one holding zeros stays.
void canonicalize_mesh(JsonObject& mesh) {
  remove_when(mesh, "weights", is_empty_array);
  each_object(mesh, "primitives", [](JsonObject& primitive) {
    if (!primitive.get("mode")) primitive.insert("mode", 4);
    reorder(primitive, {"attributes", "mode", "material", "extras", "indices", "targets"});
  });
  reorder(mesh, {"name", "extras", "primitives", "weights"});
}

// Removes identity translation, rotation and scale by exact comparison, so a rotation of 0, 0, 0,
// 0.9999 stays. A "matrix" is only put in its place, even if it is the identity.
void canonicalize_node(JsonObject& node) {
  remove_when(node, "translation", [](const JsonValue* v) { return is_numbers(v, {0, 0, 0}); });
  remove_when(node, "rotation", [](const JsonValue* v) { return is_numbers(v, {0, 0, 0, 1}); });
  remove_when(node, "scale", [](const JsonValue* v) { return is_numbers(v, {1, 1, 1}); });
  remove_when(node, "weights", is_empty_array);
  remove_when(node, "children", is_empty_array);
  reorder(node, {"name", "extras", "translation", "rotation", "scale", "matrix", "weights", "mesh", "camera", "skin",
                 "children"});
}

// The nested projection objects are reordered before the camera, because that last step moves
// them.
void canonicalize_camera(JsonObject& camera) {
  if (JsonObject* perspective = object_member(camera, "perspective")) {
    reorder(*perspective, {"znear", "zfar", "yfov", "aspectRatio"});
  }
  if (JsonObject* orthographic = object_member(camera, "orthographic")) {
    reorder(*orthographic, {"znear", "zfar", "xmag", "ymag"});
  }
  reorder(camera, {"name", "extras", "type", "perspective", "orthographic"});
}

void canonicalize_animation(JsonObject& animation) {
  each_object(animation, "samplers", [](JsonObject& sampler) {
    // glTF's default interpolation is written out rather than left implied.
    if (!sampler.get("interpolation")) sampler.insert("interpolation", "LINEAR");
    reorder(sampler, {"name", "extras", "input", "output", "interpolation"});
  });
  each_object(animation, "channels", [](JsonObject& channel) {
    // The target is finished first, since reordering the channel moves it and would leave this
    // pointer stale.
    if (JsonObject* target = object_member(channel, "target")) reorder(*target, {"node", "path"});
    reorder(channel, {"name", "extras", "sampler", "target"});
  });
  reorder(animation, {"name", "extras", "samplers", "channels"});
}

// Both wrap modes are always present afterwards, while missing filters stay missing.
void canonicalize_sampler(JsonObject& sampler) {
  if (!sampler.get("wrapS")) sampler.insert("wrapS", 10497);
  if (!sampler.get("wrapT")) sampler.insert("wrapT", 10497);
  reorder(sampler, {"name", "extras", "magFilter", "minFilter", "wrapS", "wrapT"});
}

// The string elements' texts, sorted by their bytes, each once; anything else is dropped.
void canonicalize_extension_list(JsonObject& root, std::string_view key) {
  const JsonValue* list = root.get(key);
  // An absent list stays absent. One that is present but not an array is replaced by an empty
  // array, which the root's final pass then removes.
  if (!list) return;
  // The texts are copied out because the insertion at the end replaces the very list they are read
  // from.
  std::vector<std::string> names;
  if (const JsonArray* array = list->if_array()) {
    for (const JsonValue& element : *array) {
      if (const JsString* name = element.if_string()) names.push_back(name->text);
    }
  }
  // Sorting has to come first, as unique only drops neighbouring repeats: ["b", "a", "b"] becomes
  // ["a", "b"].
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  JsonArray sorted;
  sorted.reserve(names.size());
  for (std::string& name : names) sorted.emplace_back(std::move(name));
  root.insert_array(key, std::move(sorted));
}

// Numbers and booleans always count as content, so a "scene" of 0 survives. A string with empty
// text is still kept if it has a UTF-16 form.
bool holds_nothing(const JsonValue& value) {
  switch (value.kind()) {
    case JsonKind::Null: return true;
    case JsonKind::String: return value.if_string()->text.empty() && !value.if_string()->utf16();
    case JsonKind::Array: return value.if_array()->empty();
    case JsonKind::Object: return value.if_object()->empty();
    default: return false;
  }
}

}  // namespace

// Works on a copy of the members and leaves the given object unchanged.
JsonObject reorder_members(const JsonObject& object, std::initializer_list<std::string_view> leading) {
  return reordered(object.members(), leading);
}

// Does nothing if the key holds no object. Both "scale" and "strength" are dropped when they equal
// 1, whichever kind of texture this is; `extra` only decides which member is placed after
// "extras".
void canonicalize_texture_info(JsonObject& object, std::string_view key, std::optional<std::string_view> extra) {
  JsonObject* info = object_member(object, key);
  if (!info) return;
  remove_when(*info, "texCoord", [](const JsonValue* v) { return is_number(v, 0); });
  remove_when(*info, "scale", [](const JsonValue* v) { return is_number(v, 1); });
  remove_when(*info, "strength", [](const JsonValue* v) { return is_number(v, 1); });
  if (extra) {
    reorder(*info, {"index", "texCoord", "extras", *extra});
  } else {
    reorder(*info, {"index", "texCoord", "extras"});
  }
}

// Changes `root` itself and returns the same reference.
JsonObject& canonicalize_gltf_json(JsonObject& root) {
  each_object(root, "materials", canonicalize_material);
  each_object(root, "meshes", canonicalize_mesh);
  each_object(root, "nodes", canonicalize_node);
  each_object(root, "cameras", canonicalize_camera);
  each_object(root, "animations", canonicalize_animation);
  each_object(root, "samplers", canonicalize_sampler);
  // A scene without "nodes" gets none: glTF forbids an empty "nodes" array.
  each_object(root, "scenes", [](JsonObject& scene) { reorder(scene, {"name", "extras", "nodes"}); });
  each_object(root, "textures", [](JsonObject& texture) { reorder(texture, {"name", "extras", "source", "sampler"}); });
  each_object(root, "skins", [](JsonObject& skin) {
    reorder(skin, {"name", "extras", "inverseBindMatrices", "skeleton", "joints"});
  });
  // Must run before the filter at the end, which removes a list that came out empty.
  canonicalize_extension_list(root, "extensionsUsed");
  canonicalize_extension_list(root, "extensionsRequired");
  reorder(root, {"asset", "extras", "accessors", "bufferViews", "samplers", "textures", "images", "buffers",
                 "materials", "meshes", "cameras", "nodes", "skins", "animations", "scenes", "scene", "extensionsUsed",
                 "extensionsRequired"});
  CompactVector<JsonMember> kept;
  kept.reserve(root.size());
  for (JsonMember& member : root) {
    // Only direct members of the root are filtered. An empty "nodes" array goes, but an empty
    // object inside a material, such as the one added above, stays.
    if (!holds_nothing(member.value)) kept.push_back(std::move(member));
  }
  root = JsonObject::adopt_ordered(std::move(kept));
  return root;
}

}  // namespace vantolin::core
