// The UV editor's map of one mesh's texture coordinates: corners welded into UV vertices,
// the UV edges between them and the islands they form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "qesh/model.h"

namespace vantolin::core {

// The largest UV magnitude QESH's 16-bit UVs with 12 fraction bits hold: 32767 / 4096.
inline constexpr double UV_LIMIT = 32767.0 / 4096.0;

struct UvMap {
  std::vector<float> corner_uvs;                     // (u, v) per corner
  std::vector<std::uint32_t> corner_vertex;          // UV vertex of each corner
  std::vector<float> vertex_uvs;                     // (u, v) per UV vertex
  std::vector<std::uint32_t> vertex_corner_offsets;  // vertex_count + 1 entries, from 0
  std::vector<std::uint32_t> vertex_corners;         // corners grouped by vertex, ascending
  std::vector<std::uint32_t> edges;                  // (lower, higher) vertex per edge
  std::vector<std::uint16_t> edge_material;          // material of the first face giving the edge
  std::vector<std::uint16_t> edge_faces;             // face sides on the edge, saturating
  std::vector<std::uint32_t> vertex_island;
  std::vector<std::uint16_t> face_material;
  std::vector<std::uint32_t> face_offsets;  // face_count + 1 entries
  std::uint64_t corner_count = 0;
  std::uint64_t vertex_count = 0;
  std::uint64_t edge_count = 0;
  std::uint64_t island_count = 0;
  std::uint64_t material_count = 1;  // largest face material + 1
  std::array<double, 2> uv_min{0, 0};
  std::array<double, 2> uv_max{1, 1};

  // Writes (u, v) as f32 to the vertex and to every corner of it; the id is below vertex_count.
  void set_vertex_uv(std::uint64_t vertex, double u, double v);
};

// Takes over the three arrays. Corners weld into one vertex when their UVs are the same
// bits once every NaN is the quiet NaN and -0 is +0. The caller keeps face_offsets one
// longer than face_material, with no offset beyond the corners.
UvMap build_uv_map(std::vector<float> corner_uvs, std::vector<std::uint32_t> face_offsets,
                   std::vector<std::uint16_t> face_material);

// The map of a QESH mesh's "UV" loop attribute, faces being its sides with the "material"
// side attribute as their ids; none without a "UV" attribute.
std::optional<UvMap> uv_map_from_qesh(const qesh::QeshModel& model);

// A copy of the model whose "UV" attribute holds `uvs` (two per loop, kept unrounded), in the
// old attribute's place; a message when there is none, the count is wrong or a value would
// not encode. The input is never changed.
Result<qesh::QeshModel> replace_uv_attribute(const qesh::QeshModel& model, std::span<const float> uvs);

}  // namespace vantolin::core
