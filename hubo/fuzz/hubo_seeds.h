// HUBO files made by our own writer, as seeds for the fuzz targets that read them.
#pragma once

#include <optional>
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
  // One colour, wide joint indices, 16-bit normals and 8-bit positions and UVs.
  HuboMesh crest = grid_mesh("crest", 3);
  crest.colours.emplace(crest.positions.size(), std::array<uint8_t, 4>{9, 8, 7, 255});
  crest.joints.emplace(crest.positions.size(), std::array<uint16_t, 4>{300, 1, 0, 0});
  crest.weights.emplace(crest.positions.size(), std::array<float, 4>{0.75f, 0.25f, 0, 0});
  crest.normal_mode = NormalMode::Shipped;
  crest.normal_bits = 16;
  crest.normals.emplace(crest.positions.size(), std::array<float, 3>{0, 1, 0});
  crest.position_bits = 8;
  crest.uvs.emplace(crest.positions.size(), std::array<float, 2>{0.5f, 0.5f});
  crest.uv_bits = 6;
  plain.meshes.push_back(crest);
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

inline uint32_t u32_at(const std::string& file, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(file[at + i]);
  return v;
}

// Where the section of a kind starts, from the file's table; none without it.
inline std::optional<size_t> section_offset(const std::string& file, uint32_t kind) {
  if (file.size() < 12) return std::nullopt;
  for (size_t i = 0, count = u32_at(file, 8); i < count && 24 + 12 * i <= file.size(); ++i) {
    if (u32_at(file, 12 + 12 * i) == kind) return u32_at(file, 16 + 12 * i);
  }
  return std::nullopt;
}

// One field of a file set to a value of `width` bytes; at no place (none), the file cut there.
struct FieldEdit {
  uint32_t section;  // 0 for the header and table
  size_t at;         // from the section's start (the first mesh record's past its count)
  uint64_t value;
  int width = 4;
};

inline std::string with_field(std::string file, const FieldEdit& e) {
  const std::optional<size_t> base = e.section == 0 ? std::optional<size_t>(0) : section_offset(file, e.section);
  if (!base || *base + e.at + e.width > file.size()) return {};
  for (int i = 0; i < e.width; ++i) file[*base + e.at + i] = static_cast<char>(e.value >> (8 * i));
  return file;
}

// The file rebuilt with the section of `kind` cut to `length` bytes (the others as they were, each
// at its next 4-byte boundary), so that its reader runs out of bytes at that point.
inline std::string with_section_cut(const std::string& file, uint32_t kind, size_t length) {
  if (file.size() < 12) return {};
  const size_t count = u32_at(file, 8);
  if (12 + 12 * count > file.size()) return {};
  std::string out = file.substr(0, 12 + 12 * count);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 12 + 12 * i, offset = u32_at(file, entry + 4);
    size_t size = u32_at(file, entry + 8);
    if (offset + size > file.size()) return {};
    if (u32_at(file, entry) == kind) size = std::min(size, length);
    out.resize((out.size() + 3) / 4 * 4, '\0');
    for (int b = 0; b < 4; ++b) {
      out[entry + 4 + b] = static_cast<char>(out.size() >> (8 * b));
      out[entry + 8 + b] = static_cast<char>(size >> (8 * b));
    }
    out += file.substr(offset, size);
  }
  return out;
}

