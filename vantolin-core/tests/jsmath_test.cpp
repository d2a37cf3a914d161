// Tests of the JavaScript-exact math functions against node's Math (and Java's StrictMath.pow where the two agree).
#include "vantolin-core/common/jsmath/jsmath.h"
#include "foundation/tests/scratch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The double nearest to pi, not pi itself. The gap shows up in js_sin(kPi), which is about
// 1.22e-16 and not 0.
constexpr double kPi = 3.141592653589793;

// Comparing patterns instead of values tells 0.0 from -0.0 and one NaN from another.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Gives the exact hexadecimal value and the raw pattern, because two neighbouring doubles can look
// alike in short decimal form. The longest text is about 45 characters, well inside the buffer.
std::string hex(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (0x%016llx)", x, static_cast<unsigned long long>(bits(x)));
  return text;
}

// Same value bit for bit; any NaN matches any NaN (JavaScript cannot tell them apart).
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

// Both arguments are expanded a second time in the failure message, so pass expressions without
// side effects.
#define EXPECT_SAME(actual, expected) \
  EXPECT_PRED2(same, actual, expected) << hex(actual) << " where " << hex(expected) << " was expected"

// Runs a reference program on a file of doubles and gives the doubles it writes back.
class Reference : public ::testing::Test {
 protected:
  // The directory carries the running test's name, and it must exist before run writes the script
  // and the arguments into it.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testing::scratch_dir("jsmath-" + std::string(info->name()));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Arguments and results travel as raw 8-byte doubles in the machine's byte order. When the
  // program fails, the result is usually empty or short, so callers must check its size before
  // indexing by argument.
  std::vector<double> run(const std::string& tool, const std::string& file, const std::string& source,
                          const std::string& mode, const std::vector<double>& args) {
    const fs::path in = dir_ / "in.bin", out = dir_ / "out.bin", script = dir_ / file;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program starts. The next statement relies on the same thing; a named stream
    // would need closing first.
    std::ofstream(script) << source;
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(args.data()), static_cast<std::streamsize>(args.size() * 8));
    // The leading lookup makes a missing tool end in a non-zero status, so it is reported as a
    // failure and not skipped.
    const std::string command = "command -v " + tool + " >/dev/null && " + tool + " '" + script.string() + "' " + mode +
                                " '" + in.string() + "' '" + out.string() + "'";
    const int status = std::system(command.c_str());
    // A fatal ASSERT needs a function returning void, so this records the failure and carries on
    // to return whatever was written.
    EXPECT_EQ(status, 0) << command << " failed: " << tool << " comes with scripts/install-deps.sh";
    std::ifstream result(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(result)), {});
    // Rounds down to whole doubles: a file of 20 bytes gives 2 values, and the last 4 bytes are
    // dropped.
    std::vector<double> values(bytes.size() / 8);
    std::memcpy(values.data(), bytes.data(), values.size() * 8);
    return values;
  }

  // mode is the name of the Math function to call. For atan2 and pow the arguments are read in
  // pairs, so the result is half as long as the input. The script copies the bytes out of node's
  // buffer first, because a Float64Array must start at a multiple of 8.
  std::vector<double> node(const std::string& mode, const std::vector<double>& args) {
    static const char* script = R"(
const fs = require('fs');
const [mode, input, output] = process.argv.slice(2);
const b = fs.readFileSync(input);
const a = new Float64Array(b.buffer.slice(b.byteOffset, b.byteOffset + b.length));
let r;
if (mode === 'atan2' || mode === 'pow') {
  const f = Math[mode];
  r = new Float64Array(a.length / 2);
  for (let i = 0; i < r.length; i++) r[i] = f(a[2 * i], a[2 * i + 1]);
} else {
  const f = Math[mode];
  r = new Float64Array(a.length);
  for (let i = 0; i < a.length; i++) r[i] = f(a[i]);
}
fs.writeFileSync(output, Buffer.from(r.buffer));
)";
    return run("node", "reference.js", script, mode, args);
  }

  // Java compiles and runs the single source file directly. The mode arrives as args[0] and is
  // ignored, which is why the paths are args[1] and args[2]. ByteBuffer is big-endian by default,
  // so the order is set to match the little-endian doubles that run writes.
  std::vector<double> java_pow(const std::vector<double>& pairs) {
    static const char* source = R"(
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;

public class PowReference {
  public static void main(String[] args) throws Exception {
    byte[] in = Files.readAllBytes(Path.of(args[1]));
    ByteBuffer pairs = ByteBuffer.wrap(in).order(ByteOrder.LITTLE_ENDIAN);
    int n = in.length / 16;
    ByteBuffer out = ByteBuffer.allocate(n * 8).order(ByteOrder.LITTLE_ENDIAN);
    for (int i = 0; i < n; i++) {
      double x = pairs.getDouble(), y = pairs.getDouble();
      out.putDouble(StrictMath.pow(x, y));
    }
    Files.write(Path.of(args[2]), out.array());
  }
}
)";
    return run("java", "PowReference.java", source, "pow", pairs);
  }

  fs::path dir_;
};

