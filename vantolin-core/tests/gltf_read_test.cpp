// The glTF reader on small documents made in code: its checks and their messages, the
// resolution of buffers, views, accessors, sparse data and images, and the data budget.
#include "vantolin-core/model/gltf/read/read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::json_object;
using testing::json_text;

// A document of the given members after "asset" (version 2.0).
std::string doc(std::string_view members) {
  // The opening piece closes the asset object but leaves the root open, so the members join the
  // root and the last "}" closes it. doc(R"("nodes":[{}])") gives
  // {"asset":{"version":"2.0"},"nodes":[{}]}, and empty members add no comma, which would not
  // parse as JSON.
  return std::string(R"({"asset":{"version":"2.0"})") + (members.empty() ? "" : ",") + std::string(members) + "}";
}

// This overload hands the reader a BIN chunk even when bin is empty. The absence of a chunk is a
// different input, std::nullopt, and goes through the one-argument overload below.
Result<GltfDocument> read(std::string_view json, const Bytes& bin, GltfReadLimits limits = {}) {
  return read_gltf(json_object(json), std::span<const std::uint8_t>(bin), nullptr, limits);
}

Result<GltfDocument> read(std::string_view json) { return read_gltf(json_object(json), std::nullopt); }

// The floats are copied in the host's byte order. glTF stores little-endian data, so the expected
// values hold on a little-endian host.
Bytes f32_bytes(std::initializer_list<float> values) {
  Bytes out(values.size() * 4);
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

// Bytes is an alias of std::vector, so argument-dependent lookup does not search this namespace.
// The operator is found because the tests that use it stand inside the same namespace.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes glb_of(std::string_view json, const Bytes& bin) {
  return pack_glb(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), bin).value();
}

// The function returns a value, so it can't use ASSERT_*, which needs a void function. A failed
// read or an accessor index past the end yields an empty vector instead. The caller's comparison
// with its expected numbers then fails too, and nothing is indexed out of range.
std::vector<double> values_of(const Result<GltfDocument>& read, std::size_t accessor) {
  EXPECT_TRUE(read.ok()) << read.error();
  if (!read || accessor >= read->accessors.size()) return {};
  return read_accessor_f64(read->accessors[accessor]);
}

// The JSON is an owning string because most cases build it from a temporary that doc() returns.
// The label and the message point at literals, which outlive the table.
struct MessageCase {
  const char* what;
  std::string json;
  // In the case tables a bare {} makes this optional empty, not a present chunk of zero bytes. Use
  // Bytes{} to ask for an empty chunk.
  std::optional<Bytes> bin;  // none: no BIN chunk
  const char* message;
};

// Messages are compared whole, so a change of wording or punctuation in the reader has to be
// repeated in the tables. A document that reads without error is reported and skipped, since it
// has no error to compare, and the remaining cases still run.
void expect_messages(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) {
    auto result = c.bin ? read(c.json, *c.bin) : read(c.json);
    if (result.ok()) {
      ADD_FAILURE() << c.what << ": read without a message";
      continue;
    }
    EXPECT_EQ(result.error(), c.message) << c.what;
  }
}

// The version must be the text "2.0"; the number 2 is refused as well. The message shows text,
// numbers and a missing version in quotes, but null, booleans and arrays as bare JSON. An asset
// that is no object counts as one with no version. Among required extensions the first unknown
// name is reported: the known name and the 7 are passed over, and EXT_bar is not mentioned.
TEST(GltfRead, VersionAndExtensionChecks) {
  expect_messages({
      {"no asset", "{}", {}, R"(Unsupported glTF version, "undefined".)"},
      {"asset not an object", R"({"asset":"2.0"})", {}, R"(Unsupported glTF version, "undefined".)"},
      {"no version", R"({"asset":{"generator":"x"}})", {}, R"(Unsupported glTF version, "undefined".)"},
      {"number", R"({"asset":{"version":2}})", {}, R"(Unsupported glTF version, "2".)"},
      {"large number", R"({"asset":{"version":1.5e300}})", {}, R"(Unsupported glTF version, "1.5e+300".)"},
      {"other text", R"({"asset":{"version":"2.1"}})", {}, R"(Unsupported glTF version, "2.1".)"},
      {"null", R"({"asset":{"version":null}})", {}, "Unsupported glTF version, null."},
      {"array", R"({"asset":{"version":[2,"0"]}})", {}, R"(Unsupported glTF version, [2,"0"].)"},
      {"boolean", R"({"asset":{"version":true}})", {}, "Unsupported glTF version, true."},
      {"unknown required after a known one",
       doc(R"("extensionsRequired":["KHR_texture_transform",7,"EXT_foo","EXT_bar"])"),
       {},
       R"(Missing required extension, "EXT_foo".)"},
      {"a name differing in case",
       doc(R"("extensionsRequired":["khr_texture_transform"])"),
       {},
       R"(Missing required extension, "khr_texture_transform".)"},
      {"meshopt used and required",
       doc(R"("extensionsRequired":["EXT_meshopt_compression"],"extensionsUsed":["EXT_meshopt_compression"])"),
       {},
       "EXT_meshopt_compression is not supported: it keeps data in bufferViews this version does not carry."},
      {"structural metadata used",
       doc(R"("extensionsUsed":["KHR_texture_transform","EXT_structural_metadata"])"),
       {},
       "EXT_structural_metadata is not supported: it keeps data in bufferViews this version does not carry."},
  });
}

