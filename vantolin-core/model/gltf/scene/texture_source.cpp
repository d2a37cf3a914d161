// The image behind a glTF texture: its own "source", overridden by each image-format
// extension that the document lists as used.
#include "vantolin-core/model/gltf/document/index_value.h"
#include "vantolin-core/model/gltf/document/json_lookup.h"
#include "vantolin-core/model/gltf/scene/scene_data.h"

namespace vantolin::core {

// Resolves a texture to an image index by starting from its own "source", letting the listed
// extensions replace it in a fixed order, and range-checking only the final candidate.
std::optional<std::uint64_t> texture_image_source(const GltfDocument& document, std::uint64_t texture) {
  const JsonValue* textures = document.root.get("textures");
  const JsonArray* list = textures ? textures->if_array() : nullptr;
  if (!list || texture >= list->size()) return std::nullopt;
  const JsonValue& object = (*list)[texture];
  std::optional<std::uint64_t> candidate = json_index_value(object.get("source"));

  const JsonArray* used_list = gltf_detail::array_member(document.root, "extensionsUsed");
  // The last match wins, so KHR_texture_basisu beats the other two.
  for (std::string_view name : {"EXT_texture_avif", "EXT_texture_webp", "KHR_texture_basisu"}) {
    if (!gltf_detail::has_string(used_list, name)) continue;
    const JsonValue* extension = extension_value(object, name);
    if (!extension) continue;
    // An extension without a usable "source" clears the candidate rather than keeping the earlier
    // one.
    candidate = extension->if_object() ? json_index_value(extension->get("source")) : std::nullopt;
  }
  if (candidate && *candidate < document.images.size()) return candidate;
  return std::nullopt;
}

}  // namespace vantolin::core
