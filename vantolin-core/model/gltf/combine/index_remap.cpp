// Renumbering the index spaces of a glTF document: reads, stores, remaps and retains of one
// item kind, and the clean-ups the combiner, the splitter and the pruning share.
#include "vantolin-core/model/gltf/combine/index_remap.h"

#include <string>
#include <utility>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

// The root key of every kind but `Lights`.
std::string_view kind_key(ItemKind kind) {
  switch (kind) {
    case ItemKind::Nodes: return "nodes";
    case ItemKind::Meshes: return "meshes";
    case ItemKind::Skins: return "skins";
    case ItemKind::Cameras: return "cameras";
    case ItemKind::Lights: return "lights";
    case ItemKind::Materials: return "materials";
    case ItemKind::Textures: return "textures";
    case ItemKind::Images: return "images";
    case ItemKind::Samplers: return "samplers";
    case ItemKind::Animations: return "animations";
  }
  return "";
}

const JsonArray* light_array(const JsonObject& root) {
  const JsonObject* extensions = object_member(root, "extensions");
  const JsonObject* lights = extensions ? object_member(*extensions, "KHR_lights_punctual") : nullptr;
  return lights ? array_member(*lights, "lights") : nullptr;
}

const JsonArray* kind_array(const JsonObject& root, ItemKind kind) {
  return kind == ItemKind::Lights ? light_array(root) : array_member(root, kind_key(kind));
}

// Calls `visit` on every object element of root[key] when that is an array.
template <class Fn>
void for_each_object(JsonObject& holder, std::string_view key, Fn&& visit) {
  if (JsonArray* array = array_member(holder, key)) {
    for (JsonValue& element : *array) {
      if (JsonObject* object = element.if_object()) visit(*object);
    }
  }
}

bool is_texture_key(std::string_view key) { return key.ends_with("Texture") || key.ends_with("texture"); }

void remap_texture_object(JsonObject& object, const IndexRemap& map) {
  bool removed_any = false;
  std::vector<bool> removed(object.size(), false);
  std::size_t i = 0;
  for (JsonMember& member : object) {
    JsonObject* info = member.value.if_object();
    if (info && is_texture_key(member.key.text) && json_index_value(info->get("index"))) {
      remap_index_member(*info, "index", map);
      if (!info->get("index")) removed[i] = removed_any = true;
    } else {
      remap_texture_refs(member.value, map);
    }
    ++i;
  }
  if (!removed_any) return;
  std::vector<JsonMember> kept;
  kept.reserve(object.size());
  i = 0;
  for (JsonMember& member : object) {
    if (!removed[i++]) kept.push_back(std::move(member));
  }
  object = JsonObject::adopt_ordered(std::move(kept));
}

void remap_material_refs(JsonObject& root, const IndexRemap& map) {
  for_each_object(root, "meshes", [&](JsonObject& mesh) {
    for_each_object(mesh, "primitives", [&](JsonObject& primitive) {
      remap_index_member(primitive, "material", map);
      JsonObject* extensions = object_member(primitive, "extensions");
      JsonObject* variants = extensions ? object_member(*extensions, "KHR_materials_variants") : nullptr;
      JsonArray* mappings = variants ? array_member(*variants, "mappings") : nullptr;
      if (!mappings) return;
      JsonArray kept;
      kept.reserve(mappings->size());
      for (JsonValue& mapping : *mappings) {
        JsonObject* object = mapping.if_object();
        if (!object) continue;
        remap_index_member(*object, "material", map);
        if (object->get("material")) kept.push_back(std::move(mapping));
      }
      *mappings = std::move(kept);
    });
  });
}

}  // namespace

IndexRemap offset_map(std::uint64_t base) {
  return [base](std::uint64_t i) -> std::optional<std::uint64_t> { return i + base; };
}

IndexRemap table_map(std::vector<std::uint64_t> table) {
  return [table = std::move(table)](std::uint64_t i) -> std::optional<std::uint64_t> {
    if (i < table.size()) return table[i];
    return std::nullopt;
  };
}

IndexRemap optional_table_map(std::vector<std::optional<std::uint64_t>> table) {
  return [table = std::move(table)](std::uint64_t i) -> std::optional<std::uint64_t> {
    return i < table.size() ? table[i] : std::nullopt;
  };
}

