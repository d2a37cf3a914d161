// The accessor type codes, the component conversions (against node's typed arrays and
// numpy's float16) and the whole-accessor reads.
#include "vantolin-core/model/gltf/accessors/accessor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "vantolin-core/model/gltf/document/document.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "foundation/tests/node_tool.h"

namespace vantolin::core {
namespace {

using testing::make_accessor;
using enum ComponentType;
using enum ElementType;

// The order matters: CodesNamesAndSizes pairs it by position with its list of codes, and the
// std::get indexes in TypedArraysFromBytes follow it too, for example 3 for U16 and 7 for F16.
constexpr ComponentType kAllComponents[] = {I8, U8, I16, U16, U32, F32, F64, F16};
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Returns exactly the bytes that write_component_f64 stores for x, after checking that the two
// guard bytes behind them are still 0xAB.
std::vector<std::uint8_t> stored(ComponentType type, double x) {
  // Two spare bytes catch a write past the component.
  std::vector<std::uint8_t> out(component_size(type) + 2, 0xAB);
  write_component_f64(type, x, out);
  EXPECT_EQ(out[out.size() - 1], 0xAB);
  EXPECT_EQ(out[out.size() - 2], 0xAB);
  out.resize(component_size(type));
  return out;
}

// Puts the stored bytes together lowest first, so an expected value can be written as one number:
// I16 32768 is stored as 00 80 and gives 0x8000.
std::uint64_t stored_bits(ComponentType type, double x) {
  std::uint64_t bits = 0;
  const auto bytes = stored(type, x);
  for (std::size_t i = 0; i < bytes.size(); ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
  return bits;
}

// The inverse of stored_bits. All eight bytes are filled, but the span is cut to the component's
// size, so higher bits of the pattern are ignored.
double read_bits(ComponentType type, std::uint64_t bits) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return read_component_f64(type, std::span<const std::uint8_t>(bytes, component_size(type)));
}

// The raw memory of the doubles, passed to the scripts as a file. The string may contain NUL
// bytes, so its size and not a terminator marks the end.
std::string bytes_text(const std::vector<double>& values) {
  std::string out(values.size() * 8, '\0');
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

TEST(GltfAccessorTypes, CodesNamesAndSizes) {
  const double codes[] = {5120, 5121, 5122, 5123, 5125, 5126, 5130, 5131};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(component_type_from_code(codes[i]), kAllComponents[i]) << codes[i];
    EXPECT_EQ(component_type_code(kAllComponents[i]), codes[i]);
  }
  // A code must match exactly. 5125.5 would pass as 5125 if it were cut to an integer first, and
  // NaN and infinity have no integer value to convert to.
  for (double other : {5124.0, 5127.0, 5125.5, 0.0, -5120.0, kNaN, kInf}) {
    EXPECT_EQ(component_type_from_code(other), std::nullopt) << other;
  }
  const char* names[] = {"SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
  // The cast relies on the enumerators being numbered 0 to 6 in the order of these names.
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(element_type_from_name(names[i]), static_cast<ElementType>(i));
    EXPECT_EQ(element_type_name(static_cast<ElementType>(i)), names[i]);
  }
  for (const char* other : {"vec3", "Scalar", "VEC3 ", "", "MAT5"}) {
    EXPECT_EQ(element_type_from_name(other), std::nullopt) << other;
  }
  EXPECT_EQ(element_size(Mat3, U8), 9u);  // columns are not padded
  EXPECT_EQ(element_size(Mat2, F16), 8u);
  EXPECT_EQ(element_size(Mat4, F64), 128u);
  EXPECT_EQ(element_size(Vec3, F32), 12u);
}

// Integer types cut the fraction toward zero and then keep the low bits: 300 becomes 300 - 256 =
// 44, and -3.9 becomes -3, stored as 0xFD. 1e300 gives 0 because a double that large is a multiple
// of 256. Nothing is clamped to the type's range.
TEST(GltfComponent, WritesWrapTruncateAndRound) {
  struct Case {
    ComponentType type;
    double x;
    std::uint64_t bits;
  };
  // Floats round to the nearest value, with ties going to the even pattern. The F16 step at 1 is
  // 2^-10, so 1 + 2^-11 is a tie that falls back to 0x3C00, while 1 + 3 * 2^-11 lies between
  // patterns 1 and 2 and goes up to 0x3C02. 65520 lies halfway between 65504 and 65536 and becomes
  // infinity. NaN of either sign is stored as 0x7E00.
  const Case cases[] = {
      {U8, 256.7, 0},
      {U8, -0.5, 0},
      {U32, 4294967296.0, 0},
      {U8, 300, 44},
      {U16, -1, 65535},
      {I8, -1, 0xFF},
      {U8, 3.9, 3},
      {I8, -3.9, 0xFD},
      {I16, 32768, 0x8000},
      {U32, -1, 0xFFFFFFFF},
      {U32, 4294967297.5, 1},
      {I8, 1e300, 0},
      {F16, 65504, 0x7BFF},
      {F16, 65519, 0x7BFF},
      {F16, 65520, 0x7C00},
      {F16, -0.0, 0x8000},
      {F16, 0x1p-25, 0x0000},
      {F16, 3 * 0x1p-25, 0x0002},
      {F16, kNaN, 0x7E00},
      {F16, -kNaN, 0x7E00},
      {F16, 0x1p-14 - 0x1p-25, 0x0400},  // the largest subnormal's tie rounds up into the normals
      {F16, -kInf, 0xFC00},
      {F16, 1.0, 0x3C00},
      {F16, 1 + 0x1p-11, 0x3C00},
      {F16, 1 + 3 * 0x1p-11, 0x3C02},
      {F32, 1e39, 0x7F800000},
      {F32, 1 + 0x1p-24, 0x3F800000},
      {F64, -0.0, 0x8000000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stored_bits(c.type, c.x), c.bits) << "type " << int(c.type) << " value " << c.x;
  }
  // Values that are not finite have no integer part to wrap, so each integer type stores zero for
  // them.
  for (ComponentType integer : {I8, U8, I16, U16, U32}) {
    for (double x : {kNaN, kInf, -kInf}) EXPECT_EQ(stored_bits(integer, x), 0u);
  }
  // Reading must extend the sign: the byte 0xFF is -1 and not 255, and the pattern 0x8000 is
  // -32768.
  EXPECT_EQ(read_bits(I8, stored_bits(I8, -1)), -1);
  EXPECT_EQ(read_bits(I8, stored_bits(I8, -3.9)), -3);
  EXPECT_EQ(read_bits(I16, 0x8000), -32768);
}

// Covers each class of pattern: infinities, NaN, subnormals counted in steps of 2^-24 (0x03FF is
// 1023 of them), the largest finite value and negative numbers.
TEST(GltfComponent, Float16Reads) {
  EXPECT_EQ(read_bits(F16, 0x7C00), kInf);
  EXPECT_EQ(read_bits(F16, 0xFC00), -kInf);
  EXPECT_TRUE(std::isnan(read_bits(F16, 0x7C01)));
  EXPECT_EQ(read_bits(F16, 0x0001), 0x1p-24);
  EXPECT_EQ(read_bits(F16, 0x03FF), 1023 * 0x1p-24);
  EXPECT_EQ(read_bits(F16, 0x7BFF), 65504);
  EXPECT_EQ(read_bits(F16, 0xC000), -2);
  // -0.0 compares equal to 0, so the sign bit needs a check of its own.
  const double negative_zero = read_bits(F16, 0x8000);
  EXPECT_EQ(negative_zero, 0);
  EXPECT_TRUE(std::signbit(negative_zero));
}

// 10,000 values: NaN, the infinities and both zeros; fractions cut toward zero and halves
// (256.7, 3.9, 2.5, ...); integers past a type's range (300, -1, 2^32); the largest, smallest and
// denormal doubles; the largest float32 and the double past it, the smallest float32 denormal and
// half of it; wrap boundaries with fractions, random magnitudes and random bit patterns (NaN kept
// to the one JavaScript NaN).
std::vector<double> conversion_values() {
  std::vector<double> v = {kNaN,
                           kInf,
                           -kInf,
                           0.0,
                           -0.0,
                           256.7,
                           -0.5,
                           4294967296.0,
                           300,
                           -1,
                           3.9,
                           -3.9,
                           0.5,
                           1.5,
                           2.5,
                           -2.5,
                           1e300,
                           -1e300,
                           5e-324,
                           3.4028235677973366e38,
                           3.4028234663852886e38,
                           1.401298464324817e-45,
                           7.006492321624085e-46};
  // Each power of two is approached from both sides, with fractions, in both signs. At 2^53
  // doubles have no room left for a fraction, so some of those sums round to the same whole
  // number. With the list above this makes 23 + 140 = 163 values.
  for (double base : {0x1p7, 0x1p8, 0x1p15, 0x1p16, 0x1p31, 0x1p32, 0x1p53}) {
    for (double s : {1.0, -1.0}) {
      for (double d : {-1.5, -1.0, -0.75, -0.25, 0.0, 0.25, 0.5, 0.75, 1.0, 1.5}) v.push_back(s * (base + d));
    }
  }
  // A fixed seed repeats the same values on each run with the same standard library, so a mismatch
  // can be reproduced.
  std::mt19937_64 rng(46);
  std::uniform_real_distribution<double> unit(-1, 1);
  // Exponents from -160 to 80 run from below the smallest float32 subnormal, 2^-149, to far beyond
  // the range of the integer types.
  std::uniform_int_distribution<int> exponent(-160, 80);
  while (v.size() < 7000) v.push_back(std::ldexp(unit(rng), exponent(rng)));
  while (v.size() < 8500) v.push_back(std::trunc(unit(rng) * 0x1p34) + std::ldexp(unit(rng), -(int(rng() % 8))));
  // Random bit patterns reach the very large and very small doubles that the scaled values above
  // do not.
  while (v.size() < 10000) {
    const double x = std::bit_cast<double>(rng());
    v.push_back(std::isnan(x) ? kNaN : x);
  }
  return v;
}

TEST(GltfComponent, WritesAndReadsMatchNodeTypedArrays) {
  const std::vector<double> values = conversion_values();
  ASSERT_EQ(values.size(), 10000u);
  // For each typed array: the bytes it stores, then the numbers it reads back.
  const char* script = R"(
import { readFileSync } from 'node:fs';
const buf = readFileSync(process.argv[2]);
const xs = new Float64Array(buf.buffer, buf.byteOffset, buf.length / 8);
const kinds = [Int8Array, Uint8Array, Int16Array, Uint16Array, Uint32Array, Float32Array, Float64Array];
const parts = [];
for (const Kind of kinds) {
  const ta = new Kind(xs.length);
  for (let i = 0; i < xs.length; i++) ta[i] = xs[i];
  parts.push(Buffer.from(ta.buffer));
  parts.push(Buffer.from(Float64Array.from(ta).buffer));
}
process.stdout.write(Buffer.concat(parts));
)";
  // For each array type the output holds size bytes per value as stored, followed by 8 bytes per
  // value as read back.
  auto output = testing::run_node("gltf_typed_arrays", script, bytes_text(values));
  ASSERT_TRUE(output);
  const std::uint8_t* node = reinterpret_cast<const std::uint8_t*>(output->data());
  std::size_t at = 0;
  // The order must match kinds in the script, since the blocks carry no labels. F16 is left out
  // here and checked against numpy instead.
  for (ComponentType type : {I8, U8, I16, U16, U32, F32, F64}) {
    const std::size_t size = component_size(type);
    // Checked before the pointers below are formed, so that short output ends the test and is not
    // read past its end.
    ASSERT_LE(at + values.size() * (size + 8), output->size());
    // At most five mismatches are reported per type, so one wrong conversion does not print
    // thousands of lines.
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size() && mismatches < 5; ++i) {
      const std::span<const std::uint8_t> theirs(node + at + i * size, size);
      const std::vector<std::uint8_t> ours = stored(type, values[i]);
      // The bits of a stored float NaN may differ between implementations, so the two float types
      // just have to give some NaN. For integer types a NaN input stores ordinary bytes, which are
      // compared like any others.
      const bool float_nan = (type == F32 || type == F64) && std::isnan(values[i]);
      if (float_nan ? !std::isnan(read_component_f64(type, theirs))
                    : !std::equal(ours.begin(), ours.end(), theirs.begin())) {
        ADD_FAILURE() << "type " << int(type) << " stores " << values[i] << " differently";
        ++mismatches;
      }
    }
    const std::uint8_t* back = node + at + values.size() * size;
    for (std::size_t i = 0; i < values.size() && mismatches < 5; ++i) {
      double expected;
      // memcpy takes the double out of a character buffer without assuming its alignment.
      std::memcpy(&expected, back + i * 8, 8);
      // Decodes node's bytes, not the ones written here, so a fault in writing cannot hide one in
      // reading.
      const double ours = read_component_f64(type, std::span(node + at + i * size, size));
      // Comparing bits tells -0.0 from 0.0, which == would accept as equal.
      if (std::isnan(expected) ? !std::isnan(ours)
                               : std::bit_cast<std::uint64_t>(ours) != std::bit_cast<std::uint64_t>(expected)) {
        ADD_FAILURE() << "type " << int(type) << " reads " << ours << " where node reads " << expected;
        ++mismatches;
      }
    }
    at += values.size() * (size + 8);
  }
  // The component sizes add up to 22 and the read-back doubles to 56, so 10,000 values take
  // 780,000 bytes. Any remainder would mean the two type lists disagree.
  EXPECT_EQ(at, output->size());
}

