// The value encodings: fixed point, quaternions, octahedral normals and value conversions,
// with the octahedral mapping compared against numpy on a million vectors.
#include "qesh/encodings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <variant>

#include "qesh/tests/python_tool.h"

namespace qesh {
namespace {

using testing::Bytes;

// Checks the encoders and decoders in two ways. The first tests hold literal inputs with their
// expected integers, floats or refusal messages, so each rounding and range rule is pinned by a
// number that can be worked out by hand. The last test writes random vectors to a scratch file,
// lets the Python script map them, and compares its pairs and normals with the C++ results. Its
// final step feeds the script's pairs to the batch decoder and compares that with the single-pair
// decoder.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An i16 or the message of a refusal.
using Outcome = std::variant<int, std::string>;

// Puts success and refusal into one comparable value, so a single table can expect either.
// Widening to int lets i16 and u16 results share the type: 65535 from a length stays 65535.
template <class T>
Outcome outcome(const Result<T>& r) {
  if (r) return int(*r);
  return r.error();
}

// The range check applies to the rounded integer, not to the input. A length of -0.0004 gives
// -0.41 at scale 1024 and rounds to 0, which is accepted, while -0.001 gives -1.02, rounds to -1
// and is refused. Likewise UV -8 is exactly -32768, but -8.0002 becomes -32768.8 and falls
// outside.
TEST(Encodings, FixedPointScalarsRoundHalfUpAndStayInRange) {
  const struct {
    const char* what;
    Outcome got, want;
  } cases[] = {
      {"position 0.5/1024", outcome(encode_component(0.5 / 1024, kPositionScale, "position")), 1},
      {"position -0.5/1024", outcome(encode_component(-0.5 / 1024, kPositionScale, "position")), 0},
      {"position -1.5/1024", outcome(encode_component(-1.5 / 1024, kPositionScale, "position")), -1},
      {"position -32", outcome(encode_component(-32, kPositionScale, "position")), -32768},
      {"position 31.9990234375", outcome(encode_component(31.9990234375, kPositionScale, "position")), 32767},
      {"position 32", outcome(encode_component(32, kPositionScale, "position")),
       "position component 32 is outside the i16 range at scale 1024 (limit +/-31.9990234375)"},
      {"position NaN", outcome(encode_component(kNaN, kPositionScale, "position")),
       "position component is NaN, which has no encoding"},
      {"position -Infinity", outcome(encode_component(-kInf, kPositionScale, "position")),
       "position component is -Infinity, which has no encoding"},
      {"UV 8", outcome(encode_component(8, kUvScale, "UV")),
       "UV component 8 is outside the i16 range at scale 4096 (limit +/-7.999755859375)"},
      {"UV -8.0002", outcome(encode_component(-8.0002, kUvScale, "UV")),
       "UV component -8.0002 is outside the i16 range at scale 4096 (limit +/-7.999755859375)"},
      {"UV -8", outcome(encode_component(-8, kUvScale, "UV")), -32768},
      {"length 64", outcome(encode_length(64)), "lengthU16Fixed: 64 m is outside the u16 range (0 .. 63.9990234375 m)"},
      {"length NaN", outcome(encode_length(kNaN)),
       "lengthU16Fixed: NaN m is outside the u16 range (0 .. 63.9990234375 m)"},
      {"length -0.001", outcome(encode_length(-0.001)),
       "lengthU16Fixed: -0.001 m is outside the u16 range (0 .. 63.9990234375 m)"},
      {"length -0.0004", outcome(encode_length(-0.0004)), 0},
      {"length 63.9990234375", outcome(encode_length(63.9990234375)), 65535},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Ties go towards positive infinity, so -2.5 gives -2. std::round would give -3 and break the
  // negative cases of the table.
  EXPECT_EQ(round_half_up(2.5), 3);
  EXPECT_EQ(round_half_up(-2.5), -2);
  EXPECT_EQ(decode_component(-32768, kUvScale), -8.0f);
}

// The input is divided by its length before scaling by 32767, so a 2 alone becomes 32767. Signs
// are kept: q and -q are the same rotation, but they encode to different numbers.
TEST(Encodings, QuaternionsAreNormalisedWithoutSignFlips) {
  using Q = std::array<std::int16_t, 4>;
  EXPECT_EQ(*encode_quaternion({2, 0, 0, 0}), (Q{32767, 0, 0, 0}));
  EXPECT_EQ(*encode_quaternion({0, 0, 0, -2}), (Q{0, 0, 0, -32767}));
  EXPECT_EQ(*encode_quaternion({-1, 0, 0, 0}), (Q{-32767, 0, 0, 0}));
  EXPECT_EQ(*encode_quaternion({0.5, 0.5, 0.5, 0.5}), (Q{16384, 16384, 16384, 16384}));  // 16383.5 rounds up
  // A NaN component makes the length NaN, and it gets the same refusal as a zero length.
  for (const std::array<double, 4>& zero : {std::array<double, 4>{0, 0, 0, 0}, {kNaN, 1, 0, 0}}) {
    const auto r = encode_quaternion(zero);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "quatI16: zero-length quaternion has no direction to encode");
  }
  // Four zeros have no length to divide by, so decoding falls back to a fixed quaternion.
  EXPECT_EQ(decode_quaternion({0, 0, 0, 0}), (std::array<double, 4>{1, 0, 0, 0}));
  // Decoding divides by the length of the stored numbers: four times 16384 has length 32768, which
  // gives exactly 0.5. Dividing by 32767 instead would miss it slightly.
  const auto q = decode_quaternion({-16384, 16384, 16384, 16384});
  EXPECT_DOUBLE_EQ(q[0], -0.5);
  EXPECT_DOUBLE_EQ(q[3], 0.5);
  // An infinite component has no direction either; it must not reach an undefined conversion.
  EXPECT_TRUE(encode_quaternion({kInf, 0, 0, 0}));
}

TEST(Encodings, OctahedralNormalsOfTheAxesAndOfNothing) {
  using P = std::array<std::int16_t, 2>;
  using N = std::array<float, 3>;
  // The lower half of the sphere folds outwards over the square, so -Z lands on a corner of it.
  // The zeros in x and y count as positive there, which selects the corner (32767, 32767).
  EXPECT_EQ(encode_normal_oct(0, 0, -1), (P{32767, 32767}));
  EXPECT_EQ(decode_normal_oct(32767, 32767), (N{0, 0, -1}));
  // A vector without a usable direction takes the pair (0, 0), which decodes to +Z. The caller
  // gets no error, unlike with quaternions.
  EXPECT_EQ(encode_normal_oct(0, 0, 0), (P{0, 0}));
  EXPECT_EQ(encode_normal_oct(kNaN, 0, 1), (P{0, 0}));
  EXPECT_EQ(decode_normal_oct(0, 0), (N{0, 0, 1}));
  // Only the direction counts: the lengths 5 here and 3 below vanish in the division by the sum of
  // the absolute components.
  EXPECT_EQ(encode_normal_oct(0, 0, 5), (P{0, 0}));
  EXPECT_EQ(encode_normal_oct(-3, 0, 0), (P{-32767, 0}));
  EXPECT_EQ(decode_normal_oct(-32767, 0), (N{-1, 0, 0}));
  EXPECT_EQ(encode_normal_oct(-0.0, 0, -1), (P{32767, 32767}));  // −0 folds as positive
  EXPECT_EQ(encode_normal_oct(kInf, 0, 0), (P{0, 0}));
}

// Fractions are dropped towards zero and whole numbers wrap: 300 - 256 = 44 as a byte, and
// -4294967297 wraps to 4294967295. NaN, infinity and an absent value give 0. At 2^63 the byte is
// 255 while the u32 is 0, so the byte cannot be taken from the u32 result.
TEST(Encodings, ValueConversionsOfAttributes) {
  const struct {
    std::optional<double> v;
    std::uint8_t byte;
    std::uint32_t u32;
  } cases[] = {
      {300, 44, 300},
      {-1, 255, 4294967295u},
      {255.9, 255, 255},
      {-0.9, 0, 0},
      {kNaN, 0, 0},
      {kInf, 0, 0},
      {std::nullopt, 0, 0},
      {4294967296.5, 0, 0},
      {-4294967297.0, 255, 4294967295u},
      {9223372036854775808.0, 255, 0},
      {-1e300, 0, 0},
  };
  for (const auto& c : cases) {
    // -777 only labels the absent value in a failure message; no case uses it as input.
    EXPECT_EQ(to_u8_value(c.v), c.byte) << (c.v ? *c.v : -777);
    EXPECT_EQ(to_u32_value(c.v), c.u32) << (c.v ? *c.v : -777);
  }
  // Compared as bits, because a NaN is unequal to itself.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(to_f32_value(std::nullopt)), 0x7FC00000u);
  EXPECT_EQ(to_f32_value(0.1), 0.1f);
}

// A million vectors (random directions and lengths, axes, diagonals, signed zeros, tiny and
// huge values) through the mapping and back, against numpy's version of the same formulas.
TEST(Encodings, OctahedralNormalsMatchNumpy) {
  std::mt19937_64 rng(11);
  std::normal_distribution<double> gauss;
  std::uniform_real_distribution<double> scale(-8, 8);
  std::uniform_int_distribution<int> pick(0, 9);
  constexpr std::size_t kCount = 1'000'000;
  std::vector<double> xyz(3 * kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    double* v = &xyz[3 * i];
    // Each component draws its own power of ten, so one vector can mix sizes up to about sixteen
    // orders of magnitude apart.
    for (int c = 0; c < 3; ++c) v[c] = gauss(rng) * std::pow(10.0, scale(rng));
    // About three vectors in ten are replaced by special ones: one component zeroed, signed zeros
    // in x and y, or components from -1, 0 and 1, which can also give the zero vector.
    switch (pick(rng)) {
      case 0: v[pick(rng) % 3] = 0; break;
      case 1:
        v[0] = -0.0;
        v[1] = 0;
        break;
      case 2:
        for (int c = 0; c < 3; ++c) v[c] = double(int(pick(rng) % 3) - 1);
        break;
      default: break;
    }
  }
  const auto dir = testing::scratch("qesh-normals");
  // Raw doubles in the machine's byte order, 24 bytes for each vector.
  testing::write_bytes(dir / "in.f64", {reinterpret_cast<const std::uint8_t*>(xyz.data()), xyz.size() * 8});
  ASSERT_TRUE(testing::run_qesh_files(
      std::vector<std::string>{"normals", (dir / "in.f64").string(), (dir / "out.bin").string()}));
  const Bytes out = testing::read_bytes(dir / "out.bin");
  // The script writes all pairs first (two i16, 4 bytes each), then all normals (three f32, 12
  // bytes each). The copies below index by this layout, so the size must hold before they run.
  ASSERT_EQ(out.size(), kCount * (4 + 12));
  std::size_t pair_faults = 0, normal_faults = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    std::int16_t want[2];
    float normal[3];
    std::memcpy(want, &out[4 * i], 4);
    std::memcpy(normal, &out[4 * kCount + 12 * i], 12);
    const auto got = encode_normal_oct(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    if (got[0] != want[0] || got[1] != want[1]) {
      // Counts each fault but prints five at most, so a broken mapping does not flood the log with
      // a million messages.
      if (++pair_faults <= 5)
        ADD_FAILURE() << "vector " << xyz[3 * i] << ", " << xyz[3 * i + 1] << ", " << xyz[3 * i + 2] << ": " << got[0]
                      << ", " << got[1] << " where numpy has " << want[0] << ", " << want[1];
      // The script's normal belongs to its own pair, so decoding a different pair would only
      // report the same fault again.
      continue;
    }
    const auto back = decode_normal_oct(got[0], got[1]);
    for (int c = 0; c < 3; ++c) {
      // Pairs must match exactly, but decoded floats may differ by one representable step either
      // way.
      const float lo = std::nextafter(normal[c], -1.0f), hi = std::nextafter(normal[c], 1.0f);
      // Written as a negated range test so that a NaN, which fails both comparisons, counts as a
      // fault.
      if (!(back[c] >= lo && back[c] <= hi) && ++normal_faults <= 5)
        ADD_FAILURE() << "pair " << got[0] << ", " << got[1] << " component " << c << ": " << back[c]
                      << " where numpy has " << normal[c];
    }
  }
  EXPECT_EQ(pair_faults, 0u);
  EXPECT_EQ(normal_faults, 0u);

  // The reader's batch decoding gives the same bits as one pair at a time (odd count: a tail).
  std::vector<std::int16_t> pairs(2 * kCount - 2);
  std::memcpy(pairs.data(), out.data(), pairs.size() * 2);
  std::vector<float> batch(3 * (kCount - 1));
  decode_normals_oct(pairs, batch.data());
  std::size_t batch_faults = 0;
  for (std::size_t i = 0; i + 1 < kCount; ++i) {
    const auto one = decode_normal_oct(pairs[2 * i], pairs[2 * i + 1]);
    // Comparing bytes also tells -0 from 0, which a float comparison would let pass.
    batch_faults += std::memcmp(one.data(), &batch[3 * i], 12) != 0;
  }
  EXPECT_EQ(batch_faults, 0u);
}

}  // namespace
}  // namespace qesh