IndexRemap marking_map(std::vector<bool>& flags) {
  return [&flags](std::uint64_t i) -> std::optional<std::uint64_t> {
    if (i < flags.size()) flags[i] = true;
    return i;
  };
}

JsonArray kind_items(const JsonObject& root, ItemKind kind) {
  const JsonArray* array = kind_array(root, kind);
  return array ? *array : JsonArray{};
}

void set_kind_items(JsonObject& root, ItemKind kind, JsonArray items) {
  if (kind != ItemKind::Lights) {
    if (items.empty()) {
      root.remove(kind_key(kind));
    } else {
      root.insert(kind_key(kind), std::move(items));
    }
    return;
  }
  if (items.empty()) {
    if (JsonObject* extensions = object_member(root, "extensions")) extensions->remove("KHR_lights_punctual");
    return;
  }
  JsonValue* extensions = root.get("extensions");
  if (!extensions) {
    root.insert_object("extensions", JsonObject{});
    extensions = root.get("extensions");
  } else if (!extensions->if_object()) {
    *extensions = JsonObject{};
  }
  JsonObject lights;
  lights.insert("lights", std::move(items));
  extensions->if_object()->insert_object("KHR_lights_punctual", std::move(lights));
}

void remap_index_member(JsonObject& object, std::string_view name, const IndexRemap& map) {
  object.remap_index(name, map);
}

void remap_index_array(JsonObject& object, std::string_view name, const IndexRemap& map) {
  JsonArray* array = array_member(object, name);
  if (!array) return;
  JsonArray out;
  out.reserve(array->size());
  for (const JsonValue& element : *array) {
    if (auto index = json_index_value(&element)) {
      if (auto mapped = map(*index)) out.emplace_back(static_cast<double>(*mapped));
    }
  }
  *array = std::move(out);
}

void remap_texture_refs(JsonValue& value, const IndexRemap& map) {
  if (JsonArray* array = value.if_array()) {
    for (JsonValue& element : *array) remap_texture_refs(element, map);
  } else if (JsonObject* object = value.if_object()) {
    remap_texture_object(*object, map);
  }
}

void remap_kind_refs(JsonObject& root, ItemKind kind, const IndexRemap& map) {
  switch (kind) {
    case ItemKind::Nodes:
      for_each_object(root, "scenes", [&](JsonObject& scene) { remap_index_array(scene, "nodes", map); });
      for_each_object(root, "nodes", [&](JsonObject& node) { remap_index_array(node, "children", map); });
      for_each_object(root, "skins", [&](JsonObject& skin) {
        remap_index_array(skin, "joints", map);
        remap_index_member(skin, "skeleton", map);
      });
      for_each_object(root, "animations", [&](JsonObject& animation) {
        for_each_object(animation, "channels", [&](JsonObject& channel) {
          if (JsonObject* target = object_member(channel, "target")) remap_index_member(*target, "node", map);
        });
      });
      return;
    case ItemKind::Meshes:
    case ItemKind::Skins:
    case ItemKind::Cameras: {
      const std::string_view member = kind == ItemKind::Meshes ? "mesh" : kind == ItemKind::Skins ? "skin" : "camera";
      for_each_object(root, "nodes", [&](JsonObject& node) { remap_index_member(node, member, map); });
      return;
    }
    case ItemKind::Lights:
      for_each_object(root, "nodes", [&](JsonObject& node) {
        JsonObject* extensions = object_member(node, "extensions");
        JsonObject* light = extensions ? object_member(*extensions, "KHR_lights_punctual") : nullptr;
        if (light) remap_index_member(*light, "light", map);
      });
      return;
    case ItemKind::Materials: remap_material_refs(root, map); return;
    case ItemKind::Textures:
      if (JsonValue* materials = root.get("materials")) remap_texture_refs(*materials, map);
      return;
    case ItemKind::Images:
      for_each_object(root, "textures", [&](JsonObject& texture) {
        remap_index_member(texture, "source", map);
        if (JsonObject* extensions = object_member(texture, "extensions")) {
          for (JsonMember& member : *extensions) {
            if (JsonObject* extension = member.value.if_object()) remap_index_member(*extension, "source", map);
          }
        }
      });
      return;
    case ItemKind::Samplers:
      for_each_object(root, "textures", [&](JsonObject& texture) { remap_index_member(texture, "sampler", map); });
      return;
    case ItemKind::Animations: return;
  }
}

