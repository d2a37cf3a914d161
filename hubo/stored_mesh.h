// A mesh as a HUBO file stores it: quantised streams with the parameters that decode them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hubo {

// Container values, component after component for each vertex; component k of vertex v
// decodes to values[v * n + k] * scale[k] + offset[k], n being offset.size(). The scale
// already holds the left-alignment factor of the container.
struct QuantizedStream {
  std::vector<uint16_t> values;
  std::vector<float> offset;
  std::vector<double> scale;
  uint8_t bits = 0;
  uint8_t container = 16;  // 8 or 16
  friend bool operator==(const QuantizedStream&, const QuantizedStream&) = default;
};

// Three f32 per vertex.
struct FloatPositions {
  std::vector<float> values;
  friend bool operator==(const FloatPositions&, const FloatPositions&) = default;
};

// Float, or quantised with 3 components in 16-bit containers.
using PositionStream = std::variant<FloatPositions, QuantizedStream>;

struct NoNormals {
  friend bool operator==(const NoNormals&, const NoNormals&) = default;
};

// Normals smoothed on reading: 3 f32 per vertex, and the crease angle in degrees.
struct RebuiltNormals {
  std::vector<float> values;
  float crease = 0;
  friend bool operator==(const RebuiltNormals&, const RebuiltNormals&) = default;
};

// None, shipped (two octahedral components, decoded by `decode_octahedral_normal`) or
// rebuilt.
using StoredNormals = std::variant<NoNormals, QuantizedStream, RebuiltNormals>;

struct NoColours {
  friend bool operator==(const NoColours&, const NoColours&) = default;
};

struct OneColour {
  std::array<uint8_t, 4> rgba{};
  friend bool operator==(const OneColour&, const OneColour&) = default;
};

// Four bytes per vertex.
struct VertexColours {
  std::vector<uint8_t> bytes;
  friend bool operator==(const VertexColours&, const VertexColours&) = default;
};

using StoredColours = std::variant<NoColours, OneColour, VertexColours>;

// Three indices per triangle, 16-bit while every vertex number fits.
struct MeshIndices {
  using U16 = std::vector<uint16_t>;
  using U32 = std::vector<uint32_t>;
  std::variant<U16, U32> values;

  // U16 when the vertex count is at most 65,536, else U32.
  static MeshIndices for_vertex_count(std::vector<uint32_t> indices, uint32_t vertex_count);

  bool is_u16() const { return values.index() == 0; }
  size_t size() const;
  uint32_t operator[](size_t i) const;
  friend bool operator==(const MeshIndices&, const MeshIndices&) = default;
};

struct StoredMesh {
  std::string name;
  std::string material;
  uint32_t vertex_count = 0;
  MeshIndices indices;
  PositionStream positions;
  StoredNormals normals;
  std::optional<QuantizedStream> uvs;  // 2 components
  StoredColours colours;
  std::optional<std::vector<uint16_t>> joints;  // 4 per vertex, one-byte values widened
  uint8_t joint_width = 0;                      // 1 or 2 with joints, else 0
  std::optional<std::vector<uint8_t>> weights;  // 4 per vertex, summing to 255
  std::optional<uint32_t> texture;
  float cutoff = 0;

  // Smooths normals with the crease angle (degrees): corners that see different sets of
  // faces get their own copy of the vertex; unused vertices go.
  void apply_normal_rebuild(float crease);

  friend bool operator==(const StoredMesh&, const StoredMesh&) = default;
};

}  // namespace hubo
