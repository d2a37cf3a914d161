// A generated grid model of a million triangles (about 28 MB), or fewer, with positions, normals
// and texture coordinates, written as a .glb byte by byte, not by the system's writer; shared by
// the glTF tests and benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vantolin::core::testing {

namespace grid_detail {

constexpr std::uint32_t kCells = 708;  // 2 × 708² = 1,002,528 triangles
constexpr std::uint32_t kSide = kCells + 1;
constexpr std::uint32_t kVertices = kSide * kSide;
constexpr std::uint32_t kIndices = 6 * kCells * kCells;

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void put_f32(std::uint8_t* out, float v) { std::memcpy(out, &v, 4); }

// The shortest text that reads back as the same float.
inline std::string float_text(float v) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, double(v));
    if (std::strtof(text, nullptr) == v) break;
  }
  return text;
}

}  // namespace grid_detail

// The grid of `cells` × `cells` squares as a .glb, written here byte by byte (not by the
// system's writer). Interleaved: the vertex attributes share one bufferView with a stride of 32,
// as exporters often write them; otherwise each has a bufferView of its own. Wavy: the heights are two crossed
// waves with their normals, so a simplifier has curvature to keep; otherwise it is flat. A given
// PNG becomes the base colour texture of the grid's one material.
inline std::vector<std::uint8_t> grid_glb_of(std::uint32_t cells, bool interleaved, bool wavy = false,
                                             const std::vector<std::uint8_t>& base_colour_png = {}) {
  using grid_detail::put_f32;
  using grid_detail::put_u32;
  using grid_detail::float_text;
  const std::uint32_t side = cells + 1, vertices = side * side, index_count = 6 * cells * cells;
  const std::size_t vertex_bytes = std::size_t{vertices} * 32;
  const std::size_t image_offset = vertex_bytes + std::size_t{index_count} * 4;
  std::vector<std::uint8_t> bin(image_offset + ((base_colour_png.size() + 3) & ~std::size_t{3}));
  std::copy(base_colour_png.begin(), base_colour_png.end(), bin.begin() + static_cast<std::ptrdiff_t>(image_offset));
  float low = 0, high = 0;
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      const std::size_t v = std::size_t{y} * side + x;
      float height = 0, nx = 0, ny = 1, nz = 0;
      if (wavy) {
        const double u = x * 0.045, w = y * 0.031,
                     h = 6 * std::sin(u) * std::cos(w) + 1.5 * std::sin(x * 0.21 + y * 0.13);
        const double dx = 6 * 0.045 * std::cos(u) * std::cos(w) + 1.5 * 0.21 * std::cos(x * 0.21 + y * 0.13);
        const double dz = -6 * 0.031 * std::sin(u) * std::sin(w) + 1.5 * 0.13 * std::cos(x * 0.21 + y * 0.13);
        const double length = std::sqrt(dx * dx + 1 + dz * dz);
        height = float(h), nx = float(-dx / length), ny = float(1 / length), nz = float(-dz / length);
      }
      low = std::min(low, height);
      high = std::max(high, height);
      const float attributes[8] = {float(x), height, float(y), nx, ny, nz, float(x) / cells, float(y) / cells};
      if (interleaved) {
        for (int c = 0; c < 8; ++c) put_f32(&bin[v * 32 + c * 4], attributes[c]);
      } else {
        for (int c = 0; c < 3; ++c) put_f32(&bin[v * 12 + c * 4], attributes[c]);
        for (int c = 0; c < 3; ++c) put_f32(&bin[vertices * 12 + v * 12 + c * 4], attributes[3 + c]);
        for (int c = 0; c < 2; ++c) put_f32(&bin[vertices * 24 + v * 8 + c * 4], attributes[6 + c]);
      }
    }
  }
  std::uint8_t* index = &bin[vertex_bytes];
  for (std::uint32_t y = 0; y < cells; ++y) {
    for (std::uint32_t x = 0; x < cells; ++x) {
      const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      for (std::uint32_t i : {a, c, b, b, c, d}) {
        std::memcpy(index, &i, 4);
        index += 4;
      }
    }
  }

  const std::string n = std::to_string(vertices), vb = std::to_string(vertex_bytes);
  std::string views;
  if (interleaved) {
    views = R"({"buffer":0,"byteLength":)" + vb + R"(,"byteStride":32,"target":34962})";
  } else {
    views = R"({"buffer":0,"byteLength":)" + std::to_string(vertices * 12) + R"(},{"buffer":0,"byteOffset":)" +
            std::to_string(vertices * 12) + R"(,"byteLength":)" + std::to_string(vertices * 12) +
            R"(},{"buffer":0,"byteOffset":)" + std::to_string(vertices * 24) + R"(,"byteLength":)" +
            std::to_string(vertices * 8) + "}";
  }
  const std::string index_view = std::string(R"({"buffer":0,"byteOffset":)") + vb + R"(,"byteLength":)" +
                                 std::to_string(std::size_t{index_count} * 4) + R"(,"target":34963})";
  const int normal_view = interleaved ? 0 : 1, uv_view = interleaved ? 0 : 2, indices_view = interleaved ? 1 : 3;
  auto accessor = [&](int view, std::size_t offset, const char* type, std::uint32_t count, const std::string& extra) {
    return R"({"bufferView":)" + std::to_string(view) + R"(,"byteOffset":)" + std::to_string(offset) +
           R"(,"componentType":5126,"count":)" + std::to_string(count) + R"(,"type":")" + type + "\"" + extra + "}";
  };
  // POSITION must carry its bounds.
  const std::string bounds = R"(,"min":[0,)" + float_text(low) + ",0],\"max\":[" + std::to_string(cells) + "," +
                             float_text(high) + "," + std::to_string(cells) + "]";
  std::string image_view, material, textured;
  if (!base_colour_png.empty()) {
    image_view = R"(,{"buffer":0,"byteOffset":)" + std::to_string(image_offset) + R"(,"byteLength":)" +
                 std::to_string(base_colour_png.size()) + "}";
    material = R"(,"material":0)";
    textured = R"("images":[{"bufferView":)" + std::to_string(indices_view + 1) +
               R"(,"mimeType":"image/png"}],"textures":[{"source":0}],)"
               R"("materials":[{"name":"Paint","pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],)";
  }
  const std::string json =
      R"({"asset":{"version":"2.0","generator":"grid benchmark"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":1,"NORMAL":2,"TEXCOORD_0":3},"indices":0)" +
      material + "}]}]," + textured + R"("buffers":[{"byteLength":)" + std::to_string(bin.size()) +
      R"(}],"bufferViews":[)" + views + "," + index_view + image_view + R"(],"accessors":[{"bufferView":)" +
      std::to_string(indices_view) + R"(,"componentType":5125,"count":)" + std::to_string(index_count) +
      R"(,"type":"SCALAR"},)" + accessor(0, 0, "VEC3", vertices, bounds) + "," +
      accessor(normal_view, interleaved ? 12 : 0, "VEC3", vertices, "") + "," +
      accessor(uv_view, interleaved ? 24 : 0, "VEC2", vertices, "") + "]}";
  std::string padded_json = json;
  padded_json.resize((json.size() + 3) & ~std::size_t{3}, ' ');

  std::vector<std::uint8_t> file;
  file.reserve(28 + padded_json.size() + bin.size());
  file.insert(file.end(), {'g', 'l', 'T', 'F'});
  put_u32(file, 2);
  put_u32(file, static_cast<std::uint32_t>(28 + padded_json.size() + bin.size()));
  put_u32(file, static_cast<std::uint32_t>(padded_json.size()));
  file.insert(file.end(), {'J', 'S', 'O', 'N'});
  file.insert(file.end(), padded_json.begin(), padded_json.end());
  put_u32(file, static_cast<std::uint32_t>(bin.size()));
  file.insert(file.end(), {'B', 'I', 'N', 0});
  file.insert(file.end(), bin.begin(), bin.end());
  return file;
}

// The full grid, for the benchmarks and the tests of size.
inline std::vector<std::uint8_t> grid_glb(bool interleaved, bool wavy = false) {
  return grid_glb_of(grid_detail::kCells, interleaved, wavy);
}

}  // namespace vantolin::core::testing
