/*
 * Follows a QESH animation from a playback time to skinned vertices: a time gives a frame, a frame
 * gives one local transform per track, these combine with the skeleton into world and skin
 * transforms, and the skins move the triangle mesh. Small builders make clips, timelines, bones
 * and a two-bone-per-corner strip for the tests. The earlier tests compare with results worked out
 * by hand. The last one sends random bones, a pose and a mesh as JSON to a Python script, then
 * reads its numbers back in a fixed order, so writer, script and reader must agree on that order.
 */
#include "vantolin-core/model/qesh/pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "foundation/tests/node_tool.h"
#include "vantolin-core/tests/qesh_model_builder.h"

namespace vantolin::core {
namespace {

using qesh::AttributeDomain;
using qesh::QeshAnimation;
using qesh::QeshBone;
using qesh::QeshClip;
using qesh::QeshSkeleton;

// Fills the clip by position, so this depends on the field order of QeshClip. Start and end go in
// unchecked, which lets a test build a clip that ends before it starts.
QeshClip clip(std::uint32_t start, std::uint32_t end, bool loops) {
  return {"c", start, end, loops ? std::uint8_t{1} : std::uint8_t{0}, {}, {}, {}};
}

// Leaves the tracks empty: mapping a time to a frame needs only the rate and the frame count, and
// a test that samples a pose adds its tracks afterwards.
QeshAnimation timeline(std::uint16_t rate, std::uint32_t frames) {
  QeshAnimation a;
  a.frameRate = rate;
  a.totalFrameCount = frames;
  return a;
}

// Makes a unit quaternion, w first, for a turn about an axis of any length except zero, which
// would divide by zero. Dividing by 360 instead of 180 gives the half angle in radians: 90 degrees
// about {0, 0, 1} becomes cos 45° and sin 45°, about {0.707, 0, 0, 0.707}.
std::array<double, 4> about(std::array<double, 3> axis, double degrees) {
  const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const double h = degrees * M_PI / 360, s = std::sin(h) / len;
  return {std::cos(h), axis[0] * s, axis[1] * s, axis[2] * s};
}

// Sets the bind transform relative to the parent. A parent of 0xFF marks a root. The rotation is
// stored as given, so a test can pass four zeros.
QeshBone bone(std::uint8_t parent, std::array<double, 3> t, std::array<double, 4> q) {
  QeshBone b;
  b.name = "b";
  b.parentIndex = parent;
  b.translation = t;
  b.rotation = q;
  return b;
}

// Compares number by number, so q and −q count as different although they turn alike; a caller
// whose expected sign may differ must align it first. A tolerance of 0 asks for equal values.
void expect_transform_near(const QeshTransform& got, const QeshTransform& want, double tol, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got.rotation[i], want.rotation[i], tol) << what;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.translation[i], want.translation[i], tol) << what;
}

TEST(QeshPose, FrameAtTime) {
  const QeshAnimation a = timeline(10, 30), b = timeline(8, 12);
  // The end frame belongs to a looping clip: 0 to 7 is 8 frames, so at 8 frames a second the
  // period is 1 s. Time 1.25 s then wraps to 0.25 s, frame 2, and −0.25 s wraps to 0.75 s, frame
  // 6.
  const QeshClip still = clip(10, 20, false), loop = clip(0, 7, true), backwards = clip(5, 2, false);
  struct Case {
    const QeshAnimation* animation;
    const QeshClip* clip;
    double seconds, frame;
  };
  const Case cases[] = {
      {&a, nullptr, 3.75, 7.5},  // the whole timeline loops: a period (3 s) plus a quarter
      {&a, nullptr, 0.75, 7.5},
      {&a, nullptr, -0.75, 22.5},
      {&a, &still, -1, 10},  // a clip that does not loop holds
                             // its ends
      {&a, &still, 0.5, 15},
      {&a, &still, 1, 20},
      {&a, &still, 7, 20},
      {&b, &loop, 1.25, 2},
      {&b, &loop, -0.25, 6},
      {&b, &loop, 0.9375, 7.5},  // between the last key and the first
      {&b, &backwards, 0.3, 5},  // an end before the start is one frame at the start
      {&b, &backwards, -2.0, 5},
  };
  // Exact comparison works because the times and products involved are exact in binary, such as
  // 0.9375 × 8 = 7.5. The exception, 0.3, is used with a clip that stays at frame 5 whatever the
  // time.
  for (const Case& c : cases) EXPECT_EQ(qesh_frame_at_time(*c.animation, c.clip, c.seconds), c.frame) << c.seconds;
  // Limited to the timeline's last frame; nothing to play gives 0; NaN stays NaN.
  EXPECT_EQ(qesh_frame_at_time(timeline(8, 8), &loop, 0.9375), 7.0);
  EXPECT_EQ(qesh_frame_at_time(timeline(0, 8), &loop, 0.5), 0.0);
  EXPECT_EQ(qesh_frame_at_time(timeline(8, 0), nullptr, 0.5), 0.0);
  EXPECT_TRUE(std::isnan(qesh_frame_at_time(b, &loop, NAN)));
}

