// Scene data read as plain values: extensions, node transforms (against scipy's rotations),
// GPU instances, triangle lists and texture sources.
#include "vantolin-core/model/gltf/scene/scene_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/tests/gltf_fixture.h"
#include "foundation/tests/node_tool.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::json_object;
using testing::make_accessor;
using enum ComponentType;
using enum ElementType;

using Triple = std::array<double, 3>;
using Quat = std::array<double, 4>;

// The functions under test take a JsonValue, so the parsed object is wrapped here. Text that is
// not an object does not go through this helper; those cases build their value directly, as with
// JsonValue(JsonArray{}) or JsonValue(3).
JsonValue node_of(std::string_view text) { return JsonValue(json_object(text)); }

TEST(GltfSceneData, ExtensionValueIsPresentWhenTruthy) {
  struct Case {
    const char* value;
    bool present;
  };
  // Containers count as present even when they are empty, while zero, false, the empty string and
  // null count as absent. The texture source cases further down depend on this difference between
  // [] and 0.
  const Case cases[] = {{"{}", true},   {"[]", true}, {"1", true},      {"-0.5", true},  {"\"x\"", true},
                        {"true", true}, {"0", false}, {"false", false}, {"\"\"", false}, {"null", false}};
  for (const Case& c : cases) {
    const JsonValue object = node_of(std::string(R"({"extensions": {"E": )") + c.value + "}}");
    EXPECT_EQ(extension_value(object, "E") != nullptr, c.present) << c.value;
  }
  // JSON text has no way to write NaN, so this object is put together by hand. NaN is expected to
  // count as absent, like zero.
  JsonObject with_nan;
  JsonObject extensions;
  extensions.insert_number("E", NAN);
  with_nan.insert_object("extensions", extensions);
  EXPECT_EQ(extension_value(JsonValue(with_nan), "E"), nullptr);
  EXPECT_EQ(extension_value(node_of(R"({"extensions": [{"E": 1}]})"), "E"), nullptr);
  EXPECT_EQ(extension_value(node_of(R"({"extensions": {"F": 1}})"), "E"), nullptr);
  EXPECT_EQ(extension_value(JsonValue(JsonArray{}), "E"), nullptr);
  // The result is dereferenced below, so the object is kept in a named variable that outlives the
  // calls. The temporaries above end with their own statement, where the pointer is merely
  // compared with nullptr.
  const JsonValue found = node_of(R"({"extensions": {"E": {"source": 2}}})");
  ASSERT_NE(extension_value(found, "E"), nullptr);
  EXPECT_EQ(testing::json_text(*extension_value(found, "E")), R"({"source":2})");
}