// Compares a function with reference values; reports the first few differences.
void expect_all_same(const std::vector<double>& expected, const std::function<double(std::size_t)>& actual,
                     const std::function<std::string(std::size_t)>& describe) {
  // Counts every mismatch but prints the first ten, so a systematic error over a million values
  // stays readable. An empty expected list passes, which is why callers check the size beforehand.
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const double got = actual(i);
    if (same(got, expected[i])) continue;
    if (++wrong <= 10) {
      ADD_FAILURE() << describe(i) << ": " << hex(got) << " where " << hex(expected[i]) << " was expected";
    }
  }
  EXPECT_EQ(wrong, 0u) << "of " << expected.size();
}

// Source of repeatable pseudo-random arguments: a fixed seed gives the same sequence on each run
// with the same standard library. All methods draw from one generator, so adding or removing a
// call changes every value after it.
class Arguments {
 public:
  explicit Arguments(std::uint64_t seed) : rng_(seed) {}
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool coin() { return rng_() & 1; }
  // A random mantissa with a binary exponent in [lo, hi] and a random sign.
  double scaled(int lo, int hi) {
    // Dropping 12 of 64 bits leaves 52, the width of a double's fraction, so m lies in [1, 2) and
    // is exact.
    const double m = 1.0 + static_cast<double>(rng_() >> 12) * 0x1p-52;
    // Exponents below -1022 produce subnormals, where ldexp rounds away the mantissa bits that no
    // longer fit.
    const double v = std::ldexp(m, integer(lo, hi));
    return coin() ? -v : v;
  }
  // Up to `steps` representable neighbours away from a finite non-zero x (of its sign).
  double near(double x, int steps) {
    // With the sign bit cleared, consecutive doubles have consecutive integer patterns, so adding
    // 1 to the pattern of 1.0 gives 1.0000000000000002. The clamp at 0 keeps a step below zero
    // from turning into a huge pattern, and copysign restores the sign.
    const std::int64_t moved = static_cast<std::int64_t>(bits(x) & 0x7fffffffffffffff) + integer(-steps, steps);
    return std::copysign(std::bit_cast<double>(std::max<std::int64_t>(moved, 0)), x);
  }
  // Can give any double, including infinities, NaNs with odd payloads and subnormals.
  double any_bits() { return std::bit_cast<double>(rng_()); }

 private:
  std::mt19937_64 rng_;
};

