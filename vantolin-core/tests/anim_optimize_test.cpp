// The optimiser's run: which clips get results, their indices and names, the root, the totals.
#include "vantolin-core/model/anim/optimize.h"

#include <gtest/gtest.h>

#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::scale;
using testing::translation;

// Reads the rig from the same kind of JSON root a ClipFile holds, so a test can pair a file with
// its own nodes or with a different set.
Rig rig_for(const JsonObject& root) { return read_rig(root); }

TEST(OptimizeClips, ClipsWithoutChannelsGetNoResult) {
  ClipFile file;
  file.root = json_object(R"({"nodes":[{"name":"hip"}]})");
  file.clips = {{"a", {}, {}}, {"b", {translation({0, 1}, {0, 0, 0, 1, 1, 1})}, {}}, {"c", {}, {}}};
  AnimationOptimizeSettings s;
  OptimizeReport r = optimize_clips(file, nullptr, s);
  ASSERT_EQ(r.clips.size(), 1u);
  EXPECT_EQ(r.clips[0].name, "b");
  // The index is the clip's place in file.clips with the empty "a" counted, so it differs from the
  // place in r.clips, which is 0.
  EXPECT_EQ(r.clips[0].report.clip_index, 1u);
  EXPECT_EQ(r.clip_count, 1u);

  file.clips = {{"a", {}, {}}};
  EXPECT_TRUE(optimize_clips(file, nullptr, s).clips.empty());
  const Rig rig = rig_for(file.root);
  s.add_bind_pose = true;
  r = optimize_clips(file, &rig, s);
  ASSERT_EQ(r.clips.size(), 1u);
  EXPECT_EQ(r.clips[0].name, "bind_pose");
  // The added pose is numbered by its place among the results: 0 here, although the empty clip "a"
  // already holds index 0 in the input.
  EXPECT_EQ(r.clips[0].report.clip_index, 0u);
  // Without a rig nothing is added.
  EXPECT_TRUE(optimize_clips(file, nullptr, s).clips.empty());
}

TEST(OptimizeClips, TheBindPoseTakesAFreeName) {
  ClipFile file;
  file.root = json_object(R"({"nodes":[{"name":"hip"}]})");
  const AnimChannel c = translation({0, 1}, {0, 0, 0, 1, 1, 1});
  // Both bind_pose and bind_pose_2 are taken, so the search for a name has to go past the first
  // suffix and ends at bind_pose_3.
  file.clips = {{"bind_pose", {c}, {}}, {"bind_pose_2", {c}, {}}, {"walk", {c}, {}}};
  const Rig rig = rig_for(file.root);
  AnimationOptimizeSettings s;
  s.add_bind_pose = true;
  const OptimizeReport r = optimize_clips(file, &rig, s);
  ASSERT_EQ(r.clips.size(), 4u);
  EXPECT_EQ(r.clips[3].name, "bind_pose_3");
  EXPECT_EQ(r.clips[3].report.name, "bind_pose_3");
  EXPECT_EQ(r.clips[3].report.clip_index, 3u);

  // A rig whose joints the file does not name adds nothing.
  const Rig stranger = rig_for(json_object(R"({"nodes":[{"name":"tail"}]})"));
  EXPECT_EQ(optimize_clips(file, &stranger, s).clips.size(), 3u);
}

TEST(OptimizeClips, DroppingScaleCanEmptyAClip) {
  ClipFile file;
  file.clips = {{"grow", {scale({0, 1}, {1, 1, 1, 2, 2, 2}), scale({0, 1}, {1, 1, 1, 3, 3, 3}, 1)}, {}}};
  AnimationOptimizeSettings s;
  // With collapse_constant and decimate also on, the run has to cope with a clip that has no
  // channels left. The clip still gets a result, because it had channels on input.
  s.drop_scale = s.collapse_constant = s.decimate = true;
  const OptimizeReport r = optimize_clips(file, nullptr, s);
  ASSERT_EQ(r.clips.size(), 1u);
  EXPECT_TRUE(r.clips[0].channels.empty());
  EXPECT_EQ(r.clips[0].report.tracks_after, 0u);
  EXPECT_EQ(r.removed_tracks, 2u);
  EXPECT_EQ(r.clips[0].report.duration_after, 0);
}

