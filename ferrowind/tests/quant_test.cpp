// Tests of the rotation, component and key-time quantisers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ferrowind/quant.h"

namespace ferrowind {
namespace {

using Bytes = std::vector<uint8_t>;
// Checks the quantisers against exact bytes, exact read-back values and error bounds. The rotation
// tests pack through a helper that turns the result into a byte vector, unpack it again and
// measure the angle between input and output. The component tests quantise into 16-bit slots and
// read those back, and the tick tests convert key times to frame numbers and back. Random inputs
// come from fixed seeds, so a given standard library repeats the same run.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Bytes packed(std::array<float, 4> q, uint8_t bits) {
  const auto p = pack_quaternion(q, bits);
  return {p.view().begin(), p.view().end()};
}

// Divides by the length of q only, so q need not be normalised while u is taken as close to unit
// length. The absolute value treats q and -q as the same rotation, and the minimum keeps rounding
// from taking acos out of its domain.
double angle_degrees(const std::array<float, 4>& q, const std::array<double, 4>& u) {
  double sq = 0, dot = 0;
  for (int i = 0; i < 4; ++i) {
    sq += double(q[i]) * q[i];
    dot += u[i] * q[i];
  }
  return 2 * std::acos(std::min(1.0, std::fabs(dot) / std::sqrt(sq))) * 180 / M_PI;
}

TEST(Quaternion, IdentityAtSixteenBitsIsNotExactZeros) {
  // Index 3 fills the low two bits. Each zero component becomes 0 + 0.5 * 65535 + 0.5 = 32768,
  // whose single set bit lands at 17, 33 and 49 of the word, giving the 0x02 in bytes 2, 4 and 6.
  EXPECT_EQ(packed({0, 0, 0, 1}, 16), (Bytes{0x03, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02}));
  const auto u = unpack_quaternion(packed({0, 0, 0, 1}, 16), 16);
  // Code 32768 sits half a step above the true midpoint 32767.5, so zero reads back as sqrt(2) *
  // 0.5 / 65535.
  EXPECT_EQ(u[0], 1.0789757857398996e-05);
  EXPECT_EQ(u[1], 1.0789757857398996e-05);
  EXPECT_EQ(u[2], 1.0789757857398996e-05);
  EXPECT_LT(u[3], 1.0);
  EXPECT_GT(u[3], 0.99999999);
}

TEST(Quaternion, ZeroAndNotANumberLengthsPackAsTheIdentity) {
  for (uint8_t bits : {2, 9, 12, 16, 20}) {
    const Bytes identity = packed({0, 0, 0, 1}, bits);
    EXPECT_EQ(packed({0, 0, 0, 0}, bits), identity) << int(bits);
    EXPECT_EQ(packed({-0.0f, 0, -0.0f, 0}, bits), identity) << int(bits);
    EXPECT_EQ(packed({kNaN, 0.5f, 0, 0}, bits), identity) << int(bits);
    EXPECT_EQ(packed({0.5f, 0.5f, 0.5f, kNaN}, bits), identity) << int(bits);
  }
}

TEST(Quaternion, TiesDropTheLowestIndexAndSignsSurvive) {
  EXPECT_EQ(packed({0.5f, 0.5f, 0.5f, 0.5f}, 16)[0] & 3, 0);
  const Bytes b = packed({0.5f, -0.5f, 0.5f, -0.5f}, 12);
  EXPECT_EQ(b[0] & 3, 0);
  const auto u = unpack_quaternion(b, 12);
  EXPECT_NEAR(u[0], 0.5, 1e-3);
  EXPECT_NEAR(u[1], -0.5, 1e-3);
  EXPECT_NEAR(u[2], 0.5, 1e-3);
  EXPECT_NEAR(u[3], -0.5, 1e-3);
  // Largest by magnitude, even when negative: -0.9 in z is dropped and the signs flip.
  const Bytes z = packed({0.1f, 0.2f, -0.9f, 0.3f}, 16);
  EXPECT_EQ(z[0] & 3, 2);
  const auto uz = unpack_quaternion(z, 16);
  EXPECT_GT(uz[2], 0);
  EXPECT_LT(uz[0], 0);
}

TEST(Quaternion, ByteCountsByWidth) {
  const std::vector<std::pair<uint8_t, size_t>> table = {{2, 1},  {4, 2},  {6, 3},  {8, 4},  {10, 4},
                                                         {12, 5}, {14, 6}, {16, 7}, {18, 7}, {20, 8}};
  // Sizes are 2 + 3 * bits rounded up to whole bytes: 12 bits need 38, hence 5 bytes.
  for (const auto& [bits, size] : table) {
    EXPECT_EQ(packed_quaternion_size(bits), size) << int(bits);
    EXPECT_EQ(packed({0.1f, 0.7f, -0.3f, 0.6f}, bits).size(), size) << int(bits);
  }
  for (uint8_t bits = 2; bits <= 20; ++bits) {
    // The bits above 2 + 3b are zero.
    const Bytes b = packed({0.6f, -0.7f, 0.1f, 0.3f}, bits);
    const unsigned used = 2 + 3 * bits;
    // Widths 2, 10 and 18 fill their last byte exactly and have no spare bits to test.
    if (used % 8 != 0) {
      EXPECT_EQ(b.back() >> (used % 8), 0) << int(bits);
    }
  }
}

TEST(Quaternion, NegatedAndScaledRotationsPackAlikeAndRoundTripWithinTheStep) {
  std::mt19937 rng(7);
  std::normal_distribution<float> normal;
  for (int i = 0; i < 2000; ++i) {
    const std::array<float, 4> q = {normal(rng), normal(rng), normal(rng), normal(rng)};
    const uint8_t bits = static_cast<uint8_t>(2 + i % 19);
    const Bytes b = packed(q, bits);
    EXPECT_EQ(packed({-q[0], -q[1], -q[2], -q[3]}, bits), b);
    // Multiplying by 4 only changes the exponent, so the normalised components, and therefore the
    // bytes, match exactly rather than nearly.
    EXPECT_EQ(packed({q[0] * 4, q[1] * 4, q[2] * 4, q[3] * 4}, bits), b);
    const auto u = unpack_quaternion(b, bits);
    const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2] + u[3] * u[3]);
    // With coarse fields the three stored squares can add up to more than 1; the rebuilt component
    // then clamps to 0 and the length is no longer near 1.
    if (bits >= 8) {
      EXPECT_NEAR(len, 1.0, 1e-2);
    }
    // Each stored component is within half a step; the angle follows from that.
    const double step = std::sqrt(2.0) / ((1u << bits) - 1);
    // Half a step in each of three components is an error of sqrt(3) * step / 2; the bound allows
    // eight times that, in radians, before converting to degrees.
    EXPECT_LE(angle_degrees(q, u), 4 * std::sqrt(3.0) * step * 180 / M_PI) << int(bits);
  }
}

