// Quaternion helpers, Math.hypot and matrix decomposition against node and scipy, bit for bit.
#include "vantolin-core/model/anim/quat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "vantolin-core/tests/anim_fixture.h"
#include "vantolin-core/tests/interop_tools.h"

namespace vantolin::core {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares bits, so 0.0 and -0.0 differ, which == would let through. Two NaNs count as equal
// whatever their payload, since == would reject them.
bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// %a prints the exact binary value, so two results that differ in the last bit also differ in the
// message.
std::string hex(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// Per case: a (4), b (4), t, the matrix (16).
constexpr std::size_t kInputs = 25;
// Per case: hypot of a's first three, hypot of a, dot, normalised a (4), angle, slerp (4),
// decomposed translation (3), rotation (4), scale (3).
constexpr std::size_t kOutputs = 22;

// The formulas as a JavaScript implementation writes them, over Math.
const char* kNodePort = R"(
const fs = require('fs');
const [input, output] = process.argv.slice(2);
const raw = fs.readFileSync(input);
const f = new Float64Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
const n = f.length / 25;
const out = new Float64Array(n * 22);
const dot = (a, b) => ((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3];
function normalize(q) {
  const len = Math.hypot(q[0], q[1], q[2], q[3]);
  if (len !== 0 && !Number.isNaN(len)) for (let i = 0; i < 4; i++) q[i] /= len;
  return q;
}
function angle(a, b) {
  let na = Math.hypot(a[0], a[1], a[2], a[3]), nb = Math.hypot(b[0], b[1], b[2], b[3]);
  if (na === 0 || Number.isNaN(na)) na = 1;
  if (nb === 0 || Number.isNaN(nb)) nb = 1;
  const c = Math.min(Math.abs(dot(a, b)) / (na * nb), 1);
  return ((Math.acos(c) + Math.acos(c)) * 180) / 3.141592653589793;
}
function slerp(a, b, t) {
  b = b.slice();
  let d = dot(a, b);
  if (d < 0) { for (let i = 0; i < 4; i++) b[i] = -b[i]; d = -d; }
  let wa, wb;
  if (d > 0.9995) { wa = 1 - t; wb = t; }
  else {
    const th = Math.acos(Math.min(d, 1)), s = Math.sin(th);
    wa = Math.sin((1 - t) * th) / s; wb = Math.sin(t * th) / s;
  }
  return normalize([0, 1, 2, 3].map(i => a[i] * wa + b[i] * wb));
}
function decompose(m) {
  let sx = Math.hypot(m[0], m[1], m[2]);
  const sy = Math.hypot(m[4], m[5], m[6]), sz = Math.hypot(m[8], m[9], m[10]);
  const det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) + m[8] * (m[1] * m[6] - m[2] * m[5]);
  if (det < 0) sx = -sx;
  const r00 = m[0] / sx, r10 = m[1] / sx, r20 = m[2] / sx;
  const r01 = m[4] / sy, r11 = m[5] / sy, r21 = m[6] / sy;
  const r02 = m[8] / sz, r12 = m[9] / sz, r22 = m[10] / sz;
  const tr = r00 + r11 + r22;
  let x, y, z, w, S;
  if (tr > 0) { S = Math.sqrt(tr + 1) * 2; w = S / 4; x = (r21 - r12) / S; y = (r02 - r20) / S; z = (r10 - r01) / S; }
  else if (r00 > r11 && r00 > r22) { S = Math.sqrt(1 + r00 - r11 - r22) * 2; x = S / 4; y = (r01 + r10) / S; z = (r02 + r20) / S; w = (r21 - r12) / S; }
  else if (r11 > r22) { S = Math.sqrt(1 + r11 - r00 - r22) * 2; y = S / 4; x = (r01 + r10) / S; z = (r12 + r21) / S; w = (r02 - r20) / S; }
  else { S = Math.sqrt(1 + r22 - r00 - r11) * 2; z = S / 4; x = (r02 + r20) / S; y = (r12 + r21) / S; w = (r10 - r01) / S; }
  return [m[12], m[13], m[14], x, y, z, w, sx, sy, sz];
}
for (let k = 0; k < n; k++) {
  const base = k * 25;
  const a = Array.from(f.subarray(base, base + 4)), b = Array.from(f.subarray(base + 4, base + 8));
  const t = f[base + 8], m = Array.from(f.subarray(base + 9, base + 25));
  const r = [Math.hypot(a[0], a[1], a[2]), Math.hypot(a[0], a[1], a[2], a[3]), dot(a, b), ...normalize(a.slice()),
             angle(a, b), ...slerp(a, b, t), ...decompose(m)];
  out.set(r, k * 22);
}
fs.writeFileSync(output, Buffer.from(out.buffer));
)";

// Appends 8 + 1 + 16 = 25 doubles per case, in the order that both the node script and ours() read
// by offset. A change to this layout has to be made in all three places and in kInputs. The seed
// is fixed, so a failing case number can be reproduced with the same standard library.
std::vector<double> random_cases(std::size_t n) {
  std::mt19937_64 rng(59);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> pick(0, 99);
  // Signed zeros, NaN and the infinities test the special paths. 1e-310 is subnormal, and the
  // squares of 1e300 and 3e-200 overflow and underflow, so a plain square root of summed squares
  // would give infinity or 0 where hypot does not.
  const double specials[] = {0.0, -0.0, kNaN, kInf, -kInf, 1e-310, -1e300, 1e300, 1, -1, 0.5, 3e-200};
  std::uniform_int_distribution<std::size_t> special(0, std::size(specials) - 1);
  std::vector<double> in;
  in.reserve(n * kInputs);
  for (std::size_t k = 0; k < n; ++k) {
    // Out of 100 values, 0 to 9 give components up to 1e6, 10 to 39 a pair of close quaternions,
    // and the rest two unrelated ones with components within 1.
    const int kind = pick(rng);
    double q[8];
    for (double& v : q) v = unit(rng) * (kind < 10 ? 1e6 : 1);
    if (kind >= 10 && kind < 40) {
      // Nearly the same rotation, or its negation: the linear branch and the sign flip.
      const double eps = std::ldexp(1.0, -static_cast<int>(pick(rng) % 40));
      const double sign = pick(rng) % 2 ? -1 : 1;
      // eps runs from 1 down to 2^-39, so the pairs range from loosely related to almost equal.
      // They are not normalised, so slerp also meets dot products above 1.
      for (int i = 0; i < 4; ++i) q[4 + i] = sign * (q[i] + eps * unit(rng));
    }
    for (double& v : q) {
      // About 3 in 100 components become a special value, few enough that most cases still
      // exercise the ordinary arithmetic.
      if (pick(rng) < 3) v = specials[special(rng)];
    }
    in.insert(in.end(), q, q + 8);
    // Nine in ten blend factors lie between 0 and 1; the others reach from -3 to 3 and make slerp
    // extrapolate.
    in.push_back(pick(rng) < 90 ? (unit(rng) + 1) / 2 : unit(rng) * 3);
    for (int i = 0; i < 16; ++i) {
      // The matrix is column-major, so elements 12 to 14 are the translation and get the wider
      // range. The rest is arbitrary, which brings in shear and, with a negative determinant,
      // mirrored axes.
      double v = unit(rng) * (i >= 12 ? 100 : 2);
      if (pick(rng) < 1) v = specials[special(rng)];
      in.push_back(v);
    }
  }
  return in;
}

// Takes one case of 25 doubles: a at 0, b at 4, t at 8 and the matrix at 9. The results must come
// in the order the script writes them: 3 + 4 + 1 + 4 + 3 + 4 + 3 = 22 values, which is kOutputs.
std::vector<double> ours(const double* c) {
  std::span<const double> a(c, 4), b(c + 4, 4), m(c + 9, 16);
  std::vector<double> r{js_hypot(a.first(3)), js_hypot(a), quat_dot(a, 0, b, 0)};
  // quat_normalize works in place, so it gets a copy and the input stays intact for the angle and
  // slerp below.
  Quat normalised{a[0], a[1], a[2], a[3]};
  quat_normalize(normalised, 0);
  r.insert(r.end(), normalised.begin(), normalised.end());
  r.push_back(quat_angle_deg(a, 0, b, 0));
  const Quat s = quat_slerp(a, 0, b, 0, c[8]);
  r.insert(r.end(), s.begin(), s.end());
  const Trs trs = decompose_matrix(m);
  r.insert(r.end(), trs.translation.begin(), trs.translation.end());
  r.insert(r.end(), trs.rotation.begin(), trs.rotation.end());
  r.insert(r.end(), trs.scale.begin(), trs.scale.end());
  return r;
}

TEST(AnimQuat, EqualsANodePortOfTheFormulasOnRandomInputs) {
  constexpr std::size_t kCases = 100000;
  const std::vector<double> in = random_cases(kCases);
  // All cases go through a single node run, since starting a process for each of 100000 cases
  // would be far too slow.
  const std::vector<double> expected = testing::run_on_doubles("node", "anim_quat_port.js", kNodePort, in);
  // Must stop the test on a mismatch, because the loop below indexes expected without a further
  // check.
  ASSERT_EQ(expected.size(), kCases * kOutputs);
  const char* names[kOutputs] = {"hypot3", "hypot4", "dot", "nx", "ny", "nz", "nw", "angle", "sx",  "sy",  "sz",
                                 "sw",     "tx",     "ty",  "tz", "rx", "ry", "rz", "rw",    "scx", "scy", "scz"};
  int wrong = 0;
  // The limit is checked between cases, so the case that reaches ten failures is still reported in
  // full.
  for (std::size_t k = 0; k < kCases && wrong < 10; ++k) {
    const std::vector<double> got = ours(&in[k * kInputs]);
    for (std::size_t i = 0; i < kOutputs; ++i) {
      // The match is bit for bit, so the order of additions and multiplications in the helpers
      // matters: regrouping a sum that is equal on paper can change the last bit and fail here.
      if (same(got[i], expected[k * kOutputs + i])) continue;
      ADD_FAILURE() << "case " << k << " " << names[i] << ": " << hex(got[i]) << ", node "
                    << hex(expected[k * kOutputs + i]);
      ++wrong;
    }
  }
}

TEST(AnimQuat, HypotEqualsNodesMathHypot) {
  // Node's own Math.hypot over 2 to 5 arguments, beside the port's 3 and 4 above.
  const char* script = R"(
const fs = require('fs');
const [input, output] = process.argv.slice(2);
const raw = fs.readFileSync(input);
const f = new Float64Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
const out = [];
for (let i = 0; i + 5 <= f.length; i += 5) for (let k = 2; k <= 5; k++) out.push(Math.hypot(...f.subarray(i, i + k)));
fs.writeFileSync(output, Buffer.from(new Float64Array(out).buffer));
)";
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  // The low end reaches into the subnormals, while the high end leaves room: five values below
  // 2^1020 have a hypot below 2^1022, so none of these random groups overflows.
  std::uniform_int_distribution<int> exponent(-1070, 1020);
  std::vector<double> in;
  // The values are read in groups of five, so the count has to be a multiple of 5. Every third
  // value uses the full exponent range and the others an eighth of it, about 2^-133 to 2^127,
  // which mixes both kinds in each group.
  for (int i = 0; i < 100000; ++i) {
    // Magnitudes far apart make the scaling and the compensation matter.
    in.push_back(std::ldexp(unit(rng), i % 3 == 0 ? exponent(rng) : exponent(rng) / 8));
  }
  // Three more groups of five: NaN beside infinity, zeros of both signs, and NaN beside ordinary
  // numbers.
  in.insert(in.end(), {kNaN, kInf, 0, 0, 0, 0, -0.0, 0, 0, 0, kNaN, 1, 2, 3, 4});
  const std::vector<double> expected = testing::run_on_doubles("node", "anim_hypot.js", script, in);
  ASSERT_EQ(expected.size(), in.size() / 5 * 4);
  int wrong = 0;
  for (std::size_t i = 0; i + 5 <= in.size() && wrong < 10; i += 5) {
    for (std::size_t k = 2; k <= 5; ++k) {
      const double got = js_hypot(std::span<const double>(&in[i], k));
      // The script writes four results per group, for k = 2 to 5. With i = 10 and k = 3 the index
      // is 10 / 5 * 4 + 1 = 9.
      const double want = expected[i / 5 * 4 + (k - 2)];
      if (!same(got, want)) {
        ADD_FAILURE() << "hypot of " << k << " at " << i << ": " << hex(got) << ", node " << hex(want);
        ++wrong;
      }
    }
  }
}

