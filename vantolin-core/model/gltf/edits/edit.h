// Edits made outside the mesh path and written back into a model: images changed in the
// Images workspace (with their WebP declarations), and material factors patched into a
// GLB's JSON chunk.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json.h"
#include "vantolin-core/common/json/json_reader.h"

namespace vantolin::core {

// An image changed in the Images workspace, to replace the one it was made from.
struct EditedImage {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;  // "image/webp" marks a WebP image
  std::uint64_t image_index = 0;
  std::uint64_t source_length = 0;  // byte length of the image it was made from
};

enum class MaterialAlphaMode : std::uint8_t { Opaque, Mask, Blend };

// A material's scalar values, with the glTF defaults.
struct MaterialFactors {
  std::array<double, 4> base_color{1, 1, 1, 1};
  double metallic = 1;
  double roughness = 1;
  std::array<double, 3> emissive{0, 0, 0};
  double alpha_cutoff = 0.5;
  MaterialAlphaMode alpha_mode = MaterialAlphaMode::Opaque;
  bool double_sided = false;
  friend bool operator==(const MaterialFactors&, const MaterialFactors&) = default;
};

struct MaterialInfo {
  std::string name;
  MaterialFactors factors;
  std::uint64_t index = 0;
};

// Wanted factors per material index, applied in ascending index order.
using MaterialEdits = std::map<std::uint64_t, MaterialFactors>;

// The parsed JSON chunk of a GLB and a copy of its BIN chunk (empty without one).
struct GlbJson {
  ParsedJson json;
  std::vector<std::uint8_t> bin;
};

// Each edit replaces the image at its index when that image still has the source length,
// else the first image of that length; one warning per edit that finds none. Then
// `sync_webp_textures`.
std::vector<std::string> replace_edited_images(GltfDocument& document, std::span<const EditedImage> edits);

// Declares EXT_texture_webp (used and required) while any image is WebP, and points every
// texture at its image through the extension for WebP images, through "source" otherwise.
void sync_webp_textures(GltfDocument& document);

MaterialFactors read_material_factors(const JsonObject& material);
// Changes only the members whose values differ; a value equal to its default is removed.
void write_material_factors(JsonObject& material, const MaterialFactors& wanted);

Result<GlbJson> read_glb_json(std::span<const std::uint8_t> glb);
Result<std::vector<MaterialInfo>> list_glb_materials(std::span<const std::uint8_t> glb);
// The GLB with the edits in its JSON chunk (unchanged text kept as written) and the same
// BIN chunk; the input bytes themselves when nothing changes.
Result<std::vector<std::uint8_t>> apply_glb_material_edits(std::span<const std::uint8_t> glb,
                                                           const MaterialEdits& edits);

}  // namespace vantolin::core