// Each member falls back to its own identity part when it has the wrong length or a non-number
// element, without disturbing the other members. A matrix is used when it is an array of 16
// elements, and it then replaces translation, rotation and scale together.
TEST(GltfNodeTransform, MembersAndTheirFallbacks) {
  const NodeTransform identity;
  struct Case {
    const char* node;
    NodeTransform expected;
  };
  // Matrices are listed column by column, so elements 12 to 14 are the translation. In the y
  // mirror the columns are (1,0,0), (0,-1,0), (0,0,1) with determinant -1; negating the first
  // gives (-1,0,0), (0,-1,0), (0,0,1), which is the half turn (0,0,1,0), and the x scale becomes
  // -1. With 15 elements the matrix is ignored and the translation member counts again.
  const Case cases[] = {
      {R"({})", identity},
      {R"({"translation": [1, 2, 3], "rotation": [0, 0, 2, 0], "scale": [4, 5, 6]})",
       {{1, 2, 3}, {0, 0, 2, 0}, {4, 5, 6}}},  // the rotation is not normalised
      {R"({"translation": [1, 2]})", identity},
      {R"({"translation": [1, 2, "3"]})", identity},
      {R"({"rotation": [0, 0, 1], "scale": [1, 2, 3, 4]})", identity},
      {R"({"matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7], "translation": [1, 2, 3]})",
       {{1, 2, 3}, {0, 0, 0, 1}, {1, 1, 1}}},
      {R"({"matrix": {"0": 1}, "scale": [2, 2, 2]})", {{0, 0, 0}, {0, 0, 0, 1}, {2, 2, 2}}},
      {R"({"translation": [9, 9, 9], "matrix": [2,0,0,0, 0,3,0,0, 0,0,4,0, 5,6,7,1]})",
       {{5, 6, 7}, {0, 0, 0, 1}, {2, 3, 4}}},
      // A mirror on x: negative x scale, the rotation of the matrix with its first column negated.
      {R"({"matrix": [-2,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]})", {{0, 0, 0}, {0, 0, 0, 1}, {-2, 1, 1}}},
      // A mirror on y: the x scale carries the sign, and the rotation turns half a turn about z.
      {R"({"matrix": [1,0,0,0, 0,-1,0,0, 0,0,1,0, 0,0,0,1]})", {{0, 0, 0}, {0, 0, 1, 0}, {-1, 1, 1}}},
  };
  // The comparison is exact, with no tolerance, so the cases keep to matrices whose column lengths
  // and rotations come out as exact doubles.
  for (const Case& c : cases) EXPECT_EQ(node_local_transform(node_of(c.node)), c.expected) << c.node;
  EXPECT_EQ(node_local_transform(JsonValue(JsonArray{})), identity);
  EXPECT_EQ(node_local_transform(JsonValue(3)), identity);

  // A non-number element counts as NaN.
  const NodeTransform with_text =
      node_local_transform(node_of(R"({"matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, "x",6,7,1]})"));
  // Text inside a matrix does not reject the whole matrix, unlike the "3" in a translation above,
  // which discards that member. Just the affected component becomes NaN, and its neighbours keep
  // their values.
  EXPECT_TRUE(std::isnan(with_text.translation[0]));
  EXPECT_EQ(with_text.translation[1], 6);
  // A zero column gives a zero scale and a rotation that is not finite; no guard applies.
  const NodeTransform flat = node_local_transform(node_of(R"({"matrix": [1,0,0,0, 0,0,0,0, 0,0,1,0, 0,0,0,1]})"));
  EXPECT_EQ(flat.scale, (Triple{1, 0, 1}));
  // It is enough that one of the four components is not finite; which of them are affected is left
  // open.
  EXPECT_FALSE(std::isfinite(flat.rotation[0]) && std::isfinite(flat.rotation[1]) && std::isfinite(flat.rotation[2]) &&
               std::isfinite(flat.rotation[3]));
}

// The rotation matrix of a unit quaternion, row r column c at [3 * c + r].
std::array<double, 9> rotation_matrix(const Quat& q) {
  // The order is x, y, z, w with the real part last, the same as in glTF and in scipy's as_quat.
  // Each row of the initialiser below is one column of the matrix. The half turn (0, 0, 1, 0), for
  // example, gives {-1,0,0, 0,-1,0, 0,0,1}. A quaternion that is not of unit length would not give
  // a rotation here.
  const auto [x, y, z, w] = q;
  return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
          2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
          2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
}

