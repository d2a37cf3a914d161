// Reading a glTF 2.0 model (a .glb, or a .gltf whose buffers are data URIs) into a
// `GltfDocument`, or the one message why it cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/model/gltf/draco/draco_codec.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// What a read may cost. Counts and strides in a file can ask for far more data than the
// file holds (an accessor without bufferView is all zeros, a stride of 0 repeats one
// element), so every byte array the reader makes is counted against this budget first.
struct GltfReadLimits {
  // All bytes of accessor data, sparse parts, Draco results and images together (buffers
  // decoded from data URIs are smaller than the text they come from and are not counted);
  // also the most the accessors named by the document may add up to. The default is the
  // most a GLB carries.
  std::uint64_t max_data_bytes = std::uint64_t{1} << 32;
};

// A .glb (its magic and version 2) or else the whole input as glTF JSON text. No file but
// the input is ever opened: buffers and images in separate files are refused. Without a
// decoder, Draco-compressed primitives are refused.
Result<GltfDocument> load_gltf(std::span<const std::uint8_t> file, const DracoDecoder* draco = nullptr,
                               const GltfReadLimits& limits = {});

// The document of a parsed JSON root (taken over) and a GLB's BIN chunk, when there is
// one. The answer's root lacks "buffers", "bufferViews", "accessors" and "images", and the
// Draco extension objects of the primitives it decoded.
Result<GltfDocument> read_gltf(JsonObject root, std::optional<std::span<const std::uint8_t>> bin,
                               const DracoDecoder* draco = nullptr, const GltfReadLimits& limits = {});

// The string elements of the first member named `key` when it is an array, in order;
// empty otherwise.
std::vector<std::string> json_string_array(const JsonObject& object, std::string_view key);

}  // namespace vantolin::core
