// Draco compression of a document through a fake encoder: the options of the settings, the
// compressed accessor definitions, shared and failed encodings, the written GLB's layout,
// references, member orders and extension lists.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vantolin-core/model/gltf/draco/compress.h"
#include "vantolin-core/model/gltf/draco/draco_glb.h"
#include "vantolin-core/model/gltf/document/glb.h"
#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::document_of;
using testing::json_object;
using testing::json_text;
using testing::make_accessor;

// An encoder that keeps what it was asked and answers as told: by default `data_size` bytes,
// one id per attribute counting from 0, the largest index + 1 points.
class FakeEncoder : public DracoEncoder {
 public:
  // One recorded request, holding copies instead of the caller's spans so a test can still read it
  // once the encoder has returned. The three vectors for components, types and kinds run in
  // parallel: entry i of each describes the i-th attribute passed in.
  struct Call {
    std::vector<std::uint32_t> indices;
    std::vector<std::size_t> components;
    std::vector<ComponentType> types;
    std::vector<DracoAttributeKind> kinds;
    DracoEncodeOptions options;
  };
  using Answer = std::function<Result<EncodedDracoPrimitive>(const Call&)>;

  // Without an argument the stored function is empty, and encode() then falls back to the standard
  // answer of 4 bytes.
  explicit FakeEncoder(Answer answer = nullptr) : answer_(std::move(answer)) {}

  Result<EncodedDracoPrimitive> encode(std::span<const std::uint32_t> indices,
                                       std::span<const DracoEncodeAttribute> attributes,
                                       const DracoEncodeOptions& options) const override {
    // Only the indices and options are set here; the per-attribute vectors start empty and are
    // filled by the loop below.
    Call call{.indices = {indices.begin(), indices.end()}, .options = options};
    for (const DracoEncodeAttribute& a : attributes) {
      call.components.push_back(a.components);
      call.types.push_back(a.component_type);
      call.kinds.push_back(a.kind);
    }
    // Recorded before the answer is made, so a request that is answered with a failure still
    // counts in `calls`.
    calls.push_back(call);
    if (answer_) return answer_(call);
    return standard_answer(call, 4);
  }

  // Static, so that a test's own answer can start from this valid result and alter just the field
  // it is about, such as the point count or the ids.
  static EncodedDracoPrimitive standard_answer(const Call& call, std::size_t data_size) {
    EncodedDracoPrimitive out{.data = Bytes(data_size, 0xD5), .index_count = call.indices.size()};
    for (std::size_t i = 0; i < call.kinds.size(); ++i) out.attribute_ids.push_back(static_cast<std::int32_t>(i));
    // For indices 0, 1, 2 this gives 3 points. The addition is unsigned 32-bit, so an index of
    // 4294967295 wraps to 0 and leaves the maximum to the other indices.
    for (std::uint32_t index : call.indices) out.point_count = std::max(out.point_count, index + 1);
    return out;
  }

  // Mutable because encode() is const in the interface, yet each request has to be kept for the
  // test to inspect.
  mutable std::vector<Call> calls;

 private:
  Answer answer_;
};

struct Glb {
  JsonObject root;
  Bytes bin;
};

// Splits a GLB into its parsed JSON and a copy of its BIN chunk. The checks are EXPECT, since
// ASSERT can't be used in a function that returns a value; on a bad file the result has an empty
// root, so later path lookups answer "(none)" and the test goes on. A file without a BIN chunk
// gives an empty `bin`.
Glb read_glb(const Bytes& file) {
  auto chunks = read_glb_container(file);
  EXPECT_TRUE(chunks.ok());
  if (!chunks) return {};
  auto root = parse_gltf_json(chunks->json);
  EXPECT_TRUE(root.ok());
  Glb out{root ? std::move(*root) : JsonObject{}, {}};
  if (chunks->bin) out.bin.assign(chunks->bin->begin(), chunks->bin->end());
  return out;
}

