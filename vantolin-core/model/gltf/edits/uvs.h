// A model's first UV set for the UV editor: read from a document, joined into one UV map
// with V flipped, compared back into per-primitive edits and written as new accessors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/draco/draco_codec.h"
#include "vantolin-core/model/qesh/uv.h"

namespace vantolin::core {

struct UvPrimitive {
  std::optional<std::uint64_t> material;  // when it names an element of "materials"
  std::string mesh_name;
  std::vector<float> uvs;              // (u, v) per vertex as stored; v is NaN for a scalar set
  std::vector<std::uint32_t> corners;  // three vertices per triangle
  std::uint64_t corner_count = 0;
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;  // position in the mesh's "primitives"
};

struct UvMaterial {
  std::optional<std::uint64_t> base_color_image;
  std::string name;
};

struct GlbUvs {
  std::vector<UvPrimitive> primitives;
  std::vector<UvMaterial> materials;
  std::vector<std::string> warnings;
};

struct GlbUvMesh {
  UvMap map;                                                 // corner UVs are (u, 1 - v) of the stored ones
  std::vector<std::optional<std::uint64_t>> material_slots;  // a triangle's face id indexes this
  std::vector<std::uint32_t> corner_offsets;                 // per primitive, and a closing entry
  std::vector<float> reference_corner_uvs;                   // the corner UVs as built
};

// A new TEXCOORD_0 for one primitive, in stored orientation.
struct UvEdit {
  std::vector<float> uvs;
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;
};

// Never fails; primitives without triangles or TEXCOORD_0 are left out with a warning.
GlbUvs read_glb_uvs(const GltfDocument& document);

// None for an empty list.
std::optional<GlbUvMesh> uv_mesh_from_primitives(std::span<const UvPrimitive> primitives);

// The primitives with at least one corner whose UV differs from the reference.
std::vector<UvEdit> changed_uv_primitives(std::span<const UvPrimitive> primitives, const GlbUvMesh& mesh);

// Loads the GLB (decoding Draco), applies the edits and writes it without Draco.
Result<std::vector<std::uint8_t>> write_glb_uvs(std::span<const std::uint8_t> glb, std::span<const UvEdit> edits,
                                                const DracoDecoder* draco);

// Each edit gets a new float accessor; the old one is dropped once nothing uses it. Stops
// at the first edit that does not fit.
Result<void> apply_uv_edits(GltfDocument& document, std::span<const UvEdit> edits);

}  // namespace vantolin::core
