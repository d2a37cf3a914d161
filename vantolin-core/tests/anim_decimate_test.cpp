// Key reduction passes: statuses, the clip-wide steps, quantisation, and the key reduction
// against a JavaScript port of it, index for index.
#include "vantolin-core/model/anim/decimate.h"

#include <gtest/gtest.h>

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

// Drives the key reduction passes with small hand-built tracks and checks three things: the status
// given to a track, the keys that survive, and their values. Channels from the fixture builders go
// through `passes_of` into `run_track_passes`, whose result has a status and a dead flag per input
// track but an output entry only for a track that stays, so the output indices shift when a track
// is dropped. Later tests call the collapse, rotation rounding and step reduction directly. The
// last one feeds the same random tracks to `reduce_keys` and to a script run by node, and wants
// identical indices.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the nodes by value so that they can be moved into the rig. With a repeated name the later
// node would win the lookup while both stay in the list.
Rig rig_with(std::vector<RestNode> nodes, double size = 1) {
  Rig rig;
  for (RestNode& n : nodes) {
    // The size before the push is the index the node is about to get, so this line has to come
    // before `push_back`, which also moves the name away.
    rig.node_by_name[n.name] = rig.rest_nodes.size();
    rig.rest_nodes.push_back(std::move(n));
  }
  rig.size = size;
  return rig;
}

// Turns on the four removal passes and leaves the tolerances and rotation rounding at their
// defaults; a test that needs another mix changes the returned copy.
AnimationOptimizeSettings reducing() {
  AnimationOptimizeSettings s;
  s.decimate = s.collapse_constant = s.drop_dead_tracks = s.drop_unassigned_bones = true;
  return s;
}

// The passes take pointers, so these point into the caller's vector, which must outlive the call
// and not grow during it. With the default duration of 0 there is no clip end beyond the keys to
// restore.
TrackPasses passes_of(const std::vector<AnimChannel>& channels, const Rig* rig, const AnimationOptimizeSettings& s,
                      double duration = 0) {
  std::vector<const AnimChannel*> kept;
  for (const AnimChannel& c : channels) kept.push_back(&c);
  return run_track_passes(kept, rig, s, duration);
}

// Quaternions are x, y, z, w and hold the half angle, hence 360 and not 180: 90 degrees gives h =
// pi/4 and about (0, 0, 0.7071, 0.7071).
Quat turn_z(double degrees) {
  const double h = degrees * M_PI / 360;
  return {0, 0, std::sin(h), std::cos(h)};
}