TEST(GltfRead, EveryKnownExtensionMayBeRequired) {
  // The names of the table, in an order of their own, so a misspelt or misplaced entry of
  // the sorted list shows.
  const char* names[] = {"KHR_xmp_json_ld",
                         "KHR_texture_transform",
                         "KHR_texture_basisu",
                         "KHR_node_visibility",
                         "KHR_mesh_quantization",
                         "KHR_mesh_primitive_restart",
                         "KHR_materials_volume",
                         "KHR_materials_variants",
                         "KHR_materials_unlit",
                         "KHR_materials_transmission",
                         "KHR_materials_specular",
                         "KHR_materials_sheen",
                         "KHR_materials_pbrSpecularGlossiness",
                         "KHR_materials_iridescence",
                         "KHR_materials_ior",
                         "KHR_materials_emissive_strength",
                         "KHR_materials_dispersion",
                         "KHR_materials_diffuse_transmission",
                         "KHR_materials_clearcoat",
                         "KHR_materials_anisotropy",
                         "KHR_lights_punctual",
                         "KHR_draco_mesh_compression",
                         "KHR_accessor_float64",
                         "KHR_accessor_float16",
                         "EXT_texture_webp",
                         "EXT_texture_avif",
                         "EXT_structural_metadata",
                         "EXT_meshopt_compression",
                         "EXT_mesh_features",
                         "EXT_mesh_gpu_instancing"};
  // One document per name lets a failure point at the entry concerned. EXT_meshopt_compression and
  // EXT_structural_metadata pass here because they are listed just under extensionsRequired; the
  // refusals in the test above come from their presence in extensionsUsed.
  for (const char* name : names) {
    auto result = read(doc(std::string(R"("extensionsRequired":[")") + name + "\"]"));
    EXPECT_TRUE(result.ok()) << name << ": " << result.error();
  }
}

TEST(GltfRead, BufferAndViewChecks) {
  // Several limits below are measured against these 32 bytes: a view at offset 30 with length 4
  // would end at 34 and is refused.
  const Bytes bin(32, 0);
  // A view with no buffer member is reported with index 18446744073709551615, which is 2^64 - 1,
  // the value standing for an absent index. Integers are accepted as indices up to 2^53 - 1, so a
  // stride of 2^53 is "not an index", while an offset and a length of 2^53 - 1 each get as far as
  // the range check. Their sum, 2^54 - 2, still fits in 64 bits and can't wrap round to a small
  // end.
  expect_messages({
      {"buffers not an array", doc(R"("buffers":{})"), bin, "buffers is not an array."},
      {"buffer not an object", doc(R"("buffers":[{},3])"), bin, "buffers[1] is not an object."},
      {"separate file",
       doc(R"("buffers":[{"uri":"scene.bin","byteLength":4}])"),
       {},
       R"(buffer 0: "scene.bin" is a separate file; only a GLB's own buffer and data URIs can be read here.)"},
      {"uri not a string", doc(R"("buffers":[{"byteLength":4},{"uri":4}])"), bin, "buffer 1: uri is not a string."},
      {"data URI without a comma",
       doc(R"("buffers":[{"uri":"data:application/octet-stream;base64"}])"),
       {},
       "buffer 0: a data URI with no data."},
      {"view without buffer", doc(R"("buffers":[{}],"bufferViews":[{"byteLength":4}])"), bin,
       "bufferView 0: buffer 18446744073709551615 does not exist."},
      {"view on a missing buffer",
       doc(R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4},{"buffer":1,"byteLength":4}])"), bin,
       "bufferView 1: buffer 1 does not exist."},
      {"no byteLength", doc(R"("buffers":[{}],"bufferViews":[{"buffer":0}])"), bin, "bufferView 0 has no byteLength."},
      {"negative offset", doc(R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteOffset":-4,"byteLength":4}])"), bin,
       "bufferView 0: byteOffset is not an index."},
      {"fractional length", doc(R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4.5}])"), bin,
       "bufferView 0: byteLength is not an index."},
      {"buffer given as text", doc(R"("buffers":[{}],"bufferViews":[{"buffer":"0","byteLength":4}])"), bin,
       "bufferView 0: buffer is not an index."},
      {"stride of 2^53",
       doc(R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4,"byteStride":9007199254740992}])"), bin,
       "bufferView 0: byteStride is not an index."},
      {"no BIN chunk",
       doc(R"("buffers":[{"byteLength":4}],"bufferViews":[{"buffer":0,"byteLength":4}])"),
       {},
       "bufferView 0: buffer 0 has no data (the GLB has no BIN chunk)."},
      {"past the buffer", doc(R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteOffset":30,"byteLength":4}])"), bin,
       "bufferView 0 runs past the end of buffer 0."},
      {"offset and length near 2^53",
       doc(R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteOffset":9007199254740991,"byteLength":9007199254740991}])"),
       bin, "bufferView 0 runs past the end of buffer 0."},
  });
}

