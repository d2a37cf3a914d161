// The million-triangle grid (or a smaller one) with a 1024² PNG as its base colour, for the cook
// tests and the cook benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/grid_glb.h"

namespace vantolin::core::testing {

// Builds a plain grid GLB, loads it back as a document, adds a generated PNG with the texture and
// material JSON that lead to it, and writes the document out again. The result is an empty vector
// if loading, encoding, parsing or writing reports failure, so a caller sees that something failed
// but not what.
inline std::vector<std::uint8_t> textured_grid_glb(std::uint32_t cells = grid_detail::kCells) {
  auto document = load_gltf(grid_glb_of(cells, false));
  if (!document) return {};
  constexpr std::uint32_t kSize = 1024;
  std::vector<std::uint8_t> rgba(std::size_t{kSize} * kSize * 4);
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      std::uint8_t* p = &rgba[(std::size_t{y} * kSize + x) * 4];
      // Red and green step up once per four pixels, so x = 1023 gives 255 without wrapping, while
      // blue changes from pixel to pixel.
      p[0] = static_cast<std::uint8_t>(x / 4);
      p[1] = static_cast<std::uint8_t>(y / 4);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
      p[3] = 255;
    }
  }
  auto png = encodeRgba8(rgba, kSize, kSize, 6);
  if (!png) return {};
  document->images.push_back(GltfImage{.bytes = std::move(*png), .mime_type = "image/png"});
  JsonObject& root = document->root;
  auto parsed = parse_json(R"({"t":[{"source":0}],"m":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}]})");
  if (!parsed.ok()) return {};
  root.insert("textures", parsed->value.get("t")->clone());
  root.insert("materials", parsed->value.get("m")->clone());
  JsonValue& primitive = root.get("meshes")->if_array()->at(0).if_object()->get("primitives")->if_array()->at(0);
  // Material 0 leads to texture 0 and image 0, which is the PNG above as long as the grid brought
  // no image itself.
  primitive.if_object()->insert_number("material", 0);
  auto glb = write_glb(*document);
  return glb ? std::move(*glb) : std::vector<std::uint8_t>{};
}

}  // namespace vantolin::core::testing
