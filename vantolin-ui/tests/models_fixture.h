// Models made in code for the Models workspace tests: a textured grid with a colour texture and a
// normal map, and a model of two parts, written as GLBs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-ui/tests/draw_fixture.h"

namespace vantolin::ui::testing {

// An n × n grid of quads in z = 0 with UVs; material "Paint" takes image 0 as base colour and
// image 1 as normal map.
inline std::vector<std::uint8_t> textured_grid_glb(std::uint32_t n, bool normal_map = true) {
  std::vector<double> positions, uvs, indices;
  for (std::uint32_t y = 0; y <= n; ++y)
    for (std::uint32_t x = 0; x <= n; ++x) {
      positions.insert(positions.end(), {double(x) / n, double(y) / n, 0});
      uvs.insert(uvs.end(), {double(x) / n, 1 - double(y) / n});
    }
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      const double a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      indices.insert(indices.end(), {a, b, d, a, d, c});
    }
  std::string material = R"({"name":"Paint","pbrMetallicRoughness":{"baseColorTexture":{"index":0}})";
  material += normal_map ? R"(,"normalTexture":{"index":1}})" : "}";
  const std::string textures = normal_map ? R"([{"source":0},{"source":1}])" : R"([{"source":0}])";
  core::GltfDocument document =
      document_of(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"name":"Grid"}],)"
                  R"("meshes":[{"name":"Grid","primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,)"
                  R"("material":0}]}],"materials":[)" +
                      material + R"(],"textures":)" + textures + "}",
                  {vec3(positions), vec2(uvs), scalar_u32(indices)});
  document.images.push_back(core::GltfImage{.bytes = png_image(4, 4), .mime_type = "image/png"});
  if (normal_map) document.images.push_back(core::GltfImage{.bytes = png_image(2, 2), .mime_type = "image/png"});
  auto glb = core::write_glb(document);
  EXPECT_TRUE(glb) << glb.error();
  return glb ? *glb : std::vector<std::uint8_t>{};
}

// Two parts drawing one triangle mesh with material "Plain", named as given, side by side.
inline std::vector<std::uint8_t> two_part_glb(const std::string& first, const std::string& second) {
  std::vector<double> positions{0, 0, 0, 1, 0, 0, 0, 1, 0}, uvs{0, 0, 1, 0, 0, 1}, indices{0, 1, 2};
  core::GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],"nodes":[{"mesh":0,"name":")" + first +
          R"("},{"mesh":0,"name":")" + second +
          R"(","translation":[2,0,0]}],)"
          R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],)"
          R"("materials":[{"name":"Plain"}]})",
      {vec3(positions), vec2(uvs), scalar_u32(indices)});
  auto glb = core::write_glb(document);
  EXPECT_TRUE(glb) << glb.error();
  return glb ? *glb : std::vector<std::uint8_t>{};
}

}  // namespace vantolin::ui::testing
