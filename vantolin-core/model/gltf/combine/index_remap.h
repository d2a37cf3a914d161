// Renumbering the index spaces of a glTF document: the item kinds and the places that
// refer to each, index maps, and the reads, stores, retains and clean-ups built on them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// The index spaces that combining, splitting and pruning renumber; the numbers are fixed.
enum class ItemKind : std::uint8_t {
  Nodes = 0,
  Meshes = 1,
  Skins = 2,
  Cameras = 3,
  Lights = 4,  // root extensions.KHR_lights_punctual.lights
  Materials = 5,
  Textures = 6,
  Images = 7,
  Samplers = 8,
  Animations = 9,
};

// An old index to its new one; none makes the reference go away.
using IndexRemap = std::function<std::optional<std::uint64_t>(std::uint64_t)>;

// i + base.
IndexRemap offset_map(std::uint64_t base);
// table[i]; none past the table.
IndexRemap table_map(std::vector<std::uint64_t> table);
IndexRemap optional_table_map(std::vector<std::optional<std::uint64_t>> table);
// Sets flags[i] (when i is below their count) and changes nothing: a remapping walk with it
// collects what a value refers to. The flags must outlive the map.
IndexRemap marking_map(std::vector<bool>& flags);

// A copy of the kind's array; empty when it is missing or no array.
JsonArray kind_items(const JsonObject& root, ItemKind kind);
// Stores the items as the kind's array, or removes the array when there are none.
void set_kind_items(JsonObject& root, ItemKind kind, JsonArray items);

// The index member renumbered in place, or removed when the map answers none. A member
// that holds no index is left as it is.
void remap_index_member(JsonObject& object, std::string_view name, const IndexRemap& map);
// The array member rebuilt from its mapped indices; elements that are no index, or map to
// none, are dropped. The member stays, also when empty.
void remap_index_array(JsonObject& object, std::string_view name, const IndexRemap& map);
// Every texture reference at any depth (a member whose key ends in "Texture" or "texture"
// holding an object with an index "index"); one whose index goes away is removed whole.
void remap_texture_refs(JsonValue& value, const IndexRemap& map);
// Every reference to items of the kind.
void remap_kind_refs(JsonObject& root, ItemKind kind, const IndexRemap& map);
// Keeps item i when keep[i] is set, in order, and renumbers every reference to the kind;
// references to dropped items go away.
void retain_kind(JsonObject& root, ItemKind kind, const std::vector<bool>& keep);

// Takes the name out of "extensionsUsed" and "extensionsRequired"; a list left empty, or
// found empty, is removed.
void unlist_extension(JsonObject& root, std::string_view name);
// Removes cameras, punctual lights and animations, each when asked.
void drop_optional_parts(JsonObject& root, bool cameras, bool lights, bool animations);

// Per accessor, the number of references to it.
std::vector<std::uint64_t> accessor_use_counts(const GltfDocument& document);
// Removes the accessors nothing refers to and renumbers the references.
void drop_unused_accessors(GltfDocument& document);

// The top nodes of the default scene; without such a scene, the nodes that are nobody's child.
std::vector<std::uint64_t> scene_root_nodes(const JsonObject& root);
// The index numbers among the values, in order, repeats kept.
std::vector<std::uint64_t> index_list(std::span<const JsonValue> elements);
// Deep equality, the test by which two items count as the same.
bool values_equal(const JsonValue& a, const JsonValue& b);

}  // namespace vantolin::core