TEST(JsMath, EdgeCases) {
  EXPECT_SAME(js_cos(0.0), 1.0);
  EXPECT_SAME(js_sin(-0.0), -0.0);
  // Stricter than EXPECT_SAME: the result must be this one quiet NaN pattern, whatever the
  // argument was.
  for (double bad : {kNaN, kInf, -kInf}) {
    EXPECT_EQ(bits(js_sin(bad)), 0x7ff8000000000000u);
    EXPECT_EQ(bits(js_cos(bad)), 0x7ff8000000000000u);
  }
  EXPECT_SAME(js_sin(kPi), 1.2246467991473532e-16);
  EXPECT_SAME(js_cos(kPi), -1.0);
  EXPECT_SAME(js_sin(1e-300), 1e-300);
  // The true cosine is about 1 - 5e-21, far closer to 1 than to the next double below it.
  EXPECT_SAME(js_cos(-1e-10), 1.0);

  EXPECT_SAME(js_pow(kNaN, 0.0), 1.0);
  EXPECT_SAME(js_pow(kNaN, -0.0), 1.0);
  // JavaScript departs from C here: C's pow gives 1 for a base of 1 with any exponent, and for -1
  // with an infinite one, where JavaScript gives NaN.
  EXPECT_SAME(js_pow(1.0, kNaN), kNaN);
  EXPECT_SAME(js_pow(1.0, kInf), kNaN);
  EXPECT_SAME(js_pow(-1.0, -kInf), kNaN);
  EXPECT_SAME(js_pow(-8.0, 1.0 / 3.0), kNaN);
  EXPECT_SAME(js_pow(-2.0, 3.0), -8.0);
  // A negative zero or infinity passes its sign on for odd integer exponents and loses it for
  // others, as with the exponent 0.5 in the next lines.
  EXPECT_SAME(js_pow(-0.0, -1.0), -kInf);
  EXPECT_SAME(js_pow(-0.0, 0.5), 0.0);
  EXPECT_SAME(js_pow(-kInf, 0.5), kInf);
  EXPECT_SAME(js_pow(-kInf, 3.0), -kInf);
  EXPECT_SAME(js_pow(-kInf, -3.0), -0.0);
  EXPECT_SAME(js_pow(2.0, 1024.0), kInf);
  // 2^-1074 is the smallest subnormal. 2^-1075 lies halfway between it and zero, and the tie goes
  // to the even neighbour, zero.
  EXPECT_SAME(js_pow(2.0, -1074.0), 0x1p-1074);
  EXPECT_SAME(js_pow(2.0, -1075.0), 0.0);
  EXPECT_SAME(js_pow(0.5, 1e20), 0.0);
  // Doubles past 2^53 are all even integers, so 1e20 makes the result positive even for a negative
  // base.
  EXPECT_SAME(js_pow(-0.5, 1e20), 0.0);
  // Squares must equal the plain product to the last bit.
  for (double x : {1.1, -3.7, 1e-200, 123456.789}) EXPECT_SAME(js_pow(x, 2.0), x * x);

  EXPECT_SAME(js_acos(1.0), 0.0);
  EXPECT_SAME(js_acos(-1.0), kPi);
  EXPECT_EQ(bits(js_acos(1.0000000000000002)), 0x7ff8000000000000u);
  EXPECT_EQ(bits(js_acos(kNaN)), 0x7ff8000000000000u);
  // So small an argument does not move the result away from pi/2 rounded to a double.
  EXPECT_SAME(js_acos(0x1p-57), 1.5707963267948966);
  EXPECT_SAME(js_acos(-0.0), 1.5707963267948966);

  // The signs of both zeros count: the sign of x picks 0 or pi, and the sign of y becomes the sign
  // of the result.
  EXPECT_SAME(js_atan2(0.0, -0.0), kPi);
  EXPECT_SAME(js_atan2(-0.0, -0.0), -kPi);
  EXPECT_SAME(js_atan2(0.0, 0.0), 0.0);
  EXPECT_SAME(js_atan2(-0.0, 0.0), -0.0);
  EXPECT_SAME(js_atan2(kInf, -kInf), 3 * kPi / 4);
  EXPECT_SAME(js_atan2(-kInf, kInf), -kPi / 4);
  EXPECT_SAME(js_atan2(-1.0, kInf), -0.0);
  // y/x has magnitude 1e300, so the angle is pi/2 to the last bit, although x is negative.
  EXPECT_SAME(js_atan2(1.0, -1e-300), kPi / 2);
  EXPECT_SAME(js_atan2(-1.0, -1e-300), -kPi / 2);
  EXPECT_SAME(js_atan2(kNaN, 1.0), kNaN);

  EXPECT_SAME(js_atan(kInf), kPi / 2);
  EXPECT_SAME(js_atan(-1e30), -kPi / 2);
  EXPECT_SAME(js_atan(1e-30), 1e-30);
  EXPECT_SAME(js_atan(kNaN), kNaN);
}

