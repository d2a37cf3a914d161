// A model of three boxes drawing with three textured materials (base colour, normal and
// emissive maps of different sizes), for the material atlas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/write/png.h"
#include "vantolin-core/tests/gltf_parts_fixture.h"

namespace vantolin::core::testing {

// A w × h image whose texels tell their place and the image apart.
inline std::vector<std::uint8_t> pattern_rgba(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(seed + 20 * x), static_cast<std::uint8_t>(30 * y + seed),
                               static_cast<std::uint8_t>(seed * 3), static_cast<std::uint8_t>(200 + x)});
    }
  }
  return rgba;
}

inline GltfImage png_image(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
  auto png = encode_texture_png(pattern_rgba(w, h, seed), w, h);
  EXPECT_TRUE(png.ok());
  return {.bytes = png.ok() ? *png : std::vector<std::uint8_t>{}, .mime_type = "image/png"};
}

// Materials "A" (base 8×8 at factor (0.5, 1, 1, 1), normal 8×8), "B" (base 16×4, metallic
// 0.5) and "C" (emissive 4×4 at (1, 0.5, 0)); box i draws with material i.
inline GltfDocument three_materials() {
  PartsModel m;
  std::string boxes[3];
  for (int i = 0; i < 3; ++i) boxes[i] = m.box_mesh(0.5, {0, 0, 0}, i);
  GltfDocument d = m.document(
      R"("scenes":[{"nodes":[0,1,2]}],"nodes":[{"mesh":0},{"mesh":1,"translation":[2,0,0]},{"mesh":2,"translation":[4,0,0]}],)"
      R"("meshes":[)" +
      boxes[0] + "," + boxes[1] + "," + boxes[2] +
      "],"
      R"("samplers":[{"magFilter":9728}],"textures":[{"source":0,"sampler":0},{"source":1,"sampler":0},)"
      R"({"source":2,"sampler":0},{"source":3,"sampler":0}],"materials":[)"
      R"({"name":"A","pbrMetallicRoughness":{"baseColorTexture":{"index":0},"baseColorFactor":[0.5,1,1,1]},"normalTexture":{"index":1}},)"
      R"({"name":"B","pbrMetallicRoughness":{"baseColorTexture":{"index":2},"metallicFactor":0.5}},)"
      R"({"name":"C","emissiveTexture":{"index":3},"emissiveFactor":[1,0.5,0]}])");
  d.images = {png_image(8, 8, 10), png_image(8, 8, 90), png_image(16, 4, 50), png_image(4, 4, 170)};
  return d;
}

}  // namespace vantolin::core::testing