TEST(GltfRead, AccessorChecks) {
  const Bytes bin(32, 0);
  // View 0 is packed; view 1 has a stride of 16, larger than a 12-byte VEC3. In view 1 two
  // elements just fit, since the second ends at 16 + 12 = 28, and a third would end at 32 + 12 =
  // 44. The text ends in a comma because the accessors member follows it.
  const std::string views =
      R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":16},{"buffer":0,"byteLength":28,"byteStride":16}],)";
  auto accessor = [&](std::string_view members) {
    return doc(views + R"("accessors":[)" + std::string(members) + "]");
  };
  // The two kinds of layout have different bounds, and the message shows which one applied. Packed
  // data is held to the buffer: two VEC4 from offset 4 end at 36, past 32. Strided data is held to
  // its view. A byteOffset is checked for being an index even when there is no bufferView for it
  // to apply to.
  expect_messages({
      {"type in lower case", accessor(R"({"type":"vec3","componentType":5126,"count":1})"), bin,
       R"(accessor 0: unknown type "vec3".)"},
      {"no type", accessor(R"({"componentType":5126,"count":1})"), bin, "accessor 0: unknown type undefined."},
      {"signed 32-bit", accessor(R"({"type":"SCALAR","componentType":5124,"count":1})"), bin,
       "accessor 0: unknown componentType 5124."},
      {"code as text", accessor(R"({"type":"SCALAR","componentType":"5126","count":1})"), bin,
       R"(accessor 0: unknown componentType "5126".)"},
      {"no count", accessor(R"({"type":"SCALAR","componentType":5126})"), bin, "accessor 0 has no count."},
      {"negative count", accessor(R"({"type":"SCALAR","componentType":5126,"count":-1})"), bin,
       "accessor 0: count is not an index."},
      {"missing view", accessor(R"({"type":"SCALAR","componentType":5126,"count":1,"bufferView":2})"), bin,
       "accessor 0: bufferView 2 does not exist."},
      {"bad offset without a view", accessor(R"({"type":"SCALAR","componentType":5126,"count":1,"byteOffset":0.5})"),
       bin, "accessor 0: byteOffset is not an index."},
      {"packed data past the buffer",
       accessor(R"({"type":"VEC4","componentType":5126,"count":2,"bufferView":0,"byteOffset":4})"), bin,
       "accessor 0 reads past the end of buffer 0."},
      {"strided data past the view", accessor(R"({"type":"VEC3","componentType":5126,"count":3,"bufferView":1})"), bin,
       "accessor 0 reads past the end of bufferView 1."},
      {"strided offset near 2^53",
       accessor(R"({"type":"VEC3","componentType":5126,"count":2,"bufferView":1,"byteOffset":9007199254740991})"), bin,
       "accessor 0 reads past the end of bufferView 1."},
      {"packed offset near 2^53",
       accessor(
           R"({"type":"SCALAR","componentType":5121,"count":9007199254740991,"bufferView":0,"byteOffset":9007199254740991})"),
       bin, "accessor 0 reads past the end of buffer 0."},
  });
}