// Two checks complement each other. Recomposing shows that the parts fit the matrix, but a mirror
// could sit on another axis and still recompose, so the rotation is also compared with scipy's and
// the sign of the x scale is tested separately.
TEST(GltfNodeTransform, DecomposesRandomMatricesAsScipyDoes) {
  // The fixed seed makes a reported matrix number reproducible with the same standard library. The
  // distributions may yield other values under another library.
  std::mt19937_64 rng(1346);
  std::normal_distribution<double> normal;
  // The lower bound keeps the columns well away from zero length, where the rotation stops being
  // finite.
  std::uniform_real_distribution<double> scale(0.05, 20);
  std::vector<std::array<double, 16>> matrices;
  for (int i = 0; i < 1000; ++i) {
    // Four normal draws divided by their length give a unit quaternion spread evenly over all
    // orientations.
    Quat q{normal(rng), normal(rng), normal(rng), normal(rng)};
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q) c /= n;
    Triple s{scale(rng), scale(rng), scale(rng)};
    // One negative factor makes the determinant negative whichever axis it is on. The condition i
    // % 3 == 0 is repeated in the sign check at the end of the test, so the two must change
    // together.
    if (i % 3 == 0) s[rng() % 3] *= -1;  // a third of them mirrored, on any axis
    const auto r = rotation_matrix(q);
    std::array<double, 16> m{};
    // The rotation has a stride of 3 and the matrix a stride of 4, so element 3 of each of these
    // columns stays at the zero set above. Column c is multiplied by s[c], which puts the scale
    // before the rotation when the matrix is applied to a point.
    for (int c = 0; c < 3; ++c) {
      for (int row = 0; row < 3; ++row) m[4 * c + row] = r[3 * c + row] * s[c];
    }
    for (int row = 0; row < 3; ++row) m[12 + row] = normal(rng) * 100;
    m[15] = 1;
    matrices.push_back(m);
  }

  // scipy's rotation of each matrix: columns normalised, the first negated for a mirror.
  const char* script = R"(
import sys
import numpy as np
from scipy.spatial.transform import Rotation
ms = np.frombuffer(open(sys.argv[1], 'rb').read(), dtype='<f8').reshape(-1, 16)
out = []
for m in ms:
    a = m.reshape(4, 4).T[:3, :3].copy()
    a /= np.linalg.norm(a, axis=0)
    if np.linalg.det(m.reshape(4, 4).T) < 0:
        a[:, 0] = -a[:, 0]
    out.append(Rotation.from_matrix(a).as_quat())
sys.stdout.buffer.write(np.asarray(out, dtype='<f8').tobytes())
)";
  // Each matrix takes 16 doubles of 8 bytes, 128000 bytes for the thousand. The script reads them
  // as '<f8', so the raw copy relies on a little-endian host.
  std::string input(matrices.size() * 16 * 8, '\0');
  std::memcpy(input.data(), matrices.data(), input.size());
  auto output = testing::run_debian_python("gltf_decompose", script, input);
  ASSERT_TRUE(output);
  // The script writes four doubles for each matrix, 32000 bytes in all. Stopping on any other size
  // also keeps the memcpy in the loop below inside the output.
  ASSERT_EQ(output->size(), matrices.size() * 4 * 8) << "scipy (python3-scipy) did not answer";

  // The loop ends after five failures, so a change that breaks every matrix does not print a
  // thousand messages.
  int failures = 0;
  for (std::size_t i = 0; i < matrices.size() && failures < 5; ++i) {
    const auto& m = matrices[i];
    JsonArray elements;
    for (double x : m) elements.emplace_back(x);
    JsonObject node;
    node.insert_array("matrix", std::move(elements));
    const NodeTransform t = node_local_transform(JsonValue(std::move(node)));

    // Recomposed, the parts give the matrix back.
    const auto r = rotation_matrix(t.rotation);
    // This is the largest absolute difference over the nine rotation and scale elements and the
    // three of the translation.
    double worst = 0;
    for (int c = 0; c < 3; ++c) {
      for (int row = 0; row < 3; ++row)
        worst = std::max(worst, std::fabs(r[3 * c + row] * t.scale[c] - m[4 * c + row]));
      worst = std::max(worst, std::fabs(t.translation[c] - m[12 + c]));
    }
    // One answer is 32 bytes long. It is copied out because the output is a byte string, not an
    // array of doubles.
    Quat theirs;
    std::memcpy(theirs.data(), output->data() + i * 32, 32);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product
    // decides which of the two to compare with. For (0,0,0,1) against (0,0,0,-1) the dot is -1,
    // theirs is flipped, and the difference is 0.
    const double dot =
        t.rotation[0] * theirs[0] + t.rotation[1] * theirs[1] + t.rotation[2] * theirs[2] + t.rotation[3] * theirs[3];
    double apart = 0;
    for (int k = 0; k < 4; ++k) apart = std::max(apart, std::fabs(t.rotation[k] - (dot < 0 ? -1 : 1) * theirs[k]));
    // A mirrored matrix must carry its minus sign on x even if it was put on y or z, and an
    // unmirrored one must have no negative x scale.
    if (worst > 1e-6 || apart > 1e-6 || (std::signbit(t.scale[0]) != (i % 3 == 0))) {
      ADD_FAILURE() << "matrix " << i << ": recomposed off by " << worst << ", rotation off scipy's by " << apart
                    << ", x scale " << t.scale[0];
      ++failures;
    }
  }
}

