#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "vantolin-core/model/mat4.h"
#include "vantolin-ui/animations/clip_jobs.h"
#include "vantolin-ui/animations/clip_reach.h"
#include "vantolin-ui/animations/open_clip.h"
#include "vantolin-ui/animations/preview_draw.h"
#include "vantolin-ui/animations/worker.h"
#include "vantolin-ui/tests/clip_fixture.h"
#include "vantolin-ui/tests/framing_fixture.h"
#include "vantolin-ui/view3d/framing.h"
#include "vantolin-ui/view3d/viewer_state.h"

namespace vantolin::ui {
namespace {

PreviewClip ramp(double duration) {
  PreviewTrack t;
  t.node_name = "a";
  t.path = "translation";
  t.components = 3;
  t.times = {0, duration};
  t.values = {0, 0, 0, duration, 0, 0};  // x = time
  return PreviewClip{"walk", {t}, duration};
}

TEST(PreviewDraw, SeamlessLoopClips) {
  struct Case {
    double duration, length;
    std::size_t times;
  };
  for (const Case& c : {Case{1, 0.8, 49}, Case{10, 9.5, 571}}) {
    const PreviewClip loop = seamless_loop_clip(ramp(c.duration));
    EXPECT_EQ(loop.name, "walk_loop");
    EXPECT_DOUBLE_EQ(loop.duration, c.length);
    ASSERT_EQ(loop.tracks.size(), 1u);
    ASSERT_EQ(loop.tracks[0].times.size(), c.times) << c.duration;
    const auto& v = loop.tracks[0].values;
    EXPECT_NEAR(v[0], c.length, 1e-6) << "starts where the tail is";
    EXPECT_NEAR(v[v.size() - 3], c.length, 1e-5) << "and ends there";
  }
  for (double d : {0.0, 1e9}) {
    const PreviewClip same = seamless_loop_clip(ramp(d));
    EXPECT_EQ(same.name, "walk") << d;
    EXPECT_EQ(same.tracks[0].times.size(), 2u) << d;
  }
}

TEST(PreviewDraw, RootMatrixAndJointLines) {
  const Mat4 root = preview_root_matrix({0, 1, 0}, 2);
  Mat4 top = core::kMat4Identity;
  top[13] = 3;
  const Mat4 framed = core::mat4_mul(root, top);
  EXPECT_DOUBLE_EQ(framed[13], 1) << "(0, 3, 0) is one radius above the centre";
  EXPECT_DOUBLE_EQ(framed[0], 0.5);

  RigNodes rig;
  rig.names = {"root", "hip", "knee", "prop"};
  rig.parents = {std::nullopt, 0, 1, 2};
  rig.joints = {1, 2, 3};
  std::vector<Mat4> world(4, core::kMat4Identity);
  for (int i = 0; i < 4; ++i) world[i][12] = i;
  const std::vector<LineVertex> lines = joint_lines(rig, world, core::kMat4Identity);
  ASSERT_EQ(lines.size(), 4u) << "hip's parent is not a joint";
  EXPECT_EQ(lines[0].position[0], 1);
  EXPECT_EQ(lines[1].position[0], 2);
  EXPECT_EQ(lines[3].position[0], 3);
  EXPECT_FLOAT_EQ(lines[0].color[1], 0.4507858f);
  rig.joints = {2};
  EXPECT_TRUE(joint_lines(rig, world, core::kMat4Identity).empty()) << "a single joint";
}

TEST(PreviewDraw, BothSidesArePosedOnceTheRigIsLoaded) {
  AnimationsWorkspace w{AnimationsRemote::run_inline(animations_runner(nullptr)), nullptr};
  core::MessageLog log;
  auto id = open_clip_glb(
      w, "walk.glb", "/c/walk.glb",
      testing::clip_glb({.nodes = testing::bones(3), .animated = {1, 2}, .mesh = true, .skin_joints = {1, 2}}), log);
  ASSERT_TRUE(id.ok()) << id.error();
  EXPECT_FALSE(prepare_clip_draw(w)) << "no rig resolved yet";
  animations_frame(w, 0.0, log);
  EXPECT_FALSE(prepare_clip_draw(w)) << "the rig is still loading";
  animations_frame(w, 0.05, log);
  w.show_joints = true;
  const auto draw = prepare_clip_draw(w);
  ASSERT_TRUE(draw);
  const RigModel& rig = *w.rig_models.at({RigSource::Kind::Clip, *id}).model;
  ASSERT_FALSE(rig.scene.vertices.empty());
  ASSERT_EQ(draw->before->posed.size(), rig.scene.vertices.size());
  ASSERT_EQ(draw->after->posed.size(), rig.scene.vertices.size());
  EXPECT_NE(draw->before->posed[0].mesh_id, draw->after->posed[0].mesh_id) << "the sides never share a mesh copy";
  EXPECT_EQ(draw->after->posed[0].mesh_id, rig.meshes[rig.scene.vertices[0].mesh]->id);
  EXPECT_EQ(draw->before->posed[0].positions.size(), rig.scene.vertices[0].positions.size());
  EXPECT_TRUE(draw->before_lines->empty()) << "the fixture's joints are all roots: no parent links";
}

TEST(PreviewDraw, TheFirstDrawOfARigFramesWhatIsDrawnNotItsRestingBox) {
  // A 6 m column whose clip holds it a further 6 m up: the resting box says 0 to 6, the view draws 6 to 12.
  AnimationsWorkspace w = testing::inline_animations();
  core::MessageLog log;
  auto id = open_clip_glb(w, "tall.glb", "/c/tall.glb", testing::box_glb({-0.5f, 0, -0.5f}, {0.5f, 6, 0.5f}, 6), log);
  ASSERT_TRUE(id.ok()) << id.error();
  animations_frame(w, 0.0, log);
  animations_frame(w, 0.05, log);
  const std::optional<ClipDraw> draw = prepare_clip_draw(w);
  ASSERT_TRUE(draw);
  frame_new_rig(w, *draw);
  const std::optional<Bounds> drawn = drawn_bounds(*draw->before);
  ASSERT_TRUE(drawn);
  EXPECT_NEAR(drawn->min[1], 0.5, 1e-6) << "the clip's lift, in the unit frame of the resting box";
  const auto holds = [&](const Bounds& box) {
    const CompareCamera& camera = w.viewer.camera;
    for (double aspect : {1.0, 16.0 / 9})
      if (!testing::holds_box(compare_look_at(camera.eye, camera.target), compare_projection(aspect), box))
        return false;
    return true;
  };
  EXPECT_TRUE(holds(*drawn));
  EXPECT_NEAR(w.view_reach.centre[1], 1.0, 1e-9);

  // The user's camera stays while the same rig is drawn; the presets reach the framed box.
  w.viewer.set_camera({0, 0, 9});
  frame_new_rig(w, *prepare_clip_draw(w));
  EXPECT_EQ(w.viewer.camera.eye, (std::array<double, 3>{0, 0, 9}));
  w.viewer.set_camera(kCameraPresets[3], w.view_reach);
  EXPECT_TRUE(holds(*drawn)) << "top far";
}

// The walking leg as its own rig, loaded and selected.
struct WalkingLeg {
  WalkingLeg() {
    auto opened = open_clip_glb(w, "leg.glb", "/c/leg.glb", testing::walking_leg_glb(), log);
    EXPECT_TRUE(opened.ok()) << opened.error();
    animations_frame(w, 0.0, log);
    animations_frame(w, 0.05, log);
  }
  // The box of what both sides draw with the playhead at `t`.
  std::optional<Bounds> drawn_at(double t) {
    w.playhead = t;
    const std::optional<ClipDraw> draw = prepare_clip_draw(w);
    if (!draw) return std::nullopt;
    std::optional<Bounds> box = drawn_bounds(*draw->before);
    const std::optional<Bounds> after = drawn_bounds(*draw->after);
    if (box && after)
      for (int a = 0; a < 3; ++a) {
        box->min[a] = std::min(box->min[a], after->min[a]);
        box->max[a] = std::max(box->max[a], after->max[a]);
      }
    return box;
  }
  AnimationsWorkspace w = testing::inline_animations();
  core::MessageLog log;
};

// A skinned leg carried 8 m out and back while it swings: the reach holds what is drawn at every
// moment of the clip, between its keys too (a swinging corner bulges past where the keys put it),
// and is no larger than what is drawn (each joint's vertices boxed in the joint's own space lose
// nothing).
TEST(PreviewDraw, AClipsReachHoldsEveryPoseItDraws) {
  WalkingLeg leg;
  const std::optional<ClipDraw> draw = prepare_clip_draw(leg.w);
  ASSERT_TRUE(draw);
  ASSERT_TRUE(draw->before_clip);
  ASSERT_FALSE(draw->rig->scene.vertices.empty());
  ASSERT_TRUE(draw->rig->scene.vertices[0].skin);
  const PreviewClip* const clips[] = {draw->before_clip.get(), draw->after_clip.get()};
  const std::optional<Bounds> reach = clip_reach(*draw->rig, clips, draw->by_index, draw->root);
  ASSERT_TRUE(reach);
  std::optional<Bounds> swept;
  for (int step = 0; step <= 3 * 240; ++step) {
    const double t = step / 240.0;
    const std::optional<Bounds> drawn = leg.drawn_at(t);
    ASSERT_TRUE(drawn) << t;
    if (!swept) swept = drawn;
    for (int a = 0; a < 3; ++a) {
      swept->min[a] = std::min(swept->min[a], drawn->min[a]);
      swept->max[a] = std::max(swept->max[a], drawn->max[a]);
    }
  }
  ASSERT_TRUE(swept);
  for (int a = 0; a < 3; ++a) {
    // In the rig's unit frame: a thousandth is a millimetre of this metre-tall leg.
    EXPECT_GE(swept->min[a], reach->min[a] - 1e-4) << a;
    EXPECT_LE(swept->max[a], reach->max[a] + 1e-4) << a;
    EXPECT_NEAR(reach->min[a], swept->min[a], 1e-3) << a;
    EXPECT_NEAR(reach->max[a], swept->max[a], 1e-3) << a;
  }
  // Without clips, the rest pose: the leg where the file puts it.
  const std::optional<Bounds> rest = clip_reach(*draw->rig, {}, false, draw->root);
  ASSERT_TRUE(rest);
  EXPECT_LT(rest->max[0] - rest->min[0], 0.5 * (reach->max[0] - reach->min[0]));
}

// Morph targets may be on together, each at any weight up to whole: two targets that each move
// every vertex half a metre along x reach twice as far as one.
TEST(PreviewDraw, AClipsReachHoldsMorphTargetsOnTogether) {
  WalkingLeg leg;
  const std::optional<ClipDraw> draw = prepare_clip_draw(leg.w);
  ASSERT_TRUE(draw);
  ASSERT_FALSE(draw->rig->scene.vertices.empty());
  const auto rest_reach = [&](int targets) {
    RigModel rig = *draw->rig;
    DrawVertices& mesh = rig.scene.vertices[0];
    MorphDeltas half_along_x;
    half_along_x.positions.assign(mesh.positions.size(), 0.0f);
    for (std::size_t i = 0; i < half_along_x.positions.size(); i += 3) half_along_x.positions[i] = 0.5f;
    mesh.morph_targets.assign(static_cast<std::size_t>(targets), half_along_x);
    return clip_reach(rig, {}, false, draw->root).value();
  };
  const Bounds none = rest_reach(0), one = rest_reach(1), two = rest_reach(2);
  double grown_one = 0, grown_two = 0;
  for (int a = 0; a < 3; ++a) {
    const double by_one = (one.max[a] - none.max[a]) - (one.min[a] - none.min[a]);
    if (by_one <= grown_one) continue;
    grown_one = by_one;
    grown_two = (two.max[a] - none.max[a]) - (two.min[a] - none.min[a]);
  }
  ASSERT_GT(grown_one, 0);
  EXPECT_GT(grown_two, 1.9 * grown_one);
}

// The first draw frames the whole walk, fitted to the view: nothing leaves the picture at any
// moment, and the walk's reach fills it to the framing's margin.
TEST(PreviewDraw, TheFirstDrawFramesTheWholeClipSoNothingLeavesTheView) {
  for (const auto& [width, height] : {std::pair{880u, 325u}, std::pair{736u, 220u}, std::pair{420u, 123u}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    WalkingLeg leg;
    leg.w.viewer.pixel_size = std::pair{width, height};
    const double aspect = double(width) / height;
    const std::optional<ClipDraw> draw = prepare_clip_draw(leg.w);
    ASSERT_TRUE(draw);
    frame_new_rig(leg.w, *draw);
    const CompareCamera& camera = leg.w.viewer.camera;
    const auto fill = [&](const Bounds& box) {
      return testing::box_fill(compare_look_at(camera.eye, camera.target), compare_projection(aspect), box);
    };
    double most = 0;
    for (double t = 0; t <= 3; t += 0.125) {
      const std::optional<Bounds> drawn = leg.drawn_at(t);
      ASSERT_TRUE(drawn);
      EXPECT_LE(fill(*drawn), kFrameFill + 1e-6) << "t " << t;
      most = std::max(most, fill(*drawn));
    }
    EXPECT_GT(most, kFrameFill - 0.05) << "fitted to the view, not left at a distance of its own";
  }
}

}  // namespace
}  // namespace vantolin::ui