TEST(GltfRead, StridesAndPackedData) {
  // Two VEC3 elements at 0 and 16 of a 28-byte view; a stride of 12 (the element size)
  // reads as packed and may run past the view to the end of the buffer.
  const Bytes bin = f32_bytes({1, 2, 3, 9, 4, 5, 6, 9});
  // The third view starts at byte 4, and its accessor adds 4 more, so it reads from byte 8, where
  // the floats 3 and 9 lie. Its stride of 0 is written out and differs from leaving byteStride
  // away, which means packed.
  const std::string views = R"("buffers":[{}],"bufferViews":[
      {"buffer":0,"byteLength":28,"byteStride":16},
      {"buffer":0,"byteLength":12,"byteStride":12},
      {"buffer":0,"byteOffset":4,"byteLength":12,"byteStride":0}],)";
  // The three elements of the last accessor would take 24 bytes if packed, but with stride 0 they
  // all end at byte 12 of the view, exactly its length, so the range check lets them through.
  auto result = read(doc(views + R"("accessors":[
      {"type":"VEC3","componentType":5126,"count":2,"bufferView":0},
      {"type":"VEC3","componentType":5126,"count":2,"bufferView":1},
      {"type":"VEC2","componentType":5126,"count":3,"bufferView":2,"byteOffset":4}])"),
                     bin);
  ASSERT_TRUE(result.ok()) << result.error();
  // The accessor's data is stored packed: two elements of 12 bytes, without the 4-byte gap that
  // the stride leaves between them in the buffer.
  EXPECT_EQ(result->accessors[0].data.size(), 24u);
  EXPECT_EQ(values_of(result, 0), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // Six floats in a row are read from the start of the buffer, 24 bytes from a view of 12. The 9,
  // which the strided read skips as padding, is data here.
  EXPECT_EQ(values_of(result, 1), (std::vector<double>{1, 2, 3, 9, 4, 5}));
  // A stride of 0: every element repeats the one at the accessor's offset.
  EXPECT_EQ(values_of(result, 2), (std::vector<double>{3, 9, 3, 9, 3, 9}));
  for (const Accessor& a : result->accessors) EXPECT_FALSE(a.sparse);
}

TEST(GltfRead, AccessorRecords) {
  // As signed bytes the first two are -128 and 127. They are the two ends of the I8 range and test
  // the clamping of normalized values.
  const Bytes bin = Bytes{0x80, 0x7F, 0, 0};
  auto result = read(doc(R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4}],"accessors":[
      {"name":"a","bufferView":0,"byteOffset":0,"componentType":5120,"count":2,"type":"SCALAR",
       "normalized":true,"min":[-128],"max":[127],"extras":{"k":1}},
      {"type":"VEC3","componentType":5126,"count":4,"normalized":1},
      {"type":"SCALAR","componentType":5120,"count":1,"bufferView":0,"normalized":"true"}])"),
                     bin);
  ASSERT_TRUE(result.ok()) << result.error();
  const Accessor& a = result->accessors[0];
  // Members that the reader turns into fields of the record are taken out, along with min and max.
  // What it does not interpret, here name and extras, stays in its original order.
  EXPECT_EQ(json_text(a.members), R"({"name":"a","extras":{"k":1}})");
  EXPECT_TRUE(a.normalized);
  // A normalized I8 is divided by 127, so -128 would give about -1.008; it is clamped to -1. 127
  // gives exactly 1.
  EXPECT_EQ(read_accessor_normalized(a), (std::vector<double>{-1, 1}));
  // No bufferView and no sparse: count × element size zero bytes, stored sparse.
  const Accessor& zeros = result->accessors[1];
  // Four VEC3 of 12 bytes each make the 48 bytes.
  EXPECT_EQ(zeros.data, Bytes(48, 0));
  EXPECT_TRUE(zeros.sparse);
  // The flag is set by the JSON value true alone. The number 1 here and the text "true" in the
  // next accessor both leave it false.
  EXPECT_FALSE(zeros.normalized);
  EXPECT_FALSE(result->accessors[2].normalized);
  EXPECT_EQ(result->accessors[2].element_type, ElementType::Scalar);
  EXPECT_EQ(result->accessors[2].component_type, ComponentType::I8);
}

