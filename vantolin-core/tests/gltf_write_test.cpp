// The glTF writer: layout of the one buffer, accessor groups and their renumbering, sparse
// accessors, images, the buffer object and the Draco refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/model/gltf/write/write.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using testing::document_of;
using testing::json_object;
using testing::json_text;
using testing::make_accessor;
using E = ElementType;
using C = ComponentType;

// The writer's result held twice: the raw halves (JSON text and buffer bytes) and the JSON parsed
// again. Tests can thus compare exact text where member order matters, look up single members by
// name, and read the buffer at offsets worked out by hand.
struct Output {
  WrittenGltf written;
  JsonObject root;

  // The array must be present in the root and i within it, as nothing is checked here; ask count
  // first where the array may be missing.
  const JsonValue& at(std::string_view array, std::size_t i) const { return (*root.get(array)->if_array())[i]; }
  // One entry as compact JSON, so a comparison with it covers the order of members and the absence
  // of extra ones, not just their values.
  std::string text(std::string_view array, std::size_t i) const { return json_text(at(array, i)); }
  // A missing array counts as 0, which lets a test tell "no such member" without dereferencing
  // null.
  std::size_t count(std::string_view array) const {
    const JsonValue* v = root.get(array);
    return v ? v->if_array()->size() : 0;
  }
  // Reads the bit pattern rather than a number: a padded NaN can be checked this way, while NaN ==
  // NaN is false. The offset counts from the start of the buffer and needs four bytes after it.
  // memcpy keeps the read valid at any alignment.
  std::uint32_t u32(std::size_t offset) const {
    std::uint32_t v;
    std::memcpy(&v, written.bin.data() + offset, 4);
    return v;
  }
  float f32(std::size_t offset) const {
    float v;
    std::memcpy(&v, written.bin.data() + offset, 4);
    return v;
  }
};

// Writes the document and parses the JSON that came out. A refusal is recorded as a test failure
// and gives an empty Output, as a fatal ASSERT cannot be used in a function that returns a value.
Output write(const GltfDocument& document) {
  auto written = write_gltf(document);
  EXPECT_TRUE(written.ok()) << written.error();
  if (!written) return {};
  Output out{std::move(*written), {}};
  // Parsed from out.written, because the move above has already emptied the local result.
  out.root = json_object(out.written.json);
  return out;
}

// Replaces the accessor's extra JSON members as a whole. A name given here travels with the
// accessor, so it can still be recognised after the writer has renumbered it.
Accessor named(Accessor a, std::string_view members) {
  a.members = json_object(members);
  return a;
}

// Sets the flag alone: data stays dense, with its zeros, and it is the writer that picks out the
// elements to store.
Accessor sparse(Accessor a) {
  a.sparse = true;
  return a;
}

TEST(GltfWrite, EmptyDocumentHasNoBufferMembers) {
  GltfDocument document = document_of(R"({"asset":{"version":"2.0"},"scenes":[{}],"scene":0})");
  Output out = write(document);
  EXPECT_EQ(out.written.json, R"({"asset":{"version":"2.0"},"scenes":[{}],"scene":0})");
  EXPECT_TRUE(out.written.bin.empty());

  // Buffer members alone make no buffer: a glTF buffer needs a byte at least.
  document.buffer_members = json_object(R"({"name":"b"})");
  EXPECT_EQ(write(document).written.json, R"({"asset":{"version":"2.0"},"scenes":[{}],"scene":0})");
}

TEST(GltfWrite, EmptyAccessorsAndImagesStillHaveABufferToName) {
  // Accessors of no elements and an image of no bytes give views of no bytes; those views
  // name buffer 0, which needs a byte at least, so the output reads back.
  for (const bool with_image : {false, true}) {
    GltfDocument document = document_of(
        R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
        {make_accessor(E::Vec3, C::F32, std::vector<double>()),
         make_accessor(E::Scalar, C::U16, std::vector<double>())});
    // The image has no members and no bytes, just a MIME type, so its view too is one of length
    // zero.
    if (with_image) document.images.push_back({{}, {}, "image/png"});
    const Output out = write(document);
    // Four zero bytes stand in for the missing data. With the image there are eight, as the buffer
    // is padded to a multiple of 8 after an image: 4 + 0 goes up to 8.
    EXPECT_EQ(json_text(*out.root.get("buffers")), with_image ? R"([{"byteLength":8}])" : R"([{"byteLength":4}])");
    EXPECT_EQ(out.written.bin, std::vector<std::uint8_t>(with_image ? 8 : 4, 0));

    auto glb = write_glb(document);
    ASSERT_TRUE(glb.ok()) << glb.error();
    auto back = load_gltf(*glb);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->accessors.size(), 2u);
    EXPECT_EQ(back->images.size(), with_image ? 1u : 0u);
    // The filler bytes must not pile up: if they were read back as data, each round trip would
    // make the file longer.
    EXPECT_EQ(*write_glb(*back), *glb);
  }
}

