// A generated glTF scene: 200 nodes in three levels (8 roots, 4 children each, 5 grandchildren
// each), each its own wavy grid mesh with UVs and colours, 16 materials on 8 textures; with the
// ZORB file made for each texture. At 50 quads a side it holds 1M triangles.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/write/png.h"
#include "zorb/zorb.h"

namespace vantolin::core::testing {

// The name equals that of the glTF image with the same index, but the ZORB pixels are a pattern of
// their own, not a conversion of the PNG.
struct GeneratedTexture {
  std::string name;
  std::vector<std::uint8_t> zorb;
};

struct GeneratedScene {
  std::vector<std::uint8_t> glb;
  std::map<std::uint64_t, GeneratedTexture> textures;  // by image index, each as a ZORB file
};

// grid divides the coordinates, so it must be at least 1. The output depends on the arguments
// alone, with no random input. Geometry and PNG bytes collect in bin while the JSON lists grow as
// strings beside it, and both are joined into one GLB at the end.
inline GeneratedScene generated_scene_glb(int grid, int texture_size = 256) {
  constexpr int kNodes = 200, kMaterials = 16, kTextures = 8;
  GeneratedScene out;
  std::vector<std::uint8_t> bin;
  std::string views, accessors, meshes, nodes, materials, textures, images;
  int view = 0;
  // Appends a block to bin and returns the index of its buffer view. The padding must come before
  // the offset is recorded, and the offset before the insert, or the view would point at the wrong
  // bytes. Padding matters after a PNG, whose length need not be a multiple of 4.
  const auto add_view = [&](const void* data, std::size_t size) {
    while (bin.size() % 4) bin.push_back(0);
    views += (view ? "," : "") + std::string("{\"buffer\":0,\"byteOffset\":") + std::to_string(bin.size()) +
             ",\"byteLength\":" + std::to_string(size) + "}";
    const auto* p = static_cast<const std::uint8_t*>(data);
    bin.insert(bin.end(), p, p + size);
    return view++;
  };
  // A grid of n quads needs n + 1 vertices along each side.
  const int side = grid + 1;
  for (int m = 0; m < kNodes; ++m) {
    std::vector<float> pos, uv, col;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const float x = -1 + 2.0f * i / grid, z = -1 + 2.0f * j / grid;
        // The mesh number shifts the phase of the wave, so the meshes differ in shape and not only
        // in name.
        pos.insert(pos.end(), {x, 0.2f * std::sin(3 * x + m) * std::cos(2 * z), z});
        uv.insert(uv.end(), {float(i) / grid, float(j) / grid});
        col.insert(col.end(), {float(i) / grid, float(j) / grid, 0.5f, 1});
      }
    std::vector<std::uint32_t> idx;
    for (int j = 0; j < grid; ++j)
      for (int i = 0; i < grid; ++i) {
        // With grid 2, side is 3 and the first quad has a = 0, b = 1, c = 3, d = 4, giving
        // triangles 0 3 1 and 1 3 4. Both wind so that they face +Y.
        const std::uint32_t a = j * side + i, b = a + 1, c = a + side, d = c + 1;
        idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    // Floats and indices are both 4 bytes wide, hence the factor. The order of these four calls
    // fixes the view numbers.
    const int vp = add_view(pos.data(), pos.size() * 4), vu = add_view(uv.data(), uv.size() * 4);
    const int vc = add_view(col.data(), col.size() * 4), vi = add_view(idx.data(), idx.size() * 4);
    // Each mesh adds four accessors, in the order position, UV, colour, indices, so mesh 3 owns 12
    // to 15. Adding or reordering accessors means changing this and the offsets below.
    const int a0 = 4 * m;
    const std::string n = std::to_string(side * side);
    accessors +=
        std::string(m ? "," : "") + "{\"bufferView\":" + std::to_string(vp) + ",\"componentType\":5126,\"count\":" + n +
        ",\"type\":\"VEC3\",\"min\":[-1,-1,-1],\"max\":[1,1,1]}," + "{\"bufferView\":" + std::to_string(vu) +
        ",\"componentType\":5126,\"count\":" + n + ",\"type\":\"VEC2\"},{\"bufferView\":" + std::to_string(vc) +
        ",\"componentType\":5126,\"count\":" + n + ",\"type\":\"VEC4\"},{\"bufferView\":" + std::to_string(vi) +
        ",\"componentType\":5125,\"count\":" + std::to_string(idx.size()) + ",\"type\":\"SCALAR\"}";
    meshes += std::string(m ? "," : "") + "{\"name\":\"mesh" + std::to_string(m) +
              "\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(a0) +
              ",\"TEXCOORD_0\":" + std::to_string(a0 + 1) + ",\"COLOR_0\":" + std::to_string(a0 + 2) +
              "},\"indices\":" + std::to_string(a0 + 3) + ",\"material\":" + std::to_string(m % kMaterials) + "}]}";
  }
  std::vector<std::vector<int>> children(kNodes);
  // Nodes 8 to 39 hang under 0 to 7, four each, and the rest under 8 to 39, five each: node 13
  // goes to (13 - 8) / 4 = 1, node 47 to 8 + 7 / 5 = 9.
  for (int c = 8; c < 40; ++c) children[(c - 8) / 4].push_back(c);
  for (int g = 40; g < kNodes; ++g) children[8 + (g - 40) / 5].push_back(g);
  for (int k = 0; k < kNodes; ++k) {
    nodes += std::string(k ? "," : "") + "{\"name\":\"node" + std::to_string(k) + "\",\"mesh\":" + std::to_string(k) +
             ",\"translation\":[" + std::to_string(k % 7) + ",0," + std::to_string(k % 5) + "]";
    // glTF does not allow an empty children array, so leaves omit the member.
    if (!children[k].empty()) {
      nodes += ",\"children\":[";
      for (std::size_t c = 0; c < children[k].size(); ++c) nodes += (c ? "," : "") + std::to_string(children[k][c]);
      nodes += "]";
    }
    nodes += "}";
  }
  for (int k = 0; k < kMaterials; ++k)
    materials += std::string(k ? "," : "") + "{\"name\":\"material" + std::to_string(k) +
                 "\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":" + std::to_string(k % kTextures) +
                 "},\"metallicFactor\":0,\"roughnessFactor\":0.5}}";
  for (int t = 0; t < kTextures; ++t) {
    // Starting with a size_t keeps the whole product out of int arithmetic.
    std::vector<std::uint8_t> rgba(std::size_t{4} * texture_size * texture_size);
    for (int y = 0; y < texture_size; ++y)
      for (int x = 0; x < texture_size; ++x) {
        std::uint8_t* p = &rgba[4 * (std::size_t(y) * texture_size + x)];
        // The casts wrap at 256, and t shifts red and blue so that the textures differ.
        p[0] = std::uint8_t(x + 30 * t), p[1] = std::uint8_t(y), p[2] = std::uint8_t((x ^ y) + t), p[3] = 255;
      }
    const std::vector<std::uint8_t> png = encode_texture_png(rgba, texture_size, texture_size).value();
    const int v = add_view(png.data(), png.size());
    textures += std::string(t ? "," : "") + "{\"source\":" + std::to_string(t) + "}";
    images += std::string(t ? "," : "") + "{\"name\":\"tex" + std::to_string(t) +
              ".png\",\"bufferView\":" + std::to_string(v) + ",\"mimeType\":\"image/png\"}";
    std::vector<std::uint8_t> indices(std::size_t(texture_size) * texture_size);
    // Every index stays below 16, the number of palette entries built next.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t(i % 16);
    std::vector<std::uint8_t> palette;
    for (int c = 0; c < 16; ++c) palette.insert(palette.end(), {std::uint8_t(c * 16), std::uint8_t(t * 30), 90, 255});
    // The key t is also the position in the images list. value() relies on the encoding having
    // succeeded.
    out.textures[t] = {"tex" + std::to_string(t) + ".png",
                       zorb::encodeZorb(indices, palette, texture_size, texture_size, std::nullopt).value()};
  }
  std::string roots;
  for (int r = 0; r < 8; ++r) roots += (r ? "," : "") + std::to_string(r);
  while (bin.size() % 4) bin.push_back(0);
  // Built only once bin is padded, because the buffer's byteLength must match the binary chunk.
  // The JSON itself is then padded with spaces, which keep it valid.
  std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + roots +
                     "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + meshes + "],\"materials\":[" + materials +
                     "],\"textures\":[" + textures + "],\"images\":[" + images + "],\"accessors\":[" + accessors +
                     "],\"bufferViews\":[" + views + "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) +
                     "}]}";
  while (json.size() % 4) json += ' ';
  // Writes the low byte first on any host, as GLB requires: 2 becomes 02 00 00 00.
  const auto u32 = [&out](std::uint32_t v) {
    for (int b = 0; b < 4; ++b) out.glb.push_back(std::uint8_t(v >> (8 * b)));
  };
  // The total covers the 12-byte file header and an 8-byte header for each of the two chunks, plus
  // both padded bodies.
  u32(0x46546C67), u32(2), u32(std::uint32_t(12 + 8 + json.size() + 8 + bin.size()));
  u32(std::uint32_t(json.size())), u32(0x4E4F534A);
  out.glb.insert(out.glb.end(), json.begin(), json.end());
  u32(std::uint32_t(bin.size())), u32(0x004E4942);
  out.glb.insert(out.glb.end(), bin.begin(), bin.end());
  return out;
}

}  // namespace vantolin::core::testing