TEST(GltfRead, SparseAccessors) {
  // Base data 1..5 (F32 scalars) at 0; sparse indices (U8) at 20; values at 28.
  const Bytes bin = f32_bytes({1, 2, 3, 4, 5}) + Bytes{1, 7, 0xFF, 3, 0, 0, 0, 0} + f32_bytes({20, 70, 90, 40});
  // View 1 holds the indices 1, 7, 255 and 3, then four bytes of padding. View 2 holds the values
  // 20, 70, 90 and 40, each paired with the index at the same position.
  const std::string views = R"("buffers":[{}],"bufferViews":[
      {"buffer":0,"byteLength":20},{"buffer":0,"byteOffset":20,"byteLength":8},{"buffer":0,"byteOffset":28,"byteLength":16}],)";
  // The first accessor writes 20 to element 1 and 40 to element 3. The second starts from 3, 4, 5
  // and takes its values from offset 8, so its pairs are 1 with 90 and 7 with 40, and the latter
  // falls outside its three elements. The last two start their indices at bytes 3 and 2 of the
  // view, and so read 3 and 0xFF.
  auto result = read(doc(views + R"("accessors":[
      {"type":"SCALAR","componentType":5126,"count":5,"bufferView":0,
       "sparse":{"count":4,"indices":{"bufferView":1,"componentType":5121},"values":{"bufferView":2}}},
      {"type":"SCALAR","componentType":5126,"count":3,"bufferView":0,"byteOffset":8,
       "sparse":{"count":2,"indices":{"bufferView":1,"componentType":5121},"values":{"bufferView":2,"byteOffset":8}}},
      {"type":"SCALAR","componentType":5126,"count":4,
       "sparse":{"count":1,"indices":{"bufferView":1,"byteOffset":3,"componentType":5121},"values":{"bufferView":2}}},
      {"type":"SCALAR","componentType":5126,"count":2,
       "sparse":{"count":1,"indices":{"bufferView":1,"byteOffset":2,"componentType":5120},"values":{"bufferView":2}}}])"),
                     bin);
  ASSERT_TRUE(result.ok()) << result.error();
  // Index 7 lies outside five elements and is skipped; 0xFF as U8 is 255, also outside.
  EXPECT_EQ(values_of(result, 0), (std::vector<double>{1, 20, 3, 40, 5}));
  // The accessor's own offset does not move its sparse indices (they start at their view).
  EXPECT_EQ(values_of(result, 1), (std::vector<double>{3, 90, 5}));
  // Without a bufferView: zeros, then the entries.
  EXPECT_EQ(values_of(result, 2), (std::vector<double>{0, 0, 0, 20}));
  // A negative index (0xFF as I8) counts as 0.
  EXPECT_EQ(values_of(result, 3), (std::vector<double>{20, 0}));
  // The mark follows from the sparse member, whether or not there is a bufferView with base data.
  // Plain accessors over a view are not marked, as the test of strides checks.
  for (const Accessor& a : result->accessors) EXPECT_TRUE(a.sparse);
}

TEST(GltfRead, SparseChecks) {
  const Bytes bin(32, 0);
  // The text stops in the middle of an accessor, right after "sparse":. The lambda below adds the
  // sparse value, then closes the accessor and the array; doc() closes the root.
  const std::string head =
      R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":16}],"accessors":[{"type":"SCALAR","componentType":5126,"count":4,"sparse":)";
  auto sparse = [&](std::string_view s) { return doc(head + std::string(s) + "}]"); };
  // The componentType of the indices is checked before their bufferView, so a missing indices
  // object is reported as an undefined type. An array given for values counts as an object without
  // members and fails for its missing view. Forty U8 indices need 40 bytes, more than the buffer's
  // 32.
  expect_messages({
      {"no count", sparse(R"({"indices":{"bufferView":0,"componentType":5121},"values":{"bufferView":0}})"), bin,
       "accessor 0: sparse has no count."},
      {"no indices object", sparse(R"({"count":1,"values":{"bufferView":0}})"), bin,
       "accessor 0: sparse: unknown indices componentType undefined."},
      {"indices of 5124",
       sparse(R"({"count":1,"indices":{"bufferView":0,"componentType":5124},"values":{"bufferView":0}})"), bin,
       "accessor 0: sparse: unknown indices componentType 5124."},
      {"indices without a view", sparse(R"({"count":1,"indices":{"componentType":5121},"values":{"bufferView":0}})"),
       bin, "accessor 0: sparse: indices have no bufferView."},
      {"values without a view", sparse(R"({"count":1,"indices":{"bufferView":0,"componentType":5121},"values":[]})"),
       bin, "accessor 0: sparse: values have no bufferView."},
      {"indices past the buffer",
       sparse(R"({"count":40,"indices":{"bufferView":0,"componentType":5121},"values":{"bufferView":0}})"), bin,
       "accessor 0: sparse indices reads past the end of buffer 0."},
      {"values on a missing view",
       sparse(R"({"count":1,"indices":{"bufferView":0,"componentType":5121},"values":{"bufferView":3}})"), bin,
       "accessor 0: sparse values: bufferView 3 does not exist."},
  });
}

