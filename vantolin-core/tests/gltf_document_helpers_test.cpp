// The tolerant reads and edits of meshes, primitives, attributes and extension lists.
#include "vantolin-core/model/gltf/document/document_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::json_object;
using testing::json_text;

// A root, an edit of it, and the root it must give.
struct EditCase {
  // Parsed afresh for the case, and printed when the comparison fails, so it doubles as the case's
  // name.
  const char* root;
  std::function<void(JsonObject&)> edit;
  const char* expected;
};

// The array comes by reference, so N is deduced and a new case needs no count kept in step.
// Results are compared as JSON text, which makes the order of an object's members part of what
// each case checks.
template <std::size_t N>
void expect_edits(const EditCase (&cases)[N]) {
  for (const EditCase& c : cases) {
    JsonObject root = json_object(c.root);
    c.edit(root);
    EXPECT_EQ(json_text(root), c.expected) << c.root;
  }
}

TEST(GltfDocumentHelpers, MeshesAndPrimitives) {
  // Only an array counts as meshes: an object under that key gives 0, like a missing key. Inside
  // an array every entry counts, objects or not, so `[{}, 1, null]` gives 3.
  EXPECT_EQ(mesh_count(json_object(R"({"meshes": {"0": {}}})")), 0u);
  EXPECT_EQ(mesh_count(json_object(R"({})")), 0u);
  EXPECT_EQ(mesh_count(json_object(R"({"meshes": [{}, 1, null]})")), 3u);

  // Mesh 0 holds a number ahead of two objects, mesh 1 is not an object, and mesh 2 has an object
  // where the primitives array belongs.
  const JsonObject root =
      json_object(R"({"meshes": [{"primitives": [1, {"a": 0}, {"b": 1}]}, 2, {"primitives": {}}]})");
  // The list leaves out the 1, so its positions are not primitive indices: `primitives[0]` is the
  // object at place 1. `primitive_object` goes by the place in the JSON array, so place 0 gives
  // null and place 1 gives `{"a":0}`.
  const auto primitives = mesh_primitives(root, 0);
  ASSERT_EQ(primitives.size(), 2u);
  EXPECT_EQ(json_text(*primitives[0]), R"({"a":0})");
  EXPECT_EQ(json_text(*primitives[1]), R"({"b":1})");
  EXPECT_EQ(primitive_object(root, 0, 0), nullptr);
  ASSERT_NE(primitive_object(root, 0, 1), nullptr);
  EXPECT_EQ(json_text(*primitive_object(root, 0, 1)), R"({"a":0})");
  // Mesh 1 is the number 2, mesh 2 has no primitives array, and mesh 3 lies past the end; all
  // three read as having no primitives.
  for (std::uint64_t mesh : {1, 2, 3}) {
    EXPECT_TRUE(mesh_primitives(root, mesh).empty()) << mesh;
    EXPECT_EQ(primitive_object(root, mesh, 0), nullptr) << mesh;
  }
  EXPECT_EQ(primitive_object(root, 0, 3), nullptr);
}

TEST(GltfDocumentHelpers, AttributeIndicesOfAPrimitive) {
  // A, B and D are a fraction, a negative and a string. C is 2^53 and is refused, while E, one
  // less, is the largest index accepted here: above it a double can no longer tell neighbouring
  // integers apart.
  const JsonObject primitive = json_object(R"({
    "attributes": {"POSITION": 0, "A": 1.5, "B": -1, "C": 9007199254740992, "D": "2", "NORMAL": 4,
                   "E": 9007199254740991},
    "targets": [{"POSITION": 5, "NORMAL": 4}, 7, {}, {"TANGENT": 6, "NORMAL": 0}]
  })");
  EXPECT_EQ(primitive_attribute_index(primitive, "POSITION"), 0u);
  for (const char* semantic : {"A", "B", "C", "D", "MISSING"}) {
    EXPECT_EQ(primitive_attribute_index(primitive, semantic), std::nullopt) << semantic;
  }
  EXPECT_EQ(primitive_attribute_index(primitive, "E"), 9007199254740991u);
  // An attributes array is not searched by position, so the name "0" finds nothing.
  EXPECT_EQ(primitive_attribute_index(json_object(R"({"attributes": [0]})"), "0"), std::nullopt);

  using Pairs = std::vector<AttributeAccessor>;
  // One list comes back per entry of "targets", and the 7 gives an empty one. That keeps a list's
  // position equal to its target index: TANGENT stays at 3.
  EXPECT_EQ(primitive_target_accessors(primitive),
            (std::vector<Pairs>{{{"POSITION", 5}, {"NORMAL", 4}}, {}, {}, {{"TANGENT", 6}, {"NORMAL", 0}}}));
  EXPECT_TRUE(primitive_target_accessors(json_object(R"({"targets": {}})")).empty());
  // The NORMAL of the attributes and of the first target name one accessor: it is listed once.
  EXPECT_EQ(primitive_vertex_accessors(primitive), (std::vector<std::uint64_t>{0, 4, 9007199254740991u, 5, 6}));
}

