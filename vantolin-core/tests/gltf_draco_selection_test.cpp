// Choosing the Draco-compressed primitives: which qualify, their accessor keys, the copies
// made for accessors shared across keys, the three refusals, and repointing a primitive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/model/gltf/document/document_helpers.h"
#include "vantolin-core/model/gltf/draco/draco_selection.h"
#include "vantolin-core/model/gltf/accessors/repoint_accessor.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::json_text;
using testing::numbered_accessors;

// `rest` goes in right after the meshes array, so unless empty it has to begin with a comma. The
// accessor count must exceed every index that the primitives use; copies are then appended from
// that number on.
GltfDocument meshes_of(const std::string& primitives, std::size_t accessors = 12, const std::string& rest = "") {
  return document_of(R"({"asset":{"version":"2.0"},"meshes":[)" + primitives + "]" + rest + "}",
                     numbered_accessors(accessors));
}

// The result of the lookup is dereferenced unchecked, so call it only for a place that holds a
// primitive object.
std::string primitive_text(const GltfDocument& d, std::uint64_t mesh, std::uint64_t primitive) {
  return json_text(*primitive_object(d.root, mesh, primitive));
}

TEST(DracoSelection, OnlyIndexedTrianglesWithAPositionQualify) {
  // A qualifying primitive needs usable indices, a usable POSITION and triangle mode. A mode that
  // is not an integer, such as "LINES" or 4.5, is read as if absent, and glTF's default is 4,
  // triangles. Strips (5) and fans (6) do not qualify although they draw triangles.
  const struct {
    const char* primitive;
    bool listed;
  } cases[] = {
      {R"({"attributes":{"POSITION":0},"indices":1})", true},
      {R"({"attributes":{"POSITION":0},"indices":1,"mode":4})", true},
      {R"({"attributes":{"POSITION":0},"indices":1,"mode":"LINES"})", true},
      {R"({"attributes":{"POSITION":0},"indices":1,"mode":4.5})", true},
      {R"({"attributes":{"POSITION":0}})", false},
      {R"({"attributes":{"POSITION":0},"indices":"1"})", false},
      {R"({"attributes":{"POSITION":0},"indices":1,"mode":0})", false},
      {R"({"attributes":{"POSITION":0},"indices":1,"mode":1})", false},
      {R"({"attributes":{"POSITION":0},"indices":1,"mode":5})", false},
      {R"({"attributes":{"POSITION":0},"indices":1,"mode":6})", false},
      {R"({"attributes":{"NORMAL":0},"indices":1})", false},
      {R"({"attributes":{"POSITION":"0"},"indices":1})", false},
      {R"({"attributes":{"POSITION":1.5},"indices":1})", false},
      {R"({"attributes":{"POSITION":-1},"indices":1})", false},
      {R"({"attributes":{},"indices":1})", false},
      {R"({"attributes":[0],"indices":1})", false},
  };
  for (const auto& c : cases) {
    GltfDocument d = meshes_of(std::string(R"({"primitives":[)") + c.primitive + "]}");
    auto listed = list_draco_primitives(d);
    // A primitive that does not qualify is left out of the list; it is not an error. Both halves
    // are checked, so a refusal cannot pass for an empty list.
    ASSERT_TRUE(listed.ok()) << c.primitive << ": " << listed.error();
    EXPECT_EQ(listed->size(), c.listed ? 1u : 0u) << c.primitive;
  }
  // Roots without meshes, or with the wrong types in their place, give an empty list and no error.
  for (const char* root : {R"({"asset":{"version":"2.0"}})", R"({"meshes":{"primitives":[]}})",
                           R"({"meshes":[7,{"primitives":"no"},{}]})"}) {
    GltfDocument d = document_of(root);
    auto listed = list_draco_primitives(d);
    ASSERT_TRUE(listed.ok()) << root;
    EXPECT_TRUE(listed->empty()) << root;
  }
}

