// The value encodings of QESH files: fixed-point scalars, quantised quaternions, octahedral
// normals and the integer, byte and float conversions of attribute values. Encoders that can
// fail give the message for the user.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "foundation/result.h"

namespace qesh {

template <class T>
using Result = vantolin::core::Result<T>;

inline constexpr double kPositionScale = 1024;
inline constexpr double kUvScale = 4096;
inline constexpr double kLengthScale = 1024;
inline constexpr double kQuaternionScale = 32767;

// floor(x), plus 1 when the fraction is at least one half: halves go toward +∞.
inline double round_half_up(double x) {
  const double r = std::floor(x);
  return x - r >= 0.5 ? r + 1 : r;
}

// round(v × scale) as i16; `name` ("position", "UV") opens the message of a value it cannot hold.
Result<std::int16_t> encode_component(double v, double scale, std::string_view name);
// The same for a value that has an encoding; none where encode_component would fail.
inline std::optional<std::int16_t> try_encode_component(double v, double scale) {
  const double r = round_half_up(v * scale);
  if (!(r >= -32768 && r <= 32767)) return std::nullopt;  // NaN and the infinities fail here too
  return static_cast<std::int16_t>(r);
}
inline float decode_component(std::int16_t stored, double scale) { return static_cast<float>(stored / scale); }

// A bone length in metres as u16 at 1/1024 m.
Result<std::uint16_t> encode_length(double metres);

// w, x, y, z normalised, each scaled by 32767, rounded and clamped; a zero or NaN length fails.
Result<std::array<std::int16_t, 4>> encode_quaternion(const std::array<double, 4>& q);
// The four stored components over 32767, normalised; all zero reads as (1, 0, 0, 0).
std::array<double, 4> decode_quaternion(const std::array<std::int16_t, 4>& stored);

// Octahedral (u, v) of any vector; zero or NaN gives (0, 0).
std::array<std::int16_t, 2> encode_normal_oct(double x, double y, double z);
// The unit normal of a stored pair (inline: the reader decodes one per loop).
inline std::array<float, 3> decode_normal_oct(std::int16_t u, std::int16_t v) {
  double a = u / kQuaternionScale, b = v / kQuaternionScale;
  const double z = 1 - std::fabs(a) - std::fabs(b);
  if (z < 0) {
    const double folded_a = (1 - std::fabs(b)) * (a < 0 ? -1.0 : 1.0);
    b = (1 - std::fabs(a)) * (b < 0 ? -1.0 : 1.0);
    a = folded_a;
  }
  const double l2 = a * a + b * b + z * z;
  if (!(l2 > 0)) return {0, 0, 1};
  const double l = std::sqrt(l2);
  return {static_cast<float>(a / l), static_cast<float>(b / l), static_cast<float>(z / l)};
}

// decode_normal_oct of every (u, v) pair into x, y, z triples: out holds 3/2 × pairs.size()
// floats. The same operations two pairs at a time where the processor has SSE2.
void decode_normals_oct(std::span<const std::int16_t> pairs, float* out);

// Attribute value conversions; none is a missing value.
std::uint32_t to_u32_value(std::optional<double> v);  // truncated, wrapped modulo 2^32; NaN gives 0
std::uint8_t to_u8_value(std::optional<double> v);    // truncated, saturated to i64, low 8 bits
float to_f32_value(std::optional<double> v);          // missing gives the quiet NaN 0x7FC00000

}  // namespace qesh