// Follows a dotted path from the root and returns the value there as JSON text, or "(none)" when a
// step leads nowhere. A step is a decimal index in an array and a key elsewhere, as in
// "accessors.4.sparse.count". Strings come back with their quotes, and a key that itself contains
// a dot can't be reached.
std::string member_text(const JsonObject& root, const std::string& path) {
  const JsonValue* value = nullptr;
  // The walk points into this copy of the root, so it has to live until the text is made at the
  // end.
  JsonValue whole(root);
  value = &whole;
  std::size_t start = 0;
  while (value && start < path.size()) {
    std::size_t dot = path.find('.', start);
    // The last step has no dot after it; ending it at the path's size puts `start` past the end
    // below, which stops the loop.
    if (dot == std::string::npos) dot = path.size();
    const std::string step = path.substr(start, dot - start);
    if (const JsonArray* array = value->if_array()) {
      const std::size_t i = std::stoul(step);
      // An index past the end becomes null and so "(none)", which lets a test ask for an element
      // that may be absent.
      value = i < array->size() ? &(*array)[i] : nullptr;
    } else {
      value = value->get(step);
    }
    start = dot + 1;
  }
  return value ? json_text(*value) : "(none)";
}

// Three points, (0,0,0), (1,0,0) and (0,1,0), so POSITION bounds are expected as max [1,1,0] and
// min [0,0,0].
const std::vector<double> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

Accessor positions() { return make_accessor(ElementType::Vec3, ComponentType::F32, kTriangle); }
Accessor normals() { return make_accessor(ElementType::Vec3, ComponentType::F32, {0, 0, 1, 0, 0, 1, 0, 0, 1}); }
// The values stay 0, 1, 2 whatever the type, so a test can change the stored component type alone.
Accessor triangle_indices(ComponentType type = ComponentType::U16) {
  return make_accessor(ElementType::Scalar, type, {0, 1, 2});
}

Result<CompressedGlb> compress(const GltfDocument& document, const FakeEncoder& encoder,
                               const DracoEncodeOptions& options = {}) {
  return compress_with_draco(document, encoder, options);
}

// The expected speed runs against the level: 10 minus it, as a whole number held within 0 to 10.
// Level 3.7 leaves 6.3 and gives 6, -5 would leave 15 and gives 10, 12 would leave -2 and gives 0.
// NaN has to end at 0 too.
TEST(DracoEncodeOptions, FollowTheModelSettings) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double level;
    std::int32_t speed;
  } cases[] = {{6, 4}, {0, 10}, {10, 0}, {3.7, 6}, {-5, 10}, {12, 0}, {nan, 0}, {9.99, 0}};
  for (const auto& c : cases) {
    DracoSettings settings{.enabled = true, .compression_level = c.level};
    // Five different numbers, so that two swapped kinds would show in the array compared below.
    settings.quantization = {.position = 11, .normal = 7, .texcoord = 9, .color = 5, .generic = 3};
    const DracoEncodeOptions options = draco_encode_options(settings);
    EXPECT_EQ(options.encoding_speed, c.speed) << c.level;
    EXPECT_EQ(options.decoding_speed, 5);
    EXPECT_EQ(options.quantization_bits, (std::array<std::int32_t, 5>{11, 7, 5, 9, 3})) << "colour before texcoord";
    EXPECT_EQ(options.method, 1);
    EXPECT_TRUE(options.deduplicate);
  }
  // Settings left untouched must lead to the same speed and bits as options built with no
  // settings, or the two ways of asking for defaults would drift apart.
  const DracoEncodeOptions defaults = draco_encode_options(DracoSettings{});
  const DracoEncodeOptions plain;
  EXPECT_EQ(defaults.encoding_speed, plain.encoding_speed);
  EXPECT_EQ(defaults.quantization_bits, plain.quantization_bits);
}