TEST(DracoSelection, KeysAreSortedAndKeepDuplicates) {
  GltfDocument d =
      meshes_of(R"({"primitives":[{"attributes":{"POSITION":10,"NORMAL":9,"TEXCOORD_0":10,"_X":"a"},"indices":3}]})");
  // The key joins the indices, 3, with the attribute accessors 10, 9 and 10. It is sorted as
  // numbers, so 9 comes before 10, and accessor 10 stays in twice because two attributes name it.
  // "_X" is a string and adds nothing.
  EXPECT_EQ(primitive_accessor_key(d.root, 0, 0), (DracoAccessorKey{3, 9, 10, 10}));
  auto listed = list_draco_primitives(d);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(*listed, (std::vector<DracoPrimitive>{{0, 0, {3, 9, 10, 10}}}));
}

// Meshes and primitives by their places, non-object primitives counted.
TEST(DracoSelection, EqualKeysShareAndOtherKeysGetCopies) {
  // The first two primitives name the same accessors in a different attribute order, and sorting
  // makes their keys equal. The other two overlap with that key in one accessor each: 0 in the
  // third primitive, 2 in the fourth.
  GltfDocument d = meshes_of(
      R"({"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2},
                        {"attributes":{"NORMAL":1,"POSITION":0},"indices":2}]},
         {"primitives":[7,{"attributes":{"POSITION":0,"NORMAL":3},"indices":4},
                        {"attributes":{"POSITION":5},"indices":2}]})",
      6);
  // Listing also edits the document: it appends copies and repoints primitives. The returned keys
  // are those after the edit, so {0, 3, 4} comes back as {3, 4, 6}, sorted again.
  auto listed = list_draco_primitives(d);
  ASSERT_TRUE(listed.ok()) << listed.error();
  // Shared POSITION 0 gets copy 6; shared indices 2 gets copy 7.
  EXPECT_EQ(*listed,
            (std::vector<DracoPrimitive>{{0, 0, {0, 1, 2}}, {0, 1, {0, 1, 2}}, {1, 1, {3, 4, 6}}, {1, 2, {5, 7}}}));
  ASSERT_EQ(d.accessors.size(), 8u);
  // A copy starts with the same contents as its source, so the repointed primitives still describe
  // the same geometry.
  EXPECT_EQ(d.accessors[6].data, d.accessors[0].data);
  EXPECT_EQ(d.accessors[7].data, d.accessors[2].data);
  // The repointed attribute moves to the end of its object; "indices" changes in place.
  EXPECT_EQ(primitive_text(d, 1, 1), R"({"attributes":{"NORMAL":3,"POSITION":6},"indices":4})");
  EXPECT_EQ(primitive_text(d, 1, 2), R"({"attributes":{"POSITION":5},"indices":7})");
  // Primitives with equal keys keep the original accessors; only a primitive with another key is
  // moved away.
  EXPECT_EQ(primitive_text(d, 0, 1), R"({"attributes":{"NORMAL":1,"POSITION":0},"indices":2})");
}

TEST(DracoSelection, AnAccessorNamedTwiceIsCopiedTwice) {
  // The second key is {0, 0, 2} and overlaps with {0, 1} in accessor 0, which it holds twice. Two
  // copies, 3 and 4, are appended to the three accessors. Repointing goes by accessor, not by
  // attribute name, so the first pass moves both attributes to 3.
  GltfDocument d = meshes_of(R"({"primitives":[{"attributes":{"POSITION":0},"indices":1},
                                               {"attributes":{"POSITION":0,"_COPY":0},"indices":2}]})",
                             3);
  auto listed = list_draco_primitives(d);
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(d.accessors.size(), 5u);
  EXPECT_EQ(primitive_text(d, 0, 1), R"({"attributes":{"POSITION":3,"_COPY":3},"indices":2})");
  EXPECT_EQ(listed->back().key, (DracoAccessorKey{2, 3, 3}));
}