TEST(QeshPose, PoseSamplesEveryTrackOverTheClip) {
  QeshAnimation a = timeline(10, 20);
  qesh::QeshTrack t;
  t.translationKeys = {{0, {0, 0, 0}, 0, {}}, {10, {1, 2, 3}, 0, {}}};
  t.rotationKeys = {{0, about({0, 0, 1}, 0), 0, {}, {}}, {10, about({0, 0, 1}, 90), 0, {}, {}}};
  a.tracks = {t, qesh::QeshTrack{}};
  // The last argument is a frame, not seconds: 5 lies half-way between the keys at 0 and 10,
  // giving half the translation and 45 of the 90 degrees. Read as seconds at this rate it would be
  // frame 50, wrapped to 10.
  const std::vector<QeshTransform> pose = sample_qesh_pose(a, nullptr, 5);
  ASSERT_EQ(pose.size(), 2u);
  expect_transform_near(pose[0], {about({0, 0, 1}, 45), {0.5, 1, 1.5}}, 1e-15, "half-way");
  EXPECT_EQ(pose[1], QeshTransform{});  // channels without keys: identity, no translation
  // A looping clip over 0..9 holds only the first key (the next is at 10), so it stays there.
  const QeshClip first = clip(0, 9, true);
  EXPECT_EQ(sample_qesh_pose(a, &first, 9.5)[0].translation, (std::array<double, 3>{0, 0, 0}));
}

TEST(QeshPose, BonesComeAfterTheirParentsWhateverTheOrder) {
  QeshSkeleton s;
  // Bone 0's parent is bone 2, a root named after it; bone 1 hangs from bone 0.
  s.bones = {bone(2, {0, 1, 0}, about({0, 0, 1}, 90)), bone(0, {1, 0, 0}, {1, 0, 0, 0}),
             bone(0xFF, {5, 0, 0}, about({1, 0, 0}, 90)), bone(3, {0, 0, 7}, {0, 0, 0, 0})};
  // With an empty pose the bones stay in their bind transforms. The result is indexed like the
  // skeleton's bones, not in the order in which parents are resolved.
  const std::vector<QeshTransform> world = qesh_bone_transforms(s, {});
  ASSERT_EQ(world.size(), 4u);
  expect_transform_near(world[2], {about({1, 0, 0}, 90), {5, 0, 0}}, 1e-15, "root");
  expect_transform_near(world[0], compose(world[2], {about({0, 0, 1}, 90), {0, 1, 0}}), 1e-15, "after its parent");
  EXPECT_NEAR(world[0].translation[2], 1, 1e-15);  // (0,1,0) turned about x lands on z
  // Bone 1's offset (1, 0, 0) is turned to y by bone 0, then to z by the root, so it ends at (5,
  // 0, 2).
  expect_transform_near(world[1], compose(world[0], {{1, 0, 0, 0}, {1, 0, 0}}), 1e-15, "grandchild");
  // Bone 3 is its own parent (a root) and its zero bind rotation reads as the identity.
  expect_transform_near(world[3], {{1, 0, 0, 0}, {0, 0, 7}}, 0, "zero rotation");

  // A cycle (0 → 1 → 0) ends at the bone that closes it.
  QeshSkeleton cycle;
  cycle.bones = {bone(1, {1, 0, 0}, {1, 0, 0, 0}), bone(0, {0, 1, 0}, {1, 0, 0, 0})};
  // Starting from bone 0, the walk reaches bone 1, whose parent is bone 0 again. Bone 1 is
  // therefore treated as a root and keeps (0, 1, 0), and bone 0 adds its own (1, 0, 0) to reach
  // (1, 1, 0).
  const std::vector<QeshTransform> w = qesh_bone_transforms(cycle, {});
  expect_transform_near(w[1], {{1, 0, 0, 0}, {0, 1, 0}}, 0, "closes the cycle");
  expect_transform_near(w[0], {{1, 0, 0, 0}, {1, 1, 0}}, 0, "below it");
}

