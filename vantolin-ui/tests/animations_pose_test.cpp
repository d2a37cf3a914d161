#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantolin-ui/animations/pose.h"

namespace vantolin::ui {
namespace {

PreviewTrack track(std::string path, std::vector<double> times, std::vector<double> values, std::uint64_t c,
                   std::uint8_t interpolation = 0) {
  PreviewTrack t;
  t.node_name = "a";
  t.path = std::move(path);
  t.times = std::move(times);
  t.values = std::move(values);
  t.components = c;
  t.interpolation = interpolation;
  return t;
}

double at(const PreviewTrack& t, double time) {
  double out = -99;
  sample_track(t, time, {&out, 1});
  return out;
}

RigNodes one_node(std::string name = "a") {
  RigNodes rig;
  rig.names = {std::move(name)};
  rig.parents = {std::nullopt};
  rig.locals = {core::kMat4Identity};
  rig.rest = {RestTransform{}};
  return rig;
}

TEST(Pose, TimesWrapIntoTheClip) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PreviewClip clip{"c", {track("translation", {0, 2}, {0, 0, 0, 2, 0, 0}, 3)}, 2};
  struct Case {
    double duration, time, x;
  };
  const Case cases[] = {{2, 2, 0}, {2, -0.25, 1.75}, {2, 0.5, 0.5}, {2, 4.5, 0.5}, {0, 5, 2}, {2, nan, 0}};
  for (const Case& c : cases) {
    clip.duration = c.duration;
    const Pose pose = evaluate_pose(one_node(), false, c.time, &clip);
    EXPECT_DOUBLE_EQ(pose.locals[0][12], c.x) << c.duration << " " << c.time;
  }
  EXPECT_EQ(evaluate_pose(one_node(), false, 1, nullptr).locals[0], core::kMat4Identity);
}

TEST(Pose, SamplingClampsStepsAndMissingValues) {
  const auto lin = track("translation", {1, 2}, {10, 20}, 1);
  EXPECT_EQ(at(lin, 0), 10);
  EXPECT_EQ(at(lin, std::numeric_limits<double>::quiet_NaN()), 10);
  EXPECT_EQ(at(lin, 1.5), 15);
  EXPECT_EQ(at(lin, 3), 20);
  EXPECT_EQ(at(track("translation", {1}, {4}, 1), 9), 4);
  EXPECT_EQ(at(track("translation", {0, 1}, {10, 20}, 1, 1), 0.9), 10);
  EXPECT_TRUE(std::isnan(at(track("translation", {0, 1}, {10}, 1, 1), 1.5))) << "a key past the values";
  EXPECT_EQ(at(track("translation", {0, 1}, {10}, 1), 0.5), -99) << "linear writes nothing";
  EXPECT_EQ(at(track("translation", {}, {}, 1), 0.5), -99);
}

TEST(Pose, CubicSplineEndsAndClamps) {
  // in, value, out per key: values 1 and 3, tangents that must not show at the ends.
  const auto cubic = track("translation", {0, 1}, {100, 1, 5, 7, 3, 100}, 1, 2);
  EXPECT_DOUBLE_EQ(at(cubic, 0), 1);
  EXPECT_NEAR(at(cubic, 1 - 1e-9), 3, 1e-6);
  EXPECT_DOUBLE_EQ(at(cubic, 2), 3) << "the last value, no in-tangent";
  EXPECT_DOUBLE_EQ(at(cubic, -1), 1);
  // Hermite at s = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125.
  EXPECT_DOUBLE_EQ(at(cubic, 0.5), 0.5 * 1 + 5 * 0.125 + 0.5 * 3 - 7 * 0.125);
}

TEST(Pose, RotationInterpolation) {
  const double h = std::sqrt(0.5);
  const std::vector<double> q = {0, 0, h, h};
  const std::vector<double> minus = {0, 0, -h, -h};
  double out[4];
  for (double s : {0.0, 0.3, 0.5, 1.0}) {
    slerp_quat(q, minus, s, out);
    const double sign = out[3] < 0 ? -1 : 1;
    EXPECT_NEAR(out[2] * sign, h, 1e-12) << s;
    EXPECT_NEAR(out[3] * sign, h, 1e-12) << s;
  }
  slerp_quat(q, q, 0.4, out);
  EXPECT_EQ(std::vector<double>(out, out + 4), q);
  const std::vector<double> identity = {0, 0, 0, 1};
  slerp_quat(identity, q, 0.5, out);  // 0° to 90° about z
  EXPECT_NEAR(out[2], std::sin(M_PI / 8), 1e-12);
  EXPECT_NEAR(out[3], std::cos(M_PI / 8), 1e-12);
  const auto blended = crossfade_quat({0, 0, 0, 1}, {0, 0, h, h}, 0.5);
  EXPECT_NEAR(blended[2], std::sin(M_PI / 8), 1e-12);
  EXPECT_EQ(crossfade_quat({0, 0, 0, 1}, {0, 0, h, h}, 1), (std::array<double, 4>{0, 0, h, h}));
}

TEST(Pose, LocalPoseFromTracks) {
  RigNodes rig = one_node();
  rig.rest[0].translation = {1, 2, 3};
  rig.locals[0][12] = 1;  // the file's own matrix, kept while no track touches it
  PreviewClip clip{"c",
                   {track("rotation", {0}, {0, 0, 1}, 3), track("scale", {0}, {2, 2, 2}, 3),
                    track("scale", {0}, {3, 3, 3}, 3), track("weights", {0}, {0.25, 0.5, 0.75}, 3)},
                   0};
  clip.tracks[0].node_name = "a";
  const Pose pose = evaluate_pose(rig, false, 0, &clip);
  EXPECT_DOUBLE_EQ(pose.locals[0][0], 3) << "the later scale wins";
  EXPECT_DOUBLE_EQ(pose.locals[0][12], 1) << "the rest translation fills the slot";
  EXPECT_DOUBLE_EQ(pose.locals[0][13], 2);
  EXPECT_DOUBLE_EQ(pose.locals[0][1], 0) << "the 3-component rotation is ignored";
  ASSERT_TRUE(pose.weights[0]);
  EXPECT_EQ(*pose.weights[0], (std::vector<double>{0.25, 0.5, 0.75}));
  PreviewClip other{"c", {track("translation", {0}, {5, 5, 5}, 3)}, 0};
  other.tracks[0].node_name = "nobody";
  EXPECT_EQ(evaluate_pose(rig, false, 0, &other).locals[0], rig.locals[0]);
  other.tracks[0].node = 0;
  EXPECT_DOUBLE_EQ(evaluate_pose(rig, true, 0, &other).locals[0][12], 5) << "by index";
}

DrawVertices triangle() {
  DrawVertices v;
  v.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  v.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  return v;
}

TEST(Skinning, WeightsJointsMorphsAndFlatNormals) {
  Mat4 moved = core::kMat4Identity;
  moved[12] = 2;
  const std::vector<Mat4> world = {core::kMat4Identity, moved, moved};

  DrawVertices mesh = triangle();
  mesh.skin = PoseSkin{{1, 2}, {}, {}};
  mesh.skin->influences = {{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}};
  const PosedVertices posed = skin_vertices(mesh, world, std::nullopt);
  EXPECT_EQ(posed.positions[0], 2) << "(0.5, 0.5) on two equal joints moves with them";
  EXPECT_EQ(posed.positions[3], 1) << "zero weights keep the rest position";
  EXPECT_EQ(posed.positions[6], 0) << "no influence data";

  DrawVertices morph = triangle();
  morph.morph_targets = {MorphDeltas{{0, 0, 10, 0, 0, 10, 0, 0, 10}, {}}, MorphDeltas{{1, 1, 1}, {}}};
  morph.morph_weights = {0.3, 0};
  EXPECT_FLOAT_EQ(skin_vertices(morph, world, std::nullopt).positions[2], 3.0f) << "30 % of the first target";
  EXPECT_FLOAT_EQ(skin_vertices(morph, world, std::vector<double>{0, 1}).positions[0], 1.0f) << "animated weights win";

  DrawVertices flat = triangle();
  flat.flat_ranges = {{0, 3}};
  EXPECT_FLOAT_EQ(skin_vertices(flat, world, std::nullopt).normals[2], 1.0f);
  flat.positions = {0, 0, 0, 1, 0, 0, 2, 0, 0};  // collapsed to a line
  const PosedVertices line = skin_vertices(flat, world, std::nullopt);
  EXPECT_EQ(line.normals, std::vector<float>(9, 0.0f));
}

}  // namespace
}  // namespace vantolin::ui