TEST(CompressedAccessorDef, KeepsNameAndExtrasFirstAndExtensionsLast) {
  // Two VEC3 elements, stored as (0,2,44) and (4,5,6) because 300 wraps to 300 - 256 = 44. Taken
  // per component, that makes max [4,5,44] and min [0,2,6].
  Accessor a = make_accessor(ElementType::Vec3, ComponentType::U8, {0.1, 2, 300, 4, 5, 6}, true);
  // The source order is deliberately unlike the expected one: `extensions` comes first here but is
  // written last, `name` and `extras` move to the front, and `custom` goes after the standard
  // members.
  a.members = json_object(R"({"extensions":{"X":1},"custom":[1],"extras":{"e":1},"name":"pos"})");
  a.members.insert_key(JsString::from_utf16(u"\xD800k"), JsonValue(7));
  // U8 stores 0.1 as 0 and 300 as 44: bounds come from the stored values.
  EXPECT_EQ(json_text(compressed_accessor_def(a, 9, true)),
            R"({"name":"pos","extras":{"e":1},"type":"VEC3","componentType":5121,"count":9,"max":[4,5,44],)"
            R"("min":[0,2,6],"normalized":true,"custom":[1],"\ud800k":7,"extensions":{"X":1}})");
  // 0.1 isn't exact as a 32-bit float; the bound has to be the stored value widened to double,
  // 0.10000000149011612, not the 0.1 that was passed in.
  Accessor f = make_accessor(ElementType::Scalar, ComponentType::F32, {0.1, -2.5});
  EXPECT_EQ(json_text(compressed_accessor_def(f, 2, true)),
            R"({"type":"SCALAR","componentType":5126,"count":2,"max":[0.10000000149011612],"min":[-2.5]})");
  // With the last argument false, `max` and `min` are left out altogether.
  EXPECT_EQ(json_text(compressed_accessor_def(f, 2, false)), R"({"type":"SCALAR","componentType":5126,"count":2})");
}

// Two primitives naming the same accessors: one call, one buffer view, the same accessors.
TEST(CompressWithDraco, PrimitivesOfOneKeyShareOneEncoding) {
  // The second primitive lists its attributes in the other order and has another material; neither
  // may make it a different key.
  const GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[
           {"attributes":{"POSITION":0,"NORMAL":1},"indices":2,"material":0},
           {"attributes":{"NORMAL":1,"POSITION":0},"indices":2,"material":1}]}],
         "materials":[{},{}]})",
      {positions(), normals(), triangle_indices()});
  const FakeEncoder encoder;
  auto out = compress(document, encoder);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_TRUE(out->notes.empty());
  ASSERT_EQ(encoder.calls.size(), 1u);
  const Glb glb = read_glb(out->bytes);
  // Two numberings meet here. The outer attributes name accessors, where the definitions come
  // first with the indices at 0, POSITION at 1 and NORMAL at 2. The attributes inside the
  // extension name the ids the encoder returned, 0 and 1.
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.0"),
            R"({"attributes":{"POSITION":1,"NORMAL":2},"mode":4,"material":0,"indices":0,)"
            R"("extensions":{"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0,"NORMAL":1}}}})");
  // The outer attributes keep this primitive's own order, while the extension repeats the order of
  // the shared encoding.
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.1"),
            R"({"attributes":{"NORMAL":2,"POSITION":1},"mode":4,"material":1,"indices":0,)"
            R"("extensions":{"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0,"NORMAL":1}}}})");
  // The definitions have no `bufferView`, since their data is in the Draco view named by the
  // extension. Only POSITION carries bounds.
  EXPECT_EQ(member_text(glb.root, "accessors"),
            R"([{"type":"SCALAR","componentType":5123,"count":3},)"
            R"({"type":"VEC3","componentType":5126,"count":3,"max":[1,1,0],"min":[0,0,0]},)"
            R"({"type":"VEC3","componentType":5126,"count":3}])");
  // With each accessor compressed there is no plain data, so the Draco view is the only one and
  // starts at offset 0.
  EXPECT_EQ(member_text(glb.root, "bufferViews"), R"([{"buffer":0,"byteOffset":0,"byteLength":4}])");
  EXPECT_EQ(member_text(glb.root, "buffers"), R"([{"byteLength":4}])");
  EXPECT_EQ(member_text(glb.root, "extensionsUsed"), R"(["KHR_draco_mesh_compression"])");
  EXPECT_EQ(member_text(glb.root, "extensionsRequired"), R"(["KHR_draco_mesh_compression"])");
  EXPECT_EQ(glb.bin, Bytes(4, 0xD5));
}