// Writing is compared on 100,000 doubles chosen mostly around rounding limits, and reading on all
// 65,536 patterns, so the read side is exhaustive.
TEST(GltfComponent, Float16MatchesNumpy) {
  std::vector<double> values = {65504,   65519,   65519.99,          65520, 65536, 1e6,  0x1p-24, 0x1p-25, 3 * 0x1p-25,
                                0x1p-26, 0x1p-14, 0x1p-14 - 0x1p-25, kInf,  -kInf, -0.0, 0.0,     kNaN};
  std::mt19937_64 rng(4616);
  std::uniform_real_distribution<double> unit(0.5, 1);
  while (values.size() < 100000) {
    const double sign = rng() & 1 ? -1 : 1;
    switch (rng() % 4) {
      case 0: values.push_back(sign * std::ldexp(unit(rng), int(rng() % 50) - 32)); break;  // 2^-33 .. 2^17
      // Each value lies halfway between two multiples of 2^-24. Multipliers from 1024 up pass
      // 2^-14 into the smallest normal numbers, where the step is still 2^-24, so ties are covered
      // on both sides of that border.
      case 1: values.push_back(sign * (double(rng() % 2048) + 0.5) * 0x1p-24); break;       // subnormal ties
      // These lie a quarter or three quarters of a step past a float16 value: 2048.5 is 1024.25
      // steps of 2 and rounds down, 2049.5 is 1024.75 steps and rounds up. The scale factor runs
      // from 2^-25 to 2^4.
      case 2: values.push_back(sign * std::ldexp(double(2048 + rng() % 2048) + 0.5, int(rng() % 30) - 25)); break;
      // Covers 65504 to 65535.5 in halves, on both sides of 65520, where rounding changes from the
      // largest finite value to infinity.
      default: values.push_back(sign * (65504 + double(rng() % 64) * 0.5)); break;  // overflow edge
    }
  }
  // Bit patterns of numpy's float16 for the doubles, then numpy's value of every pattern.
  const char* script = R"(
import sys
import warnings
import numpy as np
warnings.simplefilter("ignore")
xs = np.frombuffer(open(sys.argv[1], 'rb').read(), dtype='<f8')
out = sys.stdout.buffer
out.write(xs.astype(np.float16).view('<u2').tobytes())
out.write(np.arange(65536, dtype='<u2').view(np.float16).astype('<f8').tobytes())
)";
  auto output = testing::run_debian_python("gltf_float16", script, bytes_text(values));
  ASSERT_TRUE(output);
  // The size must be 200,000 + 524,288 bytes. The unchecked memcpy calls below depend on this.
  ASSERT_EQ(output->size(), values.size() * 2 + 65536 * 8) << "numpy (python3-numpy) did not answer";
  // Both loops share this count, so ten write mismatches also skip the read comparison.
  int mismatches = 0;
  for (std::size_t i = 0; i < values.size() && mismatches < 10; ++i) {
    std::uint16_t theirs;
    std::memcpy(&theirs, output->data() + 2 * i, 2);
    const std::uint64_t ours = stored_bits(F16, values[i]);
    // For NaN the code under test must store exactly 0x7E00, while numpy may answer with any NaN:
    // all exponent bits set and a nonzero fraction.
    const bool same =
        std::isnan(values[i]) ? ours == 0x7E00 && (theirs & 0x7C00) == 0x7C00 && (theirs & 0x3FF) : ours == theirs;
    if (!same) {
      ADD_FAILURE() << values[i] << ": ours 0x" << std::hex << ours << ", numpy 0x" << theirs << std::dec;
      ++mismatches;
    }
  }
  const char* decoded = output->data() + values.size() * 2;
  // The counter is wider than 16 bits because a 16-bit one would wrap to 0 before reaching 65536,
  // and the loop would not end there.
  for (std::uint32_t bits = 0; bits < 65536 && mismatches < 10; ++bits) {
    double theirs;
    std::memcpy(&theirs, decoded + 8 * bits, 8);
    const double ours = read_bits(F16, bits);
    if (std::isnan(theirs) ? !std::isnan(ours)
                           : std::bit_cast<std::uint64_t>(ours) != std::bit_cast<std::uint64_t>(theirs)) {
      ADD_FAILURE() << "pattern 0x" << std::hex << bits << std::dec << " reads " << ours << ", numpy " << theirs;
      ++mismatches;
    }
  }
}

