// The figures of an optimisation run: track rows, clip figures, run totals and loop gaps.
#include "vantolin-core/model/anim/report.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vantolin-core/model/anim/optimize.h"
#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::rotation;
using testing::scale;
using testing::translation;
using testing::weights;

// Builds a rig without JSON, with each node at an identity rest pose. The index is taken before
// the push, so it points at the node about to be added. joint_names stays empty, and a test that
// needs joints has to fill it.
Rig rig_named(std::initializer_list<const char*> names, double size = 1) {
  Rig rig;
  for (const char* n : names) {
    rig.node_by_name[n] = rig.rest_nodes.size();
    rig.rest_nodes.push_back({n, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}});
  }
  rig.size = size;
  return rig;
}

// Wraps the channels in a one-clip file and sets source_bytes as if times and values were stored
// as 8-byte doubles. A translation with 2 keys has 2 times and 6 values, so 64 bytes; the
// bytes_before figures below rest on this.
ClipFile file_of(std::vector<AnimChannel> channels, std::string name = "clip") {
  ClipFile file;
  file.glb_length = 1234;
  for (AnimChannel& c : channels) c.source_bytes = 8 * c.times.size() + 8 * c.values.size();
  file.clips.push_back({std::move(name), std::move(channels), {}});
  return file;
}

TEST(LoopGap, TakesTheLargestRotationAndTranslationGaps) {
  const double h = std::sqrt(0.5);
  // A cubic key holds an in-tangent, a value and an out-tangent, so two keys of three components
  // take 2 * 3 * 3 = 18 numbers.
  AnimChannel cubic = translation({0, 1}, std::vector<double>(18, 0));
  // Key 1 starts at index 9 and its value at 12. This puts a gap of 50 into the cubic track, which
  // would show in the result if such tracks were counted.
  cubic.values[12] = 50;
  cubic.interpolation = {Interpolation::CubicSpline{}};
  const std::vector<AnimChannel> channels{
      rotation({0, 1, 2}, {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, h, h}),  // ends a quarter turn from its start
      translation({0, 1}, {0, 0, 0, 0, 2, 0}),
      translation({0, 1}, {0, 0, 0, 1, 0, 0}),
      scale({0, 1}, {1, 1, 1, 9, 9, 9}),
      translation({0}, {7, 7, 7}),
      cubic,
  };
  const LoopGap gap = loop_gap(channels);
  EXPECT_NEAR(gap.rotation_deg, 90, 1e-12);
  // The two linear translations have gaps of 2 and 1: the larger one is taken, not their sum of 3.
  EXPECT_EQ(gap.translation, 2);
  // Only the scale, single-key and cubic tracks are left, and none of them adds to a gap.
  const LoopGap none = loop_gap(std::vector<AnimChannel>{channels[3], channels[4], channels[5]});
  EXPECT_EQ(none.rotation_deg, 0);
  EXPECT_EQ(none.translation, 0);
}

TEST(EncodedSize, TimesAndValuesAsFloatsOrShorts) {
  AnimChannel c = rotation(std::vector<double>(10, 0), std::vector<double>(40, 0));
  EXPECT_EQ(encoded_size(c), 10u * 4 + 40 * 4);
  // Quantising shrinks the values to 2 bytes each and leaves the times as floats: 10 * 4 + 40 * 2
  // = 120.
  c.quantized = true;
  EXPECT_EQ(encoded_size(c), 120u);
}

