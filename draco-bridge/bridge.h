// The flat interface to the Draco library: plain records, an opaque decoded-mesh handle, a
// bridge-owned byte buffer for encoded data, and every failure as a text in the caller's
// buffer. No Draco type or exception crosses it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// A decoded mesh; made by draco_bridge_decode, given back to draco_bridge_free_mesh.
struct DracoBridgeMesh;

// One attribute handed to draco_bridge_encode.
struct DracoBridgeAttribute {
  std::int32_t attribute_type;  // Draco geometry attribute type: 0 position ... 4 generic
  std::int32_t data_type;       // Draco data type of the values
  std::int32_t components;      // 1 to 4
  std::int32_t normalized;      // non-zero for true
  std::uint32_t value_count;    // one value per point
  const void* values;           // value_count × components elements, packed
  std::int32_t quantization_bits;
  const float* quantization_origin;  // `components` floats; read only when the range is above 0
  float quantization_range;          // above 0: explicit quantisation
};

struct DracoBridgeOptions {
  std::int32_t encoding_method;  // 0 sequential, 1 edgebreaker
  std::int32_t encoding_speed;   // 0 to 10
  std::int32_t decoding_speed;   // 0 to 10
  std::int32_t deduplicate;      // non-zero for true
};

// The mesh in the bytes, or null with the reason in `error` (at most error_size − 1 bytes
// and a zero; nothing when `error` is null or error_size is 0).
DracoBridgeMesh* draco_bridge_decode(const std::uint8_t* data, std::size_t length, char* error,
                                     std::size_t error_size) noexcept;
std::uint32_t draco_bridge_num_points(const DracoBridgeMesh* mesh) noexcept;
std::uint32_t draco_bridge_num_faces(const DracoBridgeMesh* mesh) noexcept;
// Writes each face's three point indices, face by face: 3 × face count entries.
void draco_bridge_copy_faces(const DracoBridgeMesh* mesh, std::uint32_t* out) noexcept;
// 1 with the three outputs set, 0 when no attribute has the unique id.
int draco_bridge_attribute_info(const DracoBridgeMesh* mesh, std::int32_t unique_id, std::int32_t* attribute_type,
                                std::int32_t* data_type, std::int32_t* components) noexcept;
// Every point's value as `data_type`, packed point after point into exactly `length` bytes;
// 1 on success, 0 on any failure.
int draco_bridge_read_attribute(const DracoBridgeMesh* mesh, std::int32_t unique_id, std::int32_t data_type, void* out,
                                std::size_t length) noexcept;
void draco_bridge_free_mesh(DracoBridgeMesh* mesh) noexcept;

// The encoded bytes (a buffer of at least one byte, for draco_bridge_free_buffer), or null
// with the reason in `error`. `attribute_ids` receives one id per attribute, in order.
std::uint8_t* draco_bridge_encode(const DracoBridgeAttribute* attributes, std::size_t attribute_count,
                                  const std::uint32_t* faces, std::uint32_t face_count,
                                  const DracoBridgeOptions* options, std::size_t* encoded_length,
                                  std::uint32_t* encoded_points, std::uint32_t* encoded_faces,
                                  std::int32_t* attribute_ids, char* error, std::size_t error_size) noexcept;
void draco_bridge_free_buffer(std::uint8_t* buffer) noexcept;

}  // extern "C"
