#include "vantolin-core/model/qesh/anim_reduce.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "foundation/tests/node_tool.h"

namespace vantolin::core {
namespace {

using qesh::QeshAnimation;
using qesh::QeshClip;
using qesh::QeshRotationKey;
using qesh::QeshTrack;
using qesh::QeshTranslationKey;

constexpr std::uint8_t kLinear = 0, kBezier = 1, kConstant = 2;

QeshTranslationKey tkey(std::uint16_t frame, double x, std::uint8_t mode = kLinear, double y = 0, double z = 0) {
  return {frame, {x, y, z}, mode, std::nullopt};
}

QeshRotationKey rkey(std::uint16_t frame, std::array<double, 4> q, std::uint8_t mode = kLinear) {
  return {frame, q, mode, std::nullopt, std::nullopt};
}

QeshAnimation one_track(std::uint32_t total, std::vector<QeshTranslationKey> t, std::vector<QeshRotationKey> r = {}) {
  QeshAnimation a;
  a.frameRate = 30;
  a.totalFrameCount = total;
  a.tracks.push_back({std::move(t), std::move(r), 0, 0, std::nullopt, std::nullopt});
  return a;
}

std::array<double, 4> about_z(double degrees) {
  const double h = degrees * M_PI / 360;
  return {std::cos(h), 0, 0, std::sin(h)};
}

TEST(QeshAnimReduce, SamplerFollowsModesLoopsAndSigns) {
  const ClipRange loop{0, 9, true}, hold{0, 9, false};
  // LINEAR from 0 at frame 0 to 1 at frame 4; the loop wraps from frame 4 back to 0 at frame 10.
  const TrackView lin = translation_track_view(std::vector{tkey(0, 0), tkey(4, 1)});
  EXPECT_EQ(sample_qesh_track(lin, hold, 1)[0], 0.25);
  EXPECT_EQ(sample_qesh_track(lin, hold, 9.5)[0], 1.0);  // held past the last key
  EXPECT_EQ(sample_qesh_track(lin, loop, 7)[0], 0.5);    // half-way along the wrap
  EXPECT_EQ(sample_qesh_track(lin, loop, 9.5)[0], 1.0 - 5.5 / 6);
  EXPECT_EQ(sample_qesh_track(lin, loop, -3)[0], 0.5);                     // before the first key: the wrap too
  EXPECT_EQ(sample_qesh_track(lin, hold, NAN)[0], 0.0);                    // a NaN frame is the range's start
  EXPECT_EQ(sample_qesh_track(lin, ClipRange{2, 9, false}, NAN)[0], 1.0);  // keys from 2: just key 1

  // CONSTANT holds its value; BEZIER gets its handles from the neighbours.
  const TrackView step = translation_track_view(std::vector{tkey(0, 0, kConstant), tkey(4, 1)});
  EXPECT_EQ(sample_qesh_track(step, hold, 3.9)[0], 0.0);
  const TrackView bez =
      translation_track_view(std::vector{tkey(0, 0, kBezier), tkey(10, 1, kBezier), tkey(20, 0.5, kBezier)});
  // Out-handle p0 + Δ/3; the in-handle stays on the peak: 3/8 × 1/3 + 3/8 + 1/8.
  EXPECT_DOUBLE_EQ(sample_qesh_track(bez, ClipRange{0, 29, false}, 5)[0], 0.625);
  // On the wrap a BEZIER key is LINEAR: from 0.5 at 20 to 0 at 30 on a 0..29 loop.
  EXPECT_EQ(sample_qesh_track(bez, ClipRange{0, 29, true}, 25)[0], 0.25);

  // q and −q: no difference, and the blend takes the short way.
  const std::array<double, 4> a = about_z(10), b = about_z(50);
  const TrackView rot = rotation_track_view(std::vector{rkey(0, a), rkey(2, {-b[0], -b[1], -b[2], -b[3]})});
  const std::array<double, 4> mid = sample_qesh_track(rot, hold, 1);
  const std::array<double, 4> expected = about_z(30);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(mid[c], expected[c], 1e-14);
  // Empty channels give the identity or zero.
  EXPECT_EQ(sample_qesh_track(rotation_track_view({}), hold, 3), (std::array<double, 4>{1, 0, 0, 0}));
  EXPECT_EQ(sample_qesh_track(translation_track_view({}), hold, 3), (std::array<double, 4>{0, 0, 0, 0}));
}

TEST(QeshAnimReduce, LoopEndThatRepeatsTheStartIsLeftOut) {
  // On a 0..8 loop the key at 8 repeats the one at 0, so after 4 the loop wraps from 4 to 0 at 9.
  const TrackView view = translation_track_view(std::vector{tkey(0, 0), tkey(4, 1), tkey(8, 0.00005)});
  EXPECT_TRUE(loop_end_repeats_start(view, 8, true, 0, 3));
  EXPECT_FALSE(loop_end_repeats_start(view, 8, false, 0, 3));
  EXPECT_FALSE(loop_end_repeats_start(view, 9, true, 0, 3));
  EXPECT_EQ(sample_qesh_track(view, ClipRange{0, 8, true}, 6.5)[0], 0.5);
  EXPECT_DOUBLE_EQ(sample_qesh_track(view, ClipRange{0, 8, false}, 6)[0], 0.5 + 0.5 * 0.00005);
  const TrackView far = translation_track_view(std::vector{tkey(0, 0), tkey(4, 1), tkey(8, 0.0002)});
  EXPECT_FALSE(loop_end_repeats_start(far, 8, true, 0, 3));
}

TEST(QeshAnimReduce, ClipRangesAreClampedAndDistinct) {
  QeshAnimation a = one_track(10, {});
  const std::vector<QeshClip> clips = {
      {"a", 2, 5, 1, {}, {}, {}},   {"b", 2, 5, 1, {}, {}, {}},  // the same range twice
      {"c", 2, 5, 0, {}, {}, {}},                                // another loop bit
      {"d", 20, 30, 0, {}, {}, {}},                              // clamped to (9, 9)
      {"e", 6, 4, 0, {}, {}, {}},                                // ends before its start
      {"f", 0, 9, 1, {}, {}, {}},                                // the whole timeline again
  };
  EXPECT_EQ(qesh_clip_ranges(a, clips),
            (std::vector<ClipRange>{{0, 9, true}, {2, 5, true}, {2, 5, false}, {9, 9, false}}));
  a.totalFrameCount = 0;
  EXPECT_EQ(qesh_clip_ranges(a, {}), (std::vector<ClipRange>{{0, 0, true}}));
}

TEST(QeshAnimReduce, ChannelsThatAreNotReduced) {
  const std::vector<ClipRange> ranges{{0, 19, true}};
  // One key: nothing to do.
  EXPECT_FALSE(reduce_qesh_channel(translation_track_view(std::vector{tkey(3, 1)}), ranges, 1));
  // LINEAR keys all within 0.5 mm of the first: the first alone.
  const auto near = translation_track_view(std::vector{tkey(0, 0.001), tkey(5, 0.0014), tkey(9, 0.0006)});
  EXPECT_EQ(reduce_qesh_channel(near, ranges, 0.5), (std::vector<std::uint32_t>{0}));
  // BEZIER: only within 1e-9 counts as constant, otherwise it is left alone.
  const auto bez = translation_track_view(std::vector{tkey(0, 0.001, kBezier), tkey(5, 0.001 + 1e-13, kBezier)});
  EXPECT_EQ(reduce_qesh_channel(bez, ranges, 0.5), (std::vector<std::uint32_t>{0}));
  const auto bez_moving = translation_track_view(std::vector{tkey(0, 0.001, kBezier), tkey(5, 0.0011, kBezier)});
  EXPECT_FALSE(reduce_qesh_channel(bez_moving, ranges, 0.5));

  QeshAnimation a = one_track(20, {tkey(0, 0), tkey(5, 0.01, kConstant), tkey(9, 0)},
                              {rkey(0, about_z(0), kBezier), rkey(4, about_z(40), kBezier)});
  a.tracks.push_back({{tkey(7, 1)}, {}, 0, 0, std::nullopt, std::nullopt});
  const KeyReduction r = reduce_qesh_animation(a, {}, {0.5, 0.5});
  EXPECT_EQ(r.animation, a);
  EXPECT_EQ(r.stats.channelsLeftAlone, 2u);  // the one-key channel is not counted
  EXPECT_EQ(r.stats.channelsKeptWhole, 0u);
  EXPECT_EQ(r.stats.translationKeysBefore, 4u);
  EXPECT_EQ(r.stats.translationKeysAfter, 4u);
  EXPECT_EQ(r.stats.rotationKeysAfter, 2u);
  // 8 + (9×3 + 11×2 + 8 = 57 → 60) + (9 + 8 = 17 → 20).
  EXPECT_EQ(r.stats.bytesBefore, 88u);
  EXPECT_EQ(r.stats.bytesAfter, 88u);
  EXPECT_EQ(animation_size_estimate(QeshAnimation{}), 8u);
}

TEST(QeshAnimReduce, KeysOnAStraightLineGoAndTheWorstKeyStays) {
  // 0..10 mm over frames 0..10 and back to 0 at 20, one key a frame; the bump at 14 is 0.3 mm
  // off the line, under the 0.5 mm tolerance, the one at 16 is 0.8 mm off.
  std::vector<QeshTranslationKey> keys;
  for (std::uint16_t f = 0; f <= 20; ++f) {
    double mm = f <= 10 ? f : 20 - f;
    if (f == 14) mm += 0.3;
    if (f == 16) mm += 0.8;
    keys.push_back(tkey(f, mm / 1000));
  }
  const QeshAnimation a = one_track(25, keys);
  const KeyReduction r = reduce_qesh_animation(a, {}, {0.5, 1});
  std::vector<std::uint16_t> frames;
  for (const auto& k : r.animation.tracks[0].translationKeys) frames.push_back(k.frame);
  EXPECT_EQ(frames, (std::vector<std::uint16_t>{0, 10, 15, 16, 17, 20}));
  EXPECT_EQ(r.stats.translationKeysBefore, 21u);
  EXPECT_EQ(r.stats.translationKeysAfter, 6u);
  EXPECT_NEAR(r.stats.maxTranslationError, 0.3, 1e-9);
  EXPECT_EQ(r.stats.bytesAfter, 8u + 64u);  // 9 × 6 + 8 = 62 → 64
}

TEST(QeshAnimReduce, TimelineLoopKeepsTheKeyBeforeARepeatedEnd) {
  // The key at 6 lies on the line from 4 to 8; where the key at 8 closes the loop (the last
  // frame, the first key's value) the sampler leaves it out, so the key at 6 must stay.
  const std::vector<QeshTranslationKey> keys = {tkey(0, 0), tkey(4, 0.004), tkey(6, 0.002), tkey(8, 0)};
  const auto frames_kept = [&](std::uint32_t total, std::span<const QeshClip> clips) {
    const KeyReduction r = reduce_qesh_animation(one_track(total, keys), clips, {0.5, 1});
    std::vector<std::uint16_t> frames;
    for (const auto& k : r.animation.tracks[0].translationKeys) frames.push_back(k.frame);
    return frames;
  };
  EXPECT_EQ(frames_kept(9, {}), (std::vector<std::uint16_t>{0, 4, 6, 8}));
  EXPECT_EQ(frames_kept(10, {}), (std::vector<std::uint16_t>{0, 4, 8}));
  // A looping clip over 0..8 on the longer timeline anchors it again.
  const std::vector<QeshClip> clip{{"loop", 0, 8, 1, {}, {}, {}}};
  EXPECT_EQ(frames_kept(10, clip), (std::vector<std::uint16_t>{0, 4, 6, 8}));
}

TEST(QeshAnimReduce, ReductionThatStraysBetweenTheCheckedPointsIsUndone) {
  // Between the keys the blended rotations part by far more than at the key and the half-way
  // points the split search looks at (115.3°), so a 120° tolerance passes there but not at
  // every half frame.
  const std::vector<QeshRotationKey> keys = {rkey(0, {1, 0, 0, 0}),
                                             rkey(6, {0.96870411, 0.08797313, 0.2049374, 0.10896672}),
                                             rkey(12, {0.05597087, -0.20789182, -0.91952151, -0.32882889})};
  const std::vector<ClipRange> ranges{{0, 12, true}};
  EXPECT_EQ(reduce_qesh_channel(rotation_track_view(keys), ranges, 120), (std::vector<std::uint32_t>{0, 2}));
  const TrackView reduced = rotation_track_view(std::vector{keys[0], keys[2]});
  const double error = qesh_channel_error(rotation_track_view(keys), reduced, ranges);
  EXPECT_GT(error, 175.0);
  // Undone for that channel alone: the translation channel beside it is still reduced.
  const QeshAnimation a = one_track(13, {tkey(0, 0), tkey(6, 0.003), tkey(12, 0.006)}, keys);
  const KeyReduction r = reduce_qesh_animation(a, {}, {0.5, 120});
  EXPECT_EQ(r.animation.tracks[0].rotationKeys, keys);
  EXPECT_EQ(r.animation.tracks[0].translationKeys.size(), 2u);
  EXPECT_EQ(r.stats.channelsKeptWhole, 1u);
  EXPECT_EQ(r.stats.maxRotationError, 0.0);
}

TEST(QeshAnimReduce, ManyClipsEndAtTheWorkBudget) {
  std::vector<QeshTranslationKey> keys;
  for (std::uint16_t f = 0; f < 3000; f += 3) keys.push_back(tkey(f, std::sin(f * 0.01)));
  const QeshAnimation a = one_track(65535, keys, {rkey(0, about_z(0)), rkey(60000, about_z(90))});
  std::vector<QeshClip> clips;
  for (std::uint32_t i = 0; i < 65535; ++i) clips.push_back({"c" + std::to_string(i), i, i + 3000, 1, {}, {}, {}});
  EXPECT_EQ(qesh_clip_ranges(a, clips).size(), 65536u);
  const KeyReduction r = reduce_qesh_animation(a, clips, {0.5, 0.5});
  EXPECT_EQ(r.animation, a);
  EXPECT_EQ(r.stats.channelsKeptWhole, 2u);
  // A small budget stops an ordinary reduction the same way.
  const QeshAnimation b = one_track(3000, keys);
  EXPECT_EQ(reduce_qesh_animation(b, {}, {0.5, 0.5}, 1000).stats.channelsKeptWhole, 1u);
  EXPECT_LT(reduce_qesh_animation(b, {}, {0.5, 0.5}).animation.tracks[0].translationKeys.size(), keys.size());
}

std::string key_json(std::uint16_t frame, const std::array<double, 4>& v) {
  std::ostringstream out;
  out.precision(17);
  out << "[" << frame << "," << v[0] << "," << v[1] << "," << v[2] << "," << v[3] << "]";
  return out.str();
}

template <class Keys>
std::string keys_json(const Keys& keys) {
  std::string out = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::array<double, 4> v{};
    std::copy(keys[i].value.begin(), keys[i].value.end(), v.begin());
    out += (i ? "," : "") + key_json(keys[i].frame, v);
  }
  return out + "]";
}

TEST(QeshAnimReduce, NumpyResamplingFindsEveryHalfFrameWithinTolerance) {
  std::mt19937 rng(58);
  std::uniform_real_distribution<double> unit(-1, 1);
  QeshAnimation a;
  a.frameRate = 30;
  a.totalFrameCount = 240;
  for (int t = 0; t < 24; ++t) {
    QeshTrack track;
    std::array<double, 3> pos{unit(rng), unit(rng), unit(rng)};
    std::array<double, 3> axis{unit(rng), unit(rng), unit(rng)};
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double angle = 0;
    const bool closes = t % 3 == 0;  // the last key on the last frame, repeating the first
    for (std::uint16_t f = 0; f < 240; f += static_cast<std::uint16_t>(1 + rng() % 4)) {
      for (double& p : pos) p += 0.0002 * unit(rng) + 0.001;
      angle += 2 + 0.3 * unit(rng);
      const double h = angle * M_PI / 360;
      track.translationKeys.push_back(tkey(f, pos[0], kLinear, pos[1], pos[2]));
      track.rotationKeys.push_back(rkey(
          f, {std::cos(h), std::sin(h) * axis[0] / len, std::sin(h) * axis[1] / len, std::sin(h) * axis[2] / len}));
    }
    if (closes) {
      if (track.translationKeys.back().frame == 239) track.translationKeys.pop_back(), track.rotationKeys.pop_back();
      QeshTranslationKey tk = track.translationKeys.front();
      QeshRotationKey rk = track.rotationKeys.front();
      tk.frame = rk.frame = 239;
      track.translationKeys.push_back(tk);
      track.rotationKeys.push_back(rk);
    }
    a.tracks.push_back(track);
  }
  const std::vector<QeshClip> clips = {{"walk", 20, 119, 1, {}, {}, {}}, {"stop", 100, 180, 0, {}, {}, {}}};
  const QeshTolerances tol{0.5, 0.4};
  const KeyReduction r = reduce_qesh_animation(a, clips, tol);
  ASSERT_LT(r.stats.translationKeysAfter, r.stats.translationKeysBefore);
  ASSERT_LT(r.stats.rotationKeysAfter, r.stats.rotationKeysBefore);
  ASSERT_GT(r.stats.maxTranslationError, 0.0);

  std::string doc = R"({"mode": "reduce", "ranges": [)";
  const std::vector<ClipRange> ranges = qesh_clip_ranges(a, clips);
  for (std::size_t i = 0; i < ranges.size(); ++i)
    doc += (i ? "," : "") + std::string("[") + std::to_string(ranges[i].start) + "," + std::to_string(ranges[i].end) +
           "," + (ranges[i].looping ? "true" : "false") + "]";
  doc += R"(], "channels": [)";
  for (std::size_t t = 0; t < a.tracks.size(); ++t) {
    doc += (t ? "," : "") + std::string(R"({"kind": 0, "tol": 0.5, "in": )") + keys_json(a.tracks[t].translationKeys) +
           R"(, "out": )" + keys_json(r.animation.tracks[t].translationKeys) + "},";
    doc += R"({"kind": 1, "tol": 0.4, "in": )" + keys_json(a.tracks[t].rotationKeys) + R"(, "out": )" +
           keys_json(r.animation.tracks[t].rotationKeys) + "}";
  }
  doc += "]}";
  std::ifstream script_file(core::testing::repo_root() / "vantolin-core/tests/qesh_ops_check.py");
  const std::string script((std::istreambuf_iterator<char>(script_file)), {});
  const std::optional<std::string> out = core::testing::run_debian_python("qesh_reduce_check", script, doc);
  ASSERT_TRUE(out);
  std::istringstream in(*out);
  double max_t = -1, max_r = -1;
  int over = -1;
  in >> max_t >> max_r >> over;
  EXPECT_EQ(over, 0);
  EXPECT_NEAR(max_t, r.stats.maxTranslationError, 1e-6);
  EXPECT_NEAR(max_r, r.stats.maxRotationError, 1e-6);
}

}  // namespace
}  // namespace vantolin::core