// A failed key is tried again for each of its primitives; the file lists no Draco at all.
TEST(CompressWithDraco, FailedEncodingsStayPlainWithANoteEach) {
  GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],
          "extensionsRequired":["KHR_draco_mesh_compression"],
          "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1},{"attributes":{"POSITION":0},"indices":1}]}]})",
      {positions(), triangle_indices()});
  // The encoder's texts end without a full stop (or with one, which is not doubled).
  int call = 0;
  // The counter is captured by reference, so the first request fails with one text and the second
  // with another; that shows which failure each note came from.
  const FakeEncoder encoder([&](const FakeEncoder::Call&) -> Result<EncodedDracoPrimitive> {
    return fail(call++ == 0 ? "Draco: boom" : "Draco: bang.");
  });
  auto out = compress(document, encoder);
  ASSERT_TRUE(out.ok()) << out.error();
  // Two requests for one key: a failure isn't remembered as the key's result.
  EXPECT_EQ(encoder.calls.size(), 2u);
  EXPECT_EQ(out->notes,
            (std::vector<std::string>{"[KHR_draco_mesh_compression]: Draco: boom. Skipping primitive compression.",
                                      "[KHR_draco_mesh_compression]: Draco: bang. Skipping primitive compression."}));
  const Glb glb = read_glb(out->bytes);
  // With no compressed definitions in the file, the accessor references keep their source numbers.
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.0"), R"({"attributes":{"POSITION":0},"mode":4,"indices":1})");
  // The source document listed the extension in both places, so the lists have to be emptied of
  // it, and a list left empty is not written.
  EXPECT_EQ(member_text(glb.root, "extensionsUsed"), "(none)");
  EXPECT_EQ(member_text(glb.root, "extensionsRequired"), "(none)");
  EXPECT_EQ(member_text(glb.root, "accessors.0.bufferView"), "0") << "the plain accessors are written as usual";
}

// The copies made for shared accessors land in the working copy only; morph targets and a
// sparse attribute make the encoding sequential, and both stay plain accessors.
TEST(CompressWithDraco, MorphTargetsAndSparseAttributesStayPlainAndSequential) {
  // Three elements, of which only the last, (1,1), differs from zero. That is why the sparse count
  // checked below is 1.
  Accessor sparse_uv = make_accessor(ElementType::Vec2, ComponentType::F32, {0, 0, 0, 0, 1, 1});
  sparse_uv.sparse = true;
  // Both primitives use accessor 0 for POSITION but different indices, so they are two keys, and
  // the second needs its own copy of POSITION to carry its own definition.
  GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[
           {"attributes":{"POSITION":0,"TEXCOORD_0":3},"indices":1},
           {"attributes":{"POSITION":0},"indices":2,"targets":[{"POSITION":4}]}]}]})",
      {positions(), triangle_indices(), triangle_indices(ComponentType::U8), sparse_uv, normals()});
  // The text and the accessor count are taken before the call, to compare with afterwards: the
  // copy for the second key must not appear in the caller's document.
  const std::string root_before = json_text(document.root);
  const std::size_t accessors_before = document.accessors.size();
  const FakeEncoder encoder;
  DracoEncodeOptions options;
  // Set to the opposite of what is expected, so that the sequential method seen below can only
  // come from the compression overriding the options.
  options.method = 1;
  options.deduplicate = true;
  auto out = compress(document, encoder, options);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(json_text(document.root), root_before);
  EXPECT_EQ(document.accessors.size(), accessors_before);
  ASSERT_EQ(encoder.calls.size(), 2u);
  for (const FakeEncoder::Call& call : encoder.calls) {
    EXPECT_EQ(call.options.method, 0);
    EXPECT_FALSE(call.options.deduplicate);
    // Neither the sparse TEXCOORD_0 nor the morph target may be handed to the encoder; POSITION is
    // all that is left in both calls.
    EXPECT_EQ(call.kinds, (std::vector<DracoAttributeKind>{DracoAttributeKind::Position}));
  }
  const Glb glb = read_glb(out->bytes);
  // Definitions 0–1 (first key), 2–3 (second key, with its POSITION copy); plain ones follow.
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.0.attributes"), R"({"POSITION":1,"TEXCOORD_0":4})");
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.0.extensions.KHR_draco_mesh_compression.attributes"),
            R"({"POSITION":0})");
  EXPECT_EQ(member_text(glb.root, "accessors.4.sparse.count"), "1");
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.1.attributes"), R"({"POSITION":3})");
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.1.targets"), R"([{"POSITION":5}])");
  EXPECT_EQ(member_text(glb.root, "accessors.5.type") + member_text(glb.root, "accessors.5.count"), R"("VEC3"3)");
  EXPECT_EQ(member_text(glb.root, "accessors.3.max"), "[1,1,0]") << "the POSITION copy keeps its bounds";
  // The second key's indices were stored as unsigned bytes, and 3 points don't call for a wider
  // type.
  EXPECT_EQ(member_text(glb.root, "accessors.2.componentType"), "5121");
}