TEST(GltfWrite, PrimitiveAttributesAreInterleaved) {
  const GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2}}]}]})",
      {make_accessor(E::Vec3, C::F32, {0, 0, 0, 1, 0.1, 0, -1, 0.05, 3}),
       make_accessor(E::Vec3, C::F32, {0, 0, 1, 0, 1, 0, 1, 0, 0}),
       make_accessor(E::Vec2, C::F32, {0.25, 0.5, 0.75, 1, 0, 0.125})});
  // One vertex takes 12 + 12 + 8 = 32 bytes, which gives the offsets 0, 12 and 24 and, for three
  // vertices, 96 bytes. POSITION alone gets bounds here. Its 0.1 shows as 0.10000000149011612
  // because the bound is the stored 32-bit value, not the decimal that was passed in. The
  // primitive also gains its default mode, 4.
  const Output out = write(document);
  EXPECT_EQ(
      out.written.json,
      R"({"asset":{"version":"2.0"},"accessors":[)"
      R"({"type":"VEC3","componentType":5126,"count":3,"max":[1,0.10000000149011612,3],"min":[-1,0,0],"bufferView":0,"byteOffset":0},)"
      R"({"type":"VEC3","componentType":5126,"count":3,"bufferView":0,"byteOffset":12},)"
      R"({"type":"VEC2","componentType":5126,"count":3,"bufferView":0,"byteOffset":24}],)"
      R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96,"byteStride":32,"target":34962}],)"
      R"("buffers":[{"byteLength":96}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"mode":4}]}]})");
  ASSERT_EQ(out.written.bin.size(), 96u);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t a = 0; a < 3; ++a) {
      // a * 12 serves as the attribute's offset since the two before the last are 12 bytes wide.
      // For vertex 1 and TEXCOORD_0 the bytes at 32 + 24 = 56 are compared with those at 1 * 8 in
      // the accessor.
      const Accessor& accessor = document.accessors[a];
      const std::size_t size = element_size(accessor.element_type, accessor.component_type);
      EXPECT_EQ(std::memcmp(out.written.bin.data() + i * 32 + a * 12, accessor.data.data() + i * size, size), 0);
    }
  }
}