void retain_kind(JsonObject& root, ItemKind kind, const std::vector<bool>& keep) {
  JsonArray items = kind_items(root, kind);
  std::vector<std::optional<std::uint64_t>> table(items.size());
  JsonArray kept;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i < keep.size() && keep[i]) {
      table[i] = kept.size();
      kept.push_back(std::move(items[i]));
    }
  }
  set_kind_items(root, kind, std::move(kept));
  remap_kind_refs(root, kind, optional_table_map(std::move(table)));
}

void unlist_extension(JsonObject& root, std::string_view name) {
  for (std::string_view key : {"extensionsUsed", "extensionsRequired"}) {
    JsonArray* list = array_member(root, key);
    if (!list) continue;
    if (list->empty()) {
      root.remove(key);
      continue;
    }
    const std::size_t before = list->size();
    erase_if(*list, [&](const JsonValue& v) { return gltf_detail::is_string(v, name); });
    if (list->size() != before && list->empty()) root.remove(key);
  }
}

void drop_optional_parts(JsonObject& root, bool cameras, bool lights, bool animations) {
  if (cameras) {
    for_each_object(root, "nodes", [](JsonObject& node) { node.remove("camera"); });
    root.remove("cameras");
  }
  if (lights) {
    const auto drop_lights = [](JsonObject& holder) {
      JsonObject* extensions = object_member(holder, "extensions");
      if (!extensions) return false;
      extensions->remove("KHR_lights_punctual");
      return extensions->empty();
    };
    for_each_object(root, "nodes", [&](JsonObject& node) {
      if (drop_lights(node)) node.remove("extensions");
    });
    if (drop_lights(root)) root.remove("extensions");
    unlist_extension(root, "KHR_lights_punctual");
  }
  if (animations) root.remove("animations");
}

std::vector<std::uint64_t> accessor_use_counts(const GltfDocument& document) {
  std::vector<std::uint64_t> counts(document.accessors.size(), 0);
  for_each_accessor_use(document, [&](const AccessorUse&, const JsonValue& value) {
    if (auto index = json_index_below(&value, counts.size())) ++counts[*index];
  });
  return counts;
}

void drop_unused_accessors(GltfDocument& document) {
  const std::vector<std::uint64_t> counts = accessor_use_counts(document);
  RemovalMask removed(counts.size());
  bool any = false;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) removed[i] = any = true;
  }
  if (any) retain_accessors(document, removed);
}

std::vector<std::uint64_t> scene_root_nodes(const JsonObject& root) {
  const std::uint64_t scene = json_index_value(root.get("scene")).value_or(0);
  if (const JsonArray* scenes = array_member(root, "scenes"); scenes && scenes->size() > scene) {
    const JsonObject* object = (*scenes)[scene].if_object();
    const JsonArray* nodes = object ? array_member(*object, "nodes") : nullptr;
    return nodes ? index_list(*nodes) : std::vector<std::uint64_t>{};
  }
  const JsonArray* nodes = array_member(root, "nodes");
  const std::size_t n = nodes ? nodes->size() : 0;
  std::vector<bool> child(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const JsonObject* node = (*nodes)[i].if_object();
    const JsonArray* children = node ? array_member(*node, "children") : nullptr;
    if (!children) continue;
    for (const JsonValue& c : *children) {
      if (auto index = json_index_below(&c, n)) child[*index] = true;
    }
  }
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < n; ++i) {
    if (!child[i]) out.push_back(i);
  }
  return out;
}

std::vector<std::uint64_t> index_list(std::span<const JsonValue> elements) {
  std::vector<std::uint64_t> out;
  for (const JsonValue& element : elements) {
    if (auto index = json_index_value(&element)) out.push_back(*index);
  }
  return out;
}

bool values_equal(const JsonValue& a, const JsonValue& b) { return a.eq(b); }

}  // namespace vantolin::core