TEST(JsMath, ReductionHandsLargeArgumentsToThePlatform) {
  const RemPio2 last = js_rem_pio2(1647099.5);
  EXPECT_TRUE(last.reduced);
  // In this range the high 32 bits change once per whole number: 1647099 - 2^20 = 598523 =
  // 0x921fb. So the last reduced argument and the first refused one, 1647100, differ in the high
  // word.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(1647099.5) >> 32, 0x413921fbu);
  EXPECT_FALSE(js_rem_pio2(1647100.0).reduced);
  EXPECT_FALSE(js_rem_pio2(kInf).reduced);

  // Arguments already within pi/4 are passed through: no multiple is taken off, and the second
  // part is zero.
  const RemPio2 small = js_rem_pio2(-0.5);
  EXPECT_TRUE(small.reduced);
  EXPECT_EQ(small.n, 0);
  EXPECT_SAME(small.y0, -0.5);
  EXPECT_SAME(small.y1, 0.0);

  // x = n pi/2 + y0 + y1, with a remainder of at most about pi/4.
  for (double x : {2.0, -2.0, kPi / 2, 100.0, -12345.678, 1647099.0}) {
    const RemPio2 r = js_rem_pio2(x);
    ASSERT_TRUE(r.reduced) << x;
    // The bound sits just above pi/4 = 0.785398..., leaving room for rounding when the nearest
    // multiple is chosen.
    EXPECT_LE(std::fabs(r.y0 + r.y1), 0.7854) << x;
    // pi/2 is written with more digits than a double holds, and the sum is formed in long double.
    // The tolerance grows with x: about 2e-15 for 2, and 1.6e-9 for 1647099.
    EXPECT_NEAR(static_cast<long double>(r.n) * 1.5707963267948966192313216916397514L + r.y0 + r.y1, x,
                std::fabs(x) * 1e-15)
        << x;
  }

  // Past the cutoff the result must be the platform's own, bit for bit, for both signs.
  for (double x : {1647100.0, -1647100.0, 1e7, -3.5e9, 1e300, 0x1p1000}) {
    EXPECT_SAME(js_sin(x), std::sin(x));
    EXPECT_SAME(js_cos(x), std::cos(x));
  }
}