// Node 0 has no extension and node 1 is the instanced one, so callers ask for node 1. The
// attributes are pasted in as raw JSON, which lets a case pass something that is not an object,
// and their numbers index the accessors in the order given.
GltfDocument instancing_document(std::string_view attributes, std::vector<Accessor> accessors) {
  return document_of(
      std::string(R"({"nodes": [{"mesh": 0}, {"extensions": {"EXT_mesh_gpu_instancing": {"attributes": )") +
          std::string(attributes) + "}}}]}",
      std::move(accessors));
}

TEST(GltfGpuInstances, CopiesFromTheInstancingAttributes) {
  // Nine translation values make three copies and eight rotation values make two. The larger count
  // wins, and the missing third rotation is filled with the identity.
  const GltfDocument doc = instancing_document(
      R"({"TRANSLATION": 0, "ROTATION": 1})",
      {make_accessor(Vec3, F32, {1, 2, 3, 4, 5, 6, 7, 8, 9}), make_accessor(Vec4, F32, {0, 0, 0, 0, 0, 0, 0, 2})});
  auto copies = read_gpu_instances(doc, 1);
  ASSERT_TRUE(copies);
  ASSERT_EQ(copies->instances.size(), 3u);
  EXPECT_TRUE(copies->counts_disagreed);
  EXPECT_EQ(copies->instances[0], (NodeTransform{{1, 2, 3}, {0, 0, 0, 1}, {1, 1, 1}}));  // zero length
  EXPECT_EQ(copies->instances[1], (NodeTransform{{4, 5, 6}, {0, 0, 0, 1}, {1, 1, 1}}));  // normalised
  EXPECT_EQ(copies->instances[2], (NodeTransform{{7, 8, 9}, {0, 0, 0, 1}, {1, 1, 1}}));  // padded

  // Normalised I16 rotations read 32767 as 1 and -32768 as -1, then the length divides.
  const GltfDocument normalized = instancing_document(
      R"({"ROTATION": 0, "SCALE": 1})", {make_accessor(Vec4, I16, {32767, 0, 0, 0, 0, -32768, 0, 0}, true),
                                         make_accessor(Vec3, F32, {2, 2, 2, 3, 3, 3})});
  copies = read_gpu_instances(normalized, 1);
  ASSERT_TRUE(copies);
  ASSERT_EQ(copies->instances.size(), 2u);
  // Eight values of width 4 and six of width 3 both make two copies, so nothing is padded.
  EXPECT_FALSE(copies->counts_disagreed);
  EXPECT_EQ(copies->instances[0].rotation, (Quat{1, 0, 0, 0}));
  EXPECT_EQ(copies->instances[1].rotation, (Quat{0, -1, 0, 0}));
  EXPECT_EQ(copies->instances[1].scale, (Triple{3, 3, 3}));

  // A scale that covers only part of a copy pads it with ones; a MAT2 serves as a rotation.
  const GltfDocument ragged = instancing_document(
      R"({"SCALE": 0, "ROTATION": 1})",
      {make_accessor(Vec3, F32, {2, 2, 2, 3, 3}), make_accessor(Mat2, F32, {0, 0, 1, 0, 0, 0, 1, 0})});
  // Five scale values hold one whole copy and two thirds of another. The incomplete copy becomes
  // (1,1,1) and not (3,3,1), because the padding replaces the copy as a whole. MAT2 passes as a
  // rotation since it has four components.
  copies = read_gpu_instances(ragged, 1);
  ASSERT_TRUE(copies);
  ASSERT_EQ(copies->instances.size(), 2u);
  EXPECT_TRUE(copies->counts_disagreed);
  EXPECT_EQ(copies->instances[0], (NodeTransform{{0, 0, 0}, {0, 0, 1, 0}, {2, 2, 2}}));
  EXPECT_EQ(copies->instances[1], (NodeTransform{{0, 0, 0}, {0, 0, 1, 0}, {1, 1, 1}}));
}

