// Tests of the colour spaces: the sRGB table, OKLab both ways, its cube root and the HDR view.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"

#include "vantolin-core/image/colour/hdr_view.h"
#include "vantolin-core/image/colour/oklab.h"
#include "vantolin-core/image/colour/srgb.h"

namespace vantolin::core {
namespace {

// Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0 and lets a NaN equal itself.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The xorshift sequence and FNV-style fold shared with the reference values made by a
// JavaScript engine (node) running the same loop over Math.cbrt and the same formulas.
struct Xorshift {
  // The start value must not be zero, since shifts and xors of zero stay zero and the sequence
  // would never move. Changing it or the shifts invalidates the folded constants in the cube root
  // test.
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
};
// Multiplication binds tighter than the xor, so the old hash is multiplied first, wrapping at 64
// bits, and then mixed with the new bits. The result depends on the order of the values as well as
// on the values.
std::uint64_t fold(std::uint64_t h, double v) { return h * 1099511628211ull ^ bits(v); }

TEST(Cbrt, MatchesJavaScriptBitForBit) {
  struct Case {
    double x;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {27, 0x4008000000000000},
      {-8, 0xc000000000000000},
      {2, 0x3ff428a2f98d728b},
      {0.001, 0x3fb999999999999a},
      {1e-300, 0x2b2bff2ee48e0530},
      {5e-324, 0x2990000000000000},
      {-1e-310, 0xaa7a9d1b0b5d7427},
      {1e300, 0x54b249ad2594c37d},
      {0.1, 0x3fddb4c7760bcff3},
      {-0.2, 0xbfe2b6b5edf6b54a},
      {1.7976931348623157e308, 0x554428a2f98d728b},
      {0.9999999, 0x3fefffffee1ab38f},
  };
  for (const Case& c : cases) EXPECT_EQ(bits(js_cbrt(c.x)), c.expected) << c.x;

  Xorshift rng;
  // any covers arbitrary bit patterns, so subnormals, huge values and negatives occur; unit covers
  // fractions from 0 up to but not including 1, made from the top 53 bits. Both loops draw from
  // one generator, so swapping them or changing a count alters the expected hashes.
  std::uint64_t any = 0, unit = 0;
  for (int i = 0; i < 200000; ++i) any = fold(any, js_cbrt(std::bit_cast<double>(rng.next())));
  for (int i = 0; i < 200000; ++i) unit = fold(unit, js_cbrt(double(rng.next() >> 11) / 9007199254740992.0));
  EXPECT_EQ(any, 0xa42af21e0eb1a231ull);
  EXPECT_EQ(unit, 0xbdcae4bee5be8b6cull);
}

TEST(Cbrt, SpecialValues) {
  // The zeros go through bits because 0.0 == -0.0 would hide a lost sign. NaN needs isnan, as it
  // is unequal even to itself.
  EXPECT_EQ(bits(js_cbrt(0.0)), bits(0.0));
  EXPECT_EQ(bits(js_cbrt(-0.0)), bits(-0.0));
  EXPECT_EQ(js_cbrt(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
  EXPECT_EQ(js_cbrt(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(js_cbrt(std::numeric_limits<double>::quiet_NaN())));
}

TEST(SrgbTable, EndsBreakAndReference) {
  const auto& t = srgb_to_linear_table();
  EXPECT_EQ(t[0], 0.0f);
  EXPECT_EQ(t[255], 1.0f);
  EXPECT_EQ(t[10], float(10 / 255.0 / 12.92));  // below the 0.04045 break
  EXPECT_EQ(t[11], 0.0033465358428657055f);     // the power branch
  std::uint64_t h = 0;
  for (int i = 0; i < 256; ++i) {
    // A float widens to double exactly, leaving the low 29 bits zero. They stay zero through the
    // fold, which is why the expected hash ends in 20000000.
    h = fold(h, t[i]);
    if (i > 0) {
      // Strict growth means that no two byte values share a linear value, and a NaN entry would
      // fail here too.
      EXPECT_GT(t[i], t[i - 1]);
    }
  }
  EXPECT_EQ(h, 0x90203d5a20000000ull);
  EXPECT_EQ(&srgb_to_linear_table(), &t);  // one shared table
}

// Input outside 0 to 1 is clamped. 0.002 lies under the 0.0031308 break and takes the straight
// part, where the product can be compared exactly; 0.5 takes the power branch and is given a
// tolerance here.
TEST(SrgbEncode, Branches) {
  EXPECT_EQ(srgb_encode(-1), 0);
  EXPECT_EQ(srgb_encode(0), 0);
  EXPECT_EQ(srgb_encode(1), 1);
  EXPECT_EQ(srgb_encode(7), 1);
  EXPECT_EQ(srgb_encode(0.002), 0.002 * 12.92);
  EXPECT_NEAR(srgb_encode(0.5), 0.7353569830524495, 1e-15);
}

// Both curves through node's Math.pow: every byte and 16-bit level, the two breaks and their
// neighbours, and random fractions.
TEST(SrgbCurves, EqualNodeBitForBit) {
  std::vector<double> xs;
  for (int i = 0; i <= 65535; ++i) xs.push_back(i / 65535.0);
  for (int i = 0; i <= 255; ++i) xs.push_back(i / 255.0);
  for (double edge : {0.04045, 0.0031308, 1.0}) {
    double below = edge, above = edge;
    // Each step moves to the next representable double, so a break that is off by a single bit, or
    // a < in place of <=, can show up. Above 1.0 the steps also reach the encoder's clamp.
    for (int i = 0; i < 50; ++i) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 2.0);
      xs.insert(xs.end(), {below, above});
    }
  }
  // The levels and neighbours come to 66092 values, and random ones fill the list up to 300000.
  // The distribution's exact results may differ between standard libraries, which does no harm
  // because node is given the very values used here.
  std::mt19937_64 rng(7);
  while (xs.size() < 300000) xs.push_back(std::uniform_real_distribution<double>(0, 1)(rng));

  std::string input;
  char line[32];
  for (double x : xs) {
    // The doubles travel as 16 hex digits of their bits, so no decimal printing or parsing can
    // round them on the way.
    std::snprintf(line, sizeof line, "%016" PRIx64 "\n", bits(x));
    input += line;
  }
  // The two typed arrays share one buffer, which lets the script turn bits into a number and back.
  // It answers each input line with the decoded and the encoded value in lower-case hex, padded to
  // 16 digits. That must match the format of mine below, since the answers are compared as text.
  const char* script = R"(
import { readFileSync } from 'fs';
const lines = readFileSync(process.argv[2], 'utf8').trim().split('\n');
const f = new Float64Array(1), u = new BigUint64Array(f.buffer);
const hex = (v) => { f[0] = v; return u[0].toString(16).padStart(16, '0'); };
const decode = (x) => x <= 0.04045 ? x / 12.92 : Math.pow((x + 0.055) / 1.055, 2.4);
const encode = (v) => v <= 0 ? 0 : v >= 1 ? 1 : v <= 0.0031308 ? v * 12.92 : Math.pow(v, 1 / 2.4) * 1.055 - 0.055;
const out = [];
for (const line of lines) { u[0] = BigInt('0x' + line); const x = f[0]; out.push(hex(decode(x)) + ' ' + hex(encode(x))); }
process.stdout.write(out.join('\n') + '\n');
)";
  auto output = testing::run_node("srgb_curves", script, input);
  ASSERT_TRUE(output);
  const std::vector<std::string> answers = testing::split_lines(*output);
  // The loop below indexes the answers by input position, so a missing or extra line has to stop
  // the test first.
  ASSERT_EQ(answers.size(), xs.size());
  int wrong = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    char mine[40];
    std::snprintf(mine, sizeof mine, "%016" PRIx64 " %016" PRIx64, bits(srgb_decode(xs[i])), bits(srgb_encode(xs[i])));
    // The count goes up only on a mismatch, and only the first ten are printed; the total is
    // reported after the loop.
    if (answers[i] != mine && ++wrong <= 10)
      ADD_FAILURE() << "of " << xs[i] << ": " << mine << " where node gives " << answers[i];
  }
  EXPECT_EQ(wrong, 0) << "of " << xs.size();
}

TEST(Oklab, MatchesJavaScriptOverAGridOfColours) {
  std::uint64_t h = 0;
  // Steps of 5 from 0 to 255 give 52 levels a channel, or 140608 colours. The order of the loops
  // and of L, a, b inside the fold is part of the expected hash.
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 5) {
        const Oklab o = srgb8_to_oklab(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
        h = fold(fold(fold(h, o.L), o.a), o.b);
      }
  EXPECT_EQ(h, 0xaadecf2ae76219a1ull);
  const Oklab red = linear_srgb_to_oklab(1, 0, 0);
  EXPECT_EQ(red.L, 0.6279553606145516);
  EXPECT_EQ(red.a, 0.22486306106597398);
  EXPECT_EQ(red.b, 0.1258462985307351);
}

// Every sRGB colour, in runs that start at every offset of a group of four and end in a
// part group: the same bits as one colour at a time.
TEST(Oklab, ManyAtOnceEqualOneAtATimeForEveryColour) {
  // One pass holds a single red value with all 65536 pairs of green and blue, four bytes a colour,
  // so the buffers are reused for each red.
  std::vector<std::uint8_t> colours(std::size_t(1) << 16 << 2);
  std::vector<Oklab> many(colours.size() / 4);
  for (std::uint32_t r = 0; r < 256; ++r) {
    for (std::uint32_t gb = 0; gb < 65536; ++gb) {
      std::uint8_t* c = &colours[std::size_t(gb) * 4];
      // The fourth byte varies but is not passed to the single-colour call, so a conversion that
      // let it leak into the result would be caught.
      c[0] = std::uint8_t(r), c[1] = std::uint8_t(gb >> 8), c[2] = std::uint8_t(gb), c[3] = std::uint8_t(gb * 7);
    }
    // For r = 5 the run starts at pixel 1 and has 65536 - 1 - 2 = 65533 colours, which leaves one
    // after the groups of four. skip + count never passes the end of the buffer. Results are
    // written from many[0], so colour skip + i belongs to many[i].
    const std::size_t skip = r % 4, count = many.size() - skip - r % 3;
    srgb8_to_oklab_many(colours.data() + skip * 4, count, many.data());
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* c = &colours[(skip + i) * 4];
      const Oklab one = srgb8_to_oklab(c[0], c[1], c[2]);
      ASSERT_TRUE(bits(one.L) == bits(many[i].L) && bits(one.a) == bits(many[i].a) && bits(one.b) == bits(many[i].b))
          << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    }
  }
}