TEST(JsMath, ScalbnIsExact) {
  EXPECT_SAME(js_scalbn(1.0, 1023), 0x1p1023);
  // 2^1024 is the first power of two beyond the finite range.
  EXPECT_SAME(js_scalbn(1.0, 1024), kInf);
  EXPECT_SAME(js_scalbn(-1.0, 5000), -kInf);
  EXPECT_SAME(js_scalbn(1.0, -1074), 0x1p-1074);
  EXPECT_SAME(js_scalbn(1.0, -1075), 0.0);
  EXPECT_SAME(js_scalbn(-1.5, -1074), -0x1p-1073);  // ties to even
  EXPECT_SAME(js_scalbn(0x1p-1074, 1074), 1.0);
  // Shifts far beyond the exponent range must settle at zero or infinity even from the smallest
  // subnormal.
  EXPECT_SAME(js_scalbn(0x1p-1074, -60000), 0.0);
  EXPECT_SAME(js_scalbn(0x1p-1074, 60000), kInf);
  EXPECT_SAME(js_scalbn(-0.0, 7), -0.0);
  EXPECT_SAME(js_scalbn(kInf, -7), kInf);
  EXPECT_SAME(js_scalbn(kNaN, 1), kNaN);
  // The extremes of the exponent type check that adjusting n inside the function does not wrap
  // around.
  EXPECT_SAME(js_scalbn(1.0, std::numeric_limits<std::int32_t>::max()), kInf);
  EXPECT_SAME(js_scalbn(1.0, std::numeric_limits<std::int32_t>::min()), 0.0);
  // ldexp is exact too, so the two agree everywhere.
  Arguments a(5);
  for (int i = 0; i < 200000; ++i) {
    // Two arguments in three are finite with evenly spread exponents; the third is any bit
    // pattern, NaN and infinity included. The parity of i picks the shift range, and ±2200 exceeds
    // the 2098 binary steps from the smallest subnormal to the largest exponent.
    const double x = i % 3 ? a.scaled(-1074, 1023) : a.any_bits();
    const int n = i % 2 ? a.integer(-2200, 2200) : a.integer(-80, 80);
    const double got = js_scalbn(x, n), want = std::ldexp(x, n);
    if (!same(got, want)) {
      ADD_FAILURE() << hex(x) << " * 2^" << n << ": " << hex(got) << " where " << hex(want);
      // Stops at the first mismatch, as one cause would otherwise repeat thousands of times.
      break;
    }
  }
}

TEST_F(Reference, SinAndCosEqualNode) {
  Arguments a(1);
  std::vector<double> args = {0.0,       -0.0,       kPi,      -kPi,    kPi / 2,           kPi / 4,
                              0x1p-27,   0x1p-28,    0.3,      0.78125, 2.356194490192345, 2.3561944901923448,
                              1647099.5, -1647099.5, 1647099.3};
  while (args.size() < 1000000) {
    double x;
    // The current size picks the class of argument, so the classes take turns.
    switch (args.size() % 5) {
      case 0: x = a.scaled(-30, 20); break;
      case 1: x = a.uniform(-1647100, 1647100); break;
      // Multiples of pi/2 up to 2^20, moved by at most 3 neighbours. Almost everything cancels in
      // the subtraction, so the remainder depends on the far digits of pi.
      case 2: x = a.near(a.integer(-1048576, 1048576) * (kPi / 2), 3); break;  // hard reductions
      case 3: x = a.uniform(-4, 4); break;
      default: x = a.scaled(-1074, 0); break;
    }
    // Larger arguments go to the platform's sine, which need not match node's. A rejected value
    // leaves the size alone, so the next round draws from the same class again.
    if (std::fabs(x) < 1647100) args.push_back(x);
  }
  // The two runs share the same file names in the directory, so they must follow one another; the
  // declarators are evaluated in order.
  const auto sin = node("sin", args), cos = node("cos", args);
  ASSERT_EQ(sin.size(), args.size());
  ASSERT_EQ(cos.size(), args.size());
  auto describe = [&](std::size_t i) { return "of " + hex(args[i]); };
  expect_all_same(
      sin, [&](std::size_t i) { return js_sin(args[i]); }, describe);
  expect_all_same(
      cos, [&](std::size_t i) { return js_cos(args[i]); }, describe);
}

