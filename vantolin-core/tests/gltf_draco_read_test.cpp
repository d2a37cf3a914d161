// Draco-compressed primitives while a document is read, through a fake decoder: what it is
// asked, where its answers land, and every message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/read/read.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::json_object;
using testing::json_text;

// A decoder that keeps what it was asked and answers as told.
class FakeDecoder : public DracoDecoder {
 public:
  // Owned copies, because the spans given to `decode` only view memory of the caller, and the
  // tests look at the calls after the read has returned.
  struct Call {
    Bytes bytes;
    std::vector<DracoAttributeRequest> requests;
  };
  using Answer = std::function<Result<DecodedDracoPrimitive>(const std::vector<DracoAttributeRequest>&)>;

  // The answer is fixed when the decoder is made; one that must differ from call to call has to
  // keep its own state, as the shared-accessor test does with a counter.
  explicit FakeDecoder(Answer answer) : answer_(std::move(answer)) {}

  // The interface makes this method const, which is why the record of calls is mutable.
  Result<DecodedDracoPrimitive> decode(std::span<const std::uint8_t> bytes,
                                       std::span<const DracoAttributeRequest> requests) const override {
    // Recorded before answering, so a call whose answer is a failure is kept too. The answer then
    // gets the stored copy of the requests.
    calls.push_back({Bytes(bytes.begin(), bytes.end()), {requests.begin(), requests.end()}});
    return answer_(calls.back().requests);
  }

  // Grows by one per `decode`, in the order the primitives are read; an empty list shows that the
  // reader never asked.
  mutable std::vector<Call> calls;

 private:
  Answer answer_;
};

// `points` points, one triangle per three points, and per request `points` elements of
// `width` components counting up from `first`, in the requested type.
FakeDecoder::Answer counting_answer(std::uint32_t points, std::size_t width = 3, double first = 0) {
  // Captures by value, since the returned function runs long after the arguments of
  // `counting_answer` are gone.
  return [=](const std::vector<DracoAttributeRequest>& requests) -> Result<DecodedDracoPrimitive> {
    DecodedDracoPrimitive out{.point_count = points};
    // Indices count down, so 3 points give 2, 1, 0. The first one is then the largest, which shows
    // at once whether the chosen index type can hold it.
    for (std::uint32_t i = 0; i < points; ++i) out.indices.push_back(points - 1 - i);
    for (const DracoAttributeRequest& request : requests) {
      // The element size follows the requested type, so the same answer serves F32 and I8: 3
      // points of 3 components take 36 bytes for F32 and 9 for I8.
      const std::size_t size = component_size(request.component_type);
      Bytes bytes(points * width * size);
      for (std::size_t v = 0; v < points * width; ++v) {
        // Component v is written at byte v * size, so the values are packed without gaps; for F32,
        // component 2 starts at byte 8.
        write_component_f64(request.component_type, first + static_cast<double>(v), std::span(bytes).subspan(v * size));
      }
      out.attributes.push_back(std::move(bytes));
    }
    return out;
  };
}

// Twelve bytes with distinct stretches, so a wrong offset or length shows in what the decoder
// receives. The view at offset 2 with length 6 covers 'A' to the second zero.
const Bytes kBin = {'D', 'R', 'A', 'C', 'O', '!', 0, 0, 1, 2, 3, 4};

// One compressed primitive: POSITION (accessor 0, F32), NORMAL (accessor 1, I8 normalized),
// indices (accessor 2, declared U8); the compressed data is bufferView 1.
std::string one_primitive(
    std::string_view draco_attributes = R"({"POSITION":0,"NORMAL":1})",
    std::string_view extensions = R"({"KHR_draco_mesh_compression":{"bufferView":1,"attributes":)",
    std::string_view used = R"(["KHR_draco_mesh_compression"])") {
  // The pieces are joined as text. `extensions` must stop right after "attributes":, and
  // `draco_attributes` follows it. The closing text then ends the Draco object, the extensions
  // object and the primitive, so an argument that closes an object early must open another one in
  // its place.
  return std::string(R"({"asset":{"version":"2.0"},"extensionsUsed":)") + std::string(used) +
         R"(,"buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4},{"buffer":0,"byteOffset":2,"byteLength":6}],
      "accessors":[{"type":"VEC3","componentType":5126,"count":3},
                   {"type":"VEC3","componentType":5120,"count":3,"normalized":true},
                   {"type":"SCALAR","componentType":5121,"count":3}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2,
                 "extensions":)" +
         std::string(extensions) + std::string(draco_attributes) + "}}}]}]}";
}

