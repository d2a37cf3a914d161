// Small HUBO helpers for cooking and the preview: image kinds, normal bits, decoding.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hubo/stored_mesh.h"

namespace hubo {

inline constexpr uint8_t kImagePng = 0;
inline constexpr uint8_t kImageJpeg = 1;
inline constexpr uint8_t kImageWebp = 2;
inline constexpr uint8_t kImageUnknown = 255;

// 0 PNG, 1 JPEG, 2 WebP, 255 anything else, by the file's first bytes.
uint8_t sniff_image_kind(std::span<const uint8_t> bytes);

// The fewest octahedral bits (1..16) whose step is within the angle tolerance in degrees.
uint8_t rotation_bits_for_degrees(float tolerance_degrees);

// Two stored values (left-aligned in their 8- or 16-bit container) to a unit normal;
// `bits` is 1..16.
std::array<double, 3> decode_octahedral_normal(uint32_t u, uint32_t v, uint8_t bits);

// Vertex v's components; v must be below the stream's vertex count.
std::vector<double> dequantize_vertex(const QuantizedStream& stream, uint32_t v);

std::array<double, 3> hubo_vertex_position(const PositionStream& positions, uint32_t v);

std::vector<uint32_t> hubo_indices_u32(const MeshIndices& indices);

// The decoded components of a quantised position stream, vertex after vertex.
struct DequantizedPositions {
  const QuantizedStream* stream = nullptr;
  uint32_t vertex_count = 0;
  uint32_t vertex = 0;
  uint32_t component = 0;
};

// The next component, or none after the last vertex.
std::optional<double> dequantized_positions_next(DequantizedPositions& it);

}  // namespace hubo