TEST_F(Reference, AcosAndAtanEqualNode) {
  Arguments a(2);
  std::vector<double> args = {1.0,
                              -1.0,
                              0.5,
                              -0.5,
                              0x1p-57,
                              0x1.0000000000001p-57,
                              0.0,
                              -0.0,
                              std::nextafter(0.5, 0.0),
                              std::nextafter(-0.5, 0.0),
                              1.0000000000000002,
                              kNaN};
  while (args.size() < 1000000) {
    switch (args.size() % 4) {
      case 0: args.push_back(a.uniform(-1, 1)); break;
      // Crowds values towards 1 and -1, as close as about 2^-53, where the arc cosine is steepest.
      case 1: args.push_back((a.coin() ? 1 : -1) * (1 - std::ldexp(a.uniform(0, 1), -a.integer(1, 53)))); break;
      case 2: args.push_back(a.near(a.coin() ? 0.5 : -0.5, 1000)); break;
      // Exponent 0 gives magnitudes from 1 up to 2, so some arguments fall outside the domain and
      // both sides must answer NaN.
      default: args.push_back(a.scaled(-70, 0)); break;
    }
  }
  const auto acos = node("acos", args);
  ASSERT_EQ(acos.size(), args.size());
  auto describe = [&](std::size_t i) { return "of " + hex(args[i]); };
  expect_all_same(
      acos, [&](std::size_t i) { return js_acos(args[i]); }, describe);

  // The arc tangent over its breakpoints 0.4375, 0.6875, 1.1875, 2.4375 and beyond 2^66.
  std::vector<double> atan_args = {kInf, -kInf, 0x1p66, 0x1p-27, 0.4375, 0.6875, 1.1875, 2.4375};
  while (atan_args.size() < 1000000) {
    switch (atan_args.size() % 3) {
      case 0: atan_args.push_back(a.scaled(-30, 70)); break;
      case 1: atan_args.push_back(a.uniform(-3, 3)); break;
      default: {
        const double points[] = {0.4375, 0.6875, 1.1875, 2.4375};
        // Up to 50 neighbours on either side of a breakpoint, with both signs, so a comparison
        // that is off by one double is noticed.
        atan_args.push_back((a.coin() ? 1 : -1) * a.near(points[a.integer(0, 3)], 50));
      }
    }
  }
  const auto atan = node("atan", atan_args);
  ASSERT_EQ(atan.size(), atan_args.size());
  expect_all_same(
      atan, [&](std::size_t i) { return js_atan(atan_args[i]); },
      [&](std::size_t i) { return "of " + hex(atan_args[i]); });
}

TEST_F(Reference, Atan2EqualsNode) {
  Arguments a(3);
  const double specials[] = {0.0, -0.0, kInf, -kInf, kNaN, 1.0, -1.0, 0x1p-1074, 1e300};
  std::vector<double> pairs;
  // 9 × 9 = 81 pairs of special values, stored with y first as atan2 takes them.
  for (double y : specials) {
    for (double x : specials) pairs.insert(pairs.end(), {y, x});
  }
  // The size counts doubles, so this makes a million pairs. The switch halves it to count pairs;
  // without that the even sizes would reach the classes in another order.
  while (pairs.size() < 2000000) {
    double y, x;
    switch (pairs.size() / 2 % 5) {
      case 0:
        y = a.scaled(-40, 40);
        x = a.scaled(-40, 40);
        break;
      case 1:
        y = a.scaled(-1074, 1023);
        x = a.scaled(-1074, 1023);
        break;
      case 2: {  // exponents about 60 apart
        // y/x lies between about 2^-66 and 2^66, on either side of the point where the smaller
        // operand stops affecting the result.
        const int e = a.integer(-900, 900), d = a.integer(55, 65) * (a.coin() ? 1 : -1);
        y = a.scaled(e + d, e + d);
        x = a.scaled(e, e);
        break;
      }
      case 3:
        y = a.uniform(-10, 10);
        // Half of these have x = 1, where the angle is simply the arc tangent of y.
        x = a.coin() ? 1.0 : a.uniform(-10, 10);
        break;
      default:
        y = specials[a.integer(0, 8)];
        x = a.scaled(-100, 100);
        // The swap puts the special value in x about half the time, so both positions are covered.
        if (a.coin()) std::swap(x, y);
        break;
    }
    pairs.insert(pairs.end(), {y, x});
  }
  const auto atan2 = node("atan2", pairs);
  ASSERT_EQ(atan2.size(), pairs.size() / 2);
  expect_all_same(
      atan2, [&](std::size_t i) { return js_atan2(pairs[2 * i], pairs[2 * i + 1]); },
      [&](std::size_t i) { return "of " + hex(pairs[2 * i]) + ", " + hex(pairs[2 * i + 1]); });
}