// A null decoder stands for a build without Draco. The buffer without a URI takes its bytes from
// `kBin`.
Result<GltfDocument> read(std::string_view json, const DracoDecoder* decoder, GltfReadLimits limits = {}) {
  return read_gltf(json_object(json), std::span<const std::uint8_t>(kBin), decoder, limits);
}

TEST(GltfDracoRead, DecodesIntoThePrimitivesAccessors) {
  // Three points match the count of 3 that all three accessors declare.
  FakeDecoder decoder(counting_answer(3));
  auto result = read(one_primitive(), &decoder);
  ASSERT_TRUE(result.ok()) << result.error();

  // Asked once, with the view's own bytes and one request per Draco attribute, in order.
  ASSERT_EQ(decoder.calls.size(), 1u);
  // These are bytes 2 to 7 of the binary data, the range of buffer view 1, not view 0 and not the
  // whole buffer.
  EXPECT_EQ(decoder.calls[0].bytes, (Bytes{'A', 'C', 'O', '!', 0, 0}));
  ASSERT_EQ(decoder.calls[0].requests.size(), 2u);
  // The id comes from the extension's own attributes, while the component type comes from the
  // accessor that the primitive names under the same attribute.
  EXPECT_EQ(decoder.calls[0].requests[0].unique_id, 0);
  EXPECT_EQ(decoder.calls[0].requests[0].component_type, ComponentType::F32);
  EXPECT_EQ(decoder.calls[0].requests[1].unique_id, 1);
  EXPECT_EQ(decoder.calls[0].requests[1].component_type, ComponentType::I8);

  const auto& accessors = result->accessors;
  // Nine values are 3 points of 3 components, counted up from 0 by the fake decoder.
  EXPECT_EQ(read_accessor_f64(accessors[0]), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Nine I8 components take nine bytes. Only the data is filled in: the normalized flag and the
  // VEC3 type are still those of the accessor's declaration.
  EXPECT_EQ(accessors[1].data.size(), 9u);
  EXPECT_TRUE(accessors[1].normalized);
  EXPECT_EQ(accessors[1].element_type, ElementType::Vec3);
  // The indices were declared U8; three points take U16, two bytes each.
  EXPECT_EQ(accessors[2].component_type, ComponentType::U16);
  // The indices 2, 1, 0 as U16 with the low byte first.
  EXPECT_EQ(accessors[2].data, (Bytes{2, 0, 1, 0, 0, 0}));
  // Decoded data is not zero-filled later, and not stored sparse.
  for (const Accessor& a : accessors) EXPECT_FALSE(a.sparse);
  // The extension object goes, and with it the emptied "extensions".
  EXPECT_EQ(json_text(result->root.get("meshes")->if_array()->at(0)),
            R"({"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]})");
  // The reader leaves the declaration in place even though no primitive is compressed any more.
  EXPECT_EQ(json_text(*result->root.get("extensionsUsed")), R"(["KHR_draco_mesh_compression"])");
}

TEST(GltfDracoRead, IndexWidthFollowsTheVertexCount) {
  // The number of points decides the width, not the largest index. With 65535 points the largest
  // index is 65534, which U16 could hold, yet the type is already U32; 65534 points are the last
  // to get U16.
  for (const auto& [points, type] : {std::pair{65534u, ComponentType::U16}, std::pair{65535u, ComponentType::U32},
                                     std::pair{70000u, ComponentType::U32}}) {
    FakeDecoder decoder(counting_answer(points));
    auto result = read(one_primitive(), &decoder);
    ASSERT_TRUE(result.ok()) << result.error();
    const Accessor& indices = result->accessors[2];
    EXPECT_EQ(indices.component_type, type) << points;
    // The byte count shows that the data was written in the chosen type, not just labelled with
    // it: 65534 points take 131068 bytes, 65535 take 262140.
    EXPECT_EQ(indices.data.size(), points * component_size(type)) << points;
    const auto values = read_accessor_f64(indices);
    // The largest index comes first in the counting answer, so a value cut to 16 bits would fail
    // here for 70000 points.
    EXPECT_EQ(values.front(), points - 1);
    EXPECT_EQ(values.back(), 0);
  }
}