TEST(GltfWrite, SlotsPadShortMembersAndSmallElements) {
  // Counts 3, 2, 2 and 4: the view holds the largest count, and shorter members are padded
  // with NaN (floats) or 0 (integers).
  const GltfDocument document = document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0,"COLOR_0":1,"TEXCOORD_0":2,"JOINTS_0":3}}]}]})",
      {make_accessor(E::Vec3, C::F32, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
       make_accessor(E::Vec3, C::U8, {10, 20, 30, 40, 50, 60}, true), make_accessor(E::Vec2, C::F32, {0.5, 0.5, 1, 1}),
       make_accessor(E::Vec4, C::U16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})});
  // Each member's slot is rounded up to four bytes: 12 for POSITION, 3 -> 4 for COLOR_0, then 8
  // and 8, so the stride is 32 and four vertices take 128 bytes.
  const Output out = write(document);
  EXPECT_EQ(out.text("bufferViews", 0),
            R"({"buffer":0,"byteOffset":0,"byteLength":128,"byteStride":32,"target":34962})");
  // Padding must not show in the accessors: each keeps its own count, and the bounds of POSITION
  // cover its three real elements, with no NaN taken in.
  const char* expected[] = {
      R"({"type":"VEC3","componentType":5126,"count":3,"max":[7,8,9],"min":[1,2,3],"bufferView":0,"byteOffset":0})",
      R"({"type":"VEC3","componentType":5121,"count":2,"normalized":true,"bufferView":0,"byteOffset":12})",
      R"({"type":"VEC2","componentType":5126,"count":2,"bufferView":0,"byteOffset":16})",
      R"({"type":"VEC4","componentType":5123,"count":4,"bufferView":0,"byteOffset":24})"};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(out.text("accessors", k), expected[k]);

  const std::vector<std::uint8_t>& bin = out.written.bin;
  ASSERT_EQ(bin.size(), 128u);
  // COLOR_0 of vertex 0 at offset 12 and of vertex 1 at 32 + 12 = 44; the fourth byte fills the
  // slot and is zero.
  EXPECT_EQ(std::vector<std::uint8_t>(bin.begin() + 12, bin.begin() + 16), (std::vector<std::uint8_t>{10, 20, 30, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(bin.begin() + 44, bin.begin() + 48), (std::vector<std::uint8_t>{40, 50, 60, 0}));
  // Vertices 2 and 3 lie past the two elements of COLOR_0 and TEXCOORD_0. The integer slot is
  // zero, and both floats of the other hold the quiet NaN 0x7FC00000, compared as bits.
  for (std::size_t i = 2; i < 4; ++i) {
    for (std::size_t b = 12; b < 16; ++b) EXPECT_EQ(bin[i * 32 + b], 0) << i;
    EXPECT_EQ(out.u32(i * 32 + 16), 0x7FC00000u);
    EXPECT_EQ(out.u32(i * 32 + 20), 0x7FC00000u);
  }
  // POSITION has three elements, so vertex 3 is the one whose position is filler.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(out.u32(3 * 32 + 4 * c), 0x7FC00000u);
  // The last real values beside the padding are intact: z of vertex 2 at 64 + 8, and the fourth
  // JOINTS_0 element at 96 + 24 = 120, which is byte 24 of its own data.
  EXPECT_EQ(out.f32(2 * 32 + 8), 9.0f);
  EXPECT_EQ(std::memcmp(bin.data() + 3 * 32 + 24, document.accessors[3].data.data() + 24, 8), 0);
}

TEST(GltfWrite, WideVertexGroupsAreCutAtTheLargestStride) {
  // 17 VEC4 floats take 272 bytes; glTF allows a stride of 252 at most.
  std::string attributes;
  std::vector<Accessor> accessors;
  for (int k = 0; k < 17; ++k) {
    attributes += (k ? ",\"_A" : "\"_A") + std::to_string(k) + "\":" + std::to_string(k);
    accessors.push_back(make_accessor(E::Vec4, C::F32, {double(k), 1, 2, 3, double(k), 5, 6, 7}));
  }
  const Output out =
      write(document_of(R"({"meshes":[{"primitives":[{"attributes":{)" + attributes + "}}]}]}", std::move(accessors)));
  // Fifteen members fill 15 * 16 = 240 bytes; a sixteenth would make 256, past the limit. The two
  // left over form a second view with a stride of 32. With two vertices the views take 480 and 64
  // bytes, the second starting where the first ends.
  ASSERT_EQ(out.count("bufferViews"), 2u);
  EXPECT_EQ(out.text("bufferViews", 0),
            R"({"buffer":0,"byteOffset":0,"byteLength":480,"byteStride":240,"target":34962})");
  EXPECT_EQ(out.text("bufferViews", 1),
            R"({"buffer":0,"byteOffset":480,"byteLength":64,"byteStride":32,"target":34962})");
  for (int k = 0; k < 17; ++k) {
    const JsonValue& a = out.at("accessors", k);
    EXPECT_EQ(*a.get("bufferView")->if_number(), k < 15 ? 0 : 1) << k;
    EXPECT_EQ(*a.get("byteOffset")->if_number(), 16 * (k < 15 ? k : k - 15)) << k;
    // Reads the first component of the second vertex, which was set to k so that each attribute
    // can be told from the others. For k = 16 the offset is 480 + 32 + 16 = 528.
    EXPECT_EQ(out.f32(k < 15 ? 240 + 16 * k : 480 + 32 + 16 * (k - 15)), float(k)) << k;
  }
}

TEST(GltfWrite, SixtyFourBitFloatsSitOnEightByteBoundaries) {
  // Indices of 3 bytes (a region of 4) come first, so the vertex view and the packed view
  // after it would start 4 bytes past a multiple of 8.
  const Output out =
      write(document_of(R"({"meshes":[{"primitives":[{"indices":0,"attributes":{"POSITION":1,"_D":2}}]}]})",
                        {make_accessor(E::Scalar, C::U8, {0, 1, 2}), make_accessor(E::Vec3, C::F32, {1, 2, 3, 4, 5, 6}),
                         make_accessor(E::Scalar, C::F64, {0.1, 0.2}), make_accessor(E::Scalar, C::U8, {7}),
                         make_accessor(E::Vec2, C::F64, {1.5, 2.5})}));
  EXPECT_EQ(out.text("bufferViews", 0), R"({"buffer":0,"byteOffset":0,"byteLength":4,"target":34963})");
  // The start moves from 4 to 8 for the sake of _D. Within a vertex the 12 bytes of POSITION are
  // padded as well, so _D sits at 16 and the stride is 16 + 8 = 24, itself a multiple of 8;
  // otherwise the second vertex would be out of line.
  EXPECT_EQ(out.text("bufferViews", 1),
            R"({"buffer":0,"byteOffset":8,"byteLength":48,"byteStride":24,"target":34962})");
  // Accessors 3 and 4 are not referenced and are packed together. The single byte of accessor 3 is
  // followed by padding up to offset 8, where the two doubles begin: 8 + 16 = 24 bytes in all.
  EXPECT_EQ(out.text("bufferViews", 2), R"({"buffer":0,"byteOffset":56,"byteLength":24})");
  EXPECT_EQ(*out.at("accessors", 2).get("byteOffset")->if_number(), 16);
  EXPECT_EQ(*out.at("accessors", 4).get("byteOffset")->if_number(), 8);
  double d;
  // Second vertex of _D: view start 8, one stride of 24, member offset 16.
  std::memcpy(&d, out.written.bin.data() + 8 + 24 + 16, 8);
  EXPECT_EQ(d, 0.2);
  // Second component of accessor 4: view start 56, accessor offset 8, one double of 8.
  std::memcpy(&d, out.written.bin.data() + 56 + 8 + 8, 8);
  EXPECT_EQ(d, 2.5);
}

TEST(GltfWrite, IndicesOfAllPrimitivesShareOnePackedView) {
  const Output out = write(document_of(
      R"({"meshes":[{"primitives":[{"attributes":{},"indices":0}]},{"primitives":[{"attributes":{},"indices":1}]}]})",
      {make_accessor(E::Scalar, C::U16, {0, 1, 2}), make_accessor(E::Scalar, C::U16, {2, 1, 0})}));
  EXPECT_EQ(out.count("bufferViews"), 1u);
  // Each list has 6 bytes and is padded to 8, so the second starts at 8 and the view has 16. Index
  // views carry the target 34963 and no stride.
  EXPECT_EQ(out.text("bufferViews", 0), R"({"buffer":0,"byteOffset":0,"byteLength":16,"target":34963})");
  EXPECT_EQ(*out.at("accessors", 1).get("byteOffset")->if_number(), 8);
  EXPECT_EQ(out.written.bin, (std::vector<std::uint8_t>{0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0}));
}

TEST(GltfWrite, GroupsComeInTheOrderOfTheirLowestMemberAndReferencesFollow) {
  // 0 unused, 2 and 4 animation data: one group written first; then the vertex group of 1
  // and the skin group of 3.
  const Output out = write(document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":1},"indices":-1,"targets":[{"NORMAL":99,"_X":1.5}]}]}],)"
      R"("skins":[{"inverseBindMatrices":3,"joints":[0]}],)"
      R"("animations":[{"samplers":[{"input":2,"output":4}],"channels":[]}]})",
      {named(make_accessor(E::Scalar, C::F32, {0}), R"({"name":"a0"})"),
       named(make_accessor(E::Vec3, C::F32, {1, 2, 3}), R"({"name":"a1"})"),
       named(make_accessor(E::Scalar, C::F32, {0.5, 1}), R"({"name":"a2"})"),
       named(make_accessor(E::Mat4, C::F32, std::vector<double>(16, 1)), R"({"name":"a3"})"),
       named(make_accessor(E::Vec4, C::F32, {0, 0, 0, 1, 0, 0, 0, 1}), R"({"name":"a4"})")}));
  // The new numbers run group by group: a0, a2, a4 become 0, 1, 2, then a1 becomes 3 and a3
  // becomes 4. The references checked below must follow this same mapping.
  const char* order[] = {"a0", "a2", "a4", "a1", "a3"};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(out.at("accessors", k).get("name")->if_string()->text, order[k]);
  // Sampler inputs and positions get their bounds; nothing else does.
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(out.at("accessors", k).get("max") != nullptr, k == 1 || k == 3) << k;
  }
  // POSITION goes from 1 to 3. The values -1, 99 and 1.5 name no accessor of this document, so
  // there is nothing to map them to and they are written as they came.
  EXPECT_EQ(
      json_text(*out.root.get("meshes")),
      R"([{"primitives":[{"attributes":{"POSITION":3},"mode":4,"indices":-1,"targets":[{"NORMAL":99,"_X":1.5}]}]}])");
  // The matrices' reference is renumbered from 3 to 4, while joints stays [0]: it holds node
  // numbers, not accessor numbers.
  EXPECT_EQ(json_text(*out.root.get("skins")), R"([{"inverseBindMatrices":4,"joints":[0]}])");
  EXPECT_EQ(json_text(*out.root.get("animations")),
            R"([{"samplers":[{"input":1,"output":2,"interpolation":"LINEAR"}],"channels":[]}])");
  // The shared group holds 4 + 8 + 32 = 44 bytes. The position view follows at 44 with 12 bytes,
  // and the skin's matrix of 16 floats at 56 with 64.
  EXPECT_EQ(out.text("bufferViews", 0), R"({"buffer":0,"byteOffset":0,"byteLength":44})");
  EXPECT_EQ(out.text("bufferViews", 1),
            R"({"buffer":0,"byteOffset":44,"byteLength":12,"byteStride":12,"target":34962})");
  EXPECT_EQ(out.text("bufferViews", 2), R"({"buffer":0,"byteOffset":56,"byteLength":64})");
}

