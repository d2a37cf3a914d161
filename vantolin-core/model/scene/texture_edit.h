// Texture slots of materials and the textures of an open bundle: pointing, replacing, dropping.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-core/common/json/json.h"
#include "vantolin-core/model/scene/manifest.h"

namespace vantolin::core {

// The array (object) under `key`: another value there is replaced in place by an empty one; a
// missing key gets one appended.
JsonArray& json_array_entry(JsonObject& object, std::string_view key);
JsonObject& json_object_entry(JsonObject& object, std::string_view key);

// Points the diffuse slot of assets.materials[position] at `texture_id`; the id it named before.
std::optional<std::string> set_texture_slot(JsonObject& root, std::size_t material_position,
                                            std::string_view texture_id);

struct DiffuseTextureChange {
  bool changed = false;
  std::optional<std::string> previous;  // for a change: the texture the slot named before
};

// Whole or not at all.
Result<DiffuseTextureChange> set_material_diffuse_texture(ManifestDocument& document, std::string_view material_id,
                                                          std::string_view texture_id);
// False while any slot names the texture, or when scene.json has no entry for it.
bool remove_orphan_texture(LoadedBundle& bundle, std::string_view texture_id);
Result<void> read_zorb_texture(LoadedBundle& bundle, std::string_view texture_id, std::span<const std::uint8_t> bytes);

// The materials a mesh node draws with.
std::vector<std::string_view> node_material_ids(const SceneManifest& manifest, std::optional<std::string_view> mesh_id,
                                                std::optional<std::string_view> mat,
                                                const std::optional<std::vector<std::string>>& mats);
std::optional<std::string_view> material_diffuse_texture(const SceneManifest& manifest, std::string_view material_id);

// Whether texture coordinates reach past 0–1 by more than exporters' float noise. A scene draws
// its textures clamped at the edge, so where a texture repeated its edge pixels stretch instead.
bool uvs_leave_the_texture(std::span<const float> uvs);

}  // namespace vantolin::core