TEST(GltfGpuInstances, NodesThatAreNotInstanced) {
  const std::vector<Accessor> accessors = {make_accessor(Vec4, F32, {1, 2, 3, 4}),
                                           make_accessor(Scalar, F32, {1, 2, 3})};
  // In turn: element types of the wrong width, an accessor that does not exist, no attributes, an
  // index given as text, and attributes that are not an object. Without one usable attribute the
  // node counts as not instanced.
  for (const char* attributes :
       {R"({"TRANSLATION": 0, "SCALE": 1})", R"({"TRANSLATION": 2})", R"({})", R"({"TRANSLATION": "0"})", R"(5)"}) {
    EXPECT_FALSE(read_gpu_instances(instancing_document(attributes, accessors), 1)) << attributes;
  }
  const GltfDocument doc = instancing_document(R"({"ROTATION": 0})", accessors);
  EXPECT_FALSE(read_gpu_instances(doc, 0));  // no extension
  EXPECT_FALSE(read_gpu_instances(doc, 2));  // no such node
  // The same accessors do work once the VEC4 is used as a rotation, so the refusals above come
  // from the attributes and not from the data.
  EXPECT_TRUE(read_gpu_instances(doc, 1));
  EXPECT_FALSE(
      read_gpu_instances(document_of(R"({"nodes": [{"extensions": {"EXT_mesh_gpu_instancing": {}}}]})", accessors), 0));
  EXPECT_FALSE(
      read_gpu_instances(document_of(R"({"nodes": [{"extensions": {"EXT_mesh_gpu_instancing": 0}}]})", accessors), 0));

  // The attribute reader itself: the width must match the element type exactly.
  const JsonValue attributes = node_of(R"({"A": 0, "B": 1})");
  // Accessor 1 holds three scalars. That is enough numbers for one VEC3, but its width is 1, so
  // asking for 3 fails.
  EXPECT_FALSE(read_instance_attribute(&attributes, accessors, "A", 3));
  EXPECT_EQ(read_instance_attribute(&attributes, accessors, "A", 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_FALSE(read_instance_attribute(&attributes, accessors, "B", 3));
  EXPECT_FALSE(read_instance_attribute(&attributes, accessors, "C", 4));
  EXPECT_FALSE(read_instance_attribute(nullptr, accessors, "A", 4));
}

// A document whose accessor 0 is the POSITION of `vertices` vertices and accessor 1 holds
// the index values.
GltfDocument triangles_document(std::size_t vertices, ComponentType index_type, const std::vector<double>& indices) {
  // The coordinates are all zero because the triangle list depends on the number of vertices, not
  // on where they are.
  std::vector<double> positions(vertices * 3, 0.0);
  return document_of("{}", {make_accessor(Vec3, F32, positions), make_accessor(Scalar, index_type, indices)});
}

// An empty optional means that the primitive yields no triangle list at all, which the tests keep
// apart from a list that is empty.
std::optional<std::vector<std::uint32_t>> triangles(const GltfDocument& doc, std::string_view primitive) {
  return primitive_triangle_list(doc, json_object(primitive));
}

using List = std::vector<std::uint32_t>;

TEST(GltfTriangleList, ModesAndIndexSources) {
  // The index values start at 10 while there are just five vertices, so an expected list shows at
  // once whether it came from the index accessor or from counting vertices. Seven values leave one
  // over in plain triangle mode, and 16 is dropped.
  const GltfDocument doc = triangles_document(5, U16, {10, 11, 12, 13, 14, 15, 16});
  struct Case {
    const char* primitive;
    std::optional<List> expected;
  };
  // Every second strip triangle swaps its first two corners to keep the winding: 0 1 2, then 2 1
  // 3, then 2 3 4. A missing, fractional or text mode means plain triangles, and an unusable index
  // reference falls back to counting vertices. A missing or invalid POSITION gives no list even
  // when the indices are good. In the last case POSITION is the scalar accessor, whose seven
  // elements count as seven vertices.
  const Case cases[] = {
      {R"({"attributes": {"POSITION": 0}, "mode": 5})", List{0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {R"({"attributes": {"POSITION": 0}, "mode": 6})", List{0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {R"({"attributes": {"POSITION": 0}})", List{0, 1, 2}},
      {R"({"attributes": {"POSITION": 0}, "indices": 1})", List{10, 11, 12, 13, 14, 15}},
      {R"({"attributes": {"POSITION": 0}, "indices": 1, "mode": 5})",
       List{10, 11, 12, 12, 11, 13, 12, 13, 14, 14, 13, 15, 14, 15, 16}},
      {R"({"attributes": {"POSITION": 0}, "indices": 1, "mode": 6})",
       List{10, 11, 12, 10, 12, 13, 10, 13, 14, 10, 14, 15, 10, 15, 16}},
      {R"({"attributes": {"POSITION": 0}, "mode": 1})", std::nullopt},
      {R"({"attributes": {"POSITION": 0}, "mode": 0})", std::nullopt},
      {R"({"attributes": {"POSITION": 0}, "mode": 4294967301})", List{0, 1, 2, 2, 1, 3, 2, 3, 4}},  // 2^32 + 5
      {R"({"attributes": {"POSITION": 0}, "mode": 4.5, "indices": 1})", List{10, 11, 12, 13, 14, 15}},
      {R"({"attributes": {"POSITION": 0}, "mode": "5"})", List{0, 1, 2}},
      {R"({"attributes": {"POSITION": 0}, "indices": -1})", List{0, 1, 2}},
      {R"({"attributes": {"POSITION": 0}, "indices": 2.5})", List{0, 1, 2}},
      {R"({"attributes": {"POSITION": 0}, "indices": 2})", List{0, 1, 2}},  // no such accessor
      {R"({"attributes": {"NORMAL": 0}, "indices": 1})", std::nullopt},
      {R"({"attributes": {"POSITION": 2}, "indices": 1})", std::nullopt},
      {R"({"attributes": {"POSITION": 1}, "mode": 6})", List{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(triangles(doc, c.primitive), c.expected) << c.primitive;

  // Two or fewer values make no strip or fan; zero vertices make an empty list.
  const GltfDocument two = triangles_document(2, U8, {});
  EXPECT_EQ(triangles(two, R"({"attributes": {"POSITION": 0}, "mode": 5})"), List{});
  EXPECT_EQ(triangles(two, R"({"attributes": {"POSITION": 0}, "mode": 6})"), List{});
  EXPECT_EQ(triangles(triangles_document(0, U8, {}), R"({"attributes": {"POSITION": 0}})"), List{});
}

TEST(GltfTriangleList, IndexValuesConvertAsUint32) {
  // Values are not compared with the vertex count; degenerate triangles stay.
  const GltfDocument doc = triangles_document(3, F64, {4294967297.0, -1, 2.9, NAN, INFINITY, 7, 1, 1, 1});
  // Fractions are cut off and the rest is taken modulo 2^32: 4294967297 becomes 1, -1 becomes
  // 4294967295 and 2.9 becomes 2. NaN and infinity become 0.
  EXPECT_EQ(triangles(doc, R"({"attributes": {"POSITION": 0}, "indices": 1})"),
            (List{1, 4294967295u, 2, 0, 0, 7, 1, 1, 1}));
  // The first component of each element of a wider index accessor.
  GltfDocument wide = document_of(
      "{}", {make_accessor(Vec3, F32, std::vector<double>(9, 0.0)), make_accessor(Vec2, U8, {1, 9, 2, 9, 3, 9, 4})});
  // Seven values make three whole pairs. The first of each pair gives 1, 2, 3, and the trailing 4
  // is dropped with its incomplete pair.
  EXPECT_EQ(triangles(wide, R"({"attributes": {"POSITION": 0}, "indices": 1})"), (List{1, 2, 3}));
}

TEST(GltfTextureSource, ImageFormatExtensionsOverrideTheSource) {
  struct Case {
    const char* root;
    std::optional<std::uint64_t> expected;
  };
  // An extension takes part when it is listed in extensionsUsed and its value is truthy. It then
  // replaces the core source even if it names none itself: [] gives no image, while 0 leaves
  // source 1 in force. The order of extensionsUsed does not decide between two of them, since
  // basisu wins when listed before webp, and webp wins when listed after avif.
  const Case cases[] = {
      {R"({"textures": [{"source": 0, "extensions": {"EXT_texture_webp": {"source": 1}}}],
           "extensionsUsed": ["EXT_texture_webp"]})",
       1},
      {R"({"textures": [{"source": 0, "extensions": {"EXT_texture_webp": {"source": 1}}}]})", 0},
      {R"({"textures": [{"source": 0, "extensions": {"EXT_texture_webp": {"source": 1}, "KHR_texture_basisu": {}}}],
           "extensionsUsed": ["KHR_texture_basisu", "EXT_texture_webp"]})",
       std::nullopt},
      {R"({"textures": [{"source": 0, "extensions": {"EXT_texture_avif": {"source": 0}, "EXT_texture_webp": {"source": 1}}}],
           "extensionsUsed": ["EXT_texture_avif", "EXT_texture_webp"]})",
       1},
      {R"({"textures": [{"source": 1, "extensions": {"EXT_texture_webp": 0}}], "extensionsUsed": ["EXT_texture_webp"]})",
       1},
      {R"({"textures": [{"extensions": {"EXT_texture_webp": {"source": 1}}}], "extensionsUsed": ["EXT_texture_webp"]})",
       1},
      {R"({"textures": [{"source": 1, "extensions": {"EXT_texture_webp": []}}], "extensionsUsed": ["EXT_texture_webp"]})",
       std::nullopt},
      {R"({"textures": [{"source": 2}]})", std::nullopt},  // as many images as the source
      {R"({"textures": [{"source": 1.5}]})", std::nullopt},
      {R"({"textures": [7]})", std::nullopt},
      {R"({"textures": {"0": {"source": 0}}})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const Case& c : cases) {
    GltfDocument doc = document_of(c.root);
    // The roots have no images member, so the range check rests on this vector: with two images,
    // sources 0 and 1 are valid and 2 is not.
    doc.images.resize(2);
    EXPECT_EQ(texture_image_source(doc, 0), c.expected) << c.root;
  }
  GltfDocument doc = document_of(R"({"textures": [{"source": 0}, {"source": 1}]})");
  doc.images.resize(2);
  EXPECT_EQ(texture_image_source(doc, 1), 1u);
  EXPECT_EQ(texture_image_source(doc, 2), std::nullopt);
}

}  // namespace
}  // namespace vantolin::core