TEST(DracoSelection, RefusesSharingsDracoCannotHold) {
  const std::string used =
      "[KHR_draco_mesh_compression] Compressed accessors must only be used as indices or vertex attributes.";
  const std::string some = "[KHR_draco_mesh_compression] Draco primitives must share all, or no, accessors.";
  const std::string mixed =
      "[KHR_draco_mesh_compression] Accessor cannot be shared by compressed and uncompressed primitives.";
  // The mixed refusals share an accessor with a point or line primitive, once through POSITION and
  // once through the indices. The other refusals use a compressed accessor as morph target,
  // inverse bind matrices, animation input or instancing attribute. A morph target with an
  // accessor of its own, 5, passes.
  const struct {
    const char* meshes;
    const char* rest;
    const std::string* message;  // null: passes
  } cases[] = {
      {R"({"primitives":[{"attributes":{"POSITION":0},"indices":1},{"attributes":{"POSITION":0},"mode":0}]})", "",
       &mixed},
      {R"({"primitives":[{"attributes":{"POSITION":0},"indices":1},{"attributes":{"POSITION":2},"indices":1,"mode":1}]})",
       "", &mixed},
      {R"({"primitives":[{"attributes":{"POSITION":0},"indices":1,"targets":[{"POSITION":0}]}]})", "", &used},
      {R"({"primitives":[{"attributes":{"POSITION":0},"indices":1,"targets":[{"POSITION":5}]}]})", "", nullptr},
      {R"({"primitives":[{"attributes":{"POSITION":0,"NORMAL":2},"indices":1}]})",
       R"(,"skins":[{"inverseBindMatrices":2}])", &used},
      {R"({"primitives":[{"attributes":{"POSITION":0},"indices":1}]})",
       R"(,"animations":[{"samplers":[{"input":1,"output":3}]}])", &used},
      {R"({"primitives":[{"attributes":{"POSITION":0},"indices":1}]})",
       R"(,"nodes":[{"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":0}}}}])", &used},
      // The first primitive's POSITION doubles as the second one's indices: no copy can part them.
      {R"({"primitives":[{"attributes":{"POSITION":0},"indices":1},{"attributes":{"POSITION":2},"indices":0}]})", "",
       nullptr},
  };
  for (const auto& c : cases) {
    // Eight accessors cover the highest index used in the cases, 5. `rest` adds the skins,
    // animations or nodes beside the meshes.
    GltfDocument d = meshes_of(c.meshes, 8, c.rest);
    auto listed = list_draco_primitives(d);
    // A null message means the sharing is accepted. Otherwise the exact text counts, as each
    // refusal has its own.
    if (c.message) {
      ASSERT_FALSE(listed.ok()) << c.meshes << c.rest;
      EXPECT_EQ(listed.error(), *c.message) << c.meshes << c.rest;
    } else {
      EXPECT_TRUE(listed.ok()) << c.meshes << c.rest << ": " << listed.error();
    }
  }
}

TEST(RepointPrimitiveAccessor, MovesAttributesOrTargetsAndKeepsIndicesInPlace) {
  const std::string mesh =
      R"({"primitives":[{"attributes":{"POSITION":1,"NORMAL":2,"_A":1},"indices":1,"targets":[{"POSITION":1},{"NORMAL":1,"POSITION":3}]}]})";
  GltfDocument d = meshes_of(mesh);
  // Without a target, the attributes and the indices change from accessor 1 to 9. POSITION and
  // "_A" both named 1, so both move behind NORMAL, in their old order. The targets still name 1.
  repoint_primitive_accessor(d, 0, 0, std::nullopt, 1, 9);
  EXPECT_EQ(
      primitive_text(d, 0, 0),
      R"({"attributes":{"NORMAL":2,"POSITION":9,"_A":9},"indices":9,"targets":[{"POSITION":1},{"NORMAL":1,"POSITION":3}]})");
  // Only target 1 changes here: its NORMAL goes from 1 to 8 and moves to the end, while target 0
  // keeps its reference to accessor 1.
  repoint_primitive_accessor(d, 0, 0, 1, 1, 8);
  EXPECT_EQ(
      primitive_text(d, 0, 0),
      R"({"attributes":{"NORMAL":2,"POSITION":9,"_A":9},"indices":9,"targets":[{"POSITION":1},{"POSITION":3,"NORMAL":8}]})");
  // Target 5 and primitive 3 do not exist, so neither call may change anything.
  const std::string before = primitive_text(d, 0, 0);
  repoint_primitive_accessor(d, 0, 0, 5, 1, 8);
  repoint_primitive_accessor(d, 0, 3, std::nullopt, 1, 8);
  EXPECT_EQ(primitive_text(d, 0, 0), before);
}

}  // namespace
}  // namespace vantolin::core
