// Diffuse texture slots in scene.json, and replacing or dropping the textures of an open bundle.
#include "vantolin-core/model/scene/texture_edit.h"

#include <algorithm>
#include <utility>

namespace vantolin::core {
namespace {

bool is_diffuse_slot(const JsonValue& slot) {
  const JsonObject* o = slot.if_object();
  const JsonValue* kind = o ? o->get("kind") : nullptr;
  const JsString* s = kind ? kind->if_string() : nullptr;
  return s && s->text == "diffuse";
}

// Callers always get a usable reference: a missing key gains an empty T, and a value of another
// type is discarded for an empty T. The lookup is repeated after the insert because the first one
// gave null.
template <class T>
T& entry_of_kind(JsonObject& object, std::string_view key) {
  JsonValue* value = object.get(key);
  if (!value) {
    object.insert(key, JsonValue(T{}));
    value = object.get(key);
  } else if (!value->get_if<T>()) {
    *value = JsonValue(T{});
  }
  return *value->get_if<T>();
}

const ManifestMaterial* find_material(const SceneManifest& m, std::string_view id) {
  auto it = std::find_if(m.materials.begin(), m.materials.end(), [&](const ManifestMaterial& x) { return x.id == id; });
  return it == m.materials.end() ? nullptr : &*it;
}

}  // namespace

JsonArray& json_array_entry(JsonObject& object, std::string_view key) { return entry_of_kind<JsonArray>(object, key); }

JsonObject& json_object_entry(JsonObject& object, std::string_view key) {
  return entry_of_kind<JsonObject>(object, key);
}

// The caller must have made sure that assets.materials is an array and that the position holds an
// object, since nothing is checked here. set_material_diffuse_texture gets the position from the
// parsed manifest. If several slots are diffuse, the first is changed and the rest stay.
std::optional<std::string> set_texture_slot(JsonObject& root, std::size_t material_position,
                                            std::string_view texture_id) {
  JsonObject& material = *(*root.get("assets")->get("materials")->if_array())[material_position].if_object();
  JsonArray& slots = json_array_entry(material, "textureSlots");
  for (JsonValue& slot : slots) {
    if (!is_diffuse_slot(slot)) continue;
    JsonObject& o = *slot.if_object();
    std::optional<std::string> previous;
    // The result is empty both when the slot had no string "texture" and when a new slot is
    // appended below, so it cannot tell those two cases apart.
    if (const JsonValue* t = o.get("texture"); t && t->if_string()) previous = t->if_string()->text;
    o.insert("texture", JsonValue(std::string(texture_id)));
    return previous;
  }
  slots.push_back(JsonValue(JsonObject::from_pairs({{"kind", "diffuse"}, {"texture", std::string(texture_id)}})));
  return std::nullopt;
}

// Edits the JSON tree first and parses it again to get the new manifest, so the typed view follows
// the tree. Both ids are checked before anything is written, and a tree that does not parse is
// rolled back.
Result<DiffuseTextureChange> set_material_diffuse_texture(ManifestDocument& document, std::string_view material_id,
                                                          std::string_view texture_id) {
  const SceneManifest& m = document.manifest;
  const ManifestMaterial* material = find_material(m, material_id);
  if (!material) return fail("no material '" + std::string(material_id) + "' in this scene");
  if (!m.texture_index.contains(std::string(texture_id))) {
    return fail("no texture '" + std::string(texture_id) + "' in this scene");
  }
  // Looks at the first diffuse slot alone, the same one set_texture_slot would change. If it
  // already names this texture, the default result reports no change and the reparse is spared.
  for (const TextureSlot& slot : material->texture_slots) {
    if (slot.kind != "diffuse") continue;
    if (slot.texture == texture_id) return DiffuseTextureChange{};
    break;
  }
  // Only the material's object changes (the source record is not touched), so only it is kept aside.
  JsonValue& object = (*document.root.get("assets")->get("materials")->if_array())[material->index];
  // `object` refers to the element inside the materials array. set_texture_slot alters that
  // element's content and not the array, so the reference still holds for the rollback.
  JsonValue saved = object;
  auto previous = set_texture_slot(document.root, material->index, texture_id);
  auto reparsed = parse_manifest(document.root);
  if (!reparsed) {
    object = std::move(saved);
    return fail(reparsed.error());
  }
  // `m` now shows the new manifest, and `material` pointed into the old one, so `material` must
  // not be used past this line.
  document.manifest = std::move(*reparsed);
  return DiffuseTextureChange{true, std::move(previous)};
}

// Works from the outside in: refuse if a slot still names the texture, erase the scene.json entry,
// reparse, and only then drop the loaded texture. False can also mean that the changed tree did
// not parse, in which case the tree is put back.
bool remove_orphan_texture(LoadedBundle& bundle, std::string_view texture_id) {
  ManifestDocument& document = bundle.document;
  for (const ManifestMaterial& material : document.manifest.materials) {
    for (const TextureSlot& slot : material.texture_slots) {
      if (slot.texture == texture_id) return false;
    }
  }
  // The lookup below may create missing "assets" or "textures" members as well as erase an entry,
  // so the whole root is kept for the rollback.
  JsonObject saved_root = document.root;
  JsonSource saved_source = document.source;
  JsonArray& textures = json_array_entry(json_object_entry(document.root, "assets"), "textures");
  auto entry = std::find_if(textures.begin(), textures.end(), [&](const JsonValue& t) {
    const JsonObject* o = t.if_object();
    const JsonValue* id = o ? o->get("id") : nullptr;
    return id && id->if_string() && id->if_string()->text == texture_id;
  });
  const bool removed = entry != textures.end();
  if (removed) textures.erase(entry);
  auto reparsed = parse_manifest(document.root);
  if (!reparsed) {
    document.root = std::move(saved_root);
    document.source = std::move(saved_source);
    return false;
  }
  // The manifest is replaced even if no entry was found, because the lookup may still have added
  // an empty list to the tree.
  document.manifest = std::move(*reparsed);
  if (!removed) return false;
  auto loaded = std::find_if(bundle.textures.begin(), bundle.textures.end(),
                             [&](const BundleTexture& t) { return t.id == texture_id; });
  if (loaded != bundle.textures.end()) bundle.textures.erase(loaded);
  return true;
}

// The image is swapped only after decoding succeeds, so bad bytes leave the old image in place.
// Only the loaded image changes; the document is not touched.
Result<void> read_zorb_texture(LoadedBundle& bundle, std::string_view texture_id, std::span<const std::uint8_t> bytes) {
  auto texture = std::find_if(bundle.textures.begin(), bundle.textures.end(),
                              [&](const BundleTexture& t) { return t.id == texture_id; });
  if (texture == bundle.textures.end()) return fail("no texture '" + std::string(texture_id) + "' in this scene");
  auto image = zorb::decode_zorb(bytes);
  if (!image) return fail("'" + std::string(texture_id) + "' is not a valid ZORB file: " + image.error());
  texture->image = std::move(*image);
  return ok();
}

// The first source that applies wins: the node's `mats`, then a non-empty `mat`, then the mesh's
// own materials. A `mats` that is present but empty still wins, so the node gets no materials even
// if `mat` is set. The views point into the arguments' text, so that text must outlive the result.
std::vector<std::string_view> node_material_ids(const SceneManifest& manifest, std::optional<std::string_view> mesh_id,
                                                std::optional<std::string_view> mat,
                                                const std::optional<std::vector<std::string>>& mats) {
  std::vector<std::string_view> out;
  if (mats) {
    out.assign(mats->begin(), mats->end());
    return out;
  }
  if (mat && !mat->empty()) return {*mat};
  if (mesh_id && !mesh_id->empty()) {
    auto it = manifest.mesh_index.find(std::string(*mesh_id));
    if (it == manifest.mesh_index.end()) return out;
    const ManifestMesh& mesh = manifest.meshes[it->second];
    // As with nodes, a list on the mesh takes precedence over its single material, even when the
    // list is empty.
    if (mesh.materials) {
      out.assign(mesh.materials->begin(), mesh.materials->end());
    } else if (mesh.material && !mesh.material->empty()) {
      out.push_back(*mesh.material);
    }
  }
  return out;
}

// The first diffuse slot decides. An empty or unknown id and a material without such a slot all
// give nullopt.
std::optional<std::string_view> material_diffuse_texture(const SceneManifest& manifest, std::string_view material_id) {
  if (material_id.empty()) return std::nullopt;
  auto it = manifest.material_index.find(std::string(material_id));
  if (it == manifest.material_index.end()) return std::nullopt;
  for (const TextureSlot& slot : manifest.materials[it->second].texture_slots) {
    if (slot.kind == "diffuse") return slot.texture;
  }
  return std::nullopt;
}

bool uvs_leave_the_texture(std::span<const float> uvs) {
  // Exporters leave float noise at a texture's edges (1.0000001): that much past it repeats nothing.
  constexpr double kUvEdgeSlack = 1.0 / 1024;
  // The slack is about 0.00098, so 1.0005 still counts as inside and 1.002 does not. An empty span
  // gives false, and so does a NaN, because both comparisons fail for it.
  return std::any_of(uvs.begin(), uvs.end(), [](float v) { return v < -kUvEdgeSlack || v > 1 + kUvEdgeSlack; });
}

}  // namespace vantolin::core
