// HUBO files made by our own writer, as seeds for the fuzz targets that read them.
#pragma once

#include <string>
#include <vector>

#include "ferrowind/fuzz/tide_seeds.h"
#include "hubo/write.h"

namespace hubo::fuzzing {

// A side × side grid of vertices, two triangles per cell.
inline HuboMesh grid_mesh(std::string name, uint32_t side) {
  HuboMesh m{.name = std::move(name), .material = "skin"};
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) m.positions.push_back({float(x), float(y), float((x * y) % 3) * 0.25f});
  for (uint32_t y = 0; y + 1 < side; ++y)
    for (uint32_t x = 0; x + 1 < side; ++x) {
      const uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
    }
  return m;
}

// Meshes with every stream and each normal mode and precision, a skin of three bones with a
// parent after its child, images of each kind and sampler, and clips; then smaller files.
inline std::vector<std::string> hubo_seeds() {
  HuboModel full;
  HuboMesh shipped = grid_mesh("body", 4);
  const size_t n = shipped.positions.size();
  shipped.normal_mode = NormalMode::Shipped;
  shipped.normal_bits = 10;
  shipped.normals.emplace(n, std::array<float, 3>{0, 0, 1});
  shipped.uvs.emplace();
  for (const auto& p : shipped.positions) shipped.uvs->push_back({p[0] / 3, p[1] / 3});
  shipped.uv_bits = 12;
  shipped.position_bits = 14;
  shipped.colours.emplace(n, std::array<uint8_t, 4>{200, 100, 50, 255});
  (*shipped.colours)[1] = {1, 2, 3, 4};
  shipped.joints.emplace(n, std::array<uint16_t, 4>{0, 1, 2, 0});
  shipped.weights.emplace(n, std::array<float, 4>{0.5f, 0.25f, 0.25f, 0});
  shipped.texture = 0;
  shipped.cutoff = 0.5f;
  full.meshes.push_back(shipped);
  HuboMesh rebuilt = grid_mesh("cape", 3);
  rebuilt.normal_mode = NormalMode::Rebuild;
  rebuilt.crease = 45;
  rebuilt.texture = 1;
  full.meshes.push_back(rebuilt);
  full.meshes.push_back(HuboMesh{.name = "empty"});
  full.images.push_back({.bytes = {0x89, 'P', 'N', 'G', 1, 2, 3}, .kind = HuboImageKind::Png});
  full.images.push_back({.bytes = {0xff, 0xd8, 0xff, 0xd9},
                         .kind = HuboImageKind::Jpeg,
                         .sampler = {.wrap_s = WrapMode::ClampToEdge,
                                     .wrap_t = WrapMode::MirroredRepeat,
                                     .mag_nearest = true,
                                     .min_nearest = true,
                                     .no_mipmaps = true}});
  full.images.push_back({.bytes = {'R', 'I', 'F', 'F'}, .kind = HuboImageKind::Webp});
  full.skin = std::vector<HuboBone>{{.name = "hips", .translation = {0, 1, 0}},
                                    {.name = "spine", .parent = 2, .rotation = {0, 0.7071f, 0, 0.7071f}},
                                    {.name = "chest", .parent = 0, .scale = {1, 2, 1}}};
  full.clips = ferrowind::fuzzing::sample_tides();
  full.recipe = 0x0123456789abcdefull;
  full.vertex_cache_order = true;

  HuboModel plain;
  plain.meshes.push_back(grid_mesh("floor", 2));
  HuboModel clips_only;
  clips_only.clips = {ferrowind::fuzzing::sample_tides()[0]};
  clips_only.skin = std::vector<HuboBone>{};

  std::vector<std::string> seeds;
  for (const HuboModel* model : {&full, &plain, &clips_only}) {
    auto bytes = write_hubo(*model);
    if (bytes) seeds.emplace_back(bytes->begin(), bytes->end());
  }
  return seeds;
}

}  // namespace hubo::fuzzing
