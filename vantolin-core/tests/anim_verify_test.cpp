// Sampling tracks and measuring an optimised clip against its reference, with the rotation
// errors checked against a JavaScript port bit for bit.
#include "vantolin-core/model/anim/verify.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "vantolin-core/model/anim/quat.h"
#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::rotation;
using testing::scale;
using testing::translation;
using testing::weights;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Stricter than ==, as 0.0 and -0.0 differ here, but looser for NaN: any NaN matches any other,
// whatever its bits.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]) && !(a[i] != a[i] && b[i] != b[i])) {
      return false;
    }
  }
  return true;
}

// The buffer starts at -7, a value no track in the fixed cases holds, so slots that sample_channel
// leaves alone can be told from written ones. `n` is the room given, which may be more or less
// than the track's components.
std::vector<double> sample(const AnimChannel& c, double t, bool rot = false, std::size_t n = 3) {
  std::vector<double> out(n, -7);
  sample_channel(c, t, rot, out);
  return out;
}

TEST(SampleChannel, HoldsStepsAndInterpolates) {
  // The components are t, 2t and 3t at each key, so the expected value at any time inside can be
  // read off: time 2 gives 2, 4, 6.
  const AnimChannel line = translation({0, 1, 3}, {0, 0, 0, 1, 2, 3, 3, 6, 9});
  AnimChannel step = line;
  step.interpolation = {Interpolation::Step{}};
  const AnimChannel repeated = weights({0, 1, 1, 2}, {0, 1, 5, 2});
  // Two keys but numbers for only the first, so interpolating has to reach for values that are not
  // there.
  const AnimChannel short_values = translation({0, 1}, {1, 1, 1});
  struct Case {
    const char* what;
    const AnimChannel* track;
    double time;
    std::vector<double> expected;
    std::size_t n = 3;
  };
  const Case cases[] = {
      {"before the first key", &line, -1, {0, 0, 0}},
      {"at the first key", &line, 0, {0, 0, 0}},
      {"inside the first segment", &line, 0.5, {0.5, 1, 1.5}},
      {"inside the second", &line, 2, {2, 4, 6}},
      {"at the last key", &line, 3, {3, 6, 9}},
      {"after it", &line, 9, {3, 6, 9}},
      {"a NaN time lands in segment 0", &line, kNaN, {kNaN, kNaN, kNaN}},
      {"step: the segment's first key", &step, 2, {1, 2, 3}},
      {"step at NaN", &step, kNaN, {0, 0, 0}},
      // Time 1 is at or after keys 1 and 2, so it falls in the segment from key 2 (u = 0).
      {"repeated key times", &repeated, 1, {5, -7, -7}},
      {"values past the end read as NaN", &short_values, 0.5, {kNaN, kNaN, kNaN}},
      {"a shorter buffer", &line, 0.5, {0.5}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same_bits(sample(*c.track, c.time, false, c.n), c.expected)) << c.what;
  }
  EXPECT_EQ(sample(translation({}, {}), 1), (std::vector<double>{-7, -7, -7})) << "no keys writes nothing";

  const AnimChannel turn = rotation({0, 2}, {0, 0, 0, 1, 0, 0, 1, 0});
  // Time 0.5 in a segment from 0 to 2 is u = 0.25. The comparison is exact, so sampling a rotation
  // must give the very result of quat_slerp.
  const Quat half = quat_slerp(turn.values, 0, turn.values, 4, 0.25);
  EXPECT_EQ(sample(turn, 0.5, true, 4), std::vector<double>(half.begin(), half.end()));
}

