// The in-memory glTF 2.0 model every model operation shares: the JSON root as read, the
// accessors decoded into packed arrays and the images as their encoded bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/accessors/accessor.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// One glTF image and its encoded file (PNG, JPEG, WebP ...) exactly as stored.
struct GltfImage {
  JsonObject members;  // its JSON object without "bufferView", "uri" and "mimeType"
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> mime_type;
};

// A whole document. Buffers and bufferViews do not exist here: the reader resolves them
// into the accessors and images, and the writer lays out one new buffer.
struct GltfDocument {
  // Without "buffers", "bufferViews", "accessors" and "images".
  JsonObject root;
  // Position i is accessor i; every accessor reference in `root` is a position here.
  std::vector<Accessor> accessors;
  // Position i is image i, as texture "source" members name them.
  std::vector<GltfImage> images;
  // The first buffer's members other than "byteLength" and "uri"; none without a buffer.
  std::optional<JsonObject> buffer_members;

  // A deep copy for another thread; nothing is shared between the two.
  GltfDocument clone() const { return *this; }
};

}  // namespace vantolin::core