// Runs a table of single tracks, each next to the same moving companion track, and checks status,
// dead flag and surviving times. The cases come in near pairs that differ in one input, such as
// the rig, a setting or a value just across a threshold, so a failure points at the rule involved.
TEST(TrackPasses, StatusOfEachKindOfTrack) {
  // bone_9 carries the second track of every case.
  const RestNode other{"bone_9", {}, {}, {}};
  // The rest w is 5e-5 away from the 1 in the dead rotation case: inside the 1e-4 allowed, yet not
  // equal, so an exact comparison would fail that case. The rest translation (0, 1, 0) serves the
  // two translation cases the same way, one equal to it and one 0.001 off.
  const Rig rig = rig_with({{"bone_0", {0, 1, 0}, {0, 0, 0, 1.00005}, {1, 1, 1}}, other});
  // A translation's tolerance is a share of the rig's size, so a size of 0 or NaN gives nothing to
  // measure against. Both rigs must leave as `Undecimated` the same straight line that the sized
  // rig cuts to its two ends.
  const Rig unsized = rig_with({{"bone_0", {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}, other}, 0);
  const Rig nan_sized = rig_with({{"bone_0", {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}, other}, kNaN);
  const Quat a = turn_z(0), b = turn_z(90);
  // Half way from 0 to 90 degrees, a 45 degree turn. A key placed exactly on the arc has an error
  // near zero and can be dropped, where a componentwise blend without normalising would miss it.
  const Quat mid = quat_slerp(a, 0, b, 0, 0.5);
  AnimationOptimizeSettings keep_constant = reducing();
  keep_constant.collapse_constant = false;
  AnimationOptimizeSettings no_decimate = reducing();
  no_decimate.decimate = false;
  // Keys 0, 2 and 4 start a new value and 1 and 3 repeat the one before. Under step interpolation
  // a repeat adds nothing, so this is decided without a tolerance.
  AnimChannel stepped = weights({0, 1, 2, 3, 4}, {0, 0, 1, 1, 0});
  stepped.interpolation = {Interpolation::Step{}};
  // A cubic key stores an in-tangent, a value and an out-tangent, so two keys of three components
  // need 2 * 3 * 3 = 18 numbers.
  AnimChannel cubic = translation({0, 1}, std::vector<double>(18, 0.5));
  cubic.interpolation = {Interpolation::CubicSpline{}};
  // Node 3 makes the name bone_3, which is not in the rig, and the track moves, so it can't be
  // taken for a constant one.
  AnimChannel stranger = translation({0, 1}, {0, 0, 0, 1, 1, 1}, 3);

  struct Case {
    const char* what;
    AnimChannel channel;
    const Rig* rig;
    AnimationOptimizeSettings settings;
    TrackStatus status;
    std::vector<double> times_after;  // empty: no output
  };
  const Case cases[] = {
      {"a straight line loses its middle key",
       weights({0, 1, 2}, {0, 1, 2}),
       nullptr,
       reducing(),
       TrackStatus::Decimated,
       {0, 2}},
      {"a bend keeps every key", weights({0, 1, 2}, {0, 1, 0}), nullptr, reducing(), TrackStatus::Kept, {0, 1, 2}},
      {"a rotation on the slerp loses its middle key",
       rotation({0, 1, 2}, {a[0], a[1], a[2], a[3], mid[0], mid[1], mid[2], mid[3], b[0], b[1], b[2], b[3]}),
       nullptr,
       reducing(),
       TrackStatus::Decimated,
       {0, 2}},
      // Equal end times give u = 0: key 1 is measured against key 0 (5 away), not NaN.
      {"equal times estimate from the first key",
       weights({0, 0, 0}, {0, 5, 0}),
       nullptr,
       reducing(),
       TrackStatus::Kept,
       {0, 0, 0}},
      {"repeats of a step track", stepped, nullptr, reducing(), TrackStatus::Deduped, {0, 2, 4}},
      {"one key, collapsing", translation({0.5}, {1, 2, 3}), nullptr, reducing(), TrackStatus::Collapsed, {0.5}},
      {"one key, not collapsing", translation({0.5}, {1, 2, 3}), nullptr, keep_constant, TrackStatus::Kept, {0.5}},
      {"1e-6 apart is constant", weights({0, 1}, {0, 1e-6}), nullptr, reducing(), TrackStatus::Collapsed, {0}},
      {"2e-6 apart varies", weights({0, 1}, {0, 2e-6}), nullptr, reducing(), TrackStatus::Kept, {0, 1}},
      {"the rest rotation within 1e-4 is dead",
       rotation({0, 1}, {0, 0, 0, 1, 0, 0, 0, 1}),
       &rig,
       reducing(),
       TrackStatus::Dead,
       {}},
      {"the rest translation", translation({0, 1}, {0, 1, 0, 0, 1, 0}), &rig, reducing(), TrackStatus::Dead, {}},
      {"off the rest translation",
       translation({0, 1}, {0, 1.001, 0, 0, 1.001, 0}),
       &rig,
       reducing(),
       TrackStatus::Collapsed,
       {0}},
      {"weights are never dead", weights({0, 1}, {0, 0}), &rig, reducing(), TrackStatus::Collapsed, {0}},
      {"dead only with a rig",
       rotation({0, 1}, {0, 0, 0, 1, 0, 0, 0, 1}),
       nullptr,
       reducing(),
       TrackStatus::Collapsed,
       {0}},
      {"a moving translation without a rig",
       translation({0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2}),
       nullptr,
       reducing(),
       TrackStatus::Undecimated,
       {0, 1, 2}},
      {"a rig of size 0",
       translation({0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2}),
       &unsized,
       reducing(),
       TrackStatus::Undecimated,
       {0, 1, 2}},
      {"a rig of size NaN",
       translation({0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2}),
       &nan_sized,
       reducing(),
       TrackStatus::Undecimated,
       {0, 1, 2}},
      {"a sized rig reduces translations",
       translation({0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2}),
       &rig,
       reducing(),
       TrackStatus::Decimated,
       {0, 2}},
      {"decimate off keeps a moving track",
       weights({0, 1, 2}, {0, 1, 2}),
       nullptr,
       no_decimate,
       TrackStatus::Kept,
       {0, 1, 2}},
      {"a node the rig lacks", stranger, &rig, reducing(), TrackStatus::Unassigned, {}},
      {"cubic splines are left alone", cubic, &rig, reducing(), TrackStatus::Cubic, {0, 1}},
  };
  for (const Case& c : cases) {
    // A second, moving track keeps keep-one and the duration restore out of the way.
    const std::vector<AnimChannel> channels{c.channel, weights({0, 1, 2}, {0, 3, 0}, 9)};
    // Index 0 is the case's track and index 1 the companion, in the status list as in the output
    // while both remain.
    const TrackPasses p = passes_of(channels, c.rig, c.settings);
    ASSERT_EQ(p.status.size(), 2u);
    EXPECT_EQ(p.status[0], c.status) << c.what;
    EXPECT_EQ(p.dead[0], c.status == TrackStatus::Dead) << c.what;
    const bool output = !c.times_after.empty();
    // The companion is always put out, so a dropped case leaves one entry and `output[0]` would
    // then be the companion. That is why the times are read only when the case expects output.
    ASSERT_EQ(p.output.size(), output ? 2u : 1u) << c.what;
    if (output) EXPECT_EQ(p.output[0].times, c.times_after) << c.what;
  }
}

// In the first track the line from key 0 to key 3 gives (2, 0, 2) at key 2, 2 away from the real
// (2, 2, 2), so key 2 is kept as the worst. Between keys 0 and 2 the estimate at key 1 is then
// exact, and it goes. The second track is constant and shrinks to its own first key, at 0.25 and
// not at 0.
TEST(TrackPasses, ReducedAndCollapsedChannelsKeepTheirKeysValues) {
  const std::vector<AnimChannel> channels{
      translation({0, 1, 2, 3}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 0, 3}),
      translation({0.25, 1}, {7, 8, 9, 7, 8, 9}, 1),
  };
  const Rig rig = rig_with({{"bone_0", {}, {}, {}}, {"bone_1", {}, {}, {}}}, 10);
  AnimationOptimizeSettings s = reducing();
  s.pos_rel = 0.01;            // 0.1 file units
  s.drop_dead_tracks = false;  // rest values this rig lacks would compare as equal
  const TrackPasses p = passes_of(channels, &rig, s, 3);
  ASSERT_EQ(p.output.size(), 2u);
  EXPECT_EQ(p.output[0].times, (std::vector<double>{0, 2, 3}));
  EXPECT_EQ(p.output[0].values, (std::vector<double>{0, 0, 0, 2, 2, 2, 3, 0, 3}));
  EXPECT_EQ(p.output[1].times, (std::vector<double>{0.25}));
  EXPECT_EQ(p.output[1].values, (std::vector<double>{7, 8, 9}));
  // Without keys there is no first time to copy: the result still has one key, but its time is
  // NaN.
  EXPECT_EQ(collapse_to_first_key(translation({}, {})).times.size(), 1u);
  EXPECT_TRUE(std::isnan(collapse_to_first_key(translation({}, {})).times[0]));
}

// A clip whose tracks would all be dropped keeps one of them. The dead track is brought back here
// although an unassigned cubic stands before it, and it is collapsed to its first key instead of
// being restored whole.
TEST(TrackPasses, KeepOneLeavesAClipOneTrack) {
  const Rig rig = rig_with({{"bone_0", {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}});
  AnimChannel cubic = translation({0, 1}, std::vector<double>(18, 0.5), 4);
  cubic.interpolation = {Interpolation::CubicSpline{}};
  // Dead, unassigned, then a varying track the rig does not know either.
  const std::vector<AnimChannel> channels{
      cubic,
      translation({0, 1}, {0, 0, 0, 0, 0, 0}),
      translation({0.5, 1}, {1, 2, 3, 4, 5, 6}, 5),
  };
  const TrackPasses p = passes_of(channels, &rig, reducing());
  ASSERT_EQ(p.output.size(), 1u);
  EXPECT_EQ(p.status[0], TrackStatus::Unassigned);
  EXPECT_EQ(p.status[1], TrackStatus::Collapsed);  // was Dead
  // The dead flag has to be cleared along with the status, or the two would contradict each other
  // for a track that is in the output.
  EXPECT_FALSE(p.dead[1]);
  EXPECT_EQ(p.status[2], TrackStatus::Unassigned);
  EXPECT_EQ(p.output[0].times, (std::vector<double>{0}));

  // Only cubic splines left: the first stays whole.
  const std::vector<AnimChannel> cubics{cubic, cubic};
  const TrackPasses q = passes_of(cubics, &rig, reducing());
  ASSERT_EQ(q.output.size(), 1u);
  EXPECT_EQ(q.status[0], TrackStatus::Cubic);
  EXPECT_EQ(q.status[1], TrackStatus::Unassigned);
  EXPECT_EQ(q.output[0].values.size(), 18u);
  // With no tracks at all there is nothing to bring back, and the output stays empty.
  EXPECT_TRUE(passes_of({}, &rig, reducing()).output.empty());
}

// The only track reaching 2 s collapses to a key at 0, which would shorten the clip to 1 s. The
// end is restored by repeating the last values, (1, 2, 3), at 2 s on the track with more than one
// key; the collapsed track keeps its single key.
TEST(TrackPasses, ACollapsedLongTrackStillReachesTheClipsEnd) {
  AnimChannel cubic = translation({0, 0.5}, std::vector<double>(18, 0.5), 2);
  cubic.interpolation = {Interpolation::CubicSpline{}};
  const std::vector<AnimChannel> channels{
      cubic, translation({0, 1}, {0, 0, 0, 1, 2, 3}),
      translation({0, 2}, {4, 4, 4, 4, 4, 4}, 1),  // collapses to one key at 0
  };
  AnimationOptimizeSettings s = reducing();
  s.decimate = false;
  const TrackPasses p = passes_of(channels, nullptr, s, 2);
  ASSERT_EQ(p.output.size(), 3u);
  EXPECT_EQ(p.output[0].times.size(), 2u);  // cubic: never extended
  EXPECT_EQ(p.output[1].times, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(p.output[1].values, (std::vector<double>{0, 0, 0, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(p.output[2].times, (std::vector<double>{0}));
  // Within 1e-6 of the end nothing is added.
  EXPECT_EQ(passes_of(channels, nullptr, s, 1 + 1e-7).output[1].times.size(), 2u);
}

// Key 0 has length 2 and is scaled to 1. Key 1 points the opposite way from key 0 and is negated,
// which is the same rotation. Each component then goes to the nearest multiple of 1/32767.
TEST(QuantizeRotation, NormalisesOneHemisphereAndRoundsToSteps) {
  AnimChannel c = rotation({0, 1, 2}, {0, 0, 0, 2, 0, 0, 0, -1, 0.70710678, 0, 0, 0.70710678});
  quantize_rotation(c);
  EXPECT_TRUE(c.quantized);
  // 0.70710678 * 32767 is about 23169.77, which rounds to 23170.
  const double k = 23170.0 / 32767;
  EXPECT_EQ(c.values, (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, k, 0, 0, k}));

  // Without keys nothing is normalised: the rounding alone, halves going up.
  AnimChannel raw =
      rotation({}, {-0.5 / 32767, 0.5 / 32767, 1.7, kNaN, -1, 0.25 / 32767, -0.75 / 32767, 16383.5 / 32767});
  // Halves go towards plus infinity, so -0.5 steps becomes 0 and 0.5 becomes 1, while -0.75
  // becomes -1. 1.7 is clamped to 1, and NaN passes through both the clamp and the rounding.
  quantize_rotation(raw);
  EXPECT_EQ(raw.values[0], 0.0);
  EXPECT_EQ(raw.values[1], 1.0 / 32767);
  EXPECT_EQ(raw.values[2], 1.0);
  EXPECT_TRUE(std::isnan(raw.values[3]));
  EXPECT_EQ(raw.values[4], -1.0);
  EXPECT_EQ(raw.values[5], 0.0);
  EXPECT_EQ(raw.values[6], -1.0 / 32767);
  EXPECT_EQ(raw.values[7], 16384.0 / 32767);

  const std::vector<AnimChannel> channels{rotation({0, 1}, {0, 0, 0, 1, 0, 0, 1, 0})};
  AnimationOptimizeSettings s;
  // The passes round rotations only on request, and the flag on the output channel tells which
  // happened.
  s.quantize_rotations = true;
  EXPECT_TRUE(passes_of(channels, nullptr, s).output[0].quantized);
  s.quantize_rotations = false;
  EXPECT_FALSE(passes_of(channels, nullptr, s).output[0].quantized);
}

// The arguments are key count, components per key and flat values. In the two-component track, key
// 1 is 1e-6 from key 0 and is dropped, key 2 is 2e-6 from key 1 and is kept. Key 3 has a NaN,
// whose difference never exceeds the limit, so it is dropped although it is the last key: a step
// track's end is not forced in.
TEST(DecimateStepTrack, KeepsKeysThatDifferFromTheKeyBefore) {
  EXPECT_EQ(decimate_step_track(5, 1, std::vector<double>{0, 0, 1, 1, 0}), (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(decimate_step_track(4, 2, std::vector<double>{0, 0, 0, 1e-6, 0, 3e-6, kNaN, 3e-6}),
            (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(decimate_step_track(0, 3, {}).empty());
  EXPECT_EQ(track_status_label(TrackStatus::Dead), "dropped");
  EXPECT_EQ(track_status_label(TrackStatus::Removed), "removed");
}

// The reduction as a JavaScript implementation writes it, over Math. Input per track: n,
// components, rotation (0/1), tolerance, times, values; output per track: the kept count and
// the kept indices.
const char* kReductionPort = R"(
const fs = require('fs');
const [input, output] = process.argv.slice(2);
const raw = fs.readFileSync(input);
const f = new Float64Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
const dot = (a, i, b, j) => ((a[i] * b[j] + a[i + 1] * b[j + 1]) + a[i + 2] * b[j + 2]) + a[i + 3] * b[j + 3];
function angle(a, i, b, j) {
  let na = Math.hypot(a[i], a[i + 1], a[i + 2], a[i + 3]), nb = Math.hypot(b[j], b[j + 1], b[j + 2], b[j + 3]);
  if (na === 0 || Number.isNaN(na)) na = 1;
  if (nb === 0 || Number.isNaN(nb)) nb = 1;
  const c = Math.min(Math.abs(dot(a, i, b, j)) / (na * nb), 1);
  return ((Math.acos(c) + Math.acos(c)) * 180) / 3.141592653589793;
}
function slerp(v, ia, ib, t) {
  const a = v.slice(ia, ia + 4); let b = v.slice(ib, ib + 4);
  let d = dot(a, 0, b, 0);
  if (d < 0) { b = b.map(x => -x); d = -d; }
  let wa, wb;
  if (d > 0.9995) { wa = 1 - t; wb = t; }
  else { const th = Math.acos(Math.min(d, 1)), s = Math.sin(th); wa = Math.sin((1 - t) * th) / s; wb = Math.sin(t * th) / s; }
  const q = [0, 1, 2, 3].map(i => a[i] * wa + b[i] * wb);
  const len = Math.hypot(q[0], q[1], q[2], q[3]);
  if (len !== 0 && !Number.isNaN(len)) for (let i = 0; i < 4; i++) q[i] /= len;
  return q;
}
const out = [];
let p = 0;
while (p < f.length) {
  const n = f[p], m = f[p + 1], rot = f[p + 2] === 1, tol = f[p + 3];
  const t = Array.from(f.subarray(p + 4, p + 4 + n)), v = Array.from(f.subarray(p + 4 + n, p + 4 + n + n * m));
  p += 4 + n + n * m;
  const keep = new Array(n).fill(false);
  keep[0] = keep[n - 1] = true;
  const stack = [[0, n - 1]];
  while (stack.length) {
    const [a, b] = stack.pop();
    if (b - a < 2) continue;
    let worst = tol, at = -1;
    for (let k = a + 1; k < b; k++) {
      const u = t[b] === t[a] ? 0 : (t[k] - t[a]) / (t[b] - t[a]);
      let e;
      if (rot) e = angle(slerp(v, 4 * a, 4 * b, u), 0, v, 4 * k);
      else e = Math.hypot(...Array.from({ length: m }, (_, c) => (v[a * m + c] + u * (v[b * m + c] - v[a * m + c])) - v[k * m + c]));
      if (e > worst) { worst = e; at = k; }
    }
    if (at >= 0) { keep[at] = true; stack.push([a, at]); stack.push([at, b]); }
  }
  const kept = []; keep.forEach((x, i) => { if (x) kept.push(i); });
  out.push(kept.length, ...kept);
}
fs.writeFileSync(output, Buffer.from(new Float64Array(out).buffer));
)";

// Both sides keep the two end keys, then split a span at its worst key while that error is above
// the tolerance. The comparison is strict, so the first of equal errors wins. Indices must match
// exactly, hence the arithmetic must follow the same order of operations on both sides: a last-bit
// difference near a tie could choose another key and change all splits below it.
TEST(ReduceKeys, KeepsTheKeysAJavaScriptPortKeeps) {
  std::mt19937_64 rng(60);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> pick(0, 99);
  struct Track {
    AnimChannel channel;
    double tolerance;
    ReductionMeasure measure;
  };
  std::vector<Track> tracks;
  for (int i = 0; i < 600; ++i) {
    const bool rot = i % 2 == 1;
    // From 3 to 102 keys, and up to 1983 on every seventh track. Three is the least that has an
    // inner key to drop.
    const std::size_t n = 3 + pick(rng) * (i % 7 == 0 ? 20 : 1);
    const std::size_t m = rot ? 4 : 1 + pick(rng) % 4;
    // The builder only supplies the target path here. Its component count is overwritten next,
    // since a weights track gets 1 and this one may have up to 4.
    AnimChannel c = rot ? rotation({}, {}) : weights({}, {});
    c.components = m;
    double t = 0, phase = unit(rng) * 3;
    std::vector<double> v(m);
    for (double& x : v) x = unit(rng);
    for (std::size_t k = 0; k < n; ++k) {
      c.times.push_back(static_cast<float>(t));
      t += pick(rng) < 10 ? 0 : (pick(rng) + 1) / 300.0;  // some repeated times
      const int kind = pick(rng);
      for (std::size_t j = 0; j < m; ++j) {
        if (kind < 20) continue;  // plateaus: equal keys, ties among errors
        // Rotation values are sines that are not normalised, so the angle measure has to divide by
        // the lengths itself. Linear values drift by at most 0.05 per key.
        v[j] = rot ? std::sin(phase + 0.05 * k * (j + 1)) : v[j] + 0.05 * unit(rng);
        if (kind > 97) v[j] = static_cast<float>(v[j]);
      }
      c.values.insert(c.values.end(), v.begin(), v.end());
    }
    // The index is the first component of key 1, an inner key since there are at least three. It
    // is never kept, so it never becomes the end of a span and the NaN can't spread to other
    // estimates.
    if (i % 50 == 0) c.values[m] = kNaN;  // a NaN error never wins
    // From 0.01 to 100 degrees for rotations and from 1e-5 to 10 for linear tracks, spread evenly
    // over the powers of ten.
    const double tolerance = rot ? std::pow(10.0, unit(rng) * 2) : std::pow(10.0, unit(rng) * 3 - 2);
    // At tolerance 0 only keys with no error at all, or a NaN one, may go. The step of 97 lands on
    // odd and even tracks, so both measures are tried.
    tracks.push_back({c, i % 97 == 0 ? 0.0 : tolerance, rot ? ReductionMeasure::Rotation : ReductionMeasure::Linear});
  }
  std::vector<double> input;
  for (const Track& t : tracks) {
    // Four header numbers, then times, then values: the script finds the next track from the two
    // counts, so this order and its reader must change together.
    input.insert(input.end(), {double(t.channel.times.size()), double(t.channel.components),
                               t.measure == ReductionMeasure::Rotation ? 1.0 : 0.0, t.tolerance});
    input.insert(input.end(), t.channel.times.begin(), t.channel.times.end());
    input.insert(input.end(), t.channel.values.begin(), t.channel.values.end());
  }
  const std::vector<double> theirs = testing::run_on_doubles("node", "anim_reduce_port.js", kReductionPort, input);
  std::size_t at = 0, reduced = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // If node is absent or fails, the result may be empty; stopping here avoids reading a count
    // past its end.
    ASSERT_LT(at, theirs.size());
    const std::size_t count = static_cast<std::size_t>(theirs[at++]);
    std::vector<std::size_t> expected;
    for (std::size_t k = 0; k < count; ++k) expected.push_back(static_cast<std::size_t>(theirs[at++]));
    const std::vector<std::size_t> kept = reduce_keys(tracks[i].channel, tracks[i].tolerance, tracks[i].measure);
    EXPECT_EQ(kept, expected) << "track " << i;
    reduced += kept.size() < tracks[i].channel.times.size();
  }
  // Two sides that both kept everything would agree too, so more than 200 of the 600 tracks must
  // have lost a key.
  EXPECT_GT(reduced, tracks.size() / 3);  // the tolerances do reduce
}

}  // namespace
}  // namespace vantolin::core