TEST(GltfAccessorReads, NormalizedAndWholeElementReads) {
  Accessor i8 = make_accessor(Scalar, I8, {-128, -127, 0, 127}, true);
  // Signed bytes are divided by 127, and -128 / 127, about -1.008, is raised to -1. So -128 and
  // -127 read the same when normalized but differ in the raw read.
  EXPECT_EQ(read_accessor_normalized(i8), (std::vector<double>{-1, -1, 0, 1}));
  EXPECT_EQ(read_accessor_f64(i8), (std::vector<double>{-128, -127, 0, 127}));
  i8.normalized = false;
  EXPECT_EQ(read_accessor_normalized(i8), (std::vector<double>{-128, -127, 0, 127}));

  // Unsigned types divide by their largest value: 51 / 255 = 0.2.
  EXPECT_EQ(read_accessor_normalized(make_accessor(Scalar, U8, {0, 51, 255}, true)), (std::vector<double>{0, 0.2, 1}));
  EXPECT_EQ(read_accessor_normalized(make_accessor(Scalar, I16, {-32768, 32767}, true)), (std::vector<double>{-1, 1}));
  EXPECT_EQ(read_accessor_normalized(make_accessor(Scalar, U16, {65535, 0}, true)), (std::vector<double>{1, 0}));
  // A normalized U32 keeps its raw integers.
  EXPECT_EQ(read_accessor_normalized(make_accessor(Scalar, U32, {4000000000.0}, true)),
            (std::vector<double>{4000000000.0}));

  // 13 bytes of a Vec3 U8 accessor: 13 components, 4 whole elements.
  Accessor vec3{.element_type = Vec3, .component_type = U8};
  for (int i = 0; i < 13; ++i) vec3.data.push_back(static_cast<std::uint8_t>(i));
  // The plain read works on components and keeps the 13th, while the element read stops after 4 *
  // 3 = 12 floats.
  EXPECT_EQ(vec3.element_count(), 4u);
  EXPECT_EQ(read_accessor_f64(vec3).size(), 13u);
  const std::vector<float> elements = read_accessor_elements(vec3);
  ASSERT_EQ(elements.size(), 12u);
  EXPECT_EQ(elements[11], 11.0f);
  // A trailing partial F32 component is not read at all.
  Accessor ragged = make_accessor(Scalar, F32, {1, 2});
  ragged.data.push_back(0x3F);
  EXPECT_EQ(read_accessor_f64(ragged), (std::vector<double>{1, 2}));

  // Elements are rounded to 32-bit floats after normalisation.
  EXPECT_EQ(read_accessor_elements(make_accessor(Vec2, F64, {0.1, 1e39})), (std::vector<float>{0.1f, INFINITY}));
  EXPECT_EQ(read_accessor_elements(make_accessor(Scalar, U16, {1}, true)), (std::vector<float>{1.0f / 65535}));
  EXPECT_EQ(read_accessor_f64(make_accessor(Vec2, F16, {0.5, -65504})), (std::vector<double>{0.5, -65504}));
}