TEST(Quaternion, UnpackReadsMissingHighBytesAsZero) {
  // Index 1 dropped; the three stored fields are all zero: each reads -1/sqrt(2).
  const auto u = unpack_quaternion(Bytes{0x01}, 16);
  EXPECT_EQ(u[0], -0.7071067811865476);
  EXPECT_EQ(u[2], -0.7071067811865476);
  EXPECT_EQ(u[3], -0.7071067811865476);
  EXPECT_EQ(u[1], 0.0);  // 1 - 1.5 clamps to 0, never NaN
}

TEST(RotationCheck, PassesAndFailsByTheErrorAngle) {
  const std::vector<float> identity = {0, 0, 0, 1};
  // The identity at 16 bits is off by about 0.00214 degrees.
  EXPECT_FALSE(check_rotations_16bit(identity, 0.002));
  // Three components off by 1.079e-5 give an angle of 2 * sqrt(3) * 1.079e-5 radians, which is the
  // 0.00214 degrees that these two tolerances bracket.
  EXPECT_TRUE(check_rotations_16bit(identity, 0.0022));
  EXPECT_FALSE(check_rotations_16bit(identity, std::nan("")));
  // Narrower widths lose more.
  EXPECT_FALSE(check_rotations(identity, 0.0022, 12));
  // At 12 bits the same sum gives about 0.034 degrees.
  EXPECT_TRUE(check_rotations(identity, 0.04, 12));

  EXPECT_TRUE(check_rotations_16bit({}, 0));
  EXPECT_TRUE(check_rotations_16bit(std::vector<float>{0.3f, 0.5f, 0.1f}, 0));  // no whole group
  EXPECT_TRUE(check_rotations_16bit(std::vector<float>{0, 0, 0, 0}, 0));        // zero passes
  EXPECT_TRUE(check_rotations_16bit(std::vector<float>{0, 0, 0, 0, 1, 2, 3}, 0));
  // The second group fails; an unnormalised group is measured on its direction.
  EXPECT_FALSE(check_rotations(std::vector<float>{0, 0, 0, 0, 0.3f, 0.4f, 0.5f, 0.7f}, 0.5, 4));
  EXPECT_TRUE(check_rotations(std::vector<float>{0, 0, 0, 3, 0, 0, 0, 2}, 0.04, 12));
}