TEST(GltfWrite, InstancingAttributesArePackedPerFirstUse) {
  // 0 is a position and an instance translation: an instance group keyed by its first use,
  // the primitive. 1 and 3 are first used by node 0, 2 by node 1.
  const Output out = write(document_of(
      R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[)"
      R"({"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":0,"ROTATION":1,"_X":3}}}},)"
      R"({"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"SCALE":2}}}}]})",
      {make_accessor(E::Vec3, C::F32, {1, 2, 3}), make_accessor(E::Vec4, C::F32, {0, 0, 0, 1}),
       make_accessor(E::Vec3, C::F32, {2, 2, 2}), make_accessor(E::Scalar, C::F32, {5})}));
  // Instance data gets views without stride or target, even where a primitive uses the same
  // accessor as POSITION. The sizes are 12 for accessor 0, 16 + 4 = 20 for accessors 1 and 3
  // together, and 12 for accessor 2.
  ASSERT_EQ(out.count("bufferViews"), 3u);
  EXPECT_EQ(out.text("bufferViews", 0), R"({"buffer":0,"byteOffset":0,"byteLength":12})");
  EXPECT_EQ(out.text("bufferViews", 1), R"({"buffer":0,"byteOffset":12,"byteLength":20})");
  EXPECT_EQ(out.text("bufferViews", 2), R"({"buffer":0,"byteOffset":32,"byteLength":12})");
  // Being in an instance group does not cost the accessor its bounds, as it is still a primitive's
  // POSITION.
  EXPECT_EQ(
      out.text("accessors", 0),
      R"({"type":"VEC3","componentType":5126,"count":1,"max":[1,2,3],"min":[1,2,3],"bufferView":0,"byteOffset":0})");
  EXPECT_EQ(*out.at("accessors", 2).get("byteOffset")->if_number(), 16);
  // Grouping puts old accessor 3 before old accessor 2, so _X now names 2 and SCALE names 3, while
  // 0 and 1 keep their numbers.
  EXPECT_EQ(
      json_text(*out.root.get("nodes")),
      R"([{"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":0,"ROTATION":1,"_X":2}}}},)"
      R"({"mesh":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"SCALE":3}}}}])");
}

