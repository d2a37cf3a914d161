// Slot images: a new base colour texture for chosen primitives, with shared materials split
// off and the base colour images that nothing references any more removed.
#include "vantolin-core/model/gltf/edits/slot_images.h"

#include <algorithm>
#include <map>
#include <optional>
#include <variant>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;
using Target = std::pair<std::uint64_t, std::uint64_t>;

// Gives chosen primitives a new base colour image and afterwards removes the images this
// displaced, if no texture reference shows them. For each slot, replace_slot_images filters the
// targets, appends one image, and finds or creates the material, sampler and texture that each
// target needs. This phase only appends to the lists, so indices held along the way stay valid.
// Removal shifts image and texture numbers, so drop_image_if_unused runs after the last slot and
// renumbers the JSON, the reported images and the queue of images still to be examined.
bool is_texture_key(const std::string& key) {
  constexpr std::string_view suffix = "Texture";
  return key == "texture" ||
         (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// Calls `visit` with every texture reference object under "materials", then "meshes".
template <class Fn>
void for_each_texture_reference(JsonObject& root, Fn&& visit) {
  for (std::string_view key : {"materials", "meshes"}) {
    JsonValue* value = root.get(key);
    if (!value) continue;
    json_for_each_object(*value, [&](JsonObject& object) {
      for (JsonMember& member : object) {
        JsonObject* reference = member.value.if_object();
        // A reference is recognised by its shape, at any depth the walk reaches: "normalTexture":
        // {"index": 2} counts, and one without a readable index does not. Visitors may therefore
        // dereference the parsed index without testing it.
        if (reference && is_texture_key(member.key.text) && json_index_value(reference->get("index"))) {
          visit(*reference);
        }
      }
    });
  }
}

// The first extension naming a "source", else the texture's own; not checked against the
// images.
std::optional<std::uint64_t> image_of_texture(const JsonObject& root, std::uint64_t texture) {
  const JsonArray* textures = array_member(root, "textures");
  // A texture index past the end, or an entry that is not an object, shows no image.
  const JsonObject* object = textures && texture < textures->size() ? (*textures)[texture].if_object() : nullptr;
  if (!object) return std::nullopt;
  if (const JsonObject* extensions = object_member(*object, "extensions")) {
    for (const JsonMember& member : *extensions) {
      const JsonObject* extension = member.value.if_object();
      if (!extension) continue;
      // With "source" 0 and an extension whose "source" is 3, the answer is 3.
      if (auto source = json_index_value(extension->get("source"))) return source;
    }
  }
  return json_index_value(object->get("source"));
}

// The member as an array or object, made an empty one first when it is missing or of
// another kind.
template <class T>
T& member_as(JsonObject& parent, std::string_view key) {
  // A member of the wrong kind is overwritten, so its old content is lost. The returned reference
  // points into the parent.
  JsonValue* value = parent.get(key);
  if (!value || !value->get_if<T>()) {
    parent.insert(key, JsonValue(T{}));
    value = parent.get(key);
  }
  return *value->get_if<T>();
}

// Creates the array when it is missing, so the first object appended gets index 0.
std::uint64_t append(JsonObject& root, std::string_view key, JsonObject object) {
  JsonArray& array = member_as<JsonArray>(root, key);
  array.emplace_back(std::move(object));
  return array.size() - 1;
}

// An empty sampler qualifies, and so does one that has just a name, extras or wrap modes of 10497.
// Any other member, such as "magFilter", rules it out.
bool is_plain_sampler(const JsonObject& sampler) {
  for (const JsonMember& member : sampler) {
    const std::string& key = member.key.text;
    if (key == "name" || key == "extras") continue;
    const double* x = member.value.if_number();
    if ((key == "wrapS" || key == "wrapT") && x && *x == 10497) continue;
    return false;
  }
  return true;
}

std::uint64_t plain_sampler(JsonObject& root) {
  if (const JsonArray* samplers = array_member(root, "samplers")) {
    for (std::size_t i = 0; i < samplers->size(); ++i) {
      const JsonObject* sampler = (*samplers)[i].if_object();
      if (sampler && is_plain_sampler(*sampler)) return i;
    }
  }
  // The empty sampler added here passes is_plain_sampler itself, so the next call finds it and
  // does not add another.
  return append(root, "samplers", JsonObject{});
}

// The primitive's material when it names a material object; a target without one gets a
// material of its own.
std::optional<std::uint64_t> material_key(const JsonObject& root, const JsonObject& primitive) {
  auto index = json_index_value(primitive.get("material"));
  const JsonArray* materials = array_member(root, "materials");
  // The index must name an existing object because callers look the material up by this key
  // without further checks.
  if (!index || !materials || *index >= materials->size() || !(*materials)[*index].if_object()) return std::nullopt;
  return index;
}

// Users per material, by the primitive's position in "primitives" as targets name it.
std::map<std::uint64_t, std::vector<Target>> material_users(const JsonObject& root) {
  std::map<std::uint64_t, std::vector<Target>> users;
  for_each_primitive_object(root,
                            [&](std::uint64_t m, std::uint64_t p, const JsonObject&, const JsonObject& primitive) {
                              if (auto material = json_index_value(primitive.get("material")))
                                users[*material].emplace_back(m, p);
                            });
  return users;
}

std::string mesh_label(const JsonObject& mesh, std::uint64_t m) {
  std::string name = object_name(mesh);
  return name.empty() ? "mesh " + std::to_string(m) : name;
}

// Keeps the order of the slot's targets. Targets that do not exist or lack TEXCOORD_0 are skipped
// with a warning each, so one bad target does not stop the rest.
std::vector<Target> accepted_targets(const JsonObject& root, const SlotImage& slot,
                                     std::vector<std::string>& warnings) {
  std::vector<Target> accepted;
  const JsonArray* meshes = array_member(root, "meshes");
  for (const auto& [m, p] : slot.targets) {
    const JsonObject* mesh = meshes && m < meshes->size() ? (*meshes)[m].if_object() : nullptr;
    const JsonArray* primitives = mesh && !mesh->empty() ? array_member(*mesh, "primitives") : nullptr;
    const JsonObject* primitive = primitives && p < primitives->size() ? (*primitives)[p].if_object() : nullptr;
    if (!primitive) {
      warnings.push_back(slot.name + ": mesh " + std::to_string(m) + " primitive " + std::to_string(p) +
                         " is not in the file — skipped there");
    } else if (primitive_attribute_index(*primitive, "TEXCOORD_0")) {
      // A repeated target is dropped without a warning. The caller reads a primitive's old
      // material and then overwrites it, so a second pass over the same primitive would start from
      // the new material.
      if (std::find(accepted.begin(), accepted.end(), Target{m, p}) == accepted.end()) accepted.emplace_back(m, p);
    } else {
      warnings.push_back(slot.name + ": " + mesh_label(*mesh, m) + " has no UVs to map it with — skipped there");
    }
  }
  return accepted;
}

// The index must name an existing material object; nothing is checked here.
JsonObject& material_object(JsonObject& root, std::uint64_t index) {
  return *(*array_member(root, "materials"))[index].if_object();
}

// Removes image `x` when no texture reference shows it any more, with the textures that
// show it, and renumbers what follows.
void drop_image_if_unused(GltfDocument& document, std::uint64_t x, std::vector<AddedSlotImage>& added,
                          std::span<std::uint64_t> later_replaced) {
  JsonObject& root = document.root;
  bool used = false;
  for_each_texture_reference(root, [&](JsonObject& reference) {
    // An image counts as used when a reference reaches it through a texture. A texture that
    // nothing refers to does not keep its image alive.
    used = used || image_of_texture(root, *json_index_value(reference.get("index"))) == x;
  });
  if (used && x < document.images.size()) return;
  if (x < document.images.size()) document.images.erase(document.images.begin() + static_cast<std::ptrdiff_t>(x));

  // Maps old texture positions to new ones, with no value for a removed texture. If three textures
  // show images 0, 1 and 2 and image 1 goes, the map is 0, none, 1, and the last texture's image
  // number drops from 2 to 1.
  std::vector<std::optional<std::uint64_t>> new_position;
  if (JsonArray* textures = array_member(root, "textures")) {
    JsonArray kept;
    for (std::size_t t = 0; t < textures->size(); ++t) {
      // This has to be asked before the element is moved out below and before image numbers
      // change, because it reads the texture from the old array.
      if (image_of_texture(root, t) == x) {
        new_position.push_back(std::nullopt);
        continue;
      }
      new_position.push_back(kept.size());
      kept.push_back(std::move((*textures)[t]));
    }
    for (JsonValue& element : kept) {
      JsonObject* texture = element.if_object();
      if (!texture) continue;
      if (auto source = json_index_value(texture->get("source"))) {
        // A kept texture can still name the removed image here when an extension gave it a
        // different one. The number is taken out, since after the removal it would mean the next
        // image.
        if (*source == x) texture->remove("source");
        if (*source > x) texture->insert_number("source", static_cast<double>(*source - 1));
      }
      JsonObject* extensions = object_member(*texture, "extensions");
      if (!extensions) continue;
      for (JsonMember& member : *extensions) {
        JsonObject* extension = member.value.if_object();
        auto source = extension ? json_index_value(extension->get("source")) : std::nullopt;
        // A later extension naming the removed image would point at the wrong one now.
        if (source && *source == x) extension->remove("source");
        if (source && *source > x) extension->insert_number("source", static_cast<double>(*source - 1));
      }
    }
    *textures = std::move(kept);
  }
  // References follow their textures to the new positions. An index beyond the texture list is
  // left as it is.
  for_each_texture_reference(root, [&](JsonObject& reference) {
    const std::uint64_t index = *json_index_value(reference.get("index"));
    if (index < new_position.size() && new_position[index]) {
      reference.insert_number("index", static_cast<double>(*new_position[index]));
    }
  });

  // An image added by one slot can be displaced by a later slot with the same targets, so it may
  // be the one removed here and must leave the report too.
  std::erase_if(added, [&](const AddedSlotImage& entry) { return entry.image == x; });
  for (AddedSlotImage& entry : added) {
    if (entry.image > x) --entry.image;
  }
  // Images still waiting in the queue move down as well: with 1 and 4 queued, removing image 1
  // turns the 4 into 3.
  for (std::uint64_t& entry : later_replaced) {
    if (entry > x) --entry;
  }
}

}  // namespace

SlotImagesResult replace_slot_images(GltfDocument& document, std::span<const SlotImage> slots) {
  SlotImagesResult result;
  JsonObject& root = document.root;
  const auto users = material_users(root);
  std::vector<std::uint64_t> replaced;

  for (std::size_t s = 0; s < slots.size(); ++s) {
    const SlotImage& slot = slots[s];
    const std::vector<Target> accepted = accepted_targets(root, slot, result.warnings);
    // Leaving before the image is appended means that a slot without a usable target adds nothing
    // to the document.
    if (accepted.empty()) continue;

    GltfImage image{.bytes = slot.bytes, .mime_type = slot.mime_type};
    if (!slot.name.empty()) image.members.insert_str("name", slot.name);
    document.images.push_back(std::move(image));
    const std::uint64_t n = document.images.size() - 1;
    result.added.push_back({.image = n, .slot = s});

    // Both maps last for one slot. Targets that had the same material share the result, and having
    // no material is a key of its own, so all such targets in the slot share one new material.
    std::map<std::optional<std::uint64_t>, std::uint64_t> material_for_key;
    std::map<std::uint64_t, std::uint64_t> texture_for_sampler;
    for (const auto& [m, p] : accepted) {
      // The key is read before the primitive's "material" is overwritten at the end of this loop.
      const auto key = material_key(root, *primitive_object(root, m, p));
      std::uint64_t v = 0;
      if (auto known = material_for_key.find(key); known != material_for_key.end()) {
        v = known->second;
      } else {
        if (!key) {
          v = append(root, "materials", JsonObject::from_pairs({{"name", JsonValue(slot.name)}}));
        } else {
          auto found = users.find(*key);
          const bool all_targeted =
              found == users.end() || std::all_of(found->second.begin(), found->second.end(), [&](const Target& t) {
                return std::find(accepted.begin(), accepted.end(), t) != accepted.end();
              });
          if (all_targeted) {
            v = *key;
          } else {
            // A primitive outside the targets uses this material, so the original is left for it
            // and the targets get a copy. Material "Wood" in slot "Oak" becomes "Wood (Oak)".
            JsonObject copy = material_object(root, *key);
            const std::string name = object_name(copy);
            copy.insert_string("name", (name.empty() ? "material" : name) + " (" + slot.name + ")");
            v = append(root, "materials", std::move(copy));
          }
        }

        JsonObject& material = material_object(root, v);
        const JsonObject* pbr = object_member(material, "pbrMetallicRoughness");
        const JsonObject* base = pbr ? object_member(*pbr, "baseColorTexture") : nullptr;
        // The old texture is read before the reference is overwritten below; it yields both the
        // displaced image and the sampler to carry over.
        const auto old_texture = base ? json_index_value(base->get("index")) : std::nullopt;
        if (old_texture) {
          auto old_image = image_of_texture(root, *old_texture);
          // Each displaced image is queued once, and an index past the end of the images is not
          // queued. The image this slot has just added is left out as well.
          if (old_image && *old_image != n && *old_image < document.images.size() &&
              std::find(replaced.begin(), replaced.end(), *old_image) == replaced.end()) {
            replaced.push_back(*old_image);
          }
        }

        std::optional<std::uint64_t> sampler;
        if (old_texture) {
          const JsonArray* textures = array_member(root, "textures");
          const JsonObject* texture =
              textures && *old_texture < textures->size() ? (*textures)[*old_texture].if_object() : nullptr;
          // Taking over the old texture's sampler keeps its wrapping and filtering for the new
          // image. Without an old texture, or one that names no sampler, a plain sampler is used.
          if (texture) sampler = json_index_value(texture->get("sampler"));
        }
        if (!sampler) sampler = plain_sampler(root);

        std::uint64_t texture = 0;
        // Materials with the same sampler share one new texture, so a slot adds at most one
        // texture per sampler.
        if (auto known = texture_for_sampler.find(*sampler); known != texture_for_sampler.end()) {
          texture = known->second;
        } else {
          texture = append(root, "textures",
                           JsonObject::from_pairs({{"source", JsonValue(n)}, {"sampler", JsonValue(*sampler)}}));
          texture_for_sampler.emplace(*sampler, texture);
        }

        // Missing objects on the way are created. A new material has neither of them at this
        // point.
        JsonObject& slot_reference = member_as<JsonObject>(
            member_as<JsonObject>(material_object(root, v), "pbrMetallicRoughness"), "baseColorTexture");
        slot_reference.insert_number("index", static_cast<double>(texture));
        // Without "texCoord", glTF uses set 0, which is the TEXCOORD_0 that accepted_targets
        // required. A leftover 1 would map the image with other UVs.
        slot_reference.remove("texCoord");
        material_for_key.emplace(key, v);
      }
      primitive_object(root, m, p)->insert_number("material", static_cast<double>(v));
    }
  }

  // Each pass receives the rest of the queue to renumber, so every entry is correct by the time it
  // is read. Being queued does not mean removal: an image that another reference still shows
  // stays.
  for (std::size_t i = 0; i < replaced.size(); ++i) {
    drop_image_if_unused(document, replaced[i], result.added, std::span(replaced).subspan(i + 1));
  }
  return result;
}

}  // namespace vantolin::core
