// Smallest-three quaternion packing: the largest component is dropped and rebuilt from the
// unit length, the other three are quantised over [-1/sqrt(2), 1/sqrt(2)].
#include <cassert>
#include <cmath>

#include "ferrowind/detail/quaternion_word.h"
#include "ferrowind/quant.h"

namespace ferrowind {

namespace {

// Packs quaternions into two index bits plus three fields of the given width, lowest bits first,
// and judges how much rotation that loses. Packing normalises in double, finds the component to
// drop, gathers the fields in one 64-bit word and cuts it into little-endian bytes. Unpacking
// rebuilds the word and leaves the decoding to the detail helper. The check runs both on whole
// groups of four floats and compares the error angle with the tolerance.
[[maybe_unused]] constexpr uint8_t kMaxBits = 20;
// 1/sqrt(2) and sqrt(2) as f32, widened: the midpoint 0 lands on exactly mask/2 + 0.5.
constexpr double kHalfRootF32 = 0.7071067690849304;
constexpr double kRootTwoF32 = 1.4142135381698608;
constexpr double kDegreesPerRadian = 57.29577951308232;

double squared_length(const std::array<float, 4>& q) {
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  return ((x * x + y * y) + z * z) + w * w;
}

}  // namespace

PackedQuaternion pack_quaternion(std::array<float, 4> q, uint8_t bits) {
  assert(bits <= kMaxBits);
  // Zero and NaN squared lengths both fail the test below, so they pack as this identity.
  std::array<double, 4> c = {0, 0, 0, 1};
  const double sq = squared_length(q);
  if (sq > 0) {
    const double len = std::sqrt(sq);
    for (int i = 0; i < 4; ++i) c[i] = q[i] / len;
  }
  // Strict comparisons: a tie keeps the lower index and NaN never wins.
  int largest = 0;
  for (int i = 1; i < 4; ++i) {
    if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
  }
  // q and -q are the same rotation, so the flip makes the dropped component non-negative and its
  // sign needs no storage.
  if (c[largest] < 0) {
    for (double& v : c) v = -v;
  }
  const double mask = static_cast<double>(static_cast<uint32_t>((uint64_t{1} << (bits & 31)) - 1));
  uint64_t packed = static_cast<uint64_t>(largest);
  unsigned position = 2;
  for (int i = 0; i < 4; ++i) {
    if (i == largest) continue;
    const double component = static_cast<float>(c[i]);
    double v = std::floor((component + kHalfRootF32) / kRootTwoF32 * mask + 0.5);
    if (!(v >= 0)) v = 0;  // also NaN
    if (v > mask) v = mask;
    // Shifting by 64 or more is undefined; at 20 bits the last field starts at bit 42 and ends at
    // bit 61.
    if (position < 64) packed |= static_cast<uint64_t>(v) << position;
    position += bits;
  }
  PackedQuaternion out;
  out.size = static_cast<uint8_t>(packed_quaternion_size(bits));
  for (size_t i = 0; i < out.size; ++i) out.bytes[i] = static_cast<uint8_t>(packed >> (8 * i));
  return out;
}

std::array<double, 4> unpack_quaternion(std::span<const uint8_t> bytes, uint8_t bits) {
  assert(bytes.size() <= 8 && bits <= kMaxBits);
  uint64_t u = 0;
  for (size_t i = 0; i < bytes.size() && i < 8; ++i) u |= uint64_t{bytes[i]} << (8 * i);
  return detail::unpack_quaternion_word(u, bits);
}

bool check_rotations(std::span<const float> values, double tolerance_degrees, uint8_t bits) {
  for (size_t g = 0; g + 4 <= values.size(); g += 4) {
    const std::array<float, 4> q = {values[g], values[g + 1], values[g + 2], values[g + 3]};
    const double sq = squared_length(q);
    if (sq == 0) continue;
    const PackedQuaternion packed = pack_quaternion(q, bits);
    const std::array<double, 4> u = unpack_quaternion(packed.view(), bits);
    const double dot = ((u[0] * q[0] + u[1] * q[1]) + u[2] * q[2]) + u[3] * q[3];
    double d = std::fabs(dot) / std::sqrt(sq);
    // Rounding can push d just over 1, where acos would give NaN.
    if (!(d <= 1)) d = 1;
    const double angle = 2 * std::acos(d) * kDegreesPerRadian;
    // Written this way round so that a NaN tolerance fails.
    if (!(tolerance_degrees >= angle)) return false;
  }
  return true;
}

bool check_rotations_16bit(std::span<const float> values, double tolerance_degrees) {
  return check_rotations(values, tolerance_degrees, 16);
}

}  // namespace ferrowind