TEST(OptimizeReport, TrackRowsFollowTheInputChannels) {
  // 0: dropped by dropScale; 1: dead; 2 and 3: one node and path, the output of 3 wins;
  // 4: a rotation reduced and quantised; 5: cubic.
  std::vector<double> times, turn;
  // The angle grows with the square of k, so no stretch is constant. In the slower part, leaving
  // out one key between two kept neighbours puts the blend 0.03 rad, about 1.7 degrees, off, which
  // rot_deg = 2 allows.
  for (int k = 0; k < 30; ++k) {
    times.push_back(k / 10.0);
    const double a = 0.03 * k * k;
    turn.insert(turn.end(), {0, std::sin(a / 2), 0, std::cos(a / 2)});
  }
  AnimChannel cubic = translation({0, 1}, std::vector<double>(18, 0.5), 3);
  cubic.interpolation = {Interpolation::CubicSpline{}};
  ClipFile file = file_of({
      scale({0, 1}, {1, 1, 1, 2, 2, 2}),
      translation({0, 1}, {0, 0, 0, 0, 0, 0}),
      translation({0, 1, 2}, {0, 0, 0, 1, 0, 0, 0, 0, 0}, 1),
      translation({0, 2}, {5, 5, 5, 5, 5, 5}, 1),
      rotation(times, turn, 2),
      cubic,
  });
  // Names a node for each of the four the channels use, so no track is unassigned and the coverage
  // is 1.
  const Rig rig = rig_named({"bone_0", "bone_1", "bone_2", "bone_3"});
  AnimationOptimizeSettings s;
  s.drop_scale = s.drop_dead_tracks = s.collapse_constant = s.decimate = s.quantize_rotations = true;
  s.rot_deg = 2;
  const OptimizeReport r = optimize_clips(file, &rig, s);
  ASSERT_EQ(r.clips.size(), 1u);
  const ClipReport& clip = r.clips[0].report;
  ASSERT_EQ(clip.tracks.size(), 6u);
  const TrackReport& removed = clip.tracks[0];
  EXPECT_EQ(removed.status, TrackStatus::Removed);
  EXPECT_EQ(removed.keys_before, 2u);
  EXPECT_EQ(removed.bytes_before, 64u);
  EXPECT_EQ(removed.keys_after, 0u);
  EXPECT_EQ(removed.bytes_after, 0u);
  EXPECT_EQ(clip.tracks[1].status, TrackStatus::Dead);
  EXPECT_EQ(clip.tracks[1].keys_after, 0u);
  EXPECT_EQ(clip.tracks[1].bytes_after, 0u);
  // Both rows of node 1's translation show the last output of it: the collapsed one.
  EXPECT_EQ(clip.tracks[2].status, TrackStatus::Kept);
  EXPECT_EQ(clip.tracks[3].status, TrackStatus::Collapsed);
  // One key of a translation takes a 4-byte time and three 4-byte floats, 16 bytes.
  for (int i : {2, 3}) {
    EXPECT_EQ(clip.tracks[i].keys_after, 1u) << i;
    EXPECT_EQ(clip.tracks[i].bytes_after, 16u) << i;
  }
  const TrackReport& turned = clip.tracks[4];
  EXPECT_EQ(turned.status, TrackStatus::Decimated);
  EXPECT_EQ(turned.keys_before, 30u);
  EXPECT_LT(turned.keys_after, 30u);
  // Each quantised key takes a 4-byte time and four 2-byte components.
  EXPECT_EQ(turned.bytes_after, turned.keys_after * 4 + turned.keys_after * 4 * 2);
  EXPECT_TRUE(turned.quantized);
  EXPECT_GT(turned.error, 0);
  // The extra 0.01 degrees leaves room for the rounding to shorts on top of the decimation
  // tolerance.
  EXPECT_LE(turned.error, 2 + 0.01);
  EXPECT_EQ(turned.node_name, "bone_2");
  EXPECT_EQ(clip.tracks[5].status, TrackStatus::Cubic);
  EXPECT_FALSE(clip.tracks[5].quantized);

  EXPECT_EQ(clip.tracks_before, 6u);
  // Only the removed and the dead track are gone; both translations of node 1 still count.
  EXPECT_EQ(clip.tracks_after, 4u);
  EXPECT_EQ(clip.keys_before, 2u + 2 + 3 + 2 + 30 + 2);
  // Clip totals add up the output channels, not the rows. Node 1 gives 3 + 1 keys here, while its
  // two rows show 1 each.
  EXPECT_EQ(clip.keys_after, 3u + 1 + turned.keys_after + 2);
  // Per key that is 32 bytes for a scale or translation and 40 for a rotation; the cubic track has
  // 2 times and 18 values of 8 bytes.
  EXPECT_EQ(clip.bytes_before, 64u + 64 + 96 + 64 + 30 * 40 + 8 * 20);
  EXPECT_EQ(clip.bytes_after, 3u * 16 + 16 + turned.bytes_after + 8 + 72);
  EXPECT_EQ(clip.duration_before, 2.9);
  EXPECT_EQ(clip.duration_after, 2.9);
  EXPECT_EQ(clip.max_rotation_error, turned.error);
  // Track 2 is measured against the output of track 3, the last of node 1's translations.
  EXPECT_EQ(clip.max_translation_error, std::sqrt(75.0));
  EXPECT_EQ(clip.clip_index, 0u);
  EXPECT_FALSE(clip.added);

  EXPECT_EQ(r.tracks_before, 6u);
  EXPECT_EQ(r.removed_tracks, 1u);
  EXPECT_EQ(r.dead_tracks, 1u);
  // Row 2 is Kept, so only track 3 counts as collapsed although both belong to one node.
  EXPECT_EQ(r.collapsed_tracks, 1u);
  EXPECT_EQ(r.cubic_tracks, 1u);
  EXPECT_EQ(r.quantized_tracks, 1u);
  EXPECT_EQ(r.keys_before, clip.keys_before);
  EXPECT_EQ(r.keys_after, clip.keys_after);
  EXPECT_EQ(r.max_rotation_error, clip.max_rotation_error);
  EXPECT_EQ(r.file_bytes_before, 1234u);
  EXPECT_EQ(r.file_bytes_after, 0u);
  EXPECT_EQ(r.rig_size, 1);
  EXPECT_EQ(r.rig_coverage, 1);
}

