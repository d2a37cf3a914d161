// Writing a glTF document as a canonical glTF 2.0 binary: one rebuilt buffer, members in one
// fixed order with the same defaults dropped or spelt out, compact JSON with JavaScript
// number text. The same document always gives the same bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// The two halves of a binary asset: the JSON text and the bytes of its single buffer (a
// multiple of 4 long, of 8 when the document has an image).
struct WrittenGltf {
  std::string json;
  std::vector<std::uint8_t> bin;
};

// Lays out a new buffer from the accessors and images: vertex attributes of a primitive
// interleaved, indices packed in their own view, sparse accessors over zeros, images last;
// every accessor reference is renumbered and the root made canonical. The document is not
// changed. Refuses a document that still declares Draco compression.
Result<WrittenGltf> write_gltf(const GltfDocument& document);

// `write_gltf` packed as a .glb.
Result<std::vector<std::uint8_t>> write_glb(const GltfDocument& document);

// A copy of `object` with the members named by `leading` first (those present, in that
// order), then the others in their order, and "extensions" last.
JsonObject reorder_members(const JsonObject& object, std::initializer_list<std::string_view> leading);

// The texture info under `key`, when it is an object: "texCoord" 0, "scale" 1 and
// "strength" 1 dropped, members ordered "index", "texCoord", "extras", then `extra`.
void canonicalize_texture_info(JsonObject& object, std::string_view key,
                               std::optional<std::string_view> extra = std::nullopt);

// Puts the root in canonical form in place: known objects in fixed member order, the same
// defaults dropped or spelt out, extension lists sorted, empty root members dropped.
// Running it again changes nothing.
JsonObject& canonicalize_gltf_json(JsonObject& root);

}  // namespace vantolin::core
