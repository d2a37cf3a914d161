// Pruning a glTF document to a set of nodes: everything is marked on the document as handed
// in, then each kind is retained and renumbered once.
#include "vantolin-core/model/gltf/combine/prune.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "vantolin-core/model/gltf/combine/index_remap.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

void mark(std::vector<bool>& flags, const JsonValue* reference) {
  if (auto index = json_index_below(reference, flags.size())) flags[*index] = true;
}

// An item's object, when the item is marked and is one.
const JsonObject* marked_object(const JsonArray& items, const std::vector<bool>& flags, std::size_t i) {
  return i < flags.size() && flags[i] ? items[i].if_object() : nullptr;
}

}  // namespace

bool channel_target_kept(const std::vector<bool>& keep, const JsonValue& channel) {
  const JsonValue* target = channel.get("target");
  const auto node = target && target->if_object() ? json_index_value(target->get("node")) : std::nullopt;
  return node && *node < keep.size() && keep[*node];
}

bool prune_animation(const std::vector<bool>& keep, JsonValue& animation) {
  JsonObject* object = animation.if_object();
  if (!object) return false;
  JsonArray* channels = array_member(*object, "channels");
  if (channels) erase_if(*channels, [&](const JsonValue& c) { return !channel_target_kept(keep, c); });

  JsonArray samplers;
  if (JsonArray* old = array_member(*object, "samplers")) samplers = std::move(*old);
  std::vector<bool> used(samplers.size(), false);
  bool any_used = false;
  if (channels) {
    for (const JsonValue& channel : *channels) {
      if (auto index = json_index_value(channel.get("sampler"))) {
        any_used = true;
        if (*index < used.size()) used[*index] = true;
      }
    }
  }
  if (!any_used) {
    if (JsonArray* old = array_member(*object, "samplers")) *old = std::move(samplers);
    return false;
  }
  std::vector<std::optional<std::uint64_t>> table(samplers.size());
  JsonArray kept;
  for (std::size_t i = 0; i < samplers.size(); ++i) {
    if (!used[i]) continue;
    table[i] = kept.size();
    kept.push_back(std::move(samplers[i]));
  }
  object->insert("samplers", std::move(kept));
  const IndexRemap map = optional_table_map(std::move(table));
  for (JsonValue& channel : *array_member(*object, "channels")) {
    if (JsonObject* c = channel.if_object()) remap_index_member(*c, "sampler", map);
  }
  return true;
}

void retain_nodes(GltfDocument& document, const std::vector<bool>& keep) {
  JsonObject& root = document.root;
  static const JsonArray kNone;
  const auto items = [&](std::string_view key) -> const JsonArray& {
    const JsonArray* array = array_member(std::as_const(root), key);
    return array ? *array : kNone;
  };

  {
    const JsonArray& nodes = items("nodes");
    const JsonArray& meshes = items("meshes");
    const JsonArray& materials = items("materials");
    const JsonArray& textures = items("textures");
    std::vector<bool> mesh_used(meshes.size()), skin_used(items("skins").size()), camera_used(items("cameras").size()),
        light_used(kind_items(root, ItemKind::Lights).size()), material_used(materials.size()),
        texture_used(textures.size()), image_used(document.images.size()), sampler_used(items("samplers").size());

    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const JsonObject* node = marked_object(nodes, keep, i);
      if (!node) continue;
      mark(mesh_used, node->get("mesh"));
      mark(skin_used, node->get("skin"));
      mark(camera_used, node->get("camera"));
      const JsonObject* extensions = object_member(*node, "extensions");
      const JsonObject* light = extensions ? object_member(*extensions, "KHR_lights_punctual") : nullptr;
      if (light) mark(light_used, light->get("light"));
    }
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      const JsonObject* mesh = marked_object(meshes, mesh_used, i);
      const JsonArray* primitives = mesh ? array_member(*mesh, "primitives") : nullptr;
      if (!primitives) continue;
      for (const JsonValue& element : *primitives) {
        const JsonObject* primitive = element.if_object();
        if (!primitive) continue;
        mark(material_used, primitive->get("material"));
        const JsonObject* extensions = object_member(*primitive, "extensions");
        const JsonObject* variants = extensions ? object_member(*extensions, "KHR_materials_variants") : nullptr;
        const JsonArray* mappings = variants ? array_member(*variants, "mappings") : nullptr;
        if (!mappings) continue;
        for (const JsonValue& mapping : *mappings) {
          if (mapping.if_object()) mark(material_used, mapping.get("material"));
        }
      }
    }
    const IndexRemap mark_texture = marking_map(texture_used);
    for (std::size_t i = 0; i < materials.size(); ++i) {
      if (!material_used[i]) continue;
      JsonValue copy = materials[i];  // the marking walk changes nothing, but walks a mutable value
      remap_texture_refs(copy, mark_texture);
    }
    for (std::size_t i = 0; i < textures.size(); ++i) {
      const JsonObject* texture = marked_object(textures, texture_used, i);
      if (!texture) continue;
      mark(image_used, texture->get("source"));
      if (const JsonObject* extensions = object_member(*texture, "extensions")) {
        for (const JsonMember& member : *extensions) {
          if (member.value.if_object()) mark(image_used, member.value.get("source"));
        }
      }
      mark(sampler_used, texture->get("sampler"));
    }

    JsonArray animations = kind_items(root, ItemKind::Animations);
    erase_if(animations, [&](JsonValue& a) { return !prune_animation(keep, a); });
    set_kind_items(root, ItemKind::Animations, std::move(animations));
    unlist_extension(root, "KHR_animation_pointer");

    retain_kind(root, ItemKind::Nodes, keep);
    retain_kind(root, ItemKind::Meshes, mesh_used);
    retain_kind(root, ItemKind::Skins, skin_used);
    retain_kind(root, ItemKind::Cameras, camera_used);
    retain_kind(root, ItemKind::Lights, light_used);
    retain_kind(root, ItemKind::Materials, material_used);
    retain_kind(root, ItemKind::Textures, texture_used);
    retain_kind(root, ItemKind::Samplers, sampler_used);

    std::vector<std::optional<std::uint64_t>> image_table(document.images.size());
    std::vector<GltfImage> images;
    for (std::size_t i = 0; i < document.images.size(); ++i) {
      if (!image_used[i]) continue;
      image_table[i] = images.size();
      images.push_back(std::move(document.images[i]));
    }
    document.images = std::move(images);
    remap_kind_refs(root, ItemKind::Images, optional_table_map(std::move(image_table)));
  }

  drop_unused_accessors(document);
  if (kind_items(root, ItemKind::Lights).empty()) unlist_extension(root, "KHR_lights_punctual");
}

void prune_unused(GltfDocument& document) {
  const JsonArray* nodes = array_member(std::as_const(document.root), "nodes");
  retain_nodes(document, std::vector<bool>(nodes ? nodes->size() : 0, true));
}

}  // namespace vantolin::core