// A skinned quad strip: corners with two weighted bones each.
QeshSkeleton arm() {
  // A chain of three bones, each the parent of the next. The turned binds matter: a skin transform
  // comes out as the identity only if the bind is properly undone.
  QeshSkeleton s;
  s.bones = {bone(0xFF, {0, 0, 0}, {1, 0, 0, 0}), bone(0, {0, 1, 0}, about({0, 0, 1}, 10)),
             bone(1, {0, 1, 0}, about({1, 1, 0}, 20))};
  return s;
}

// Lays corners in pairs, 2i at x = 0 and 2i + 1 at x = 1, and joins successive pairs into quads
// that share an edge. The skeleton used with its own indices needs at least three bones, since odd
// corners name bones 1 and 2.
testing::QeshBuilder skinned_strip(int corners_per_side) {
  testing::QeshBuilder b;
  for (int i = 0; i < corners_per_side; ++i)
    b.corner(0, static_cast<float>(i) * 0.5f, 0), b.corner(1, static_cast<float>(i) * 0.5f, 0.25f);
  for (int i = 0; i + 1 < corners_per_side; ++i) {
    const auto c = static_cast<std::uint16_t>(2 * i);
    b.side(
        {c, static_cast<std::uint16_t>(c + 1), static_cast<std::uint16_t>(c + 3), static_cast<std::uint16_t>(c + 2)});
  }
  std::vector<std::uint8_t> weights, indices;
  for (std::uint32_t c = 0; c < b.m.cornerCount; ++c) {
    // The second weight grows along the strip and the first takes the rest, so each corner's
    // weights sum to 255. With 10 corners, corner 5 gets 255 × 5 / 10 = 127 and 128.
    const auto w = static_cast<std::uint8_t>(255 * c / b.m.cornerCount);
    weights.insert(weights.end(), {static_cast<std::uint8_t>(255 - w), w, 0, 0});
    indices.insert(indices.end(), {static_cast<std::uint8_t>(c % 2), static_cast<std::uint8_t>(1 + c % 2), 0, 0});
  }
  b.add(AttributeDomain::Corner, "Bone Weights", 12, 4, weights);
  b.add(AttributeDomain::Corner, "Bone Indices", 13, 4, indices);
  return b;
}

TEST(QeshPose, IdentityPoseGivesTheMeshBack) {
  testing::QeshBuilder b = skinned_strip(5);
  b.all_smooth();
  const QeshSkeleton s = arm();
  const Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  // Three default transforms mean no change from the bind pose, so a pose is applied on top of the
  // bind and does not replace it.
  const std::vector<QeshTransform> skins = qesh_skin_transforms(s, std::vector<QeshTransform>(3));
  for (const QeshTransform& t : skins) expect_transform_near(t, QeshTransform{}, 1e-15, "identity skin");
  const std::optional<SkinnedVertices> out = skin_qesh_mesh(b.m, *mesh, skins);
  ASSERT_TRUE(out);
  for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
    EXPECT_NEAR(out->positions[i], mesh->positions[i], 1e-6);
    EXPECT_NEAR(out->normals[i], mesh->normals[i], 1e-6);
  }
}