// A component type that can't be encoded is an error for the whole document, unlike an encoder
// failure, which leaves a note and a plain primitive.
TEST(CompressWithDraco, FloatTypesDracoLacksEndTheCompressionUnlessSparse) {
  for (const auto& [type, message] : {std::pair{ComponentType::F64, "Unexpected component type, \"5130\"."},
                                      std::pair{ComponentType::F16, "Unexpected component type, \"5131\"."}}) {
    Accessor normal = make_accessor(ElementType::Vec3, type, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    GltfDocument document = document_of(
        R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":2},"indices":1}]}]})",
        {positions(), triangle_indices(), normal});
    const FakeEncoder encoder;
    auto out = compress(document, encoder);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), message);
    // The error has to come before the encoder is asked.
    EXPECT_TRUE(encoder.calls.empty());
    // The same document passes once the accessor is sparse, because a sparse attribute stays plain
    // and its type no longer matters to the encoding.
    document.accessors[2].sparse = true;
    EXPECT_TRUE(compress(document, encoder).ok());
  }
}

// The index type must suit the points the encoder reports, not the source's. Unsigned bytes (5121)
// hold up to 254 points and unsigned shorts (5123) up to 65534; one more point moves to the next
// type, so U8 with 65535 points goes straight to 5125. Signed types end up unsigned, while U32 and
// F32 keep their own type.
TEST(CompressWithDraco, IndicesWidenForTheEncodedPoints) {
  const struct {
    ComponentType type;
    std::uint32_t points;
    const char* component;
  } cases[] = {
      {ComponentType::U8, 254, "5121"},    {ComponentType::U8, 255, "5123"},    {ComponentType::U8, 300, "5123"},
      {ComponentType::U8, 65535, "5125"},  {ComponentType::I8, 300, "5123"},    {ComponentType::U16, 65534, "5123"},
      {ComponentType::U16, 65535, "5125"}, {ComponentType::I16, 70000, "5125"}, {ComponentType::U32, 70000, "5125"},
      {ComponentType::F32, 70000, "5126"},
  };
  for (const auto& c : cases) {
    GltfDocument document = document_of(
        R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
        {positions(), triangle_indices(c.type)});
    const std::uint32_t points = c.points;
    const FakeEncoder encoder([points](const FakeEncoder::Call& call) -> Result<EncodedDracoPrimitive> {
      EncodedDracoPrimitive out = FakeEncoder::standard_answer(call, 4);
      // Overrides the 3 points that the indices would give, so large counts can be tried without
      // large meshes.
      out.point_count = points;
      return out;
    });
    auto out = compress(document, encoder);
    ASSERT_TRUE(out.ok()) << out.error();
    const Glb glb = read_glb(out->bytes);
    EXPECT_EQ(member_text(glb.root, "accessors.0.componentType"), c.component) << c.points;
    // The attribute's count follows the encoder's points as well, since the decoded data has that
    // many elements, whatever the source accessor held.
    EXPECT_EQ(member_text(glb.root, "accessors.1.count"), std::to_string(points));
  }
}