TEST(OptimizeClips, RootMotionFollowsTheRootBoneOrTheWidestTop) {
  ClipFile file;
  file.root = json_object(R"({"nodes":[{"name":"hips","children":[1]},{"name":"spine"}]})");
  // Both tracks carry the same motion, so the changed values alone tell which node was taken as
  // the root.
  file.clips = {{"walk", {translation({0, 1}, {0, 0, 0, 1, 1, 1}), translation({0, 1}, {0, 0, 0, 1, 1, 1}, 1)}, {}}};
  AnimationOptimizeSettings s;
  s.root_motion = RootMotion::Lateral;
  OptimizeReport r = optimize_clips(file, nullptr, s);
  EXPECT_EQ(r.root_name, "hips");
  // Lateral holds x and z at their first key and leaves y alone: the second key (1, 1, 1) becomes
  // (0, 1, 0).
  EXPECT_EQ(r.clips[0].channels[0].values, (std::vector<double>{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(r.clips[0].channels[1].values, (std::vector<double>{0, 0, 0, 1, 1, 1}));

  // A named root bone need not be a top node: spine is a child of hips.
  s.root_bone = "spine";
  r = optimize_clips(file, nullptr, s);
  EXPECT_EQ(r.root_name, "spine");
  EXPECT_EQ(r.clips[0].channels[1].values, (std::vector<double>{0, 0, 0, 0, 1, 0}));

  // An unknown name does not fall back to hips: no root is reported and no track is changed.
  s.root_bone = "tail";
  r = optimize_clips(file, nullptr, s);
  EXPECT_FALSE(r.root_name);
  EXPECT_FALSE(r.clips[0].report.tracks[0].fixed);
  // Channel 0 was flattened in the first run and has its input values again here, so a run leaves
  // the file's channels as they were.
  EXPECT_EQ(r.clips[0].channels[0].values, (std::vector<double>{0, 0, 0, 1, 1, 1}));

  s.root_motion = RootMotion::Keep;
  s.root_bone = "hips";
  // Under Keep no root is reported, even though hips exists.
  EXPECT_FALSE(optimize_clips(file, nullptr, s).root_name);
}

TEST(OptimizeClips, RunFiguresFromTheFileAndTheRig) {
  ClipFile file;
  file.glb_length = 99;
  file.has_meshes = true;
  file.root = json_object(R"({"nodes":[{"name":"hip"},{"name":"knee"},{"name":"toe"}]})");
  file.clips = {{"walk",
                 {translation({0, 1}, {0, 0, 0, 1, 1, 1}), translation({0, 1}, {0, 0, 0, 1, 1, 1}, 1),
                  translation({0, 1}, {0, 0, 0, 1, 1, 1}, 2)},
                 {}}};
  // The rig below knows hip and knee but not heel, so two of three tracks are covered and one is
  // unassigned.
  for (int i = 0; i < 3; ++i) file.clips[0].channels[i].node_name = std::vector<std::string>{"hip", "knee", "heel"}[i];
  const Rig rig = rig_for(json_object(R"({"nodes":[{"name":"hip"},{"name":"knee"}],"meshes":[{"primitives":
    [{"attributes":{"POSITION":0}}]}],"accessors":[{"min":[0,0,0],"max":[1,3,2]}]})"));
  AnimationOptimizeSettings s;
  s.strip_geometry = true;
  s.drop_unassigned_bones = true;
  const OptimizeReport r = optimize_clips(file, &rig, s);
  // Coverage counts the track that drop_unassigned_bones removes; taken after the drop it would be
  // 2 / 2.
  EXPECT_EQ(r.rig_coverage, 2.0 / 3);
  // The box measures 1 by 3 by 2, and the size is its longest side, not its diagonal of about
  // 3.74.
  EXPECT_EQ(r.rig_size, 3);
  EXPECT_TRUE(r.has_meshes);
  EXPECT_TRUE(r.geometry_stripped);
  EXPECT_EQ(r.file_bytes_before, 99u);
  EXPECT_EQ(r.unassigned_tracks, 1u);
  EXPECT_EQ(r.clips[0].channels.size(), 2u);
  file.has_meshes = false;
  // Stripping is reported only if the file has meshes to strip; the setting alone is not enough.
  EXPECT_FALSE(optimize_clips(file, &rig, s).geometry_stripped);
}

}  // namespace
}  // namespace vantolin::core