// Pairs (x, y) of the classes where pow implementations part ways, in turn.
std::vector<double> pow_arguments(Arguments& a, std::size_t count) {
  const double specials[] = {0.0,
                             -0.0,
                             kInf,
                             -kInf,
                             kNaN,
                             1.0,
                             -1.0,
                             0.5,
                             -0.5,
                             2.0,
                             -2.0,
                             3.0,
                             -3.0,
                             0x1p-1074,
                             -0x1p-1074,
                             0x1p53,
                             0x1p64,
                             1e300,
                             std::nextafter(1.0, 0.0),
                             std::nextafter(1.0, 2.0),
                             1.0 / 3.0,
                             10.0,
                             2.4,
                             1.0 / 2.4};
  std::vector<double> pairs;
  // 24 × 24 = 576 pairs come first, stored base then exponent, the reverse of the y-first order
  // used for atan2.
  for (double x : specials) {
    for (double y : specials) pairs.insert(pairs.end(), {x, y});
  }
  while (pairs.size() < 2 * count) {
    double x, y;
    switch (pairs.size() / 2 % 10) {
      case 0: {  // bases near 1, small and large exponents
        // u · 2^-k with k up to 52 spreads bases over many distances from 1, where the logarithm
        // loses leading digits.
        x = 1.0 + std::ldexp(a.uniform(-1, 1), -a.integer(1, 52));
        y = a.coin() ? a.uniform(-50, 50) : a.scaled(0, 40);
        break;
      }
      case 1:
        x = a.scaled(-1074, 1023);
        y = a.integer(-1100, 1100);
        break;  // integer exponents
      case 2:
        x = a.coin() ? a.uniform(0, 300) : a.scaled(-40, 40);
        y = a.integer(-60, 60) + 0.5;
        break;   // halves
      case 3: {  // the sRGB curves' exponents, and integer bases to negative powers
        x = a.coin() ? a.uniform(0, 1) : a.integer(1, 1000);
        const double exponents[] = {2.4, 1.0 / 2.4, -1.0, -2.0, -3.0, -4.0, -18.0};
        y = exponents[a.integer(0, 6)];
        break;
      }
      case 4: {  // x within 2^-20 of 1, exponents past 2^31
        // Bases this near 1 still give finite results with huge exponents: 1 + 2^-40 raised to
        // 2^40 is about e. Other draws overflow or vanish.
        x = 1.0 + std::ldexp(a.uniform(-1, 1), -a.integer(20, 52));
        y = a.scaled(31, 70);
        break;
      }
      case 5: {  // results near overflow and in the subnormal range
        x = std::fabs(a.scaled(-60, 60));
        // log2(1) is 0 and would make the division below meaningless.
        if (x == 1.0) x = 3.0;
        // edge is the wanted base-2 logarithm of the result. For x = 4 and edge 1024 the exponent
        // is 512, and 4^512 = 2^1024 is exactly where overflow begins; moving y by up to 4
        // neighbours lands on both sides.
        const double edge = a.coin() ? 1024.0 : a.uniform(-1080, -1020);
        y = a.near(edge / std::log2(x), 4);
        break;
      }
      case 6:
        x = a.scaled(-60, 60);
        y = a.scaled(-1074, -1000);
        break;  // subnormal exponents
      case 7:
        x = std::fabs(a.scaled(-1074, -1022));
        // Reaching past 1 in both directions makes some results overflow and others vanish:
        // 2^-1074 to the power -1.2 is about 2^1289.
        y = a.uniform(-1.2, 1.2);
        break;  // subnormal bases
      case 8:
        x = -std::fabs(a.scaled(-30, 30));
        // y is a whole number or the very next double beside it. With a negative base that decides
        // between a signed result and NaN.
        y = a.near(std::round(a.uniform(-2e6, 2e6)), 1);
        break;
      default:
        x = std::fabs(a.scaled(-20, 20));
        y = a.uniform(-100, 100);
        break;
    }
    pairs.insert(pairs.end(), {x, y});
  }
  return pairs;
}