TEST(QeshPose, SkinningNeedsBothAttributesAndMatchingLists) {
  testing::QeshBuilder b = skinned_strip(3);
  const Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok());
  const std::vector<QeshTransform> skins = qesh_skin_transforms(arm(), {});
  // Each copy loses its corner attributes and gets one back from b.m, which stays whole for the
  // later checks.
  qesh::QeshModel no_indices = b.m, no_weights = b.m;
  no_indices.cornerAttributes = {};
  no_indices.cornerAttributes.insert("Bone Weights", *b.m.cornerAttributes.get("Bone Weights"));
  no_weights.cornerAttributes = {};
  no_weights.cornerAttributes.insert("Bone Indices", *b.m.cornerAttributes.get("Bone Indices"));
  EXPECT_FALSE(skin_qesh_mesh(no_indices, *mesh, skins));
  EXPECT_FALSE(skin_qesh_mesh(no_weights, *mesh, skins));
  QeshTriangleMesh short_normals = *mesh;
  short_normals.normals.pop_back();
  EXPECT_FALSE(skin_qesh_mesh(b.m, short_normals, skins));

  // All four weights 0: the vertex lands at the origin and keeps its normal; an index past
  // the skins, or a weight past the attribute, is skipped; a vertex past the corners follows
  // the first skin.
  qesh::QeshModel m = b.m;
  // These references point into the copy m, so the edits below change what is skinned. The mesh
  // made from b.m still fits, because only attribute values change, not corners or sides.
  auto& w = std::get<qesh::U8Values>(m.cornerAttributes.get("Bone Weights")->values);
  auto& idx = std::get<qesh::U8Values>(m.cornerAttributes.get("Bone Indices")->values);
  std::fill(w.begin(), w.begin() + 4, 0);
  w[4] = 255, w[5] = 0, idx[4] = 9;  // corner 1: its one bone does not exist
  QeshTriangleMesh moved = *mesh;
  moved.vertexCorners.back() = 70000;
  // A shift along z shows whether a vertex was moved at all: one that ignored the skins would keep
  // its old z. The strip's heights, 0 and 0.25, plus 2 are exact in float, so equality can be
  // tested.
  std::vector<QeshTransform> shifted(3, QeshTransform{{1, 0, 0, 0}, {0, 0, 2}});
  const std::optional<SkinnedVertices> out = skin_qesh_mesh(m, moved, shifted);
  ASSERT_TRUE(out);
  for (std::size_t v = 0; v < moved.vertexCorners.size(); ++v) {
    const std::uint32_t c = moved.vertexCorners[v];
    // Ordinary corners are passed over; what remains is the two edited corners and the vertex sent
    // to corner 70000.
    if (c > 1 && c < m.cornerCount) continue;
    const std::array<float, 3> p = {out->positions[3 * v], out->positions[3 * v + 1], out->positions[3 * v + 2]};
    if (c <= 1) EXPECT_EQ(p, (std::array<float, 3>{0, 0, 0})) << c;
    else EXPECT_EQ(p[2], moved.positions[3 * v + 2] + 2.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out->normals[3 * v + i], moved.normals[3 * v + i], c <= 1 ? 0 : 1e-7);
  }
}

// Writes a JSON array. Seventeen significant digits are enough for a double to be read back as the
// same value.
std::string numbers(std::initializer_list<double> values) {
  std::ostringstream out;
  out.precision(17);
  out << "[";
  bool first = true;
  for (double v : values) out << (first ? "" : ",") << v, first = false;
  return out.str() + "]";
}

template <class T>
std::string list(const std::vector<T>& values) {
  std::ostringstream out;
  out.precision(17);
  out << "[";
  // The unary plus promotes bytes to int; without it a std::uint8_t of 65 would be written as the
  // letter A instead of 65.
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << +values[i];
  return out.str() + "]";
}