TEST(GltfRead, Images) {
  const Bytes bin = Bytes{'P', 'N', 'G', '!'};
  // When an image has a bufferView its bytes come from there, so a uri naming a separate file is
  // no error and serves just to find the MIME type. Without a view the uri must be a data URI.
  auto result = read(doc(R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4}],"images":[
      {"bufferView":0,"uri":"tex/albedo.PNG","name":"albedo"},
      {"bufferView":0},
      {"bufferView":0,"mimeType":"","uri":"a.png"},
      {"uri":"data:image/png;base64,iVBORw0K","mimeType":7},
      {"uri":"data:,raw bytes"},
      {"bufferView":0,"uri":5},
      {"bufferView":0,"uri":"C:\\textures\\x.jpg"}])"),
                     bin);
  ASSERT_TRUE(result.ok()) << result.error();
  const auto& images = result->images;
  ASSERT_EQ(images.size(), 7u);
  // With no mimeType, the type is made from the extension of the uri, in the case it is written
  // in.
  EXPECT_EQ(images[0].mime_type, "image/PNG");
  EXPECT_EQ(images[0].bytes, bin);
  EXPECT_EQ(json_text(images[0].members), R"({"name":"albedo"})");
  EXPECT_EQ(images[1].mime_type, std::nullopt);
  // An empty mimeType is still a string and is kept. The type is not taken from "a.png" in its
  // place.
  EXPECT_EQ(images[2].mime_type, "");
  // The mimeType of 7 is no string, so it is ignored and the type named in the data URI is used.
  EXPECT_EQ(images[3].mime_type, "image/png");
  // Eight base64 characters without padding decode to six bytes. The payload of the next image has
  // no base64 mark and is taken as it stands after the comma.
  EXPECT_EQ(images[3].bytes, (Bytes{0x89, 'P', 'N', 'G', '\r', '\n'}));
  EXPECT_EQ(images[4].bytes, (Bytes{'r', 'a', 'w', ' ', 'b', 'y', 't', 'e', 's'}));
  // Not an image type: the tail is taken from the whole URI as from a file name.
  EXPECT_EQ(images[4].mime_type, "image/data:,raw bytes");
  EXPECT_EQ(images[5].mime_type, std::nullopt);  // a uri that is no string is ignored
  // The extension "jpg" is turned into "jpeg", the name of the registered type. The backslashes of
  // the path do not get in the way of finding it.
  EXPECT_EQ(images[6].mime_type, "image/jpeg");

  const std::string view = R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":4}],)";
  expect_messages({
      {"neither view nor uri", doc(view + R"("images":[{"mimeType":"image/png"}])"), bin,
       "Missing resource URI or buffer view."},
      {"missing view", doc(view + R"("images":[{"bufferView":0},{"bufferView":1}])"), bin,
       "image 1: bufferView 1 does not exist."},
      {"separate file", doc(view + R"("images":[{"uri":"albedo.png"}])"), bin,
       R"(image 0: "albedo.png" is a separate file; only a GLB's own buffer and data URIs can be read here.)"},
      {"bad view index", doc(view + R"("images":[{"bufferView":-1}])"), bin, "image 0: bufferView is not an index."},
  });
}

TEST(GltfRead, AccessorReferences) {
  // The accessors have indices 0 to 8, so 9 is the first that does not exist. The text ends in a
  // comma and needs another member after it to be valid JSON.
  const std::string nine = R"("accessors":[)" + [] {
    std::string list;
    for (int i = 0; i < 9; ++i)
      list += std::string(i ? "," : "") + R"({"type":"SCALAR","componentType":5126,"count":1})";
    return list;
  }() + "],";
  // A reference that is no valid index is reported with its JSON value, so -1, "3" and null appear
  // as written. Reading stops at the first bad reference: with POSITION at -1, neither the text in
  // NORMAL nor the 99 of the skin is mentioned.
  expect_messages({
      {"indices one past the end",
       doc(nine + R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":9}]}])"),
       {},
       "Indices { mesh: 0, primitive: 0 } names accessor 9, which does not exist."},
      {"only the first place counts",
       doc(nine +
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":-1,"NORMAL":"0"}}]}],"skins":[{"inverseBindMatrices":99}])"),
       {},
       R"(Attribute { mesh: 0, primitive: 0, semantic: "POSITION" } names accessor -1, which does not exist.)"},
      {"text value",
       doc(nine + R"("animations":[{"samplers":[{"input":0,"output":"3"}]}])"),
       {},
       R"(SamplerOutput { animation: 0, sampler: 0 } names accessor "3", which does not exist.)"},
      {"null value",
       doc(R"("meshes":[{"primitives":[{"attributes":{},"targets":[{"POSITION":null}]}]}])"),
       {},
       R"(TargetAttribute { mesh: 0, primitive: 0, target: 0, semantic: "POSITION" } names accessor null, which does not exist.)"},
  });
}