// The kind is taken from the semantic name. TEXCOORD_1 and COLOR_0 are recognised, but TEXCOORD
// and COLOR without a set number fall to Generic, as does _BATCHID.
TEST(CompressWithDraco, AttributesAreKindedBySemanticAndIndicesSaturate) {
  const Accessor uv = make_accessor(ElementType::Vec2, ComponentType::U16, {0, 0, 1, 0, 0, 1}, true);
  const Accessor colour = make_accessor(ElementType::Vec4, ComponentType::U8, std::vector<double>(12, 200), true);
  // A matrix type, used to show that components are counted across the whole element: Mat2 gives
  // 4. The twelve values make 3 elements, like the other attributes.
  const Accessor joints = make_accessor(ElementType::Mat2, ComponentType::F32, std::vector<double>(12, 1));
  // Float indices are turned into unsigned 32-bit values: -1 becomes 0, 1e10 is held at
  // 4294967295, 2.7 loses its fraction and becomes 2, and NaN becomes 0.
  const Accessor indices = make_accessor(ElementType::Scalar, ComponentType::F32, {-1, 1e10, 2.7, std::nan("")});
  GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"indices":5,"attributes":{"POSITION":0,
          "TEXCOORD_1":1,"COLOR_0":2,"TEXCOORD":1,"_BATCHID":3,"NORMAL":4,"COLOR":2}}]}]})",
      {positions(), uv, colour, joints, normals(), indices});
  const FakeEncoder encoder;
  ASSERT_TRUE(compress(document, encoder).ok());
  ASSERT_EQ(encoder.calls.size(), 1u);
  const FakeEncoder::Call& call = encoder.calls[0];
  using K = DracoAttributeKind;
  EXPECT_EQ(call.kinds,
            (std::vector<K>{K::Position, K::TexCoord, K::Color, K::Generic, K::Generic, K::Normal, K::Generic}));
  EXPECT_EQ(call.components, (std::vector<std::size_t>{3, 2, 4, 2, 4, 3, 4}));
  EXPECT_EQ(call.types[1], ComponentType::U16);
  EXPECT_EQ(call.indices, (std::vector<std::uint32_t>{0, 4294967295u, 2, 0}));
}

// Ids are matched to attributes by position, so a wrong number of them can't be used. This ends
// the whole compression with an error instead of falling back to a plain primitive.
TEST(CompressWithDraco, AnotherNumberOfIdsEndsTheCompression) {
  GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":2},"indices":1}]}]})",
      {positions(), triangle_indices(), normals()});
  const FakeEncoder encoder([](const FakeEncoder::Call& call) -> Result<EncodedDracoPrimitive> {
    EncodedDracoPrimitive out = FakeEncoder::standard_answer(call, 4);
    out.attribute_ids.pop_back();
    return out;
  });
  auto out = compress(document, encoder);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), "[KHR_draco_mesh_compression] The encoder gave 1 attribute ids for 2 attributes.");
}

// Draco data of 5 and 7 bytes after a written BIN of 100 bytes (an accessor of 25 floats).
TEST(WriteDracoGlb, AppendsOneViewPerEncodingAfterTheWrittenBin) {
  GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1},
                                                               {"attributes":{"POSITION":2},"indices":3}]}]})",
      {positions(), triangle_indices(), positions(), triangle_indices(),
       make_accessor(ElementType::Scalar, ComponentType::F32, std::vector<double>(25, 0.5))});
  // Captured by reference and raised by 2 on each call, so the first encoding has 5 bytes and the
  // second 7.
  std::size_t size = 5;
  const FakeEncoder encoder([&size](const FakeEncoder::Call& call) -> Result<EncodedDracoPrimitive> {
    auto out = FakeEncoder::standard_answer(call, size);
    size += 2;
    return out;
  });
  auto out = compress(document, encoder);
  ASSERT_TRUE(out.ok()) << out.error();
  const Glb glb = read_glb(out->bytes);
  // The float accessor is referenced by no primitive but is still written: 25 × 4 = 100 bytes. The
  // Draco views follow without padding between them, at 100 and at 100 + 5 = 105.
  EXPECT_EQ(member_text(glb.root, "bufferViews"),
            R"([{"buffer":0,"byteOffset":0,"byteLength":100},{"buffer":0,"byteOffset":100,"byteLength":5},)"
            R"({"buffer":0,"byteOffset":105,"byteLength":7}])");
  // 100 + 5 + 7 = 112, which must also be the size of the BIN chunk read below.
  EXPECT_EQ(member_text(glb.root, "buffers"), R"([{"byteLength":112}])");
  // View 0 holds the plain data, so the second encoding is view 2.
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.1.extensions.KHR_draco_mesh_compression.bufferView"), "2");
  EXPECT_EQ(member_text(glb.root, "accessors.4.bufferView"), "0") << "the plain accessor follows the 4 definitions";
  EXPECT_EQ(glb.bin.size(), 112u);
}