TEST(GltfDocumentHelpers, NamesAndStringLists) {
  EXPECT_EQ(object_name(json_object(R"({"name": 3})")), "");
  EXPECT_EQ(object_name(json_object(R"({})")), "");
  EXPECT_EQ(object_name(json_object(R"({"name": "Box"})")), "Box");

  // The number and the null between the strings are stepped over, so two strings come out of four
  // entries.
  const JsonValue list(JsonArray{JsonValue("a"), JsonValue(1), JsonValue(), JsonValue("b")});
  JsonStringIter iter{list.if_array()};
  EXPECT_EQ(json_strings_next(iter), "a");
  EXPECT_EQ(json_strings_next(iter), "b");
  EXPECT_EQ(json_strings_next(iter), std::nullopt);
  // Asking again after the end must keep giving nullopt, not start over or read past the array.
  EXPECT_EQ(json_strings_next(iter), std::nullopt);
  // An iterator with no array behind it acts like one over an empty list.
  JsonStringIter absent;
  EXPECT_EQ(json_strings_next(absent), std::nullopt);
}

TEST(GltfDocumentHelpers, SettingAttributes) {
  // Setting a name takes out the old entry and appends the new one, so POSITION 7 ends up behind
  // NORMAL. An "attributes" that is not an object is replaced where it stands, between "mode" and
  // "indices". Clearing a name on a primitive without attributes still leaves an empty object
  // there. A primitive that is not an object, or is past the end, changes nothing.
  const EditCase cases[] = {
      {R"({"meshes":[{"primitives":[{"mode":4,"attributes":5,"indices":0}]}]})",
       [](JsonObject& r) { set_primitive_attribute(r, 0, 0, "POSITION", 3); },
       R"({"meshes":[{"primitives":[{"mode":4,"attributes":{"POSITION":3},"indices":0}]}]})"},
      {R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]}]})",
       [](JsonObject& r) { set_primitive_attribute(r, 0, 0, "POSITION", 7); },
       R"({"meshes":[{"primitives":[{"attributes":{"NORMAL":1,"POSITION":7}}]}]})"},
      {R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]}]})",
       [](JsonObject& r) { set_primitive_attribute(r, 0, 0, "POSITION", std::nullopt); },
       R"({"meshes":[{"primitives":[{"attributes":{"NORMAL":1}}]}]})"},
      {R"({"meshes":[{"primitives":[{"indices":0}]}]})",
       [](JsonObject& r) { set_primitive_attribute(r, 0, 0, "NORMAL", std::nullopt); },
       R"({"meshes":[{"primitives":[{"indices":0,"attributes":{}}]}]})"},
      {R"({"meshes":[{"primitives":[1]}]})", [](JsonObject& r) { set_primitive_attribute(r, 0, 0, "NORMAL", 1); },
       R"({"meshes":[{"primitives":[1]}]})"},
      {R"({"meshes":[{"primitives":[{}]}]})", [](JsonObject& r) { set_primitive_attribute(r, 0, 1, "NORMAL", 1); },
       R"({"meshes":[{"primitives":[{}]}]})"},
      {R"({"meshes":[{"primitives":[{"attributes":{}}]}]})",
       [](JsonObject& r) { set_target_attribute(r, 0, 0, 0, "POSITION", 1); },
       R"({"meshes":[{"primitives":[{"attributes":{}}]}]})"},
      {R"({"meshes":[{"primitives":[{"targets":[5,{"POSITION":1,"NORMAL":2}]}]}]})",
       [](JsonObject& r) {
         // Target 0 is the number 5 and stays as it is. Target 1 gets POSITION 8 and then loses
         // NORMAL. Target 2 is past the end, and no target is made for it.
         set_target_attribute(r, 0, 0, 0, "POSITION", 1);
         set_target_attribute(r, 0, 0, 1, "POSITION", 8);
         set_target_attribute(r, 0, 0, 1, "NORMAL", std::nullopt);
         set_target_attribute(r, 0, 0, 2, "NORMAL", 9);
       },
       R"({"meshes":[{"primitives":[{"targets":[5,{"POSITION":8}]}]}]})"},
  };
  expect_edits(cases);
}