TEST(GltfWrite, SparseAccessorsKeepOnlyTheirNonZeroElements) {
  // A: VEC3 float, elements 1 and 3 kept; B: VEC3 U8, element 0 kept (3 value bytes, so the
  // next member's values start after padding); C: zeros, -0 and NaN only; D: U16, element 2.
  const GltfDocument document =
      document_of(R"({"asset":{"version":"2.0"}})",
                  {sparse(make_accessor(E::Vec3, C::F32, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2.5, 0, 0, 0})),
                   sparse(make_accessor(E::Vec3, C::U8, {1, 2, 3, 0, 0, 0})),
                   sparse(named(make_accessor(E::Vec2, C::F32, {0, -0.0, NAN, 0}),
                                R"({"name":"c","extensions":{"x":1},"min":[0]})")),
                   sparse(make_accessor(E::Scalar, C::U16, {0, 0, 7}))});
  const Output out = write(document);
  // All sparse accessors share two views, one for positions and one for values. A stores positions
  // 1 and 3 in two bytes, padded to 4, and two elements of 12 bytes. B therefore starts at 4 in
  // the first view and at 24 in the second.
  EXPECT_EQ(
      out.text("accessors", 0),
      R"({"type":"VEC3","componentType":5126,"count":5,"sparse":{"count":2,)"
      R"("indices":{"bufferView":0,"byteOffset":0,"componentType":5121},"values":{"bufferView":1,"byteOffset":0}}})");
  EXPECT_EQ(
      out.text("accessors", 1),
      R"({"type":"VEC3","componentType":5121,"count":2,"sparse":{"count":1,)"
      R"("indices":{"bufferView":0,"byteOffset":4,"componentType":5121},"values":{"bufferView":1,"byteOffset":24}}})");
  // With no element kept there is neither a sparse member nor a view; glTF defines such an
  // accessor as all zeros. Its given min is passed through, since no bounds are computed for it.
  EXPECT_EQ(out.text("accessors", 2),
            R"({"name":"c","type":"VEC2","componentType":5126,"count":2,"min":[0],"extensions":{"x":1}})");
  // D follows B's single position, padded to offset 8, and B's three value bytes, padded from 27
  // to 28.
  EXPECT_EQ(
      out.text("accessors", 3),
      R"({"type":"SCALAR","componentType":5123,"count":3,"sparse":{"count":1,)"
      R"("indices":{"bufferView":0,"byteOffset":8,"componentType":5121},"values":{"bufferView":1,"byteOffset":28}}})");
  EXPECT_EQ(out.text("bufferViews", 0), R"({"buffer":0,"byteOffset":0,"byteLength":12})");
  EXPECT_EQ(out.text("bufferViews", 1), R"({"buffer":0,"byteOffset":12,"byteLength":32})");
  const std::vector<std::uint8_t>& bin = out.written.bin;
  EXPECT_EQ(std::vector<std::uint8_t>(bin.begin(), bin.begin() + 12),
            (std::vector<std::uint8_t>{1, 3, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}));
  // The value view starts at byte 12, with element 1 of A first and element 3 right behind it; its
  // z is at 12 + 12 + 8 = 32.
  EXPECT_EQ(out.f32(12), 1.0f);
  EXPECT_EQ(out.f32(12 + 12 + 8), 2.5f);
  // B's values are at 12 + 24 = 36, then one byte of padding, then D's 16-bit 7 at 40.
  EXPECT_EQ(std::vector<std::uint8_t>(bin.begin() + 36, bin.begin() + 42),
            (std::vector<std::uint8_t>{1, 2, 3, 0, 7, 0}));

  // Read back, every value is the same, the -0 and NaN of C apart (they read as 0).
  auto glb = write_glb(document);
  ASSERT_TRUE(glb.ok());
  auto back = load_gltf(*glb);
  ASSERT_TRUE(back.ok()) << back.error();
  // Accessor 2 is left out of the byte comparison because the sign of -0 and the NaN are lost; its
  // values are compared as numbers below.
  for (std::size_t k : {0, 1, 3}) EXPECT_EQ(back->accessors[k].data, document.accessors[k].data) << k;
  EXPECT_EQ(read_accessor_f64(back->accessors[2]), (std::vector<double>{0, 0, 0, 0}));
}