TEST(GltfDracoRead, OtherExtensionsStayInTheirOrder) {
  FakeDecoder decoder(counting_answer(3));
  // The first argument closes the attributes and the Draco object early and opens "EXT_other",
  // which the helper's closing text then ends. The Draco object thus sits between two other
  // extensions.
  auto result = read(one_primitive(R"({"POSITION":0}},"EXT_other":{"a":1)",
                                   R"({"EXT_first":{},"KHR_draco_mesh_compression":{"bufferView":1,"attributes":)"),
                     &decoder);
  ASSERT_TRUE(result.ok()) << result.error();
  const JsonValue& primitive = result->root.get("meshes")->if_array()->at(0).get("primitives")->if_array()->at(0);
  EXPECT_EQ(json_text(*primitive.get("extensions")), R"({"EXT_first":{},"EXT_other":{"a":1}})");
}

TEST(GltfDracoRead, RequestsTakeTheLow32BitsOfTheId) {
  FakeDecoder decoder(counting_answer(3));
  // 4294967297 is 2^32 + 1, so its low 32 bits are 1. 2147483648 is 2^31, which as a signed 32-bit
  // number is the smallest one.
  auto result = read(one_primitive(R"({"NORMAL":4294967297,"POSITION":2147483648})"), &decoder);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(decoder.calls.at(0).requests.size(), 2u);
  // In the Draco attributes' own order, not the primitive's.
  EXPECT_EQ(decoder.calls[0].requests[0].unique_id, 1);
  // The type is looked up by attribute name: NORMAL leads to the primitive's accessor 1, which is
  // I8, whatever the Draco id says.
  EXPECT_EQ(decoder.calls[0].requests[0].component_type, ComponentType::I8);
  EXPECT_EQ(decoder.calls[0].requests[1].unique_id, INT32_MIN);
}

