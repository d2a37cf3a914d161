// Combining models: every model's items appended to one document with its references
// renumbered, kinds merged in dependency order (images and samplers before the textures
// naming them, textures before materials) so that equal items can be found equal.
#include "vantolin-core/model/gltf/combine/combine.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "vantolin-core/model/gltf/accessors/accessor_uses.h"
#include "vantolin-core/model/gltf/combine/bounds.h"
#include "vantolin-core/model/gltf/combine/index_remap.h"
#include "vantolin-core/model/gltf/combine/merge.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/read/read.h"

namespace vantolin::core {

namespace {

using gltf_detail::array_member;
using gltf_detail::object_member;

// Moves the models one after another into a single result document. Each is first trimmed and
// measured, then its items are appended kind by kind, with references shifted by what the result
// already holds or sent through a table where an equal item may be reused. The bases for these
// shifts must be read before the matching append. Every model ends up under a new node bearing its
// name, and those nodes are the roots of the one scene written at the end, after the optional row
// placement.
std::string with_name(std::string_view name, std::string_view rest) {
  std::string text(name);
  text += rest;
  return text;
}

// Step 3.2 of the pack: animations reached through KHR_animation_pointer cannot be renumbered.
void drop_pointer_animations(JsonObject& root, std::string_view name, std::vector<std::string>& notes) {
  // Filters clones and writes the list back only if a channel was removed, so an unaffected model
  // keeps its animations as they were.
  if (const JsonArray* animations = array_member(root, "animations")) {
    JsonArray kept;
    bool removed = false;
    for (const JsonValue& animation : *animations) {
      JsonValue copy = animation.clone();
      if (drop_pointer_channels(removed, copy)) kept.push_back(std::move(copy));
    }
    if (removed) {
      set_kind_items(root, ItemKind::Animations, std::move(kept));
      notes.push_back(with_name(name, ": animations through KHR_animation_pointer are left out"));
    }
  }
  // Runs even when nothing was removed, so the name goes from a model that lists it without using
  // it.
  unlist_extension(root, "KHR_animation_pointer");
}

// Variant lists are joined without looking for equal names, and the model's mappings are shifted
// to match: with 3 variants in the result, the model's 0 and 1 become 3 and 4. It edits the meshes
// in root, so it must run before they are merged into the result.
void merge_variants(JsonObject& result_root, JsonObject& root) {
  JsonArray variants = material_variants(result_root);
  // Read before the append, otherwise the shift would include the model's own variants.
  const std::uint64_t base = variants.size();
  // material_variants returns a copy, so moving out of it leaves root's own list whole.
  for (JsonValue& v : material_variants(root)) variants.push_back(std::move(v));
  const IndexRemap shift = offset_map(base);
  if (JsonArray* meshes = array_member(root, "meshes")) {
    for (JsonValue& mesh : *meshes) {
      JsonObject* m = mesh.if_object();
      JsonArray* primitives = m ? array_member(*m, "primitives") : nullptr;
      if (!primitives) continue;
      for (JsonValue& primitive : *primitives) {
        JsonObject* p = primitive.if_object();
        JsonObject* extensions = p ? object_member(*p, "extensions") : nullptr;
        JsonObject* variants_ext = extensions ? object_member(*extensions, "KHR_materials_variants") : nullptr;
        JsonArray* mappings = variants_ext ? array_member(*variants_ext, "mappings") : nullptr;
        if (!mappings) continue;
        for (JsonValue& mapping : *mappings) {
          if (JsonObject* object = mapping.if_object()) remap_index_array(*object, "variants", shift);
        }
      }
    }
  }
  // With no variants on either side, no empty extension is written.
  if (variants.empty()) return;
  JsonValue* extensions = result_root.get("extensions");
  if (!extensions) {
    result_root.insert_object("extensions", JsonObject());
    extensions = result_root.get("extensions");
  } else if (!extensions->if_object()) {
    *extensions = JsonObject();
  }
  extensions->if_object()->insert_object("KHR_materials_variants",
                                         JsonObject::from_pairs({{"variants", JsonValue(std::move(variants))}}));
}

// A union in order of first appearance: A, B joined with B, C gives A, B, C. An empty union writes
// no key.
void merge_extension_names(JsonObject& result_root, const JsonObject& root, std::string_view key) {
  std::vector<std::string> names = json_string_array(result_root, key);
  for (std::string& name : json_string_array(root, key)) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  if (names.empty()) return;
  JsonArray list;
  list.reserve(names.size());
  for (std::string& name : names) list.emplace_back(std::move(name));
  result_root.insert_array(key, std::move(list));
}

std::uint64_t item_count(const JsonObject& root, ItemKind kind) {
  // kind_items copies; only the count is wanted, but the places of lights differ by kind.
  return kind_items(root, kind).size();
}

}  // namespace

// The version is set here because glTF requires it in the asset.
GltfDocument new_gltf_document() {
  GltfDocument document;
  document.root.insert_object("asset", JsonObject::from_pairs({{"version", JsonValue("2.0")}}));
  return document;
}

// Returns a copy, empty when any level on the way is missing or of another type.
JsonArray material_variants(const JsonObject& root) {
  const JsonObject* extensions = object_member(root, "extensions");
  const JsonObject* variants_ext = extensions ? object_member(*extensions, "KHR_materials_variants") : nullptr;
  const JsonArray* variants = variants_ext ? array_member(*variants_ext, "variants") : nullptr;
  return variants ? *variants : JsonArray{};
}

// A channel with no target or no extensions counts as free of the pointer.
bool channel_without_pointer(const JsonValue& channel) {
  const JsonObject* object = channel.if_object();
  const JsonObject* target = object ? object_member(*object, "target") : nullptr;
  const JsonObject* extensions = target ? object_member(*target, "extensions") : nullptr;
  return !(extensions && extensions->get("KHR_animation_pointer"));
}

// Returns whether the animation should be kept. removed is only ever set to true, so one flag can
// gather the outcome of many calls.
bool drop_pointer_channels(bool& removed, JsonValue& animation) {
  JsonObject* object = animation.if_object();
  JsonArray* channels = object ? array_member(*object, "channels") : nullptr;
  // Without a channels array there is nothing to judge, and the animation is kept.
  if (!channels) return true;
  // Stable, so the remaining channels keep their order.
  const auto end = std::stable_partition(channels->begin(), channels->end(), channel_without_pointer);
  if (end != channels->end()) {
    channels->erase(end, channels->end());
    removed = true;
  }
  // An animation whose channels were empty from the start is rejected too, but without setting
  // removed.
  return !channels->empty();
}

// Takes the models by value and uses them up. An empty list is an error, which also makes the use
// of front() valid.
Result<CombinedModel> combine_models(std::vector<NamedModel> models, const CombineOptions& options) {
  if (models.empty()) return fail("Nothing to combine.");
  CombinedModel out{.document = new_gltf_document()};
  GltfDocument& result = out.document;
  JsonObject& result_root = result.root;
  // When the first model has no asset, the default one stays.
  if (const JsonValue* asset = models.front().document.root.get("asset")) result_root.insert("asset", asset->clone());

  std::vector<PlacedModel> placed;
  JsonArray scene_roots;
  for (NamedModel& model : models) {
    GltfDocument& document = model.document;
    JsonObject& root = document.root;
    // Parts are dropped before unused accessors are looked for, so that accessors used only by
    // dropped animations can go as well.
    drop_optional_parts(root, options.drop_cameras, options.drop_lights, options.drop_animations);
    drop_pointer_animations(root, model.name, out.notes);
    drop_unused_accessors(document);
    const std::vector<std::uint64_t> roots = scene_root_nodes(root);
    // Measured now, while the document still holds its accessors and its own numbering; both are
    // gone further down.
    const std::optional<ModelBounds> bounds = model_bounds(document, roots);
    if (const JsonArray* scenes = array_member(root, "scenes"); scenes && scenes->size() > 1) {
      out.notes.push_back(with_name(model.name, ": only its first scene is combined"));
    }
    merge_variants(result_root, root);

    // The base is the count before the append: with 5 accessors in the result, the model's
    // accessor 2 becomes 7.
    const std::uint64_t accessor_base = result.accessors.size();
    std::move(document.accessors.begin(), document.accessors.end(), std::back_inserter(result.accessors));
    document.accessors.clear();
    remap_accessor_refs(document, [&](const AccessorUse&, std::uint64_t i) -> std::optional<std::uint64_t> {
      return i + accessor_base;
    });

    // A table instead of an offset, because an image equal to one already merged takes that one's
    // index. Textures are compared only after this: before it, source 0 in two models could name
    // different images.
    remap_kind_refs(root, ItemKind::Images, table_map(merge_images(result.images, std::move(document.images))));
    remap_kind_refs(root, ItemKind::Samplers,
                    table_map(merge_kind_items(result_root, root, ItemKind::Samplers, values_equal)));
    const auto textures = merge_kind_items(result_root, root, ItemKind::Textures, values_equal);
    // The materials are still in root here, so they are compared and merged with the new texture
    // indexes.
    if (JsonValue* materials = root.get("materials")) remap_texture_refs(*materials, table_map(textures));
    // Ignoring names is optional; without the option no equality is given and materials are not
    // matched.
    const ItemEquality material_equality = options.merge_materials ? ItemEquality(materials_equal_but_names) : nullptr;
    remap_kind_refs(root, ItemKind::Materials,
                    table_map(merge_kind_items(result_root, root, ItemKind::Materials, material_equality)));
    for (ItemKind kind : {ItemKind::Meshes, ItemKind::Skins, ItemKind::Cameras, ItemKind::Lights}) {
      // The count must be taken before the merge on the next line, or the offset would include
      // this model's own items.
      remap_kind_refs(root, kind, offset_map(item_count(result_root, kind)));
      merge_kind_items(result_root, root, kind, nullptr);
    }
    // Kept in a variable because the scene roots below need the same shift.
    const JsonArray* result_nodes = array_member(result_root, "nodes");
    const std::uint64_t node_base = result_nodes ? result_nodes->size() : 0;
    remap_kind_refs(root, ItemKind::Nodes, offset_map(node_base));
    merge_kind_items(result_root, root, ItemKind::Nodes, nullptr);
    // Channels target nodes, so animations move only after the node references have been
    // renumbered.
    merge_kind_items(result_root, root, ItemKind::Animations, nullptr);
    merge_extension_names(result_root, root, "extensionsUsed");
    merge_extension_names(result_root, root, "extensionsRequired");

    JsonArray children;
    children.reserve(roots.size());
    // roots was read before renumbering, so the base is added here: root 0 with 12 nodes already
    // present becomes 12.
    for (std::uint64_t r : roots) children.emplace_back(static_cast<double>(r + node_base));
    JsonArray nodes = kind_items(result_root, ItemKind::Nodes);
    // The size before the append is the index the new node will get.
    const std::uint64_t root_node = nodes.size();
    nodes.emplace_back(
        JsonObject::from_pairs({{"name", JsonValue(model.name)}, {"children", JsonValue(std::move(children))}}));
    set_kind_items(result_root, ItemKind::Nodes, std::move(nodes));
    // The new node has no transform of its own, so the box measured earlier still holds under it.
    placed.push_back({root_node, bounds});
    scene_roots.emplace_back(static_cast<double>(root_node));
    // Releases what is left of this model before the next one is combined.
    document = GltfDocument{};
  }
  // Waits for all models, since the spacing depends on the widest.
  if (options.placement == Placement::Row) place_in_row(result, placed, options.gap);
  result_root.insert_array(
      "scenes", JsonArray{JsonValue(JsonObject::from_pairs({{"nodes", JsonValue(std::move(scene_roots))}}))});
  result_root.insert_number("scene", 0);
  return out;
}

}  // namespace vantolin::core