TEST(GltfRead, TheDocument) {
  // Two buffers without "uri" both read the BIN chunk.
  const Bytes bin = f32_bytes({1.5f, -2.0f});
  // The document goes through load_gltf as a whole GLB, so the container and the reader are tested
  // together. View 1 lies in buffer 1 at offset 4; since that buffer is the same BIN chunk, its
  // accessor finds the second float, -2.
  auto glb = glb_of(doc(R"("scene":0,"buffers":[{"byteLength":8,"name":"main","extras":{"a":1}},{"byteLength":8}],
      "bufferViews":[{"buffer":0,"byteLength":8,"target":34962,"name":"v"},{"buffer":1,"byteOffset":4,"byteLength":4}],
      "accessors":[{"type":"VEC2","componentType":5126,"count":1,"bufferView":0},
                   {"type":"SCALAR","componentType":5126,"count":1,"bufferView":1}],
      "meshes":[{"primitives":[{"attributes":{"TEXCOORD_0":0}}]}],"nodes":[{"mesh":0}])"),
                    bin);
  auto result = load_gltf(glb);
  ASSERT_TRUE(result.ok()) << result.error();
  // The root keeps the members that the reader does not resolve, in their order. Buffers,
  // bufferViews and accessors are gone from it, while the accessor index 0 in the mesh is
  // unchanged and refers to the resolved list.
  EXPECT_EQ(
      json_text(result->root),
      R"({"asset":{"version":"2.0"},"scene":0,"meshes":[{"primitives":[{"attributes":{"TEXCOORD_0":0}}]}],"nodes":[{"mesh":0}]})");
  EXPECT_EQ(values_of(result, 0), (std::vector<double>{1.5, -2.0}));
  EXPECT_EQ(values_of(result, 1), (std::vector<double>{-2.0}));
  // These are the first buffer's members other than byteLength. The optional is empty when the
  // document has no buffers, which the second half of the test checks. The ASSERT must come before
  // the dereference below.
  ASSERT_TRUE(result->buffer_members.has_value());
  EXPECT_EQ(json_text(*result->buffer_members), R"({"name":"main","extras":{"a":1}})");

  auto no_buffers = read(doc(R"("nodes":[{}])"));
  ASSERT_TRUE(no_buffers.ok()) << no_buffers.error();
  EXPECT_FALSE(no_buffers->buffer_members.has_value());
  EXPECT_TRUE(no_buffers->accessors.empty());
}

