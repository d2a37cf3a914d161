// The last stage of Draco compression: the plain part of the document written by the glTF
// writer, the compressed accessors, Draco buffer views and extension objects grafted on.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"

namespace vantolin::core {

// The result of encoding one accessor key.
struct DracoEncoding {
  std::vector<std::uint8_t> data;
  // (semantic, Draco unique id), one per encoded attribute, in encoding order.
  std::vector<std::pair<std::string, std::int32_t>> attribute_ids;
  // (accessor in the working document, compressed accessor number): the indices first,
  // then one per encoded attribute.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> accessor_remap;
};

// A compressed primitive and the encoding it uses (primitives of one key share it).
struct EncodedPrimitive {
  std::uint64_t mesh = 0;
  std::uint64_t primitive = 0;
  std::size_t encoding = 0;
};

// The GLB of the working document with the compressed accessors (definition k becomes
// accessor k, before all plain ones), one buffer view per encoding after the written BIN,
// and the primitives pointed at them. Without any encoding the extension is listed nowhere.
Result<std::vector<std::uint8_t>> write_draco_glb(const GltfDocument& working,
                                                  std::span<const EncodedPrimitive> primitives,
                                                  std::span<const DracoEncoding> encodings,
                                                  std::span<const JsonObject> definitions);

// The object without its members that are null, "", [] or {} (nested members are kept).
JsonObject drop_empty_members(JsonObject object);

}  // namespace vantolin::core