TEST(GltfWrite, SparseIndexWidthFollowsTheLargestKeptPosition) {
  // The largest value of a type is not used as a position: 254 still fits 5121 (unsigned byte) but
  // 255 moves to 5123 (unsigned short), and likewise 65535 moves to 5125 (unsigned int).
  const std::pair<std::size_t, double> cases[] = {{254, 5121}, {255, 5123}, {65534, 5123}, {65535, 5125}};
  for (const auto& [position, type] : cases) {
    // Every element but the last is zero, so the one kept position is also the largest.
    std::vector<double> values(position + 1, 0);
    values[position] = 1;
    const Output out = write(document_of("{}", {sparse(make_accessor(E::Scalar, C::U8, values))}));
    EXPECT_EQ(*out.at("accessors", 0).get("sparse")->get("indices")->get("componentType")->if_number(), type)
        << position;
  }
  // 64-bit values start on 8 bytes also after a member of 1-byte values.
  const Output out = write(document_of(
      "{}", {sparse(make_accessor(E::Scalar, C::U8, {0, 9})), sparse(make_accessor(E::Scalar, C::F64, {0, 0, 0.5}))}));
  // The two positions take one byte each, padded to 4, so the value view starts at 8. In it the
  // single byte 9 is padded up to offset 8, where the double begins, for 16 bytes in total.
  EXPECT_EQ(out.text("bufferViews", 1), R"({"buffer":0,"byteOffset":8,"byteLength":16})");
  EXPECT_EQ(*out.at("accessors", 1).get("sparse")->get("values")->get("byteOffset")->if_number(), 8);
}