TEST(GltfLoad, TellsGlbFromJsonText) {
  // A self-contained .gltf: three zero bytes in base64, with breaks inside the payload.
  const std::string text = doc(R"("buffers":[{"uri":"data:application/octet-stream;base64,AA A\nA","byteLength":3}],
      "bufferViews":[{"buffer":0,"byteLength":3}],"accessors":[{"type":"SCALAR","componentType":5121,"count":3,"bufferView":0}])");
  auto from_text = load_gltf(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  // The \n in the raw string is a JSON escape, so the reader gets a real line break in the
  // payload. Without it and the space the payload is AAAA, which decodes to three zero bytes.
  EXPECT_EQ(values_of(from_text, 0), (std::vector<double>{0, 0, 0}));

  // "glTF" with another version is not a GLB: it is read as JSON text, and fails there.
  Bytes v1 = glb_of(doc(""), {});
  // In a GLB the four bytes "glTF" are followed by a little-endian 32-bit version, so byte 4 is
  // its lowest byte and this turns version 2 into 1.
  v1[4] = 1;
  auto old = load_gltf(v1);
  ASSERT_FALSE(old.ok());
  EXPECT_TRUE(old.error().starts_with("The glTF JSON does not parse: ")) << old.error();

  Bytes cut = glb_of(doc(""), {});
  // The magic and version are untouched, so the data is still taken for a GLB, and the error is
  // about the container rather than about JSON that does not parse.
  cut.resize(cut.size() - 1);
  auto truncated = load_gltf(cut);
  ASSERT_FALSE(truncated.ok());
  EXPECT_TRUE(truncated.error().starts_with("GLB truncated: the JSON chunk says")) << truncated.error();
}

TEST(GltfRead, DataBudget) {
  const Bytes bin(64, 0);
  // The second view has stride 0, so any number of VEC3 can be read from its 12 bytes. The range
  // check can't refuse a huge count there, which leaves the budget to do it.
  const std::string views =
      R"("buffers":[{}],"bufferViews":[{"buffer":0,"byteLength":64},{"buffer":0,"byteLength":12,"byteStride":0}],)";
  struct Case {
    const char* what;
    std::string json;
    std::uint64_t limit;
    const char* message;
  };
  // The budget is a running total: two accessors of 16 bytes pass 31 at the second, and two image
  // copies of 64 pass 100. The sparse case adds 32 bytes of values to 16 of base data. A count of
  // 2^53 - 1 at 128 bytes an element is just under 2^60 and does not overflow 64 bits. Limits that
  // are whole MiB or GiB are printed in those units. Cases 0 and 6 are used again by index after
  // the loop, so they must keep their places.
  const Case cases[] = {
      {"packed data", doc(views + R"("accessors":[{"type":"VEC3","componentType":5126,"count":2,"bufferView":0}])"), 16,
       "accessor 0: the model's data would pass the 16 bytes this tool reads."},
      {"two accessors together",
       doc(views + R"("accessors":[{"type":"VEC4","componentType":5126,"count":1,"bufferView":0},
                                   {"type":"VEC4","componentType":5126,"count":1,"bufferView":0}])"),
       31, "accessor 1: the model's data would pass the 31 bytes this tool reads."},
      {"stride 0 and a billion elements",
       doc(views + R"("accessors":[{"type":"VEC3","componentType":5126,"count":1000000000,"bufferView":1}])"), 1 << 26,
       "accessor 0: the model's data would pass the 64 MiB this tool reads."},
      {"zeros without a view", doc(R"("accessors":[{"type":"MAT4","componentType":5130,"count":9007199254740991}])"),
       std::uint64_t{1} << 32, "accessor 0: the model's data would pass the 4 GiB this tool reads."},
      {"sparse values", doc(views + R"("accessors":[{"type":"VEC4","componentType":5126,"count":1,
           "sparse":{"count":2,"indices":{"bufferView":0,"componentType":5121},"values":{"bufferView":0}}}])"),
       40, "accessor 0: sparse values: the model's data would pass the 40 bytes this tool reads."},
      {"image copies", doc(views + R"("images":[{"bufferView":0},{"bufferView":0}])"), 100,
       "image 1: the model's data would pass the 100 bytes this tool reads."},
      {"references to one accessor",
       doc(views + R"("accessors":[{"type":"VEC3","componentType":5126,"count":1,"bufferView":0}],
           "meshes":[{"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":0}}]}])"),
       20, "The model's accessor references add up to more than the 20 bytes this tool reads."},
  };
  for (const Case& c : cases) {
    auto result = read(c.json, bin, {.max_data_bytes = c.limit});
    // This must stop the test on a document that reads, because the next line asks the result for
    // its error.
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), c.message) << c.what;
  }
  // Exactly at the limit still reads.
  auto at_limit = read(cases[0].json, bin, {.max_data_bytes = 24});
  EXPECT_TRUE(at_limit.ok()) << at_limit.error();
  // The one accessor stores 12 bytes and is referenced twice, which counts as 24. A limit of 24 is
  // enough, so the stored bytes and the referenced bytes are compared with the limit separately;
  // added together they would be 36.
  auto refs_at_limit = read(cases[6].json, bin, {.max_data_bytes = 24});
  EXPECT_TRUE(refs_at_limit.ok()) << refs_at_limit.error();
}

TEST(GltfRead, JsonStringArray) {
  // Elements that are not strings are dropped without an error, the rest keep their order, and the
  // nested ["z"] is not flattened. A member that is a plain string gives an empty list, just as a
  // missing one does.
  const JsonObject root = json_object(R"({"a":["x",1,null,"y",["z"]],"b":"x"})");
  EXPECT_EQ(json_string_array(root, "a"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(json_string_array(root, "b").empty());
  EXPECT_TRUE(json_string_array(root, "c").empty());
}

}  // namespace
}  // namespace vantolin::core