TEST(GltfDracoRead, Messages) {
  // Every failure carries this prefix, the decoder's own message included, so the user can tell
  // which primitive stopped the read.
  const std::string context = "mesh 0 primitive 0: KHR_draco_mesh_compression: ";
  FakeDecoder decoder(counting_answer(3));
  FakeDecoder failing([](const auto&) -> Result<DecodedDracoPrimitive> { return fail("Draco: no attribute 7"); });
  // One attribute of 36 bytes is right for POSITION alone, but the default primitive asks for two.
  // The reader must compare the counts before it pairs answers with requests.
  FakeDecoder short_answer([](const auto&) -> Result<DecodedDracoPrimitive> {
    return DecodedDracoPrimitive{.attributes = {Bytes(36)}, .point_count = 3};
  });
  // Three openings for the extension: without a view, with index 2 where only views 0 and 1 exist,
  // and with a string. The first two give the same message; the string gets its own.
  const std::string no_view = R"({"KHR_draco_mesh_compression":{"attributes":)";
  const std::string far_view = R"({"KHR_draco_mesh_compression":{"bufferView":2,"attributes":)";
  const std::string bad_view = R"({"KHR_draco_mesh_compression":{"bufferView":"1","attributes":)";
  struct Case {
    const char* what;
    std::string json;
    // Null in the first case only, where the read must fail before any decoding.
    const DracoDecoder* decoder;
    std::string message;
  };
  const Case cases[] = {
      {"no decoder", one_primitive(), nullptr,
       context + "the model is Draco-compressed, and there is no Draco decoder here."},
      {"no bufferView", one_primitive(R"({"POSITION":0})", no_view), &decoder, context + "no bufferView to decode."},
      {"bufferView out of range", one_primitive(R"({"POSITION":0})", far_view), &decoder,
       context + "no bufferView to decode."},
      {"bufferView not an index", one_primitive(R"({"POSITION":0})", bad_view), &decoder,
       context + "bufferView is not an index."},
      {"attribute the primitive lacks", one_primitive(R"({"POSITION":0,"TEXCOORD_0":2})"), &decoder,
       context + "attribute TEXCOORD_0 does not match the primitive's."},
      {"id not an index", one_primitive(R"({"POSITION":0.5})"), &decoder,
       context + "attribute POSITION does not match the primitive's."},
      {"decoder failure", one_primitive(), &failing, context + "Draco: no attribute 7"},
      {"too few answers", one_primitive(), &short_answer, context + "the decoder gave 1 attributes for 2 asked."},
  };
  // Success is ruled out with an ASSERT, because `error()` is read on the next line.
  for (const Case& c : cases) {
    auto result = read(c.json, c.decoder);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), c.message) << c.what;
  }

  // The primitive's own attribute must name an accessor; positions count every element.
  const std::string later = R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],
      "buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4}],"accessors":[{"type":"SCALAR","componentType":5126,"count":1}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]},
                {"primitives":[7,{"attributes":{"POSITION":1},
                   "extensions":{"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0}}}}]}]})";
  // The POSITION of the compressed primitive names accessor 1, but only accessor 0 exists. The 7
  // ahead of it counts as a place, so the message says primitive 1. Mesh 0 is not compressed and
  // is passed over.
  auto result = read(later, &decoder);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "mesh 1 primitive 1: KHR_draco_mesh_compression: attribute POSITION does not match the primitive's.");
}

TEST(GltfDracoRead, DecodedDataCountsAgainstTheBudget) {
  // 100 points: 1200 position bytes, 300 normal bytes, 200 index bytes.
  FakeDecoder decoder(counting_answer(100));
  // The total is 1200 + 300 + 200 = 1700 bytes, one over this limit. The index bytes are counted
  // at the U16 width they are stored in, not the U8 they were declared with.
  auto over = read(one_primitive(), &decoder, {.max_data_bytes = 1699});
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(
      over.error(),
      "mesh 0 primitive 0: KHR_draco_mesh_compression: the model's data would pass the 1699 bytes this tool reads.");
  // The limit itself is still allowed; only going past it fails.
  auto fits = read(one_primitive(), &decoder, {.max_data_bytes = 1700});
  EXPECT_TRUE(fits.ok()) << fits.error();
}

TEST(GltfDracoRead, OnlyWhenTheDocumentSaysItUsesDraco) {
  // Declared used but nothing compressed: no decoder needed.
  const std::string plain = R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],
      "accessors":[{"type":"SCALAR","componentType":5126,"count":2}],"meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}]})";
  // A missing decoder is an error only once a compressed primitive is met, so plain models read
  // without one.
  auto result = read(plain, nullptr);
  EXPECT_TRUE(result.ok()) << result.error();

  // Not declared: a compressed primitive stays as it is, its accessors zero-filled.
  FakeDecoder decoder(counting_answer(3));
  auto undeclared =
      read(one_primitive(R"({"POSITION":0})", R"({"KHR_draco_mesh_compression":{"bufferView":1,"attributes":)",
                         R"(["KHR_texture_transform"])"),
           &decoder);
  ASSERT_TRUE(undeclared.ok()) << undeclared.error();
  EXPECT_TRUE(decoder.calls.empty());
  // The 36 bytes are 3 elements of 3 floats. The declared shape is kept though no data was found
  // for it.
  EXPECT_EQ(undeclared->accessors[0].data, Bytes(36, 0));
  EXPECT_TRUE(undeclared->accessors[0].sparse);
}

TEST(GltfDracoRead, SharedAccessorsTakeTheLaterPrimitivesData) {
  // Both primitives name accessor 0 for POSITION, but each has its own compressed view: the first
  // four bytes of the data and the next four.
  const std::string two = R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],
      "buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4},{"buffer":0,"byteOffset":4,"byteLength":4}],
      "accessors":[{"type":"SCALAR","componentType":5126,"count":1},{"type":"SCALAR","componentType":5123,"count":1}],
      "meshes":[{"primitives":[
        {"attributes":{"POSITION":0},"extensions":{"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0}}}},
        {"attributes":{"POSITION":0},"indices":1,"extensions":{"KHR_draco_mesh_compression":{"bufferView":1,"attributes":{"POSITION":0}}}}]}]})";
  // Captured by reference, so it must outlive the decoder. It makes the first answer start at 10
  // and the second at 20, which tells whose data an accessor ends up with.
  int call = 0;
  FakeDecoder decoder([&](const std::vector<DracoAttributeRequest>& requests) {
    return counting_answer(2, 1, ++call * 10.0)(requests);
  });
  auto result = read(two, &decoder);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(decoder.calls.size(), 2u);
  EXPECT_EQ(decoder.calls[0].bytes, (Bytes{'D', 'R', 'A', 'C'}));
  EXPECT_EQ(decoder.calls[1].bytes, (Bytes{'O', '!', 0, 0}));
  // Primitives are decoded in document order, so the 20 and 21 of the second call replace the 10
  // and 11 of the first.
  EXPECT_EQ(read_accessor_f64(result->accessors[0]), (std::vector<double>{20, 21}));
  // Only the second primitive has indices.
  EXPECT_EQ(read_accessor_f64(result->accessors[1]), (std::vector<double>{1, 0}));
}

}  // namespace
}  // namespace vantolin::core