TEST(AnimQuat, EdgeCases) {
  // Infinity wins over NaN, as in JavaScript's Math.hypot; only without an infinity does a NaN
  // come through.
  EXPECT_EQ(js_hypot({kNaN, kInf}), kInf);
  EXPECT_EQ(js_hypot({0, 0, 0}), 0);
  EXPECT_TRUE(std::isnan(js_hypot({kNaN, 1})));

  const Quat identity{0, 0, 0, 1};
  const double h = std::sqrt(0.5);
  const Quat q{0.1, -0.7, 0.3, 0.2};
  const Quat minus_q{-0.1, 0.7, -0.3, -0.2};
  // q and -q are the same rotation, so the angle has to come from the absolute value of the dot
  // product.
  EXPECT_EQ(quat_angle_deg(q, 0, minus_q, 0), 0);
  // A quarter turn has cos 45° = sqrt(0.5) as its w, and the helper doubles the half angle to 90.
  for (const Quat& turn : {Quat{h, 0, 0, h}, Quat{0, h, 0, h}, Quat{0, 0, -h, h}}) {
    EXPECT_NEAR(quat_angle_deg(identity, 0, turn, 0), 90, 1e-12);
  }
  // A zero length counts as 1, so no 0 / 0 makes a NaN.
  EXPECT_EQ(quat_angle_deg(Quat{0, 0, 0, 0}, 0, identity, 0), 180);
  // Lengths are divided out: the dot product 2 * 0.5 = 1 over 2 * 0.5 gives a cosine of 1.
  EXPECT_EQ(quat_angle_deg(Quat{0, 0, 0, 2}, 0, Quat{0, 0, 0, 0.5}, 0), 0);

  // Slerp ends: a normalised, then b or -b normalised.
  const Quat a{0, 0, 0, 2};
  // The dot product with a is 2 * -0.6 = -1.2. Being negative, it makes slerp go to -b, so the end
  // point is (0, 0.8, 0, 0.6).
  const Quat b{0, -0.8, 0, -0.6};
  EXPECT_EQ(quat_slerp(a, 0, b, 0, 0), (Quat{0, 0, 0, 1}));
  const Quat end = quat_slerp(a, 0, b, 0, 1);
  EXPECT_NEAR(end[1], 0.8, 1e-15);
  EXPECT_NEAR(end[3], 0.6, 1e-15);
  // Above a cosine of 0.9995 the blend is linear before normalising.
  const Quat c{0, 0.01, 0, 1};
  const Quat mid = quat_slerp(identity, 0, c, 0, 0.5);
  // Half of (0, 0, 0, 1) plus half of (0, 0.01, 0, 1) is (0, 0.005, 0, 1). Normalising it with the
  // same helper allows an exact comparison.
  Quat linear{0, 0.005, 0, 1};
  quat_normalize(linear, 0);
  EXPECT_EQ(mid, linear);

  // Helpers address a quaternion inside a longer track.
  std::vector<double> track{9, 9, 0, 0, 0, 3, 9};
  quat_normalize(track, 2);
  // Offset 2 selects (0, 0, 0, 3), of length 3; the 9s on either side have to stay untouched.
  EXPECT_EQ(track, (std::vector<double>{9, 9, 0, 0, 0, 1, 9}));
  EXPECT_EQ(quat_dot(track, 2, identity, 0), 1);
}