TEST(Oklab, BlackIsZeroAndNegativesKeepTheirSign) {
  const Oklab black = linear_srgb_to_oklab(0, 0, 0);
  EXPECT_EQ(black.L, 0);
  EXPECT_EQ(black.a, 0);
  EXPECT_EQ(black.b, 0);
  // A cube root keeps the sign of its input, so negating all three channels negates L. A root made
  // with pow would give NaN here.
  const Oklab negative = linear_srgb_to_oklab(-0.1, -0.1, -0.1);
  EXPECT_LT(negative.L, 0);
  EXPECT_NEAR(negative.L, -linear_srgb_to_oklab(0.1, 0.1, 0.1).L, 1e-15);
}

// The packed result has red in the low byte, then green, then blue, as the expected r | g << 8 | b
// << 16 shows.
TEST(OklabToSrgb8, ClampsEachChannelAndRoundTripsBytes) {
  EXPECT_EQ(oklab_to_srgb8(1, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(oklab_to_srgb8(0, 0, 0), 0u);
  EXPECT_EQ(oklab_to_srgb8(2, 0, 0), 0xFFFFFFu);
  // Far outside the gamut: red saturates, the others clip to 0; no gamut mapping.
  const std::uint32_t vivid = oklab_to_srgb8(0.6, 0.5, 0.0);
  EXPECT_EQ(vivid & 0xFF, 0xFFu);
  EXPECT_EQ(vivid >> 8 & 0xFF, 0u);
  // The steps 3, 7 and 11 give 86 × 37 × 24 = 76368 colours, each of which must come back as
  // exactly the same bytes.
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 7)
      for (int b = 0; b < 256; b += 11) {
        const Oklab o = srgb8_to_oklab(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
        ASSERT_EQ(oklab_to_srgb8(o.L, o.a, o.b), std::uint32_t(r | g << 8 | b << 16)) << r << " " << g << " " << b;
      }
}

TEST(HdrToSrgb8, ExposureClampAndAlpha) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> data = {
      0.25f, 4.0f, -1.0f, 0.5f,  // pixel 0
      nan,   1.0f, 0.0f,  nan,   // pixel 1
      0.0f,  0.0f, 0.0f,         // a trailing partial pixel is ignored
  };
  const auto at_zero = hdr_to_srgb8(data, 0.0f);
  // Eleven floats make two whole pixels, hence 8 bytes; the reads below rely on that size.
  ASSERT_EQ(at_zero.size(), 8u);
  EXPECT_EQ(at_zero[0], 137);  // encode(0.25) * 255 = 136.96
  EXPECT_EQ(at_zero[1], 255);
  EXPECT_EQ(at_zero[2], 0);    // negative colour
  EXPECT_EQ(at_zero[3], 128);  // alpha 0.5, not exposed
  EXPECT_EQ(at_zero[4], 0);    // NaN colour
  EXPECT_EQ(at_zero[5], 255);
  EXPECT_EQ(at_zero[7], 0);  // NaN alpha
  // Exposure counts in powers of two: 1 doubles the colours and -2 quarters them. Alpha stays at
  // 0.5 × 255 = 127.5, rounded to 128, in all three views.
  const auto doubled = hdr_to_srgb8(data, 1.0f);
  EXPECT_EQ(doubled[0], 188);  // encode(0.5) * 255 = 187.52
  EXPECT_EQ(doubled[3], 128);
  const auto darker = hdr_to_srgb8(data, -2.0f);
  EXPECT_EQ(darker[1], 255);  // 4.0 at ev -2 is 1.0
  EXPECT_EQ(darker[3], 128);
}

}  // namespace
}  // namespace vantolin::core