TEST(Components, QuantiseAndReadBack) {
  // 0.25 * 4095 + 0.5 floors to 1024, and the 12-bit code sits in the top bits of the slot: 1024
  // << 4 is 0x4000.
  EXPECT_EQ(quantize_component(0.25f, 0, 1, 12), 0x4000);
  const Bytes slot = {0x00, 0x40};
  const std::vector<float> lo = {0}, hi = {1};
  EXPECT_EQ(double(dequantize_components(slot, 0, 1, lo, hi, 12)[0]), 0.2500610649585724);

  struct Row {
    float v, min, max;
    uint8_t bits;
    uint16_t slot;
  };
  // Values outside the range clamp to its ends, while a NaN value and an empty, reversed or
  // non-finite range give slot 0. Codes are left-aligned, so the top code of 4 bits shows as
  // 0xF000.
  const std::vector<Row> table = {
      {0, 0, 1, 16, 0x0000},
      {1, 0, 1, 16, 0xFFFF},
      {0.5f, 0, 1, 16, 0x8000},
      {0.5f, 0, 1, 1, 0x8000},
      {0.49f, 0, 1, 1, 0x0000},
      {7, 7, 7, 8, 0},
      {-5, 0, 1, 8, 0},
      {5, 0, 1, 8, 0xFF00},
      {kNaN, 0, 1, 8, 0},
      {0.5f, 1, 0, 8, 0},
      {0.5f, -kInf, 1, 8, 0},
      {0.5f, 0, kNaN, 8, 0},
      {3, -3.4e38f, 3.4e38f, 8, 0x8000},  // the range is taken in double: no overflow
      {kInf, 0, 1, 4, 0xF000},
      {0.5f / 15, 0, 1, 4, 0x1000},  // the half rounds up
  };
  for (const Row& r : table) {
    EXPECT_EQ(quantize_component(r.v, r.min, r.max, r.bits), r.slot)
        << r.v << " over " << r.min << ".." << r.max << " at " << int(r.bits);
  }
}

TEST(Components, ConstantRangeReadsBackExactlyAndRangesPickComponents) {
  // Components 1 and 2 of a three-component key; component 0's slot is ignored.
  const Bytes slots = {0xAA, 0xAA, 0x00, 0x00, 0xFF, 0xFF};
  const std::vector<float> mins = {9, 0.1f, -2}, maxs = {9, 0.1f, 6};
  // The range 1 to 3 excludes its end, so two numbers return. Equal minimum and maximum must give
  // 0.1f itself, with no rounding from the scaling.
  const Numbers n = dequantize_components(slots, 1, 3, mins, maxs, 16);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0], 0.1f);
  EXPECT_EQ(n[1], 6.0f);
  // Every value in range comes back within half a step.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-10, 30);
  for (uint8_t bits = 1; bits <= 16; ++bits) {
    for (int i = 0; i < 200; ++i) {
      const float v = u(rng);
      const uint16_t s = quantize_component(v, -10, 30, bits);
      const Bytes b = {uint8_t(s), uint8_t(s >> 8)};
      const std::vector<float> lo = {-10}, hi = {30};
      const double step = 40.0 / ((1u << bits) - 1);
      // The extra 1e-5 covers float rounding, which matters at 16 bits, where half a step is only
      // about 0.0003.
      EXPECT_NEAR(dequantize_components(b, 0, 1, lo, hi, bits)[0], v, step / 2 + 1e-5);
    }
  }
}

TEST(Ticks, TimesOnTheGridBecomeTicks) {
  const float sixtieth = 1.0f / 60;
  EXPECT_EQ(seconds_to_ticks(std::vector<float>{0, sixtieth}, 60), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(seconds_to_ticks(std::vector<float>{0, 1.0f / 30, 2.0f / 30, 0.1f}, 30),
            (std::vector<uint16_t>{0, 1, 2, 3}));
  // 65535 is the largest tick 16 bits can hold, and 65535 / 30 is exactly 2184.5.
  EXPECT_EQ(seconds_to_ticks(std::vector<float>{2184.5f}, 30), (std::vector<uint16_t>{65535}));
  EXPECT_EQ(seconds_to_ticks({}, 30), std::vector<uint16_t>{});
  // Any time off the grid or out of range keeps the whole list in seconds.
  const std::vector<std::vector<float>> off = {{0, 0.0105f}, {0, 2184.6f}, {-1.0f / 30},
                                               {0, kNaN},    {kInf},       {1.0f / 30 + 0.0001f}};
  for (const auto& times : off) {
    // Only the 0.0105 list is tried at 60, where it falls on tick 0.63; the others use 30, where
    // 2184.6 would need tick 65538.
    EXPECT_FALSE(seconds_to_ticks(times, times.size() == 2 && times[1] == 0.0105f ? 60 : 30)) << times.back();
  }
}

TEST(Ticks, BackToSeconds) {
  const std::vector<double> ticks = {0, 1, 2, 65535};
  EXPECT_EQ(ticks_to_seconds(ticks, true, 30), (std::vector<float>{0, float(1.0 / 30), float(2.0 / 30), 2184.5f}));
  const std::vector<double> seconds = {0.25, double(0.1f), -3};
  // With the flag false the numbers are already seconds, so the rate of 0 has no effect on them.
  EXPECT_EQ(ticks_to_seconds(seconds, false, 0), (std::vector<float>{0.25f, 0.1f, -3}));
}

}  // namespace
}  // namespace ferrowind