TEST(GltfWrite, ImagesFollowTheAccessorDataOnEightByteBoundaries) {
  GltfDocument document = document_of(R"({"textures":[{"source":1}]})", {make_accessor(E::Scalar, C::U32, {1, 2, 3})});
  document.images.push_back({json_object(R"({"extras":{},"zz":1,"name":"i"})"), {1, 2, 3, 4, 5}, "image/png"});
  document.images.push_back({{}, {6, 7, 8, 9, 10}, std::string()});
  document.buffer_members = json_object(R"({"zz":2,"extras":{"b":1},"name":"buf"})");
  const Output out = write(document);
  // Known members come out in a fixed order whatever the input order, and the unknown zz goes
  // last. The buffer object below is treated in the same way.
  EXPECT_EQ(json_text(*out.root.get("images")),
            R"([{"name":"i","extras":{},"mimeType":"image/png","bufferView":0,"zz":1},{"bufferView":1}])");
  // The first image starts right after the 12 accessor bytes. Padding follows each image: 12 + 5 =
  // 17 goes up to 24, where the second begins, and 24 + 5 = 29 goes up to the buffer's end at 32.
  EXPECT_EQ(out.text("bufferViews", 0), R"({"buffer":0,"byteOffset":12,"byteLength":5})");
  EXPECT_EQ(out.text("bufferViews", 1), R"({"buffer":0,"byteOffset":24,"byteLength":5})");
  // View numbers do not follow byte order: images take the first numbers though their bytes come
  // last, so the accessor's view at offset 0 is number 2.
  EXPECT_EQ(out.text("bufferViews", 2), R"({"buffer":0,"byteOffset":0,"byteLength":12})");
  EXPECT_EQ(*out.at("accessors", 0).get("bufferView")->if_number(), 2);
  EXPECT_EQ(json_text(*out.root.get("buffers")), R"([{"name":"buf","extras":{"b":1},"byteLength":32,"zz":2}])");
  ASSERT_EQ(out.written.bin.size(), 32u);
  EXPECT_EQ(std::vector<std::uint8_t>(out.written.bin.begin() + 12, out.written.bin.end()),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0}));
}

TEST(GltfWrite, AccessorMembersInTheirOrder) {
  const Output out =
      write(document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})",
                        {named(make_accessor(E::Vec2, C::U16, {1, 65535, 3, 4}, true),
                               R"({"extensions":{"E":1},"zz":1,"extras":{"x":1},"count":99,"name":"a"})")}));
  // The stale count of 99 gives way to the real 2, and the bounds are the raw integers even though
  // the accessor is normalized. Unknown members go after byteOffset, with extensions at the very
  // end.
  EXPECT_EQ(out.text("accessors", 0),
            R"({"name":"a","extras":{"x":1},"type":"VEC2","componentType":5123,"count":2,"max":[3,65535],"min":[1,4],)"
            R"("normalized":true,"bufferView":0,"byteOffset":0,"zz":1,"extensions":{"E":1}})");
}