TEST(WriteDracoGlb, BuildsTheBufferWhenTheWriterMadeNone) {
  GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}]})",
      {positions(), triangle_indices()});
  // Members meant for the plain buffer. Both accessors are compressed here, so there is no plain
  // data, and the expected buffer has its length alone without this name.
  document.buffer_members = json_object(R"({"name":"kept only with data"})");
  const FakeEncoder encoder;
  auto out = compress(document, encoder);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(member_text(read_glb(out->bytes).root, "buffers"), R"([{"byteLength":4}])");
}

// Every plain reference moves up by the number of compressed definitions.
TEST(WriteDracoGlb, ShiftsEveryPlainReference) {
  GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},
          "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"targets":[{"POSITION":2}]}]}],
          "nodes":[{"mesh":0,"skin":0,"extensions":{"EXT_mesh_gpu_instancing":{"attributes":{"TRANSLATION":2}}}}],
          "skins":[{"joints":[0],"inverseBindMatrices":3}],
          "animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"translation"}}],
                         "samplers":[{"input":4,"output":2}]}],
          "extensionsUsed":["EXT_mesh_gpu_instancing"]})",
      {positions(), triangle_indices(), normals(),
       make_accessor(ElementType::Mat4, ComponentType::F32, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
       make_accessor(ElementType::Scalar, ComponentType::F32, {0, 1, 2})});
  const FakeEncoder encoder;
  auto out = compress(document, encoder);
  ASSERT_TRUE(out.ok()) << out.error();
  const Glb glb = read_glb(out->bytes);
  // A missing path gives "(none)", which std::stoul rejects with an exception, so a lost reference
  // fails the test instead of passing as some number.
  const auto index_of = [&](const std::string& path) { return std::stoul(member_text(glb.root, path)); };
  // The morph target, the instancing TRANSLATION and the animation output all name accessor 2 in
  // the source, so they must still agree after the shift.
  const std::size_t target = index_of("meshes.0.primitives.0.targets.0.POSITION");
  // Definitions 0 and 1 are the compressed indices and POSITION; a plain reference below 2 would
  // point at one of them.
  EXPECT_GE(target, 2u);
  EXPECT_EQ(index_of("nodes.0.extensions.EXT_mesh_gpu_instancing.attributes.TRANSLATION"), target);
  EXPECT_EQ(index_of("animations.0.samplers.0.output"), target);
  EXPECT_GE(index_of("skins.0.inverseBindMatrices"), 2u);
  EXPECT_GE(index_of("animations.0.samplers.0.input"), 2u);
  // Being in range isn't enough: the accessor at the new number must still be the matrix one.
  EXPECT_EQ(member_text(glb.root, "accessors." + std::to_string(index_of("skins.0.inverseBindMatrices")) + ".type"),
            R"("MAT4")");
  EXPECT_EQ(member_text(glb.root, "accessors." + std::to_string(target) + ".count"), "3");
  EXPECT_EQ(member_text(glb.root, "extensionsUsed"), R"(["EXT_mesh_gpu_instancing","KHR_draco_mesh_compression"])");
}

