// The value encodings of QESH files: fixed-point scalars, quantised quaternions, octahedral
// normals and the integer, byte and float conversions of attribute values. Encoders that can
// fail give the message for the user.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
double round_half_up(double x);

// round(v × scale) as i16; `name` ("position", "UV") opens the message of a value it cannot hold.
Result<std::int16_t> encode_component(double v, double scale, std::string_view name);
float decode_component(std::int16_t stored, double scale);

// A bone length in metres as u16 at 1/1024 m.
Result<std::uint16_t> encode_length(double metres);

// w, x, y, z normalised, each scaled by 32767, rounded and clamped; a zero or NaN length fails.
Result<std::array<std::int16_t, 4>> encode_quaternion(const std::array<double, 4>& q);
// The four stored components over 32767, normalised; all zero reads as (1, 0, 0, 0).
std::array<double, 4> decode_quaternion(const std::array<std::int16_t, 4>& stored);

// Octahedral (u, v) of any vector; zero or NaN gives (0, 0).
std::array<std::int16_t, 2> encode_normal_oct(double x, double y, double z);
std::array<float, 3> decode_normal_oct(std::int16_t u, std::int16_t v);

// Attribute value conversions; none is a missing value.
std::uint32_t to_u32_value(std::optional<double> v);  // truncated, wrapped modulo 2^32; NaN gives 0
std::uint8_t to_u8_value(std::optional<double> v);    // truncated, saturated to i64, low 8 bits
float to_f32_value(std::optional<double> v);          // missing gives the quiet NaN 0x7FC00000

}  // namespace qesh