// Our own files one field away from readable: each check of the header, the table, the strings,
// the first mesh record's fixed part, the bones and the images taken the other way.
inline std::vector<std::string> hubo_variant_seeds() {
  const std::vector<std::string> files = hubo_seeds();
  if (files.size() < 3) return {};
  const std::string& full = files[0];
  constexpr uint32_t kStrings = 1, kMeshes = 2, kSkin = 3, kClips = 4, kImages = 7;
  // The first mesh, "body", starts past the meshes count; its flags are every stream but one colour.
  constexpr size_t m = 4;
  constexpr uint8_t kBodyFlags = 1 | 2 | 4 | 16 | 32;
  const FieldEdit edits[] = {
      {0, 0, 'X', 1},
      {0, 4, 3, 2},
      {0, 6, 2, 2},
      {0, 8, 8},
      {0, 8, 0},
      {0, 12, 0},
      {0, 12, 5},
      {0, 12, 9},
      {0, 24, 1},
      {0, 16, 13},
      {0, 20, 0x7FFFFFF},
      {kStrings, 0, 0x7FFFFFF},
      {kStrings, 6, 0xFF, 1},
      {kMeshes, m + 0, 999},
      {kMeshes, m + 4, 999},
      {kMeshes, m + 8, 0xFFFFFF},
      {kMeshes, m + 8, 4},
      {kMeshes, m + 12, 7},
      {kMeshes, m + 12, 0x3FFFFFFF},
      {kMeshes, m + 16, 64, 1},
      {kMeshes, m + 16, kBodyFlags | 8, 1},
      {kMeshes, m + 16, (kBodyFlags & ~4) | 8, 1},
      {kMeshes, m + 16, kBodyFlags & ~(16 | 32), 1},
      {kMeshes, m + 16, kBodyFlags & ~32, 1},
      {kMeshes, m + 16, kBodyFlags & ~2, 1},
      {kMeshes, m + 17, 17, 1},
      {kMeshes, m + 17, 0, 1},
      {kMeshes, m + 18, 0, 1},
      {kMeshes, m + 18, 2, 1},
      {kMeshes, m + 18, 3, 1},
      {kMeshes, m + 19, 0, 1},
      {kMeshes, m + 19, 17, 1},
      {kMeshes, m + 20, 0, 1},
      {kMeshes, m + 20, 17, 1},
      {kMeshes, m + 21, 3, 1},
      {kMeshes, m + 22, 1, 2},
      {kMeshes, m + 24, 0x3F800000},
      {kMeshes, m + 28, 99},
      {kMeshes, m + 28, 0xFFFFFFFF},
      {kMeshes, m + 32, 0x40000000},
      {kMeshes, m + 32, 0x7FC00000},
      {kMeshes, m + 76, 0x7FFFFFFF},
      {kMeshes, 0, 9},
      {kSkin, 0, 99},
      {kSkin, 4, 999},
      {kSkin, 8, 0xFFFFFFFE},
      {kSkin, 8, 3},
      {kClips, 0, 0xFF, 1},
      // Numbers of every length in the messages.
      {0, 4, 42, 2},
      {0, 4, 300, 2},
      {0, 4, 12345, 2},
      {0, 8, 1234},
      {0, 12, 100000},
      {kMeshes, m + 0, 12},
      {kMeshes, m + 0, 123456},
      {kMeshes, m + 0, 1234567},
      {kMeshes, m + 12, 100},
      {kMeshes, m + 12, 1000},
      {kMeshes, m + 12, 10001},
      {kMeshes, m + 17, 200, 1},
      {kImages, 0, 99},
      {kImages, 4, 3, 1},
      {kImages, 5, 0x80, 1},
      {kImages, 5, 3, 1},
      {kImages, 6, 1, 2},
      {kImages, 8, 0x7FFFFFFF},
  };
  std::vector<std::string> seeds;
  auto add = [&](std::string seed) {
    if (!seed.empty()) seeds.push_back(std::move(seed));
  };
  for (const FieldEdit& e : edits) add(with_field(full, e));
  // A gap before the strings (one byte, then more than padding), and each list one short of its
  // section, which then has bytes left over.
  const size_t strings_at = u32_at(full, 16);
  add(with_field(full, {0, 16, strings_at + 1}));
  add(with_field(full, {0, 16, strings_at + 8}));
  for (uint32_t kind : {kStrings, kMeshes, kSkin, kImages})
    if (const std::optional<size_t> at = section_offset(full, kind))
      add(with_field(full, {kind, 0, u32_at(full, *at) - 1}));
  // Cut short: in the header, in the table, and in each section at many points (every field of
  // the first mesh record, then through its streams).
  for (size_t length : {3, 5, 7, 11, 20}) seeds.push_back(full.substr(0, length));
  for (uint32_t kind : {kStrings, kMeshes, kSkin, kClips, 6u, kImages}) {
    const std::optional<size_t> at = section_offset(full, kind);
    size_t size = 0;
    for (size_t i = 0; at && i < u32_at(full, 8); ++i)
      if (u32_at(full, 12 + 12 * i) == kind) size = u32_at(full, 20 + 12 * i);
    std::vector<size_t> cuts = {0, 2, 5, 9, size / 2, size - 1};
    if (kind == kMeshes) {
      for (size_t c = 4; c < 96; c += 4) cuts.push_back(c);
      for (size_t c = 96; c < size; c += size / 24 + 1) cuts.push_back(c);
    }
    for (size_t c : cuts)
      if (c < size) add(with_section_cut(full, kind, c));
  }
  seeds.push_back(full + std::string(1, '\0'));
  // Sections missing: the plain file's meshes as a skin, its strings as meshes, the clips file's
  // recipe as images.
  const std::string& plain = files[1];
  add(with_field(plain, {0, 24, kSkin}));
  add(with_field(with_field(plain, {0, 24, kSkin}), {0, 12, kMeshes}));
  for (size_t i = 0; i < u32_at(files[2], 8); ++i)
    if (u32_at(files[2], 12 + 12 * i) == 6) add(with_field(files[2], {0, 12 + 12 * i, kImages}));
  return seeds;
}

}  // namespace hubo::fuzzing