TEST(WriteDracoGlb, OrdersMembersAndListsAndDropsEmptyRootMembers) {
  // The input is out of order on purpose, and its extension list has a number and a duplicate,
  // both of which must go. The root's `extras` is empty, while `scene` is 0, which doesn't count
  // as empty and has to stay.
  GltfDocument document = document_of(
      R"({"extras":{},"nodes":[{"mesh":0,"extras":{}}],"asset":{"version":"2.0"},
          "extensionsUsed":["KHR_materials_variants","EXT_texture_webp",5,"EXT_texture_webp"],
          "meshes":[{"primitives":[
            {"extensions":{"KHR_materials_variants":{"mappings":[]}},"zz":1,"targets":[{"NORMAL":2}],"extras":{"x":1},
             "indices":1,"material":0,"attributes":{"POSITION":0}},
            {"extensions":{"EXT_meshopt_compression":{}},"attributes":{"POSITION":3},"indices":1,"mode":4}]}],
          "materials":[{}],"scene":0,"scenes":[{"nodes":[0]}]})",
      {positions(), triangle_indices(), normals(), positions()});
  const FakeEncoder encoder;
  auto out = compress(document, encoder);
  ASSERT_TRUE(out.ok()) << out.error();
  const Glb glb = read_glb(out->bytes);
  std::vector<std::string> keys;
  for (const JsonMember& m : glb.root) keys.push_back(m.key.text);
  EXPECT_EQ(keys, (std::vector<std::string>{"asset", "accessors", "bufferViews", "buffers", "materials", "meshes",
                                            "nodes", "scenes", "scene", "extensionsUsed", "extensionsRequired"}));
  // The list comes out sorted by name with the Draco extension in its place.
  // EXT_meshopt_compression, used by a primitive but absent from the source list, isn't added.
  EXPECT_EQ(member_text(glb.root, "extensionsUsed"),
            R"(["EXT_texture_webp","KHR_draco_mesh_compression","KHR_materials_variants"])");
  EXPECT_EQ(member_text(glb.root, "extensionsRequired"), R"(["KHR_draco_mesh_compression"])");
  std::vector<std::string> first;
  // Points into `glb.root`, so `glb` must outlive the checks on it.
  const JsonObject* primitive =
      glb.root.get("meshes")->if_array()->at(0).get("primitives")->if_array()->at(0).if_object();
  for (const JsonMember& m : *primitive) first.push_back(m.key.text);
  // The first primitive had no `mode`; the written one has it, and the unknown member `zz` comes
  // after the known ones but before `extensions`.
  EXPECT_EQ(first, (std::vector<std::string>{"attributes", "mode", "material", "extras", "indices", "targets", "zz",
                                             "extensions"}));
  std::vector<std::string> extensions;
  for (const JsonMember& m : *primitive->get("extensions")->if_object()) extensions.push_back(m.key.text);
  EXPECT_EQ(extensions, (std::vector<std::string>{"KHR_draco_mesh_compression", "KHR_materials_variants"}));
  // Its indices are shared with the first primitive, so they are copied: definitions 0 and 1
  // belong to the first key, 2 and 3 to this one. The Draco view is 2 because view 0 holds the
  // plain morph target and view 1 the first encoding.
  EXPECT_EQ(member_text(glb.root, "meshes.0.primitives.1"),
            R"({"attributes":{"POSITION":3},"mode":4,"indices":2,"extensions":{"EXT_meshopt_compression":{},)"
            R"("KHR_draco_mesh_compression":{"bufferView":2,"attributes":{"POSITION":0}}}})");
  // Dropping empty members reaches only the root; the same empty `extras` on a node is kept.
  EXPECT_EQ(member_text(glb.root, "nodes.0.extras"), "{}");
}

// A primitive of points (mode 0) without indices isn't sent to the encoder. The Draco entry must
// then leave both lists, while other extensions stay.
TEST(WriteDracoGlb, WithNothingToCompressTheExtensionGoes) {
  GltfDocument document = document_of(
      R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression","EXT_texture_webp"],
          "extensionsRequired":["KHR_draco_mesh_compression"],
          "meshes":[{"primitives":[{"attributes":{"POSITION":0},"mode":0}]}]})",
      {positions()});
  const FakeEncoder encoder;
  auto out = compress(document, encoder);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_TRUE(encoder.calls.empty());
  const Glb glb = read_glb(out->bytes);
  EXPECT_EQ(member_text(glb.root, "extensionsUsed"), R"(["EXT_texture_webp"])");
  EXPECT_EQ(member_text(glb.root, "extensionsRequired"), "(none)");
  // Empty means null, "", [] or {}. Zero, false and a single space are values and stay, and [[]]
  // stays too because it has one element, even though that element is empty.
  EXPECT_EQ(
      json_text(drop_empty_members(json_object(R"({"a":null,"b":"","c":[],"d":{},"e":0,"f":" ","g":[[]],"h":false})"))),
      R"({"e":0,"f":" ","g":[[]],"h":false})");
}

}  // namespace
}  // namespace vantolin::core