TEST(QeshPose, TransformsAndSkinnedVerticesAgreeWithScipy) {
  std::mt19937 rng(58);
  std::uniform_real_distribution<double> unit(-1, 1);
  // Twelve bones in shuffled order (parents sometimes after their children), random binds and
  // poses; a skinned grid with four influences per corner.
  constexpr int kBones = 12;
  std::vector<int> order(kBones);
  for (int i = 0; i < kBones; ++i) order[i] = i;
  // The first entry is left out of the shuffle, so bone 0 stays in front and becomes the root.
  std::shuffle(order.begin() + 1, order.end(), rng);
  QeshSkeleton s;
  s.bones.resize(kBones);
  std::vector<QeshTransform> pose(kBones);
  for (int k = 0; k < kBones; ++k) {
    const int b = order[k];
    // A parent is drawn only from bones earlier in the shuffled order, which rules out cycles. Its
    // index can still be larger than the child's: with an order of 0, 7, 3, bone 3 may hang from
    // bone 7.
    const std::uint8_t parent = k == 0 ? 0xFF : static_cast<std::uint8_t>(order[rng() % k]);
    s.bones[b] =
        bone(parent, {unit(rng), unit(rng), unit(rng)}, about({unit(rng), unit(rng), unit(rng)}, 180 * unit(rng)));
    pose[b] = {about({unit(rng), unit(rng), unit(rng)}, 90 * unit(rng)),
               {0.1 * unit(rng), 0.1 * unit(rng), 0.1 * unit(rng)}};
  }
  testing::QeshBuilder b = skinned_strip(40);
  b.all_smooth();
  std::vector<std::uint8_t> weights, indices;
  for (std::uint32_t c = 0; c < b.m.cornerCount; ++c) {
    // Each draw is limited to what is left of 255, so the four weights sum to exactly 255 and no
    // modulus is ever 0. With w0 = 100 and w1 = 155, the last modulus is 1, so w2 and the fourth
    // weight are 0.
    const int w0 = static_cast<int>(rng() % 256), w1 = static_cast<int>(rng() % (256 - w0)),
              w2 = static_cast<int>(rng() % (256 - w0 - w1));
    weights.insert(weights.end(), {static_cast<std::uint8_t>(w0), static_cast<std::uint8_t>(w1),
                                   static_cast<std::uint8_t>(w2), static_cast<std::uint8_t>(255 - w0 - w1 - w2)});
    for (int k = 0; k < 4; ++k) indices.push_back(static_cast<std::uint8_t>(rng() % kBones));
  }
  // The strip already carries attributes with these names. The script receives the new lists, so
  // the results agree only when these values take the place of the old ones.
  b.add(AttributeDomain::Corner, "Bone Weights", 12, 4, weights);
  b.add(AttributeDomain::Corner, "Bone Indices", 13, 4, indices);
  const Result<QeshTriangleMesh> mesh = qesh_to_triangle_mesh(b.m);
  ASSERT_TRUE(mesh.ok()) << mesh.error();

  const std::vector<QeshTransform> world = qesh_bone_transforms(s, pose);
  const std::vector<QeshTransform> skins = qesh_skin_transforms(s, pose);
  const std::optional<SkinnedVertices> skinned = skin_qesh_mesh(b.m, *mesh, skins);
  ASSERT_TRUE(skinned);

  std::string doc = R"({"mode": "pose", "bones": [)";
  for (int i = 0; i < kBones; ++i) {
    const QeshBone& bn = s.bones[i];
    // A bone is sent as parent, translation, rotation, while a pose entry below puts rotation
    // before translation; the script must read each in its own order.
    doc += (i ? "," : "") + numbers({double(bn.parentIndex), bn.translation[0], bn.translation[1], bn.translation[2],
                                     bn.rotation[0], bn.rotation[1], bn.rotation[2], bn.rotation[3]});
  }
  doc += R"(], "pose": [)";
  for (int i = 0; i < kBones; ++i) {
    const QeshTransform& p = pose[i];
    doc += (i ? "," : "") + numbers({p.rotation[0], p.rotation[1], p.rotation[2], p.rotation[3], p.translation[0],
                                     p.translation[1], p.translation[2]});
  }
  doc += R"(], "positions": )" + list(mesh->positions) + R"(, "normals": )" + list(mesh->normals) + R"(, "corners": )" +
         list(mesh->vertexCorners) + R"(, "weights": )" + list(weights) + R"(, "indices": )" + list(indices) + "}";
  std::ifstream script_file(core::testing::repo_root() / "vantolin-core/tests/qesh_ops_check.py");
  const std::string script((std::istreambuf_iterator<char>(script_file)), {});
  const std::optional<std::string> out = core::testing::run_debian_python("qesh_pose_check", script, doc);
  ASSERT_TRUE(out);
  std::istringstream in(*out);
  // Each call takes the next seven numbers, rotation first, from the shared stream. The loops
  // below must therefore run in output order: world transforms, skin transforms, then vertices.
  const auto read_transform = [&] {
    QeshTransform t;
    for (double& v : t.rotation) in >> v;
    for (double& v : t.translation) in >> v;
    return t;
  };
  // Quaternions compare up to sign: q and −q are one rotation.
  const auto same_sign = [](QeshTransform t, const QeshTransform& like) {
    // A negative dot product means the two quaternions lie on opposite sides, so the four numbers
    // are negated: (−1, 0, 0, 0) against (1, 0, 0, 0) gives −1 and is flipped.
    double d = 0;
    for (int i = 0; i < 4; ++i) d += t.rotation[i] * like.rotation[i];
    if (d < 0)
      for (double& v : t.rotation) v = -v;
    return t;
  };
  for (int i = 0; i < kBones; ++i) {
    const QeshTransform want = read_transform();
    expect_transform_near(world[i], same_sign(want, world[i]), 1e-12, "bone " + std::to_string(i));
  }
  for (int i = 0; i < kBones; ++i) {
    const QeshTransform want = read_transform();
    expect_transform_near(skins[i], same_sign(want, skins[i]), 1e-12, "skin " + std::to_string(i));
  }
  // Six numbers per vertex, position then normal. The tolerance is far wider than for the bones
  // because skinned vertices are floats, whose spacing near the strip's far end at y = 19.5 is
  // about 2e-6.
  for (std::size_t v = 0; v < mesh->vertexCount; ++v) {
    double p[6];
    for (double& x : p) in >> x;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(skinned->positions[3 * v + i], p[i], 1e-5) << v;
      EXPECT_NEAR(skinned->normals[3 * v + i], p[3 + i], 1e-5) << v;
    }
  }
  // A failed read leaves the stream in a failed state, so this one check covers the reads above.
  EXPECT_TRUE(in) << "scipy gave too few numbers";
}

}  // namespace
}  // namespace vantolin::core