// Runs two samplers side by side on random tracks: one carries a cursor from call to call, the
// other starts afresh each time. The seed is fixed, so a failing round and sample can be
// reproduced.
TEST(SampleChannel, ACursorGivesWhatAFreshScanGives) {
  std::mt19937_64 rng(61);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> pick(0, 99);
  for (int round = 0; round < 40; ++round) {
    AnimChannel c = round % 2 ? rotation({}, {}) : translation({}, {});
    if (round % 5 == 0) c.interpolation = {Interpolation::Step{}};
    double t = 0;
    // From 2 to 101 keys, so there is at least one segment.
    const int keys = 2 + pick(rng);
    for (int k = 0; k < keys; ++k) {
      // Repeated key times, and now and then one that goes back.
      t += pick(rng) < 15 ? 0 : unit(rng);
      // Only the stored time goes back, by up to 2; `t` itself keeps rising, so the keys after it
      // carry on as before.
      c.times.push_back(round % 7 == 0 && pick(rng) < 10 ? t - 2 * unit(rng) : t);
      for (std::size_t i = 0; i < c.components; ++i) c.values.push_back(unit(rng) - 0.5);
    }
    // One cursor serves all 400 samples of a round, so whatever a NaN, a jump back or a repeated
    // key leaves in it is met by the samples that follow.
    SampleCursor cursor;
    double s = -1;
    for (int i = 0; i < 400; ++i) {
      // Out of 100: 5 NaN, 5 jumps, 15 repeats, 10 exact key times and 65 small steps forward, the
      // last being ordinary playback. `s == s` is false only for NaN, after which the time
      // restarts from 0.
      const int kind = pick(rng);
      if (kind < 5) s = kNaN;
      else if (kind < 10) s = unit(rng) * t;   // back to anywhere
      else if (kind < 25) s = s == s ? s : 0;  // the same time again
      else if (kind < 35) s = c.times[pick(rng) % keys];
      else s = (s == s ? s : 0) + unit(rng) * t / 50;
      const bool rot = c.path.is<TargetPath::Rotation>();
      // Both buffers start out alike, so the fourth slot, which a translation has no component
      // for, cannot cause a difference by itself.
      std::vector<double> with(4, 0), without(4, 0);
      sample_channel(c, s, rot, with, cursor);
      sample_channel(c, s, rot, without);
      ASSERT_TRUE(same_bits(with, without)) << "round " << round << " sample " << i << " at " << s;
    }
  }
}

// A rig with a single rest node, which is entered in node_by_name as well because the index there
// must point at its place in rest_nodes. Rotation and scale default to no change.
Rig rig_of(const std::string& name, std::vector<double> t, std::vector<double> r = {0, 0, 0, 1},
           std::vector<double> s = {1, 1, 1}) {
  Rig rig;
  rig.rest_nodes.push_back({name, std::move(t), std::move(r), std::move(s)});
  rig.node_by_name[name] = 0;
  return rig;
}

// The pointers reach into `references`, which outlives the call. `dead` is filled up with false to
// one flag per reference, so a test that leaves it out has no dead tracks.
ClipVerification verify(const std::vector<AnimChannel>& references, const std::vector<AnimChannel>& outputs,
                        const Rig* rig = nullptr, std::vector<bool> dead = {}) {
  std::vector<const AnimChannel*> refs;
  for (const AnimChannel& r : references) refs.push_back(&r);
  dead.resize(refs.size(), false);
  return verify_clip(refs, outputs, rig, dead);
}

TEST(VerifyClip, MeasuresEachReferenceTrackAtItsKeys) {
  // A curve cut to its ends: the dropped key lies 1 from the straight line.
  const AnimChannel curve = translation({0, 1, 2}, {0, 0, 0, 1, 1, 0, 2, 0, 0});
  // At time 1 this gives (1, 0, 0) where the curve has (1, 1, 0), hence the error of exactly 1.
  const AnimChannel ends = translation({0, 2}, {0, 0, 0, 2, 0, 0});
  ClipVerification v = verify({curve}, {ends});
  EXPECT_EQ(v.track_errors[0], 1.0);
  EXPECT_EQ(v.max_translation_error, 1.0);
  EXPECT_EQ(v.max_rotation_error, 0.0);

  // q against -q: the same rotation.
  v = verify({rotation({0, 1}, {0, 0, 0, 1, 1, 0, 0, 0})}, {rotation({0, 1}, {0, 0, 0, -1, -1, 0, 0, 0})});
  EXPECT_EQ(v.track_errors[0], 0.0);

  // Times outside the output's keys are compared with its ends.
  v = verify({translation({-1, 5}, {0, 0, 0, 4, 0, 0})}, {translation({0, 1}, {0, 0, 0, 1, 0, 0})});
  // The key at -1 meets the first output value and differs by 0; the key at 5 meets the last and
  // differs by 4 - 1 = 3.
  EXPECT_EQ(v.track_errors[0], 3.0);

  // A NaN error is passed over; no keys measure 0.
  v = verify({weights({0, 1, 2}, {0, kNaN, 2}), weights({}, {}, 1)}, {weights({0, 2}, {0, 2.5}), weights({0}, {0}, 1)});
  // The output is 2.5 at time 2 against the reference's 2. The NaN key between them neither counts
  // nor spoils the result.
  EXPECT_EQ(v.track_errors[0], 0.5);
  EXPECT_EQ(v.track_errors[1], 0.0);

  // Scale errors count per track but not in either maximum.
  v = verify({scale({0, 1}, {1, 1, 1, 3, 1, 1})}, {scale({0}, {1, 1, 1})});
  // A single output key holds at all times, so the second reference key is 3 - 1 = 2 away.
  EXPECT_EQ(v.track_errors[0], 2.0);
  EXPECT_EQ(v.max_translation_error, 0.0);
  EXPECT_EQ(v.max_rotation_error, 0.0);

  // Two outputs of one node and path: the last is the one measured.
  v = verify({weights({0}, {1})}, {weights({0}, {1}), weights({0}, {4})});
  // The last output gives 4 - 1 = 3; the first would have given 0.
  EXPECT_EQ(v.track_errors[0], 3.0);
}

