// What a cook to .hubo gives: the file, its preview and the measurements, as plain records
// shared by the cook and the model optimisation path that hands them on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantolin::core {

struct MeshCookStats {
  std::optional<double> uv_error;      // texels; with UVs
  std::optional<double> normal_error;  // degrees, the largest angle
  std::optional<double> normal_error_95;
  std::string name;
  std::string material;
  std::optional<std::uint32_t> texture;
  std::uint8_t normal_mode = 0;  // 0 none, 1 octahedral, 2 rebuilt
  std::uint8_t normal_bits = 0;
  float crease = 0;
  std::uint64_t source_mesh = 0;
  std::uint64_t source_primitive = 0;
  std::uint64_t triangles = 0;
  std::uint64_t source_vertices = 0;
  std::uint64_t stored_vertices = 0;  // without rebuilt normals
  std::uint64_t drawn_vertices = 0;   // as the file reads back
  double position_error = 0;          // model units
  float cutoff = 0;
  std::uint32_t texture_size = 0;
  bool texture_size_known = false;
  bool uv_stored = false;
  std::uint8_t uv_bits = 0;
  bool skinned = false;
  std::uint8_t position_bits = 0;  // 0: f32
};

using BitRange = std::pair<std::uint8_t, std::uint8_t>;  // lowest, highest

struct ClipCookStats {
  std::string name;
  std::uint64_t tracks = 0;
  std::uint64_t constant_tracks = 0;
  double rotation_error = 0;  // degrees
  double move_error = 0;      // model units
  double scale_error = 0;
  std::optional<BitRange> rotation_bits;
  std::optional<BitRange> move_bits;
};

struct CookReport {
  std::vector<MeshCookStats> meshes;
  std::vector<ClipCookStats> clips;
  std::vector<std::uint64_t> image_sizes;
  std::vector<std::string> warnings;
  std::uint64_t bones = 0;
  std::uint64_t hubo_size = 0;
  std::uint64_t gzipped_size = 0;
  bool vertex_cache_order = false;
};

struct CookResult {
  std::vector<std::uint8_t> hubo;
  std::vector<std::uint8_t> preview;  // a GLB of what the file holds
  CookReport report;
};

}  // namespace vantolin::core
