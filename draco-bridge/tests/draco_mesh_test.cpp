// Draco meshes as plain values: every check and message of the encoder, the decoder's
// requests, conversions and refusals, quantisation volumes and the error text.
#include "draco-bridge/draco_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "draco-bridge/bridge.h"

namespace vantolin::draco_bridge {
namespace {

// The alternatives are chosen by index, so these helpers and the std::get<5>, std::get<2> and
// std::get<1> calls below depend on the order of types in DracoValues.
DracoValues f32(std::vector<float> v) { return DracoValues(std::in_place_index<5>, std::move(v)); }
DracoValues u8(std::vector<std::uint8_t> v) { return DracoValues(std::in_place_index<1>, std::move(v)); }

// The corners of a unit square. z is 0 throughout, so x and y are enough to tell one corner from
// another.
const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const std::vector<std::uint32_t> kQuadFaces = {0, 1, 2, 0, 2, 3};

// The default gives 12 values in threes, so 4 points, which is the count that the other attributes
// and the indices are checked against.
DracoAttributeData position(std::vector<float> v = kQuad) {
  return {.values = f32(std::move(v)), .components = 3, .kind = DracoAttributeKind::Position};
}

// The first entry holds the bits for positions. Method 1 is Edgebreaker, which may renumber
// points; tests that read a point by its number pass 0 for the sequential method instead.
DracoMeshOptions options(std::uint8_t method = 1) {
  return {.quantization_bits = {14, 10, 10, 12, 12}, .method = method};
}

// The first attribute sets the point count, so a component count of 0 there is reported
// differently from the same fault in a later attribute. With the quad's 4 points, a pair attribute
// needs 8 values, so 6 are refused, and the highest index allowed is 3, so 4 is refused.
TEST(EncodeDracoMesh, RefusesWhatTheBridgeCouldNotReadSafely) {
  const DracoAttributeData generic5{.values = f32(std::vector<float>(10)), .components = 5};
  const DracoAttributeData ten{.values = f32(std::vector<float>(10)), .components = 3};
  const DracoAttributeData none{.values = f32({}), .components = 0};
  const DracoAttributeData short_uv{.values = f32({0, 0, 1, 0, 1, 1}), .components = 2};
  const std::vector<std::uint32_t> seven = {0, 1, 2, 0, 2, 3, 1};
  const std::vector<std::uint32_t> past = {0, 1, 4};
  const struct {
    std::vector<DracoAttributeData> attributes;
    std::vector<std::uint32_t> indices;
    const char* message;
  } cases[] = {
      {{}, kQuadFaces, "a primitive with no attributes"},
      {{generic5}, kQuadFaces, "an attribute of 5 components"},
      {{none}, kQuadFaces, "an attribute of 0 components"},
      {{ten}, {0, 1, 2}, "attribute 0 has 10 values, not 3 points of 3"},
      {{position(), none}, kQuadFaces, "attribute 1 has 0 components"},
      {{position(), short_uv}, kQuadFaces, "attribute 1 has 6 values, not 4 points of 2"},
      {{position()}, seven, "7 indices, not whole triangles"},
      {{position()}, past, "index 4 past the 4 points"},
  };
  for (const auto& c : cases) {
    auto encoded = encode_draco_mesh(c.indices, c.attributes, options());
    ASSERT_FALSE(encoded.ok()) << c.message;
    EXPECT_EQ(encoded.error(), c.message);
  }
}

TEST(EncodeDracoMesh, QuantisesPositionsInTheGivenVolume) {
  // Four bits over the attribute's own extent hold 0.1 exactly; over a unit box the grid
  // step is 1/15, and 0.1 lands on a multiple of it.
  const std::vector<float> small = {0, 0, 0, 0.1f, 0, 0, 0, 0.1f, 0};
  // Here the extent is 0 to 0.1, so 0.1 is the top of the 15 steps that four bits give and comes
  // back whole.
  DracoMeshOptions own = options(0);
  own.quantization_bits[0] = 4;
  DracoMeshOptions boxed = own;
  boxed.volume = QuantizationVolume{{0, 0, 0}, {1, 1, 1}};
  const DracoRequest request{0, DracoComponent::F32};
  // Index 3 is the x of the second point, three floats per point. This needs the sequential
  // method, which keeps the points in order.
  auto read_x = [&](const DracoMeshOptions& o) {
    auto encoded = encode_draco_mesh(std::vector<std::uint32_t>{0, 1, 2}, std::vector{position(small)}, o);
    // EXPECT rather than ASSERT, because a fatal assertion returns void and this lambda returns a
    // float.
    EXPECT_TRUE(encoded.ok()) << (encoded ? "" : encoded.error());
    auto mesh = decode_draco_mesh(encoded->bytes, std::span(&request, 1));
    EXPECT_TRUE(mesh.ok());
    return std::get<5>(mesh->attributes[0].values)[3];
  };
  EXPECT_FLOAT_EQ(read_x(own), 0.1f);
  // In the unit box 0.1 * 15 = 1.5 falls between two steps, so it reads back as about 0.067 or
  // 0.133. Multiplying by 15 must then give nearly a whole number.
  const float boxed_x = read_x(boxed);
  EXPECT_NE(boxed_x, 0.1f);
  EXPECT_NEAR(boxed_x * 15, std::round(boxed_x * 15), 1e-4);

  // Other attributes ignore the volume; positions need a volume with room in it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One axis with a positive extent is enough: the last volume passes on its y extent of 2,
  // although x is NaN and z is negative. With zero or NaN on all three axes the volume is empty.
  const struct {
    QuantizationVolume volume;
    std::size_t components;
    const char* message;  // null: encodes
  } cases[] = {
      {{{0, 0, 0}, {1, 1, 1}}, 4, "positions of more than 3 components in a quantisation volume"},
      {{{0, 0, 0}, {0, 0, 0}}, 3, "an empty quantisation volume"},
      {{{0, 0, 0}, {nan, nan, nan}}, 3, "an empty quantisation volume"},
      {{{0, 0, 0}, {nan, 2, -1}}, 3, nullptr},
  };
  for (const auto& c : cases) {
    DracoMeshOptions o = options(0);
    o.volume = c.volume;
    // Three points whatever the component count, so the colour's 9 bytes match in point count and
    // only the volume can cause a refusal.
    std::vector<float> values(3 * c.components, 0.5f);
    const DracoAttributeData colour{
        .values = u8(std::vector<std::uint8_t>(9, 7)), .components = 3, .kind = DracoAttributeKind::Color};
    auto encoded = encode_draco_mesh(
        std::vector<std::uint32_t>{0, 1, 2},
        std::vector{
            DracoAttributeData{.values = f32(values), .components = c.components, .kind = DracoAttributeKind::Position},
            colour},
        o);
    if (c.message) {
      ASSERT_FALSE(encoded.ok());
      EXPECT_EQ(encoded.error(), c.message);
    } else {
      EXPECT_TRUE(encoded.ok()) << encoded.error();
    }
  }
}

// No indices is a multiple of three and names no point out of range, so the wrapper's own index
// checks have nothing to refuse. The sequential method then gives a mesh of 4 points and no faces,
// while Edgebreaker fails.
TEST(EncodeDracoMesh, AnEmptyIndexListIsHandedToDraco) {
  auto sequential = encode_draco_mesh({}, std::vector{position()}, options(0));
  ASSERT_TRUE(sequential.ok()) << sequential.error();
  EXPECT_EQ(sequential->face_count, 0u);
  EXPECT_EQ(sequential->point_count, 4u);
  EXPECT_FALSE(encode_draco_mesh({}, std::vector{position()}, options(1)).ok());
}

TEST(DecodeDracoMesh, AnswersEachRequestInItsTypeAndOrder) {
  const std::vector<std::uint8_t> colours = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  auto encoded = encode_draco_mesh(
      kQuadFaces,
      std::vector{position(),
                  DracoAttributeData{.values = u8(colours), .components = 3, .kind = DracoAttributeKind::Color}},
      options());
  ASSERT_TRUE(encoded.ok()) << encoded.error();
  // Ids follow the order in which the attributes were passed: positions 0, colours 1. Requests
  // name attributes by these ids.
  ASSERT_EQ(encoded->attribute_ids, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(encoded->point_count, 4u);
  EXPECT_EQ(encoded->face_count, 2u);

  // Without requests the counts and the indices still come back, 2 faces giving 6 indices.
  auto bare = decode_draco_mesh(encoded->bytes, {});
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare->point_count, 4u);
  EXPECT_EQ(bare->indices.size(), 6u);
  EXPECT_TRUE(bare->attributes.empty());

  // Out of id order and with attribute 1 asked for twice in different types, so answers that were
  // sorted or merged by id would fail.
  const std::vector<DracoRequest> requests = {
      {1, DracoComponent::F32}, {0, DracoComponent::F32}, {1, DracoComponent::U8}};
  auto mesh = decode_draco_mesh(encoded->bytes, requests);
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  ASSERT_EQ(mesh->attributes.size(), 3u);
  // Edgebreaker renumbers the points: match colours to positions through the faces.
  const auto& as_float = std::get<5>(mesh->attributes[0].values);
  const auto& positions = std::get<5>(mesh->attributes[1].values);
  const auto& as_u8 = std::get<1>(mesh->attributes[2].values);
  EXPECT_EQ(as_float.size(), 12u);
  EXPECT_EQ(mesh->attributes[0].components, 3u);
  for (std::size_t p = 0; p < 4; ++p) {
    // 4 means no match yet. Comparing with == relies on 0 and 1, the ends of the quad's extent,
    // coming through quantisation unchanged.
    std::size_t original = 4;
    for (std::size_t q = 0; q < 4; ++q) {
      if (positions[3 * p] == kQuad[3 * q] && positions[3 * p + 1] == kQuad[3 * q + 1]) original = q;
    }
    ASSERT_LT(original, 4u);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(as_u8[3 * p + c], colours[3 * original + c]);
      // Bytes become floats by value and are not scaled to 0..1: 10 reads as 10.0, not 10/255.
      EXPECT_EQ(as_float[3 * p + c], static_cast<float>(colours[3 * original + c]));
    }
  }
}

TEST(DecodeDracoMesh, NamesWhatItCannotGive) {
  // Four generic attributes; id 3 holds negative values, which no unsigned type can take.
  const DracoAttributeData negative{.values = f32({-1, -2, -3, -4}), .components = 1};
  auto encoded = encode_draco_mesh(kQuadFaces, std::vector{position(), position(), position(), negative}, options(0));
  ASSERT_TRUE(encoded.ok()) << encoded.error();
  const struct {
    DracoRequest request;
    const char* message;
  } cases[] = {
      {{7, DracoComponent::F32}, "no attribute 7"},
      {{-1, DracoComponent::F32}, "no attribute -1"},
      {{3, DracoComponent::U16}, "attribute 3 cannot be read as U16"},
      {{3, DracoComponent::U32}, "attribute 3 cannot be read as U32"},
  };
  for (const auto& c : cases) {
    auto mesh = decode_draco_mesh(encoded->bytes, std::span(&c.request, 1));
    ASSERT_FALSE(mesh.ok()) << c.message;
    EXPECT_EQ(mesh.error(), c.message);
  }
  // The same attribute in a signed type works, so the refusals above come from the requested type
  // and not from the attribute.
  const DracoRequest as_i16{3, DracoComponent::I16};
  auto mesh = decode_draco_mesh(encoded->bytes, std::span(&as_i16, 1));
  ASSERT_TRUE(mesh.ok()) << mesh.error();
  EXPECT_EQ(std::get<2>(mesh->attributes[0].values)[3], -4);
}

// encode_draco_mesh would stop at index 7, so the stream is made through the bridge directly. This
// shows that the decoder checks indices itself and does not rely on the encoder having done so.
TEST(DecodeDracoMesh, RefusesFacesPastThePoints) {
  // The bridge itself encodes what the wrapper would refuse: a face naming point 7 of 3.
  const std::array<float, 9> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const DracoBridgeAttribute record{0, 9, 3, 0, 3, triangle.data(), 14, nullptr, 0};
  const std::uint32_t faces[] = {0, 1, 7};
  const DracoBridgeOptions sequential{0, 5, 5, 0};
  std::size_t length = 0;
  std::uint32_t points = 0, face_count = 0;
  std::int32_t id = 0;
  std::uint8_t* buffer =
      draco_bridge_encode(&record, 1, faces, 1, &sequential, &length, &points, &face_count, &id, nullptr, 0);
  ASSERT_NE(buffer, nullptr);
  // The bytes are copied and the buffer is handed back at once, before a later assertion can leave
  // the test early.
  const std::vector<std::uint8_t> bytes(buffer, buffer + length);
  draco_bridge_free_buffer(buffer);
  auto mesh = decode_draco_mesh(bytes, {});
  ASSERT_FALSE(mesh.ok());
  EXPECT_EQ(mesh.error(), "an index past the mesh's points");
}

TEST(DecodeDracoMesh, PassesDracosRefusalOn) {
  // Starts with Draco's magic word but ends after nine bytes, so there is no mesh to read.
  const std::vector<std::uint8_t> junk = {'D', 'R', 'A', 'C', 'O', 2, 2, 1, 1};
  auto mesh = decode_draco_mesh(junk, {});
  ASSERT_FALSE(mesh.ok());
  EXPECT_FALSE(mesh.error().empty());
  // "failed" is what bridge_error_text gives for an empty buffer, so any other text shows that a
  // message came through.
  EXPECT_NE(mesh.error(), "failed");
}

TEST(BridgeErrorText, TakesTheTextUpToItsZero) {
  auto text = [](std::string bytes) {
    // Zero-filled, so a short text is followed by its terminator.
    std::array<char, 256> buffer{};
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return bridge_error_text(buffer);
  };
  EXPECT_EQ(text("abc"), "abc");
  // The length is given because a string built from a bare literal would already stop at the inner
  // zero.
  EXPECT_EQ(text(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(text(""), "failed");
  // FF can't occur in UTF-8 and is replaced by U+FFFD, the three bytes EF BF BD.
  EXPECT_EQ(text("bad \xff byte"), "bad \xEF\xBF\xBD byte");
  // With no zero present, the text ends with the array.
  const std::array<char, 3> unterminated = {'x', 'y', 'z'};
  EXPECT_EQ(bridge_error_text(unterminated), "xyz");
}

}  // namespace
}  // namespace vantolin::draco_bridge