TEST(GltfWrite, BoundsWithoutAFiniteValueAreLeftOut) {
  // x is never finite in the first position accessor; the sampler input's only value
  // passes the 32-bit range. Neither has a bound JSON can state.
  const Output out =
      write(document_of(R"({"meshes":[{"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":1}}]}],)"
                        R"("animations":[{"samplers":[{"input":2,"output":3}],"channels":[]}]})",
                        {make_accessor(E::Vec3, C::F32, {INFINITY, 1, 2, NAN, 3, 4, -INFINITY, 5, 6}),
                         make_accessor(E::Vec3, C::F32, {NAN, 1, 2, 7, 3, 4}),
                         make_accessor(E::Scalar, C::F64, {1e300}), make_accessor(E::Scalar, C::F32, {1})}));
  // One component without a finite value drops both bounds entirely, although y and z have finite
  // values: an array of two numbers would not fit a VEC3.
  EXPECT_EQ(out.at("accessors", 0).get("max"), nullptr);
  EXPECT_EQ(out.at("accessors", 0).get("min"), nullptr);
  // The NaN is skipped rather than spoiling the component, so the single finite x, 7, is both its
  // largest and its smallest value.
  EXPECT_EQ(json_text(*out.at("accessors", 1).get("max")), "[7,3,4]");
  EXPECT_EQ(json_text(*out.at("accessors", 1).get("min")), "[7,1,2]");
  EXPECT_EQ(out.at("accessors", 2).get("max"), nullptr);
}

TEST(GltfWrite, DracoDeclaredIsRefused) {
  const char* message = "KHR_draco_mesh_compression is declared and there is no Draco encoder here: strip it first.";
  GltfDocument used = document_of(R"({"extensionsUsed":["KHR_x","KHR_draco_mesh_compression"]})");
  auto written = write_gltf(used);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), message);
  auto glb = write_glb(used);
  // write_glb hands on the refusal with the same message, so callers of either function see one
  // text.
  ASSERT_FALSE(glb.ok());
  EXPECT_EQ(glb.error(), message);
  // The refusal depends on an array in extensionsUsed that names the extension. A mention in
  // extensionsRequired alone, or a plain string in place of the array, does not set it off.
  EXPECT_TRUE(write_gltf(document_of(R"({"extensionsRequired":["KHR_draco_mesh_compression"]})")).ok());
  EXPECT_TRUE(write_gltf(document_of(R"({"extensionsUsed":"KHR_draco_mesh_compression"})")).ok());
}

TEST(GltfWrite, SameDocumentSameBytesAndTheInputStaysAsItWas) {
  GltfDocument document = document_of(
      R"({"extensionsUsed":["KHR_b","KHR_a"],"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"scale":[1,1,1]}],)"
      R"("meshes":[{"primitives":[{"attributes":{"TEXCOORD_0":2,"POSITION":1},"indices":0,"material":0}]}],)"
      R"("materials":[{"alphaMode":"OPAQUE"}],"asset":{"version":"2.0"}})",
      {make_accessor(E::Scalar, C::U16, {0, 1, 2}), make_accessor(E::Vec3, C::F32, {0, 0, 0, 1, 0, 0, 0, 1, 0}),
       make_accessor(E::Vec2, C::F32, {0, 0, 1, 0, 0, 1}), sparse(make_accessor(E::Scalar, C::F32, {0, 3}))});
  document.images.push_back({{}, {1, 2, 3}, "image/png"});
  // Taken before the first write, so that any change the writer made to its input would show in
  // the comparison.
  const GltfDocument before = document.clone();

  auto first = write_glb(document);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(json_text(document.root), json_text(before.root));
  EXPECT_EQ(document.accessors.size(), before.accessors.size());
  EXPECT_EQ(*write_glb(document), *first);

  // What is read back from the output writes the same bytes again.
  auto back = load_gltf(*first);
  ASSERT_TRUE(back.ok()) << back.error();
  // The input lists TEXCOORD_0 before POSITION and has an unused sparse accessor, so this holds
  // only if the writer's order of accessors and views is already settled after one pass.
  EXPECT_EQ(*write_glb(*back), *first);

  // The GLB is the container of the two halves.
  auto halves = write_gltf(document);
  auto chunks = read_glb_container(*first);
  ASSERT_TRUE(chunks.ok());
  // A GLB pads its JSON chunk to a multiple of four bytes, so just the leading part, as long as
  // the JSON itself, is compared.
  EXPECT_EQ(std::string(chunks->json.begin(), chunks->json.end()).substr(0, halves->json.size()), halves->json);
  // The binary chunk is compared whole: its length is already a multiple of four, which leaves the
  // container nothing to add.
  EXPECT_EQ(std::vector<std::uint8_t>(chunks->bin->begin(), chunks->bin->end()), halves->bin);
}

}  // namespace
}  // namespace vantolin::core