TEST(OptimizeReport, ClipFiguresBeforeAndAfterTheFixes) {
  const double h = std::sqrt(0.5);
  ClipFile file = file_of({
      rotation({0.5, 1, 2.5}, {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, h, h}),
      translation({0.5, 2.5}, {0, 0, 0, 0, 2, 0}),
      translation({1, 2}, {1, 1, 1, 1, 1, 1}, 1),
  });
  AnimationOptimizeSettings s;
  s.start_at_zero = true;
  s.loop_fix = LoopFix::End;
  const OptimizeReport r = optimize_clips(file, nullptr, s);
  const ClipReport& clip = r.clips[0].report;
  EXPECT_EQ(clip.start_shift, 0.5);
  // The duration is the time of the last key, not the span of the keys: 2.5 before, and 2.5 - 0.5
  // = 2 once the clip starts at zero.
  EXPECT_EQ(clip.duration_before, 2.5);
  EXPECT_EQ(clip.duration_after, 2);
  EXPECT_NEAR(clip.gap_before.rotation_deg, 90, 1e-12);
  EXPECT_EQ(clip.gap_before.translation, 2);
  // The loop fix gives the last key the value of the first, which closes both gaps exactly.
  EXPECT_EQ(clip.gap_after.rotation_deg, 0);
  EXPECT_EQ(clip.gap_after.translation, 0);
  EXPECT_TRUE(clip.tracks[0].fixed);
  EXPECT_TRUE(clip.tracks[1].fixed);
  EXPECT_TRUE(clip.tracks[2].fixed);  // ended at 1.5 of 2 s: a key was added
  // The inputs have 3 + 2 + 2 keys, and the third track gains one at the new end.
  EXPECT_EQ(clip.keys_after, 8u);
  // Measured against the fixed clip, the output (a copy) has no error.
  EXPECT_EQ(clip.max_rotation_error, 0);
  EXPECT_EQ(clip.max_translation_error, 0);
  // Without a rig the coverage is a plain 0, not the result of a division by nothing.
  EXPECT_EQ(r.rig_coverage, 0);
  EXPECT_EQ(r.rig_size, 0);
  EXPECT_FALSE(r.root_name);
}

TEST(OptimizeReport, TheAddedBindPoseClip) {
  ClipFile file = file_of({translation({0, 1}, {0, 0, 0, 1, 1, 1})});
  // This clip has no channels and gets no result, so the pose below has index 1 although the file
  // holds two clips.
  file.clips.push_back({"empty", {}, {}});
  file.root = json_object(R"({"nodes":[{"name":"bone_0"},{"name":"hip"}]})");
  Rig rig = rig_named({"bone_0", "hip"});
  // The pose is built for the rig's joints, and rig_named leaves that list empty.
  rig.joint_names = {"bone_0", "hip"};
  AnimationOptimizeSettings s;
  s.add_bind_pose = true;
  const OptimizeReport r = optimize_clips(file, &rig, s);
  ASSERT_EQ(r.clips.size(), 2u);
  const ClipResult& pose = r.clips[1];
  EXPECT_EQ(pose.name, "bind_pose");
  EXPECT_FALSE(pose.source);
  // Two joints with a translation, a rotation and a scale track each.
  EXPECT_EQ(pose.channels.size(), 6u);
  const ClipReport& clip = pose.report;
  EXPECT_TRUE(clip.added);
  EXPECT_EQ(clip.clip_index, 1u);
  EXPECT_EQ(clip.tracks_before, 0u);
  EXPECT_EQ(clip.keys_before, 0u);
  EXPECT_EQ(clip.bytes_before, 0u);
  EXPECT_EQ(clip.tracks_after, 6u);
  EXPECT_EQ(clip.keys_after, 12u);
  // Per joint, three tracks with two 4-byte times make 3 * 8, and the values for two keys take 24,
  // 32 and 24 bytes. Both joints together come to 208.
  EXPECT_EQ(clip.bytes_after, 2u * (3 * 8 + 24 + 32 + 24));
  // The second key lies one frame after the first at 30 frames a second, so the clip has a length
  // above zero.
  EXPECT_EQ(clip.duration_after, 1.0 / 30);
  ASSERT_EQ(clip.tracks.size(), 6u);
  for (const TrackReport& row : clip.tracks) {
    EXPECT_EQ(row.status, TrackStatus::Kept);
    EXPECT_EQ(row.keys_before, 0u);
    EXPECT_EQ(row.keys_after, 2u);
    EXPECT_FALSE(row.fixed || row.quantized);
  }
  // Tracks are grouped by joint: rows 0 to 2 belong to bone_0 and 3 to 5 to hip.
  EXPECT_EQ(clip.tracks[4].node_name, "hip");
  EXPECT_EQ(r.clip_count, 2u);
  // The pose adds nothing to the run's figures before, which come from the source clip alone, but
  // its 12 keys do count after.
  EXPECT_EQ(r.tracks_before, 1u);
  EXPECT_EQ(r.keys_before, 2u);
  EXPECT_EQ(r.keys_after, 2u + 12);
}

}  // namespace
}  // namespace vantolin::core