TEST(AnimQuat, DecomposeMatrixEdgeCases) {
  // An empty matrix gives NaN in all ten values, so it cannot be mistaken for an identity
  // transform.
  const Trs empty = decompose_matrix({});
  for (double v : empty.translation) EXPECT_TRUE(std::isnan(v));
  for (double v : empty.rotation) EXPECT_TRUE(std::isnan(v));
  for (double v : empty.scale) EXPECT_TRUE(std::isnan(v));
  // A mirror in x: negative x scale and the rotation of what is left (a half turn about z).
  const double mirror[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  // The determinant is -1, so x scale becomes -1 and the first column (-1, 0, 0). What remains is
  // the diagonal (-1, -1, 1), whose trace of -1 rules out the branch that divides by w.
  const Trs m = decompose_matrix(mirror);
  EXPECT_EQ(m.scale, (std::array<double, 3>{-1, 1, 1}));
  EXPECT_EQ(m.translation, (std::array<double, 3>{5, 6, 7}));
  // A half turn about z may come out as z = 1 or z = -1, so only the size is checked.
  EXPECT_NEAR(std::fabs(m.rotation[2]), 1, 1e-15);
  EXPECT_NEAR(m.rotation[3], 0, 1e-15);
}

TEST(AnimQuat, ScipyComposedMatricesDecomposeToTheirTrs) {
  // scipy builds T * R * S from random rotations and scales (some mirrored in x); the file
  // holds per case the matrix (16, column-major), then t (3), q (4, x y z w), s (3).
  const char* script = R"(
import sys
import numpy as np
from scipy.spatial.transform import Rotation
rng = np.random.default_rng(59)
out = []
for k in range(2000):
    q = Rotation.random(random_state=rng).as_quat()
    s = rng.uniform(0.05, 20, 3)
    if k % 5 == 0:
        s[0] = -s[0]
    t = rng.uniform(-100, 100, 3)
    m = np.eye(4)
    m[:3, :3] = Rotation.from_quat(q).as_matrix() @ np.diag(s)
    m[:3, 3] = t
    out.extend(m.T.reshape(16))
    out.extend(t); out.extend(q); out.extend(s)
np.array(out, dtype='<f8').tofile(sys.argv[2])
)";
  // The script needs no input and only writes its output path. Each case holds 16 + 3 + 4 + 3 = 26
  // doubles.
  const std::vector<double> cases = testing::run_on_doubles(testing::kPython, "anim_trs.py", script, {});
  ASSERT_EQ(cases.size(), 2000u * 26);
  for (std::size_t k = 0; k < 2000; ++k) {
    const double* c = &cases[k * 26];
    const Trs trs = decompose_matrix(std::span<const double>(c, 16));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(trs.translation[i], c[16 + i], 1e-12) << k;
      // The sign of the scale can be compared only because the script mirrors in x, the axis to
      // which decompose_matrix gives the minus sign. A mirror in y or z would come back as a
      // negative x scale with another rotation.
      EXPECT_NEAR(trs.scale[i], c[23 + i], 1e-12) << k;
    }
    // q and -q are one rotation.
    const double sign = quat_dot(trs.rotation, 0, std::span<const double>(c + 19, 4), 0) < 0 ? -1 : 1;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sign * trs.rotation[i], c[19 + i], 1e-12) << k;
  }
}

}  // namespace
}  // namespace vantolin::core
