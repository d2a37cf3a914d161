// Draco meshes as plain values: decoding requested attributes and encoding checked
// attributes and triangles, over the bridge functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/result.h"

namespace vantolin::draco_bridge {

using core::Result;

// The element types the bridge carries; glTF's 64- and 16-bit floats are not among them.
enum class DracoComponent : std::uint8_t { I8, U8, I16, U16, U32, F32 };

// "I8", "U8", "I16", "U16", "U32", "F32".
std::string_view component_name(DracoComponent component);
// Draco's data-type number: 1, 2, 3, 4, 6, 9.
std::int32_t draco_data_type(DracoComponent component);
std::size_t component_bytes(DracoComponent component);

// Elements of one component type; the alternative's position is the `DracoComponent`.
using DracoValues = std::variant<std::vector<std::int8_t>, std::vector<std::uint8_t>, std::vector<std::int16_t>,
                                 std::vector<std::uint16_t>, std::vector<std::uint32_t>, std::vector<float>>;

inline DracoComponent values_component(const DracoValues& values) {
  return static_cast<DracoComponent>(values.index());
}
std::size_t value_count(const DracoValues& values);

// Numbered as Draco's geometry attribute types.
enum class DracoAttributeKind : std::uint8_t { Position, Normal, Color, TexCoord, Generic };

struct DracoRequest {
  std::int32_t unique_id = 0;
  DracoComponent component = DracoComponent::F32;
};

struct DracoMeshAttribute {
  DracoValues values;          // point count × components elements
  std::size_t components = 0;  // as the Draco attribute has them
};

struct DracoMeshData {
  std::vector<std::uint32_t> indices;          // three per face
  std::vector<DracoMeshAttribute> attributes;  // one per request, in request order
  std::uint32_t point_count = 0;
};

struct DracoAttributeData {
  DracoValues values;
  std::size_t components = 0;  // 1 to 4
  bool normalized = false;
  DracoAttributeKind kind = DracoAttributeKind::Generic;
};

// A box the positions are quantised in, instead of their own extent.
struct QuantizationVolume {
  std::array<float, 3> min{};
  std::array<float, 3> max{};
};

struct DracoMeshOptions {
  std::optional<QuantizationVolume> volume;
  std::int32_t encoding_speed = 5;
  std::int32_t decoding_speed = 5;
  std::array<std::int32_t, 5> quantization_bits{};  // by `DracoAttributeKind`
  std::uint8_t method = 1;                          // 0 sequential, 1 edgebreaker
  bool deduplicate = false;
};

struct DracoEncodedMesh {
  std::vector<std::uint8_t> bytes;
  std::vector<std::int32_t> attribute_ids;  // one per attribute, in order
  std::uint32_t point_count = 0;
  std::uint32_t face_count = 0;
};

// The faces, the point count and each requested attribute in the requested type.
Result<DracoMeshData> decode_draco_mesh(std::span<const std::uint8_t> bytes, std::span<const DracoRequest> requests);

// Draco bytes of the triangles (`indices` are point numbers, three per triangle).
Result<DracoEncodedMesh> encode_draco_mesh(std::span<const std::uint32_t> indices,
                                           std::span<const DracoAttributeData> attributes,
                                           const DracoMeshOptions& options);

// The error buffer's text up to its first zero, invalid UTF-8 as U+FFFD; "failed" when empty.
std::string bridge_error_text(std::span<const char> buffer);

}  // namespace vantolin::draco_bridge