TEST_F(Reference, PowEqualsNode) {
  Arguments a(4);
  const std::vector<double> pairs = pow_arguments(a, 1000000);
  const auto pow = node("pow", pairs);
  ASSERT_EQ(pow.size(), pairs.size() / 2);
  expect_all_same(
      pow, [&](std::size_t i) { return js_pow(pairs[2 * i], pairs[2 * i + 1]); },
      [&](std::size_t i) { return "of " + hex(pairs[2 * i]) + " ^ " + hex(pairs[2 * i + 1]); });
  // Fixed values that hold without trusting the reference run. The first is just below 0.0001: the
  // last-digit error of the browser's algorithm has to be reproduced, not corrected.
  EXPECT_SAME(js_pow(10, -4), 9.999999999999999e-05);
  EXPECT_SAME(js_pow(1.5, -18), 0.0006766394845988644);
  EXPECT_SAME(js_pow(225.028, 2.4), 441944.51140665764);
}

// Java's StrictMath.pow is the same algorithm but keeps the tail that the browser drops in its
// last step; the two agree wherever the answer is exact or comes before that step.
TEST_F(Reference, PowEqualsStrictMathWhereTheBrowserAgrees) {
  Arguments a(6);
  // Each pair has a special base (zero, infinity, one, NaN) or a special exponent.
  const double bases[] = {0.0, -0.0, kInf, -kInf, kNaN, 1.0, -1.0};
  const double exponents[] = {0.0, -0.0, kInf, -kInf, kNaN, 1.0, -1.0, 2.0, 0.5};
  const double others[] = {0.5, -0.5, 3.0, -3.0, 0x1p-1074, -0x1p-1074, 0x1p53, 1e300, 1.0 / 3.0};
  std::vector<double> pairs;
  for (double x : bases) {
    for (double y : exponents) pairs.insert(pairs.end(), {x, y});
    for (double y : others) pairs.insert(pairs.end(), {x, y});
  }
  // Ordinary bases meet special exponents here, but others is not paired with itself: such results
  // go through the last step, where the two algorithms may differ.
  for (double x : others) {
    for (double y : exponents) pairs.insert(pairs.end(), {x, y});
  }
  while (pairs.size() < 200000) {
    double x, y;
    switch (pairs.size() / 2 % 4) {
      case 0:
        x = a.scaled(-1074, 1023);
        // Exponent 2 comes up half the time, 1 and -1 a quarter each.
        y = a.coin() ? 2.0 : (a.coin() ? 1.0 : -1.0);
        break;
      case 1:
        x = a.scaled(-1074, 1023);
        // With so large an exponent the result is zero or infinity, unless the base is 1 or -1.
        y = a.scaled(64, 1023);
        break;  // |y| past 2^64
      case 2:
        x = -std::fabs(a.scaled(-30, 30));
        y = a.uniform(-10, 10);
        break;  // negative x, not an integer
      default:
        x = std::ldexp(1.0, a.integer(-1074, 1023));
        // The result is again a power of two, or overflows or underflows: 2^400 cubed is 2^1200,
        // which gives infinity.
        y = a.integer(-3, 3);
        break;  // exact powers of two
    }
    pairs.insert(pairs.end(), {x, y});
  }
  const auto pow = java_pow(pairs);
  ASSERT_EQ(pow.size(), pairs.size() / 2);
  expect_all_same(
      pow, [&](std::size_t i) { return js_pow(pairs[2 * i], pairs[2 * i + 1]); },
      [&](std::size_t i) { return "of " + hex(pairs[2 * i]) + " ^ " + hex(pairs[2 * i + 1]); });
}

}  // namespace
}  // namespace vantolin::core
