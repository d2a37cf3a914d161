// Writing a glTF document as a .glb whose triangle meshes are Draco-compressed with
// KHR_draco_mesh_compression; what cannot be compressed stays plain, with a note.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/draco/draco_codec.h"
#include "vantolin-core/common/settings/optimize_settings.h"

namespace vantolin::core {

struct CompressedGlb {
  std::vector<std::uint8_t> bytes;
  // One per primitive whose encoding failed, in document order.
  std::vector<std::string> notes;
};

// The document (never changed) as GLB bytes. Primitives with equal accessor keys share one
// encoding; a primitive with morph targets or a sparse attribute is encoded sequentially and
// without deduplication. The options' deduplicate flag is decided per primitive.
Result<CompressedGlb> compress_with_draco(const GltfDocument& document, const DracoEncoder& encoder,
                                          const DracoEncodeOptions& options);

// The encoder options of the model settings: encoding speed 10 − compression level, kept in
// 0..10 and truncated (NaN gives 0), decoding speed 5, the bits by attribute kind, edgebreaker,
// deduplication on.
DracoEncodeOptions draco_encode_options(const DracoSettings& settings);

// The JSON object of a compressed accessor: "name" and "extras", "type", "componentType",
// "count", with `bounds` "max" and "min" (rounded to 32-bit floats), "normalized" when set,
// the accessor's other members, "extensions" last. It has no buffer view of its own.
JsonObject compressed_accessor_def(const Accessor& accessor, std::uint64_t count, bool bounds);

}  // namespace vantolin::core