// With no output for a dead track, its keys are held against the rest values of the node in the
// rig. Where there is nothing to compare with, the error stays empty instead of 0.
TEST(VerifyClip, DeadTracksMeetTheRestPoseAndOthersGoUnmeasured) {
  const Rig rig = rig_of("bone_0", {0, 1, 0});
  ClipVerification v = verify({translation({0, 1}, {0, 1, 0, 0, 1, 0})}, {}, &rig, {true});
  EXPECT_EQ(v.track_errors[0], 0.0);
  v = verify({translation({0, 1}, {0, 1, 0, 0, 1.5, 0})}, {}, &rig, {true});
  // The second key's y is 1.5 against a rest value of 1. A dead track's error also counts towards
  // the clip's maximum.
  EXPECT_EQ(v.track_errors[0], 0.5);
  EXPECT_EQ(v.max_translation_error, 0.5);

  // A cubic key is three triples: in-tangent, value, out-tangent. The value here equals both the
  // rest pose and the output below, so the track stays unmeasured because of its kind, not for
  // want of a match.
  AnimChannel cubic = translation({0}, {9, 9, 9, 0, 1, 0, 9, 9, 9}, 2);
  cubic.interpolation = {Interpolation::CubicSpline{}};
  const AnimChannel rest_named_elsewhere = translation({0}, {5, 5, 5}, 1);
  v = verify({translation({0}, {5, 5, 5}),  // dropped, not dead
              cubic,                        // holds tangents
              weights({0}, {1}),            // dead weights have no rest value
              rest_named_elsewhere},        // dead, but the rig lacks bone_1
             {translation({0}, {0, 1, 0}, 2)}, &rig, {false, true, true, true});
  // An empty error means not measured, which a caller must keep apart from a measured 0.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(v.track_errors[i].has_value()) << i;
  EXPECT_EQ(v.max_translation_error, 0.0);
}

// The rotation error of a reference track against an output track as a JavaScript
// implementation writes it. Input per pair: reference keys, output keys, step (0/1), then
// the reference's times and values and the output's; output: one error per pair.
const char* kVerifyPort = R"(
const fs = require('fs');
const [input, output] = process.argv.slice(2);
const raw = fs.readFileSync(input);
const f = new Float64Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
const dot = (a, b) => ((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3];
const len = (q) => Math.hypot(q[0], q[1], q[2], q[3]);
function normalize(q) { const n = len(q); if (n !== 0 && !Number.isNaN(n)) return q.map(x => x / n); return q; }
function angle(a, b) {
  let na = len(a), nb = len(b);
  if (na === 0 || Number.isNaN(na)) na = 1;
  if (nb === 0 || Number.isNaN(nb)) nb = 1;
  const c = Math.min(Math.abs(dot(a, b)) / (na * nb), 1);
  return ((Math.acos(c) + Math.acos(c)) * 180) / 3.141592653589793;
}
function slerp(a, b, t) {
  let d = dot(a, b);
  if (d < 0) { b = b.map(x => -x); d = -d; }
  let wa, wb;
  if (d > 0.9995) { wa = 1 - t; wb = t; }
  else { const th = Math.acos(Math.min(d, 1)), s = Math.sin(th); wa = Math.sin((1 - t) * th) / s; wb = Math.sin(t * th) / s; }
  return normalize([0, 1, 2, 3].map(i => a[i] * wa + b[i] * wb));
}
const key = (v, k) => [0, 1, 2, 3].map(i => v[4 * k + i]);
function sample(t, v, step, time) {
  const n = t.length;
  if (time <= t[0]) return key(v, 0);
  if (time >= t[n - 1]) return key(v, n - 1);
  let j = 0;
  while (j < n - 2 && time >= t[j + 1]) j++;
  if (step) return key(v, j);
  const u = t[j + 1] === t[j] ? 0 : (time - t[j]) / (t[j + 1] - t[j]);
  return slerp(key(v, j), key(v, j + 1), u);
}
const out = [];
let p = 0;
while (p < f.length) {
  const nr = f[p], no = f[p + 1], step = f[p + 2] === 1;
  p += 3;
  const rt = Array.from(f.subarray(p, p + nr)); p += nr;
  const rv = Array.from(f.subarray(p, p + 4 * nr)); p += 4 * nr;
  const ot = Array.from(f.subarray(p, p + no)); p += no;
  const ov = Array.from(f.subarray(p, p + 4 * no)); p += 4 * no;
  let worst = 0;
  for (let k = 0; k < nr; k++) {
    const e = angle(normalize(key(rv, k)), normalize(sample(ot, ov, step, rt[k])));
    if (e > worst) worst = e;
  }
  out.push(worst);
}
fs.writeFileSync(output, Buffer.from(new Float64Array(out).buffer));
)";