TEST(GltfAccessorReads, BoundsSkipNonFiniteValuesAndPartialElements) {
  const Accessor a = make_accessor(Vec2, F32, {kNaN, 1, 2, kInf});
  // Each component is bounded separately: x sees NaN and 2, y sees 1 and infinity, so one finite
  // value is left for each and serves as both maximum and minimum.
  EXPECT_EQ(accessor_max(a), (std::vector<double>{2, 1}));
  EXPECT_EQ(accessor_min(a), (std::vector<double>{2, 1}));
  // Without data the starting values come back, one per component: minus infinity for the maximum
  // and plus infinity for the minimum. A caller must expect results that are not finite.
  EXPECT_EQ(accessor_max(Accessor{.element_type = Vec2}), (std::vector<double>{-kInf, -kInf}));
  EXPECT_EQ(accessor_min(Accessor{.element_type = Vec3}), (std::vector<double>{kInf, kInf, kInf}));

  // Only whole elements count: the 7th value (a partial third element) is ignored.
  const Accessor partial = make_accessor(Vec3, I16, {1, -5, 3, 4, 5, -6, 100});
  EXPECT_EQ(accessor_max(partial), (std::vector<double>{4, 5, 3}));
  EXPECT_EQ(accessor_min(partial), (std::vector<double>{1, -5, -6}));
  // A component with no finite value stays infinite while the other is found.
  EXPECT_EQ(accessor_max(make_accessor(Vec2, F64, {kNaN, 7, -kInf, 8})), (std::vector<double>{-kInf, 8}));

  // Of equal values the later one is kept.
  EXPECT_TRUE(std::signbit(accessor_max(make_accessor(Scalar, F32, {0.0, -0.0}))[0]));
  // Signed zeros compare equal, so the order decides and the later 0.0 replaces -0.0. The sign bit
  // is the one way to see which was kept.
  EXPECT_FALSE(std::signbit(accessor_min(make_accessor(Scalar, F32, {-0.0, 0.0}))[0]));
}

