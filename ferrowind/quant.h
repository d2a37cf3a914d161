// ferrowind's number arithmetic: rotations, numeric components and key times, shared
// bit for bit by the tide packer and reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ferrowind/tides.h"

namespace ferrowind {

// A smallest-three rotation: 2 index bits, then three components of `bits` each.
struct PackedQuaternion {
  std::array<uint8_t, 8> bytes{};
  uint8_t size = 0;  // (3 * bits + 9) / 8

  std::span<const uint8_t> view() const { return {bytes.data(), size}; }
};

// Bytes of a packed rotation at `bits` per stored component (at most 20).
constexpr size_t packed_quaternion_size(uint8_t bits) { return (3 * size_t{bits} + 9) / 8; }

// `q` is x, y, z, w. A zero or not-a-number length packs as the identity; q and -q pack alike.
PackedQuaternion pack_quaternion(std::array<float, 4> q, uint8_t bits);
// The inverse of pack_quaternion: x, y, z, w; `bytes` holds at most 8 bytes.
std::array<double, 4> unpack_quaternion(std::span<const uint8_t> bytes, uint8_t bits);

// Whether every whole group of four values (x, y, z, w) survives packing at `bits` within
// `tolerance_degrees`; a trailing partial group is ignored, an all-zero group passes.
bool check_rotations(std::span<const float> values, double tolerance_degrees, uint8_t bits);
bool check_rotations_16bit(std::span<const float> values, double tolerance_degrees);

// One component to its 16-bit slot: quantised to `bits` (1..16) over [min, max], shifted to
// the top bits. An empty, inverted or non-finite range gives slot 0.
uint16_t quantize_component(float v, float min, float max, uint8_t bits);
// Components [first, last) of one key back to values; `slots` holds component c at byte 2c,
// little-endian, and mins/maxs are indexed by component.
Numbers dequantize_components(std::span<const uint8_t> slots, size_t first, size_t last, std::span<const float> mins,
                              std::span<const float> maxs, uint8_t bits);

// Key times as ticks of 1/rate s (rate > 0), or nothing when any time is off the tick grid
// or outside 0..65535 ticks.
std::optional<std::vector<uint16_t>> seconds_to_ticks(std::span<const float> times, float rate);
// Stored time values back to seconds: ticks are divided by the rate, seconds kept.
std::vector<float> ticks_to_seconds(std::span<const double> values, bool ticks, float rate);

}  // namespace ferrowind