// Builds 400 random pairs, has the port measure them all in one run, then measures each here.
// Since there is no tolerance, reordering a sum or swapping a maths function in the C++ can fail
// this test even where the result is just as accurate. The port keeps an error only if it is
// greater than the worst so far, so NaN drops out there too.
TEST(VerifyClip, RotationErrorsAreAJavaScriptPortsToTheLastBit) {
  std::mt19937_64 rng(62);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> pick(0, 99);
  std::vector<std::pair<AnimChannel, AnimChannel>> pairs;
  for (int i = 0; i < 400; ++i) {
    AnimChannel ref = rotation({}, {});
    // Up to 101 keys, but up to 992 in every ninth pair.
    const int keys = 2 + pick(rng) * (i % 9 == 0 ? 10 : 1);
    double t = 0, phase = unit(rng) * 3;
    for (int k = 0; k < keys; ++k) {
      ref.times.push_back(t);
      // About one gap in ten is zero, giving repeated key times; the others run from 0.005 to 0.5.
      t += pick(rng) < 10 ? 0 : (pick(rng) + 1) / 200.0;
      // These are not unit quaternions, and every eleventh pair is three times longer still, so
      // the normalising on both sides matters to the result.
      for (int c = 0; c < 4; ++c) ref.values.push_back(std::sin(phase + 0.02 * k * (c + 1)) * (i % 11 == 0 ? 3 : 1));
    }
    // Element 4 is the x of key 1, which exists because there are at least two keys. The copy
    // below takes the NaN along if that key is kept.
    if (i % 37 == 0) ref.values[4] = kNaN;
    // The output: some of the keys, some of them negated or nudged, sometimes as steps.
    AnimChannel out = ref;
    out.times.clear();
    out.values.clear();
    for (int k = 0; k < keys; ++k) {
      // The first and last keys are always kept, so the output has at least two; about 70 in 100
      // of the rest are dropped.
      if (k != 0 && k != keys - 1 && pick(rng) < 70) continue;
      // In every thirteenth pair some keys move 0.3 later, which can put the output's times out of
      // order.
      out.times.push_back(i % 13 == 0 && pick(rng) < 20 ? ref.times[k] + 0.3 : ref.times[k]);
      // A negated quaternion is the same rotation, so neighbours of opposite sign make the slerp
      // flip one of them to go the short way.
      const double sign = pick(rng) < 20 ? -1 : 1;
      for (int c = 0; c < 4; ++c) out.values.push_back(sign * (ref.values[4 * k + c] + 1e-3 * unit(rng)));
    }
    if (i % 5 == 0) out.interpolation = {Interpolation::Step{}};
    pairs.emplace_back(std::move(ref), std::move(out));
  }
  std::vector<double> input;
  for (const auto& [ref, out] : pairs) {
    // The order must be the one the port reads: two counts and the step flag, then times and
    // values of the reference, then of the output. With 3 and 2 keys that is 3 + 3 + 12 + 2 + 8 =
    // 28 doubles.
    input.insert(input.end(), {double(ref.times.size()), double(out.times.size()),
                               std::holds_alternative<Interpolation::Step>(out.interpolation.kind) ? 1.0 : 0.0});
    for (const AnimChannel* c : {&ref, &out}) {
      input.insert(input.end(), c->times.begin(), c->times.end());
      input.insert(input.end(), c->values.begin(), c->values.end());
    }
  }
  const std::vector<double> theirs = testing::run_on_doubles("node", "anim_verify_port.js", kVerifyPort, input);
  // Stops here on a missing or extra result, since the loop below indexes both lists together.
  ASSERT_EQ(theirs.size(), pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Each pair is verified alone, so its error is the first entry and no other output can be
    // matched to it.
    const ClipVerification v = verify({pairs[i].first}, {pairs[i].second});
    ASSERT_TRUE(v.track_errors[0].has_value());
    EXPECT_TRUE(same_bits({*v.track_errors[0]}, {theirs[i]}))
        << "pair " << i << ": " << *v.track_errors[0] << " against " << theirs[i];
  }
}

}  // namespace
}  // namespace vantolin::core