TEST(GltfAccessorReads, IndexValues) {
  using Index = std::optional<std::uint32_t>;
  // An entry is an index if it is a whole number from 0 up to but not including the limit. With a
  // limit of 3, the value 3 is refused just like 2.5 and -1, and a refused entry keeps its place
  // as nullopt.
  EXPECT_EQ(read_index_values(make_accessor(Scalar, F32, {0, 2.5, 3, -1}), 3),
            (std::vector<Index>{0, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(read_index_values(make_accessor(Scalar, U16, {0, 1}), 0), (std::vector<Index>{std::nullopt, std::nullopt}));
  // With the limit out of the way, the 32-bit result sets the bound: 4294967295 still fits and
  // 4294967296 does not. -0.0 counts as index 0.
  EXPECT_EQ(read_index_values(make_accessor(Scalar, F64, {kNaN, kInf, -0.0, 4294967295.0, 4294967296.0, 1e300}),
                              std::numeric_limits<std::uint64_t>::max()),
            (std::vector<Index>{std::nullopt, std::nullopt, 0, 4294967295u, std::nullopt, std::nullopt}));
  EXPECT_EQ(read_index_values(make_accessor(Scalar, U32, {4294967295.0, 7}), 8), (std::vector<Index>{std::nullopt, 7}));
  // Entry i comes from component i, one entry per whole element.
  EXPECT_EQ(read_index_values(make_accessor(Vec2, U8, {1, 2, 3, 4, 5}), 10), (std::vector<Index>{1, 2}));
}

TEST(GltfAccessorReads, TypedArraysFromBytes) {
  const std::uint8_t bytes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x80, 0x3F};
  TypedArray u16 = typed_array_from_bytes(U16, std::span(bytes, 7));
  // Components are read lowest byte first, so 00 01 gives 0x0100. Seven bytes hold three values
  // and the last byte is dropped.
  EXPECT_EQ(std::get<3>(u16), (std::vector<std::uint16_t>{0x0100, 0x0302, 0x0504}));
  // Unaligned and with a trailing byte left over.
  TypedArray f32 = typed_array_from_bytes(F32, std::span(bytes + 4, 5));
  // Starts at offset 4 and uses 04 05 06 80. The fifth byte, 3F, is left over and must not shift
  // or change the value.
  EXPECT_EQ(std::get<5>(f32), (std::vector<float>{std::bit_cast<float>(0x80060504u)}));
  TypedArray i8 = typed_array_from_bytes(I8, std::span(bytes + 6, 2));
  EXPECT_EQ(std::get<0>(i8), (std::vector<std::int8_t>{6, -128}));
  // F16 holds the raw patterns, in its own alternative.
  TypedArray f16 = typed_array_from_bytes(F16, std::span(bytes, 4));
  // U16 and F16 use the same vector type, so the alternative has to be picked by index; picking by
  // type would be ambiguous.
  EXPECT_EQ(std::get<7>(f16), (std::vector<std::uint16_t>{0x0100, 0x0302}));
  // Seven bytes are less than one F64, which gives an empty array of the right kind and not an
  // error.
  EXPECT_EQ(std::get<6>(typed_array_from_bytes(F64, std::span(bytes, 7))).size(), 0u);
}

TEST(GltfAccessorRecords, WithDataAndCloneCopyDeeply) {
  Accessor old = make_accessor(Vec2, U16, {1, 2}, true);
  old.sparse = true;
  old.members.insert_str("name", "uv");
  // The bytes are the floats 1 and 2, lowest byte first (1 is 0x3F800000). with_data replaces the
  // component type and the data and carries over the element type, flags and members, so the new
  // accessor reads the same numbers as the old one.
  const Accessor replaced = old.with_data(F32, {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40});
  EXPECT_EQ(replaced.component_type, F32);
  EXPECT_EQ(replaced.element_type, Vec2);
  EXPECT_TRUE(replaced.normalized);
  EXPECT_TRUE(replaced.sparse);
  EXPECT_EQ(testing::json_text(replaced.members), R"({"name":"uv"})");
  EXPECT_EQ(read_accessor_f64(replaced), (std::vector<double>{1, 2}));
  // The source must keep its own type and bytes, since with_data returns a new record and does not
  // edit in place.
  EXPECT_EQ(old.component_type, U16);
  EXPECT_EQ(read_accessor_f64(old), (std::vector<double>{1, 2}));

  GltfDocument doc = testing::document_of(R"({"meshes":[{"name":"a"}]})", {old});
  doc.images.push_back(GltfImage{.bytes = {1, 2, 3}, .mime_type = "image/png"});
  doc.buffer_members = testing::json_object(R"({"name":"buf"})");
  GltfDocument copy = doc.clone();
  // The copy is changed at each level that owns storage: nested JSON, accessor bytes, image bytes
  // and buffer members. If clone shared any of these, the matching check on doc below would show
  // the change.
  copy.root.get("meshes")->if_array()->at(0).if_object()->insert_str("name", "b");
  copy.accessors[0].data[0] = 9;
  copy.images[0].bytes[0] = 9;
  copy.buffer_members->insert_str("name", "other");
  EXPECT_EQ(testing::json_text(doc.root), R"({"meshes":[{"name":"a"}]})");
  EXPECT_EQ(doc.accessors[0].data[0], 1);
  EXPECT_EQ(doc.images[0].bytes[0], 1);
  EXPECT_EQ(testing::json_text(*doc.buffer_members), R"({"name":"buf"})");
}

}  // namespace
}  // namespace vantolin::core