TEST(GltfDocumentHelpers, RemovingPrimitivesAndMeshes) {
  // Primitives are removed by their place in the array, with entries that are not objects counted,
  // so index 1 is the "x".
  JsonObject root = json_object(R"({"meshes":[{"primitives":[{"a":1},"x",{"b":2}]}]})");
  remove_primitive(root, 0, 1);
  EXPECT_EQ(json_text(root), R"({"meshes":[{"primitives":[{"a":1},{"b":2}]}]})");
  // After the first removal two primitives remain, so index 2 is past the end, and there is no
  // mesh 1. Both calls leave the root untouched.
  remove_primitive(root, 0, 2);
  remove_primitive(root, 1, 0);
  EXPECT_EQ(json_text(root), R"({"meshes":[{"primitives":[{"a":1},{"b":2}]}]})");

  // Taking out mesh 1 shifts the later meshes down, and the nodes must follow: mesh 0 stays, the
  // reference to 1 is dropped, and 2 becomes 1. Values that are not indices, such as 2.5, "2" and
  // -1, are kept as found.
  root = json_object(R"({"meshes":[{"name":"a"},{"name":"b"},{"name":"c"}],
                         "nodes":[{"mesh":0},{"mesh":1},{"mesh":2},{"mesh":2.5},{"mesh":"2"},7,{"mesh":-1}]})");
  remove_mesh(root, 1);
  EXPECT_EQ(json_text(root), R"({"meshes":[{"name":"a"},{"name":"c"}],)"
                             R"("nodes":[{"mesh":0},{},{"mesh":1},{"mesh":2.5},{"mesh":"2"},7,{"mesh":-1}]})");
  // Two meshes are left, so index 2 names none and the count stays 2.
  remove_mesh(root, 2);
  EXPECT_EQ(mesh_count(root), 2u);
}

TEST(GltfDocumentHelpers, ExtensionLists) {
  // Removing takes out every copy of the name, keeps other entries such as 3, and leaves an
  // emptied list as `[]`. Setting with false adds the name to the used list and takes it out of
  // the required one, without creating a required list; setting with true puts it in both, once. A
  // required value of 5 is replaced by a list when the name must go in, but a string there is left
  // alone when nothing is to be added.
  const EditCase cases[] = {
      {R"({"extensionsUsed":["A","B","A",3],"extensionsRequired":["A"]})",
       [](JsonObject& r) { remove_extension(r, "A"); }, R"({"extensionsUsed":["B",3],"extensionsRequired":[]})"},
      {R"({"extensionsUsed":"A","extensionsRequired":{"A":1}})", [](JsonObject& r) { remove_extension(r, "A"); },
       R"({"extensionsUsed":"A","extensionsRequired":{"A":1}})"},
      {R"({"asset":{}})", [](JsonObject& r) { set_extension(r, "KHR_x", false); },
       R"({"asset":{},"extensionsUsed":["KHR_x"]})"},
      {R"({"extensionsUsed":["A"],"extensionsRequired":["KHR_x","B","KHR_x"]})",
       [](JsonObject& r) { set_extension(r, "KHR_x", false); },
       R"({"extensionsUsed":["A","KHR_x"],"extensionsRequired":["B"]})"},
      {R"({"extensionsRequired":5,"x":1,"extensionsUsed":[]})", [](JsonObject& r) { set_extension(r, "K", true); },
       R"({"extensionsRequired":["K"],"x":1,"extensionsUsed":["K"]})"},
      {R"({"extensionsUsed":["K"],"extensionsRequired":["K"]})", [](JsonObject& r) { set_extension(r, "K", true); },
       R"({"extensionsUsed":["K"],"extensionsRequired":["K"]})"},
      {R"({"extensionsUsed":["Z"],"extensionsRequired":"K"})", [](JsonObject& r) { set_extension(r, "K", false); },
       R"({"extensionsUsed":["Z","K"],"extensionsRequired":"K"})"},
  };
  expect_edits(cases);
}

}  // namespace
}  // namespace vantolin::core
