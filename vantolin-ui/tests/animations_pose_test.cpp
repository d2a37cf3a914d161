/*
 * Checks clip sampling, pose building and vertex skinning, first on tiny inputs whose results can
 * be worked out by hand, then on random meshes. Small builders make a one-node rig, a track or a
 * triangle, and the tests read single matrix slots or coordinates from the result. The last test
 * has no hand-worked numbers: it runs skin_vertices against plain_skin, a slow reference kept
 * here, and compares the floats by their bits. A change to the skinning rules therefore has to be
 * made in plain_skin too, down to the order of the arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "vantolin-core/model/mat4.h"
#include "vantolin-ui/animations/pose.h"

namespace vantolin::ui {
namespace {

// Values are one flat list with c numbers per key, or three times that for a cubic track. In these
// tests interpolation 0 blends linearly, 1 holds the earlier key and 2 is the cubic spline. The
// node name matches the default of one_node, so the track finds its node by name.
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

// Reads a one-component track. The -99 stays in place when sample_track writes nothing, which lets
// a test tell "no output" from a sampled zero.
double at(const PreviewTrack& t, double time) {
  double out = -99;
  sample_track(t, time, {&out, 1});
  return out;
}

// A single root without a parent. The lists run in parallel, one entry per node, so a second node
// would need an entry in each.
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
  // The x value runs from 0 to 2 over two seconds, so the expected x is simply the wrapped time:
  // 4.5 becomes 0.5, -0.25 becomes 1.75, and a time equal to the duration starts over at 0. With
  // duration 0 there is no wrapping, so time 5 clamps to the last key and gives 2. NaN reads the
  // first key.
  const Case cases[] = {{2, 2, 0}, {2, -0.25, 1.75}, {2, 0.5, 0.5}, {2, 4.5, 0.5}, {0, 5, 2}, {2, nan, 0}};
  for (const Case& c : cases) {
    clip.duration = c.duration;
    const Pose pose = evaluate_pose(one_node(), false, c.time, &clip);
    // Matrices are column-major, so slots 12, 13 and 14 hold the translation.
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
  // Time 1.5 holds the second key, which has a time but no value. The stepped path writes NaN
  // there, while the linear one below leaves the output untouched.
  EXPECT_TRUE(std::isnan(at(track("translation", {0, 1}, {10}, 1, 1), 1.5))) << "a key past the values";
  EXPECT_EQ(at(track("translation", {0, 1}, {10}, 1), 0.5), -99) << "linear writes nothing";
  EXPECT_EQ(at(track("translation", {}, {}, 1), 0.5), -99);
}

TEST(Pose, CubicSplineEndsAndClamps) {
  // in, value, out per key: values 1 and 3, tangents that must not show at the ends.
  const auto cubic = track("translation", {0, 1}, {100, 1, 5, 7, 3, 100}, 1, 2);
  EXPECT_DOUBLE_EQ(at(cubic, 0), 1);
  // Just inside the segment, so this still goes through the spline and must meet the clamped end
  // value without a jump.
  EXPECT_NEAR(at(cubic, 1 - 1e-9), 3, 1e-6);
  EXPECT_DOUBLE_EQ(at(cubic, 2), 3) << "the last value, no in-tangent";
  EXPECT_DOUBLE_EQ(at(cubic, -1), 1);
  // Hermite at s = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125.
  EXPECT_DOUBLE_EQ(at(cubic, 0.5), 0.5 * 1 + 5 * 0.125 + 0.5 * 3 - 7 * 0.125);
}

TEST(Pose, RotationInterpolation) {
  const double h = std::sqrt(0.5);
  const std::vector<double> q = {0, 0, h, h};
  // The same rotation as q with the opposite sign. A blend that did not take the sign into account
  // would cancel out halfway between the two.
  const std::vector<double> minus = {0, 0, -h, -h};
  double out[4];
  for (double s : {0.0, 0.3, 0.5, 1.0}) {
    slerp_quat(q, minus, s, out);
    // Either sign describes the same rotation, so the result is flipped to a positive w before
    // comparing.
    const double sign = out[3] < 0 ? -1 : 1;
    EXPECT_NEAR(out[2] * sign, h, 1e-12) << s;
    EXPECT_NEAR(out[3] * sign, h, 1e-12) << s;
  }
  slerp_quat(q, q, 0.4, out);
  // Compared exactly: equal ends must come back without rounding drift.
  EXPECT_EQ(std::vector<double>(out, out + 4), q);
  const std::vector<double> identity = {0, 0, 0, 1};
  slerp_quat(identity, q, 0.5, out);  // 0° to 90° about z
  // Halfway is 45°, and a quaternion stores half the angle, hence π/8: z is about 0.383 and w
  // about 0.924.
  EXPECT_NEAR(out[2], std::sin(M_PI / 8), 1e-12);
  EXPECT_NEAR(out[3], std::cos(M_PI / 8), 1e-12);
  const auto blended = crossfade_quat({0, 0, 0, 1}, {0, 0, h, h}, 0.5);
  EXPECT_NEAR(blended[2], std::sin(M_PI / 8), 1e-12);
  EXPECT_EQ(crossfade_quat({0, 0, 0, 1}, {0, 0, h, h}, 1), (std::array<double, 4>{0, 0, h, h}));
}

TEST(Pose, LocalPoseFromTracks) {
  RigNodes rig = one_node();
  // The rest transform and the matrix disagree on purpose: y is 2 in one and 0 in the other, so
  // slot 13 shows which of them was used.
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
  // Once a track touches the node, its matrix is rebuilt from the rest transform, so y becomes 2
  // although the file's matrix had 0.
  EXPECT_DOUBLE_EQ(pose.locals[0][13], 2);
  EXPECT_DOUBLE_EQ(pose.locals[0][1], 0) << "the 3-component rotation is ignored";
  ASSERT_TRUE(pose.weights[0]);
  EXPECT_EQ(*pose.weights[0], (std::vector<double>{0.25, 0.5, 0.75}));
  PreviewClip other{"c", {track("translation", {0}, {5, 5, 5}, 3)}, 0};
  other.tracks[0].node_name = "nobody";
  // No node has that name, so the matrix stays as it was, with y at 0.
  EXPECT_EQ(evaluate_pose(rig, false, 0, &other).locals[0], rig.locals[0]);
  // With the second argument true the index picks the node, and the name that matches nothing no
  // longer matters.
  other.tracks[0].node = 0;
  EXPECT_DOUBLE_EQ(evaluate_pose(rig, true, 0, &other).locals[0][12], 5) << "by index";
}

// Lies in the xy plane with normals along +z, wound so that the computed flat normal is +z as
// well.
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
  // Two influences for three vertices: the first is blended, the second has only zero weights, the
  // third has no entry. The empty inverse bind list reads as identity.
  mesh.skin->influences = {{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}};
  const PosedVertices posed = skin_vertices(mesh, world, std::nullopt);
  EXPECT_EQ(posed.positions[0], 2) << "(0.5, 0.5) on two equal joints moves with them";
  EXPECT_EQ(posed.positions[3], 1) << "zero weights keep the rest position";
  EXPECT_EQ(posed.positions[6], 0) << "no influence data";

  DrawVertices morph = triangle();
  // The second target holds a delta for the first vertex only, and neither target has normal
  // deltas.
  morph.morph_targets = {MorphDeltas{{0, 0, 10, 0, 0, 10, 0, 0, 10}, {}}, MorphDeltas{{1, 1, 1}, {}}};
  morph.morph_weights = {0.3, 0};
  EXPECT_FLOAT_EQ(skin_vertices(morph, world, std::nullopt).positions[2], 3.0f) << "30 % of the first target";
  EXPECT_FLOAT_EQ(skin_vertices(morph, world, std::vector<double>{0, 1}).positions[0], 1.0f) << "animated weights win";

  DrawVertices flat = triangle();
  flat.flat_ranges = {{0, 3}};
  EXPECT_FLOAT_EQ(skin_vertices(flat, world, std::nullopt).normals[2], 1.0f);
  // The edges are parallel, so their cross product is zero and there is no direction to normalise.
  // The normals must come out as zeros, not NaN.
  flat.positions = {0, 0, 0, 1, 0, 0, 2, 0, 0};  // collapsed to a line
  const PosedVertices line = skin_vertices(flat, world, std::nullopt);
  EXPECT_EQ(line.normals, std::vector<float>(9, 0.0f));
}

// The blend as plainly written: four joint matrices summed per vertex, every list read with its
// bounds, normals skinned and then replaced where the triangles are flat.
PosedVertices plain_skin(const DrawVertices& mesh, std::span<const Mat4> world,
                         const std::optional<std::vector<double>>& weights) {
  // An index past the end reads as identity, for node matrices, inverse binds and joints alike.
  auto matrix = [](std::span<const Mat4> list, std::uint64_t i) {
    return i < list.size() ? list[i] : core::kMat4Identity;
  };
  std::vector<Mat4> joints;
  if (mesh.skin) {
    Mat4 inverse;
    // If the mesh node cannot be inverted, the NaN spreads into each listed joint matrix. Vertices
    // with no non-zero weight never read those matrices and stay finite.
    inverse.fill(std::numeric_limits<double>::quiet_NaN());
    if (auto m = core::mat4_inverse(matrix(world, mesh.node))) inverse = *m;
    // Read right to left: the inverse bind takes a vertex into joint space, the joint's world
    // matrix places it, and the inverse of the mesh node brings it back into mesh space.
    for (std::size_t j = 0; j < mesh.skin->joints.size(); ++j)
      joints.push_back(core::mat4_mul(core::mat4_mul(inverse, matrix(world, mesh.skin->joints[j])),
                                      matrix(mesh.skin->inverse_binds, j)));
  }
  // Animated weights replace the mesh's own list as a whole; the two are not merged.
  const std::vector<double>& w = weights ? *weights : mesh.morph_weights;
  auto read3 = [](const std::vector<float>& list, std::size_t v) -> std::array<double, 3> {
    // A triple that is only partly there counts as zero. With 452 normals, vertex 150 would need
    // index 452 and so reads zeros.
    if (3 * v + 2 >= list.size()) return {0, 0, 0};
    return {list[3 * v], list[3 * v + 1], list[3 * v + 2]};
  };
  const std::size_t count = mesh.positions.size() / 3;
  PosedVertices out;
  for (std::size_t v = 0; v < count; ++v) {
    std::array<double, 3> p = read3(mesh.positions, v), n = read3(mesh.normals, v);
    for (std::size_t t = 0; t < mesh.morph_targets.size() && t < w.size(); ++t) {
      // Skipping is not the same as adding zero times a delta, which would be NaN for an infinite
      // delta. A NaN weight is not equal to 0 and does get through.
      if (w[t] == 0) continue;
      const auto dp = read3(mesh.morph_targets[t].positions, v), dn = read3(mesh.morph_targets[t].normals, v);
      for (int k = 0; k < 3; ++k) p[k] += dp[k] * w[t], n[k] += dn[k] * w[t];
    }
    if (mesh.skin && v < mesh.skin->influences.size()) {
      const SkinInfluence& in = mesh.skin->influences[v];
      Mat4 blend{};
      bool any = false;
      for (int k = 0; k < 4; ++k) {
        // Keeps an infinite joint matrix behind a zero weight out of the sum, where 0 times
        // infinity would give NaN. Negative zero is skipped too.
        if (in.weights[k] == 0) continue;
        any = true;
        const Mat4 joint = matrix(joints, in.joints[k]);
        // Weights are used as they are, without scaling their sum to 1.
        for (int e = 0; e < 16; ++e) blend[e] += in.weights[k] * joint[e];
      }
      if (any) {
        // Each row needs all three old coordinates, so they are copied before being overwritten.
        const auto q = p, m = n;
        for (int r = 0; r < 3; ++r) {
          p[r] = blend[r] * q[0] + blend[4 + r] * q[1] + blend[8 + r] * q[2] + blend[12 + r];
          // No translation for normals, and no renormalising afterwards.
          n[r] = blend[r] * m[0] + blend[4 + r] * m[1] + blend[8 + r] * m[2];
        }
      }
    }
    for (int k = 0; k < 3; ++k) out.positions.push_back(static_cast<float>(p[k]));
    for (int k = 0; k < 3; ++k) out.normals.push_back(static_cast<float>(n[k]));
  }
  // Ranges count vertices and exclude the end. Only whole triangles inside both the range and the
  // mesh are done: {100, 107} covers those at 100 and 103, and vertex 106 keeps its blended
  // normal.
  for (const auto& [start, end] : mesh.flat_ranges)
    for (std::uint64_t k = start; k + 3 <= std::min<std::uint64_t>(count, end); k += 3) {
      // Reads the positions already rounded to float, not the doubles before them; using those
      // would change the last bits of the normal.
      auto at = [&](std::uint64_t i, int c) { return static_cast<double>(out.positions[3 * i + c]); };
      const double ax = at(k + 1, 0) - at(k, 0), ay = at(k + 1, 1) - at(k, 1), az = at(k + 1, 2) - at(k, 2);
      const double bx = at(k + 2, 0) - at(k, 0), by = at(k + 2, 1) - at(k, 1), bz = at(k + 2, 2) - at(k, 2);
      double f[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
      const double inv = 1 / std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
      // A zero-length normal makes inv infinite and a NaN one fails the comparison, so both end as
      // zeros.
      for (double& c : f) c = inv > 0 && std::isfinite(inv) ? c * inv : 0;
      for (std::uint64_t i = k; i < k + 3; ++i)
        for (int c = 0; c < 3; ++c) out.normals[3 * i + c] = static_cast<float>(f[c]);
    }
  return out;
}

// Equal bits, or NaN on both sides.
::testing::AssertionResult same_floats(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " values, not " << b.size();
  // Comparing bytes also tells 0 from -0, which == would treat as equal.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i])))
      return ::testing::AssertionFailure() << "value " << i << ": " << a[i] << " != " << b[i];
  return ::testing::AssertionSuccess();
}

Mat4 random_trs(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1, 1);
  double q[4] = {u(rng), u(rng), u(rng), u(rng)};
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& c : q) c /= len;
  const auto [x, y, z, w] = q;
  // The scale stays between 0.25 and 0.75, never zero, so the matrix can be inverted.
  const double s = 0.5 + u(rng) * 0.25;
  // clang-format off
  return Mat4{(1 - 2 * (y * y + z * z)) * s, 2 * (x * y + z * w) * s, 2 * (x * z - y * w) * s, 0,
              2 * (x * y - z * w) * s, (1 - 2 * (x * x + z * z)) * s, 2 * (y * z + x * w) * s, 0,
              2 * (x * z + y * w) * s, 2 * (y * z - x * w) * s, (1 - 2 * (x * x + y * y)) * s, 0,
              u(rng) * 3, u(rng) * 3, u(rng) * 3, 1};
  // clang-format on
}

TEST(Skinning, EveryShapeOfInputPosesAsThePlainBlendBitForBit) {
  constexpr std::size_t kVertices = 301;
  std::mt19937 rng(90);
  std::uniform_real_distribution<float> u(-2, 2);
  std::vector<Mat4> world;
  for (int i = 0; i < 8; ++i) world.push_back(random_trs(rng));
  DrawVertices base;
  for (std::size_t i = 0; i < 3 * kVertices; ++i) base.positions.push_back(u(rng)), base.normals.push_back(u(rng));
  base.node = 1;
  base.skin = PoseSkin{{2, 3, 4, 5, 6}, {}, {}};
  for (int j = 0; j < 4; ++j) base.skin->inverse_binds.push_back(random_trs(rng));  // the fifth reads identity
  std::uniform_int_distribution<int> joint(0, 4), kind(0, 9);
  for (std::size_t v = 0; v < kVertices; ++v) {
    SkinInfluence in;
    // Weights fall between 0 and 2 and rarely sum to 1, so a blend that assumed normalised weights
    // would differ.
    for (int k = 0; k < 4; ++k)
      in.joints[k] = static_cast<std::uint16_t>(joint(rng)), in.weights[k] = u(rng) * 0.5f + 1;
    // Kinds 0 to 5 are special cases, and the other four in ten keep the random influence.
    switch (kind(rng)) {
      case 0: in.weights = {0, 0, 0, 0}; break;                 // keeps the morphed rest
      case 1: in.weights[1] = 0, in.weights[3] = -0.0f; break;  // skipped weights
      case 2: in.joints[2] = 7; break;                          // beyond the joints: identity
      case 3: in.weights = {1, 0, 0, 0}; break;
      case 4:  // a neighbour's influence again
        if (v > 0) in = base.skin->influences[v - 1];
        break;
      case 5:
        if (v > 0) {
          in = base.skin->influences[v - 1];
          // Same joints as the neighbour but one different weight, so a blend reused on the joints
          // alone would show up.
          in.weights[0] += 0.25f;
        }
        break;
      default: break;
    }
    base.skin->influences.push_back(in);
  }
  // Target t gets 903 - t * short_by position floats, so 300 gives 903, 603 and 303. The normal
  // lists have 903, 451 and 301 floats, the last two ending inside a triple. The deltas come from
  // the shared generator while the cases run, so reordering cases changes their data.
  auto morphs = [&](DrawVertices& m, std::size_t short_by) {
    for (int t = 0; t < 3; ++t) {
      MorphDeltas d;
      for (std::size_t i = 0; i < 3 * kVertices - t * short_by; ++i) d.positions.push_back(u(rng) * 0.1f);
      for (std::size_t i = 0; i < 3 * kVertices / (t + 1); ++i) d.normals.push_back(u(rng) * 0.1f);
      m.morph_targets.push_back(std::move(d));
    }
    m.morph_weights = {0.3, 0, -0.7};
  };
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(DrawVertices&)> edit;
    std::optional<std::vector<double>> weights;
  };
  const std::vector<Case> cases = {
      {"skinned", [](DrawVertices&) {}, std::nullopt},
      {"morphed and skinned, short delta lists", [&](DrawVertices& m) { morphs(m, 300); }, std::nullopt},
      {"animated weights, one NaN", [&](DrawVertices& m) { morphs(m, 0); },
       std::vector<double>{0.5, std::numeric_limits<double>::quiet_NaN()}},
      {"fewer influences and normals than vertices",
       [](DrawVertices& m) { m.skin->influences.resize(200), m.normals.resize(3 * 150 + 2); }, std::nullopt},
      {"flat ranges: overlapping, one past the end, one ragged",
       [](DrawVertices& m) {
         m.flat_ranges = {{0, 30}, {27, 61}, {100, 107}, {290, 400}};
       },
       std::nullopt},
      {"an infinite joint behind a zero weight",
       [&](DrawVertices& m) {
         // Vertex 7 gives the spoiled joint weight 0 and must stay finite, while other vertices
         // that use this joint may turn infinite or NaN in both results.
         m.skin->inverse_binds[0][5] = inf, m.skin->influences[7] = {{0, 1, 0, 0}, {0, 1, 0, 0}};
       },
       std::nullopt},
      {"a singular mesh node", [](DrawVertices& m) { m.node = 0; }, std::nullopt},
      {"no skin, morphs and flat",
       [&](DrawVertices& m) {
         // 301 vertices make 100 triangles, so the last vertex keeps its morphed normal.
         m.skin.reset(), morphs(m, 3), m.flat_ranges = {{0, 301}};
       },
       std::nullopt},
  };
  // Only the singular case uses node 0: the base mesh sits on node 1 and its joints are nodes 2 to
  // 6.
  world[0] = Mat4{};  // all zeros
  for (const Case& c : cases) {
    // A fresh copy for each case, so edits do not add up.
    DrawVertices mesh = base;
    c.edit(mesh);
    const PosedVertices fast = skin_vertices(mesh, world, c.weights);
    const PosedVertices plain = plain_skin(mesh, world, c.weights);
    EXPECT_TRUE(same_floats(fast.positions, plain.positions)) << c.what;
    EXPECT_TRUE(same_floats(fast.normals, plain.normals)) << c.what;
  }
}

}  // namespace
}  // namespace vantolin::ui
