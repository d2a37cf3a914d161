// The flat bridge functions: the error buffer, attribute reads by length and type, the
// point count the attribute records set, the inputs Draco would crash on, and the ids.
#include "draco-bridge/bridge.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/memory_budget.h"

namespace {

// Calls the flat bridge functions directly with hand-made records and compares the bytes, ids and
// exact messages that come back. The encode helper copies a result into this struct and frees the
// bridge's buffer at once, so tests hold plain vectors. The tests then decode such streams, some
// after patching single bytes or counts, to see which are accepted. A decoded mesh belongs to the
// test that asked for it and is freed there by hand.
struct Encoded {
  std::vector<std::uint8_t> bytes;
  std::vector<std::int32_t> ids;
  std::string error;
};

// The default options are method 0, encoding and decoding speed 5, and no deduplication. Ids start
// at -1, so a slot the bridge leaves alone can be told from a real id.
Encoded encode(const std::vector<DracoBridgeAttribute>& attributes, const std::vector<std::uint32_t>& faces,
               DracoBridgeOptions options = {0, 5, 5, 0}) {
  Encoded out;
  out.ids.assign(attributes.size(), -1);
  std::size_t length = 0;
  std::uint32_t points = 0, face_count = 0;
  char error[256] = {};
  std::uint8_t* buffer = draco_bridge_encode(attributes.data(), attributes.size(), faces.data(),
                                             static_cast<std::uint32_t>(faces.size() / 3), &options, &length, &points,
                                             &face_count, out.ids.data(), error, sizeof error);
  // Copied on success too; the zeroed array makes it an empty string when nothing was written.
  out.error = error;
  if (buffer) out.bytes.assign(buffer, buffer + length);
  // Runs on failure as well, with a null buffer.
  draco_bridge_free_buffer(buffer);
  return out;
}

// The literal zeros are, in order, the normalised flag, the quantisation bits and the range, with
// a null origin between the last two. Tests that need quantisation set those fields afterwards.
DracoBridgeAttribute record(std::int32_t type, std::int32_t data_type, std::int32_t components, std::uint32_t count,
                            const void* values) {
  return DracoBridgeAttribute{type, data_type, components, 0, count, values, 0, nullptr, 0};
}

// The points (0,0,0), (1,0,0) and (0,1,0). Element 3 is therefore the x of the second point, which
// the integer read below relies on.
const std::array<float, 9> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const std::array<std::uint8_t, 9> kColours = {10, 20, 30, 40, 50, 60, 70, 80, 90};

// A triangle with an F32 position (id 0) and a U8 colour (id 1), unquantised.
std::vector<std::uint8_t> triangle_bytes() {
  Encoded e = encode({record(0, 9, 3, 3, kTriangle.data()), record(2, 2, 3, 3, kColours.data())}, {0, 1, 2});
  EXPECT_FALSE(e.bytes.empty()) << e.error;
  return e.bytes;
}

// The message from an ample buffer serves as the reference for the shorter ones.
TEST(DracoBridge, FailuresFillTheErrorBufferAsFarAsItReaches) {
  const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'd', 'r', 'a', 'c', 'o'};
  char full[256] = {};
  ASSERT_EQ(draco_bridge_decode(junk, sizeof junk, full, sizeof full), nullptr);
  const std::string message = full;
  // Longer than eight characters, so that the eight-byte buffer below really has to cut it.
  ASSERT_GT(message.size(), 8u);

  // Eight bytes hold seven characters and the terminator. The fill of 'x' would expose a missing
  // terminator.
  char cut[8];
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(draco_bridge_decode(junk, sizeof junk, cut, sizeof cut), nullptr);
  EXPECT_EQ(std::string(cut), message.substr(0, 7));

  // Two bytes are declared but a size of 1 is passed: the terminator takes the first, and the
  // second must stay as it was.
  char one[2] = {'x', 'x'};
  EXPECT_EQ(draco_bridge_decode(junk, sizeof junk, one, 1), nullptr);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(one[1], 'x');

  // With size 0 there is no room even for a terminator, so nothing may be written.
  char none[2] = {'x', 'x'};
  EXPECT_EQ(draco_bridge_decode(junk, sizeof junk, none, 0), nullptr);
  EXPECT_EQ(none[0], 'x');
  // A null error buffer must be accepted whatever size goes with it, and null input of length 0
  // must fail like any other bad stream.
  EXPECT_EQ(draco_bridge_decode(junk, sizeof junk, nullptr, 256), nullptr);
  EXPECT_EQ(draco_bridge_decode(nullptr, 0, nullptr, 0), nullptr);
}

// Covers the query functions on one mesh: point and face counts, attribute info, converting reads,
// and the reads that must be refused.
TEST(DracoBridge, AttributesAreReadOnlyIntoTheirExactLengthAndKnownTypes) {
  const auto bytes = triangle_bytes();
  DracoBridgeMesh* mesh = draco_bridge_decode(bytes.data(), bytes.size(), nullptr, 0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(draco_bridge_num_points(mesh), 3u);
  ASSERT_EQ(draco_bridge_num_faces(mesh), 1u);
  std::array<std::uint32_t, 3> face{};
  draco_bridge_copy_faces(mesh, face.data());
  EXPECT_EQ(face, (std::array<std::uint32_t, 3>{0, 1, 2}));

  // An unknown id must return 0 and leave the outputs alone, which the starting value of -5 makes
  // visible.
  std::int32_t type = -5, data_type = -5, components = -5;
  EXPECT_EQ(draco_bridge_attribute_info(mesh, 7, &type, &data_type, &components), 0);
  EXPECT_EQ(type, -5);
  ASSERT_EQ(draco_bridge_attribute_info(mesh, 1, &type, &data_type, &components), 1);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(data_type, 2);
  EXPECT_EQ(components, 3);

  // The same type copies; another converts value by value (U8 colours as floats, not normalised).
  std::array<std::uint8_t, 9> same{};
  ASSERT_EQ(draco_bridge_read_attribute(mesh, 1, 2, same.data(), same.size()), 1);
  EXPECT_EQ(same, kColours);
  std::array<float, 9> floats{};
  ASSERT_EQ(draco_bridge_read_attribute(mesh, 1, 9, floats.data(), sizeof floats), 1);
  // The last colour byte, 90, arrives as 90.0 and not as 90/255.
  EXPECT_EQ(floats[8], 90.f);
  std::array<std::int32_t, 9> ints{};
  ASSERT_EQ(draco_bridge_read_attribute(mesh, 0, 5, ints.data(), sizeof ints), 1);
  EXPECT_EQ(ints[3], 1);

  // Nine values of four bytes make 36 the only right length for F32, so 35 and 37 both fail. The
  // buffer has room for the largest length tried, 9 × 8 = 72, and its fill pattern shows
  // afterwards that no refused read wrote a byte.
  std::vector<std::uint8_t> dest(80, 0xAB);
  EXPECT_EQ(draco_bridge_read_attribute(mesh, 0, 9, dest.data(), 35), 0) << "one byte short";
  EXPECT_EQ(draco_bridge_read_attribute(mesh, 0, 9, dest.data(), 37), 0) << "one byte long";
  EXPECT_EQ(draco_bridge_read_attribute(mesh, 0, 10, dest.data(), 72), 0) << "F64, whatever the length";
  EXPECT_EQ(draco_bridge_read_attribute(mesh, 0, 7, dest.data(), 72), 0) << "64-bit integers";
  EXPECT_EQ(draco_bridge_read_attribute(mesh, 9, 9, dest.data(), 36), 0) << "no such attribute";
  EXPECT_EQ(dest, std::vector<std::uint8_t>(80, 0xAB));
  draco_bridge_free_mesh(mesh);
  // Freeing null must do nothing.
  draco_bridge_free_mesh(nullptr);
}

// The byte 19 is neither 0 nor 1, so loading it as a C++ bool would be undefined behaviour.
TEST(DracoBridge, StoredBooleansAreNotConverted) {
  // Any byte may sit in a stored boolean, and no conversion may load it as a bool.
  const std::array<std::uint8_t, 3> flags = {0, 1, 19};
  const Encoded e = encode({record(0, 9, 3, 3, kTriangle.data()), record(4, 11, 1, 3, flags.data())}, {0, 1, 2});
  ASSERT_FALSE(e.bytes.empty()) << e.error;
  DracoBridgeMesh* mesh = draco_bridge_decode(e.bytes.data(), e.bytes.size(), nullptr, 0);
  ASSERT_NE(mesh, nullptr);
  std::int32_t type = 0, data_type = 0, components = 0;
  ASSERT_EQ(draco_bridge_attribute_info(mesh, 1, &type, &data_type, &components), 1);
  EXPECT_EQ(data_type, 11);
  std::array<std::uint8_t, 3> out{};
  // Refused although U8 has the same width and the length is right: the stored type decides, not
  // the size.
  EXPECT_EQ(draco_bridge_read_attribute(mesh, 1, 2, out.data(), out.size()), 0);
  std::array<float, 3> floats{};
  EXPECT_EQ(draco_bridge_read_attribute(mesh, 1, 9, floats.data(), sizeof floats), 0);
  draco_bridge_free_mesh(mesh);
}

// Records with no values are passed over when the count is chosen, but they must still match it in
// the end.
TEST(DracoBridge, TheFirstRecordWithValuesSetsThePointCount) {
  const std::array<float, 6> two = {0, 0, 0, 1, 1, 1};
  const Encoded mismatch = encode({record(0, 9, 3, 3, kTriangle.data()), record(4, 9, 3, 2, two.data())}, {0, 1, 2});
  EXPECT_TRUE(mismatch.bytes.empty());
  EXPECT_EQ(mismatch.error, "attribute 1 has 2 points, not 3");

  // Record 1 sets the count to 3 and record 2 is the one reported, although the empty record 0
  // does not match either. Records that hold values are compared before empty ones are refused.
  const Encoded late = encode(
      {record(4, 9, 3, 0, nullptr), record(0, 9, 3, 3, kTriangle.data()), record(4, 9, 3, 2, two.data())}, {0, 1, 2});
  EXPECT_EQ(late.error, "attribute 2 has 2 points, not 3");

  // Draco would read past an attribute shorter than the mesh, or quantise nothing at all.
  const Encoded short_first = encode({record(4, 9, 3, 0, nullptr), record(0, 9, 3, 3, kTriangle.data())}, {0, 1, 2});
  EXPECT_EQ(short_first.error, "attribute 0 has 0 points, not 3");
  // No record has values here, so there is no count to compare with and a different message is
  // expected, the same for both methods.
  DracoBridgeAttribute quantised = record(0, 9, 3, 0, nullptr);
  quantised.quantization_bits = 14;
  for (const std::int32_t method : {0, 1}) {
    const Encoded empty = encode({quantised}, {}, {method, 5, 5, 0});
    EXPECT_TRUE(empty.bytes.empty());
    EXPECT_EQ(empty.error, "a mesh with no points");
  }
}

// Draco's quantiser crashes on these, so they never reach it; unquantised floats go as they are.
TEST(DracoBridge, QuantisedFloatsMustBeFiniteAndInsideTheirBox) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::array<float, 3> origin = {0, 0, 0};
  // Bits of 0 or below leave the floats unquantised, so NaN and infinity pass in those rows. The
  // box includes its faces: with size 1 at the origin, 1 is accepted while 1.5 and -0.25 are not.
  const struct {
    float odd;  // replaces the last coordinate of the second attribute
    std::int32_t bits;
    float range;          // above 0: a box of that size at the origin
    const char* message;  // null: encodes
    float other = 0;      // replaces the last coordinate of its second point
  } cases[] = {
      {nan, 12, 0, "attribute 1 holds a value that is not finite"},
      {inf, 12, 0, "attribute 1 holds a value that is not finite"},
      {-inf, 12, 0, "attribute 1 holds a value that is not finite"},
      {nan, 0, 0, nullptr},
      {inf, -1, 0, nullptr},
      {3e38f, 12, 0, nullptr},
      {0.5f, 12, 1, nullptr},
      {1, 12, 1, nullptr},
      {1.5f, 12, 1, "attribute 1 holds a value outside its quantisation volume"},
      {-0.25f, 12, 1, "attribute 1 holds a value outside its quantisation volume"},
      {nan, 12, 1, "attribute 1 holds a value outside its quantisation volume"},
      {inf, 12, inf, "attribute 1 holds a value that is not finite"},
      // Finite values whose spread a 32-bit float cannot hold.
      {3e38f, 12, 0, "attribute 1 holds values too far apart to quantise", -3e38f},
      {1.7e38f, 12, 0, nullptr, -1.6e38f},
      {3e38f, 0, 0, nullptr, -3e38f},
  };
  for (const std::int32_t method : {0, 1}) {
    for (const auto& c : cases) {
      std::array<float, 9> values = kTriangle;
      // Elements 8 and 5 are the z of the third and second points, so the two test values share
      // one axis. There 3e38 and -3e38 lie 6e38 apart, beyond the largest float of about 3.4e38,
      // while 1.7e38 and -1.6e38 lie 3.3e38 apart and fit.
      values[8] = c.odd;
      values[5] = c.other;
      DracoBridgeAttribute odd = record(4, 9, 3, 3, values.data());
      odd.quantization_bits = c.bits;
      odd.quantization_range = c.range;
      // Set for every row, also those with range 0, where it must have no effect: 3e38 encodes
      // there although it lies far from the origin.
      odd.quantization_origin = origin.data();
      // The position is quantised but valid, so a message naming attribute 1 also shows that the
      // right record is blamed.
      DracoBridgeAttribute position = record(0, 9, 3, 3, kTriangle.data());
      position.quantization_bits = 14;
      const Encoded e = encode({position, odd}, {0, 1, 2}, {method, 5, 5, 0});
      if (c.message) {
        EXPECT_TRUE(e.bytes.empty());
        EXPECT_EQ(e.error, c.message) << c.odd << " method " << method;
      } else {
        EXPECT_FALSE(e.bytes.empty()) << c.odd << " method " << method << ": " << e.error;
      }
    }
  }
}

// Draco's entropy coder sizes a table by the largest symbol: 32-bit integers far apart
// would cost gigabytes, or overflow it.
TEST(DracoBridge, ThirtyTwoBitIntegersMustLieClose) {
  // The limit applies to the largest minus the smallest value: 1001048575 − 1000000000 = 1048575
  // encodes, and one more is refused. The order must follow the signedness of the type: 0xFFFFFFFF
  // is -1 when signed, so that row spans only 6. The last row spans the whole signed range, a
  // difference that signed 32-bit arithmetic cannot hold.
  const struct {
    std::array<std::uint32_t, 3> values;
    std::int32_t data_type;
    const char* message;  // null: encodes
  } cases[] = {
      {{1000000000, 1001048575, 1000000007}, 6, nullptr},
      {{1000000000, 1001048576, 1000000007}, 6, "attribute 1 holds integers 1048576 or more apart"},
      {{0, 771752000, 1140850000}, 6, "attribute 1 holds integers 1048576 or more apart"},
      {{0xFFFFFFFF, 0, 1}, 6, "attribute 1 holds integers 1048576 or more apart"},
      {{0xFFFFFFFF, 5, 1}, 5, nullptr},  // as signed: -1, 5, 1
      {{0x80000000, 0x7FFFFFFF, 0}, 5, "attribute 1 holds integers 1048576 or more apart"},
  };
  for (const std::int32_t method : {0, 1}) {
    for (const auto& c : cases) {
      const Encoded e = encode({record(0, 9, 3, 3, kTriangle.data()), record(4, c.data_type, 1, 3, c.values.data())},
                               {0, 1, 2}, {method, 5, 5, 0});
      if (c.message) {
        EXPECT_EQ(e.error, c.message) << c.values[1];
      } else {
        EXPECT_FALSE(e.bytes.empty()) << c.values[1] << ": " << e.error;
      }
    }
  }
}

// The attribute types come as 0, 3, 2, so ids of 0, 1, 2 can only follow the order of the records.
TEST(DracoBridge, IdsArriveInRecordOrder) {
  const std::array<float, 6> uv = {0, 0, 1, 0, 0, 1};
  const Encoded e =
      encode({record(0, 9, 3, 3, kTriangle.data()), record(3, 9, 2, 3, uv.data()), record(2, 2, 3, 3, kColours.data())},
             {0, 1, 2});
  ASSERT_FALSE(e.bytes.empty()) << e.error;
  EXPECT_EQ(e.ids, (std::vector<std::int32_t>{0, 1, 2}));
}

// Draco's readers of version 1 streams size their tables from a few bytes, up to gigabytes.
TEST(DracoBridge, OnlyVersionTwoStreamsAreDecoded) {
  // The stream opens with five letters, then the major version in byte 5 and the minor in byte 6,
  // which the loop overwrites in place.
  std::vector<std::uint8_t> bytes = triangle_bytes();
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "DRACO");
  EXPECT_EQ(bytes[5], 2);
  char error[256] = {};
  // A minor version of 254 also shows that the byte is printed unsigned, not as -2.
  for (const auto& [major, minor] : {std::pair{1, 2}, std::pair{1, 254}, std::pair{3, 0}}) {
    bytes[5] = static_cast<std::uint8_t>(major);
    bytes[6] = static_cast<std::uint8_t>(minor);
    EXPECT_EQ(draco_bridge_decode(bytes.data(), bytes.size(), error, sizeof error), nullptr);
    EXPECT_EQ(std::string(error),
              "bitstream version " + std::to_string(major) + "." + std::to_string(minor) + "; only version 2 is read");
  }
  // The same bytes decode with version 2.2, so the refusals above came from the version alone.
  bytes[5] = 2;
  bytes[6] = 2;
  DracoBridgeMesh* mesh = draco_bridge_decode(bytes.data(), bytes.size(), error, sizeof error);
  EXPECT_NE(mesh, nullptr) << error;
  draco_bridge_free_mesh(mesh);
}

// Writes seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes
// 0xAC, 0x02. Zero still writes one byte.
void put_varint(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (; value >= 0x80; value >>= 7) out.push_back(static_cast<std::uint8_t>(value | 0x80));
  out.push_back(static_cast<std::uint8_t>(value));
}

// An edgebreaker stream (header of 11 bytes, no metadata) with its traversal and counts replaced:
// the vertex, face and symbol counts at the head of its connectivity, the rest as it was.
std::vector<std::uint8_t> with_counts(const std::vector<std::uint8_t>& bytes, std::uint8_t traversal,
                                      std::uint32_t faces) {
  // Bytes 0 to 10 are the header and byte 11 is the traversal, so the first count starts at 12.
  std::size_t at = 12;
  // Moves past one varint by reading until a byte without the high bit; at() throws if the stream
  // ends first.
  const auto skip_varint = [&] {
    while (bytes.at(at++) & 0x80) {
    }
  };
  skip_varint();  // vertices
  skip_varint();  // faces
  const std::uint8_t attribute_data = bytes.at(at++);
  skip_varint();  // symbols
  skip_varint();  // split symbols
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 11);
  out.push_back(traversal);
  // The one number serves as vertex, face and symbol count alike, so all three claims grow
  // together. The split symbol count becomes 0.
  put_varint(out, faces);
  put_varint(out, faces);
  out.push_back(attribute_data);
  put_varint(out, faces);
  put_varint(out, 0);
  // The position now stands just after the old counts, so the original data follows the new counts
  // even where they take more bytes.
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return out;
}

// Draco sizes its corner table from these counts before it reads what they describe: 20 million
// faces claimed in a few bytes took it half a gigabyte.
TEST(DracoBridge, EdgebreakerCountsTheBytesCannotHoldAreRefusedBeforeDecoding) {
  // Fixes the reported free memory at 1 GiB, so the outcome does not depend on the machine. The
  // destructor removes the probe even when an ASSERT leaves the test early; otherwise later tests
  // would run with it.
  struct FreeMemory {
    FreeMemory() {
      vantolin::core::set_memory_probe([]() -> std::optional<std::uint64_t> { return std::uint64_t{1} << 30; });
    }
    ~FreeMemory() { vantolin::core::set_memory_probe(nullptr); }
  } free_memory;
  // Draco takes its valence traversal for a thousand faces and more at a low speed.
  constexpr std::uint32_t kSide = 24;
  // A flat grid of 25 × 25 = 625 points and 24 × 24 × 2 = 1152 triangles, enough to pass the
  // thousand faces named above.
  std::vector<float> positions;
  std::vector<std::uint32_t> faces;
  for (std::uint32_t y = 0; y <= kSide; ++y)
    for (std::uint32_t x = 0; x <= kSide; ++x) positions.insert(positions.end(), {float(x), float(y), 0});
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x) {
      // Here c is the point one row after a. For x = 1, y = 2, a is 51 and c is 76, giving the
      // triangles 51, 52, 77 and 51, 77, 76.
      const std::uint32_t a = y * (kSide + 1) + x, c = a + kSide + 1;
      faces.insert(faces.end(), {a, a + 1, c + 1, a, c + 1, c});
    }
  const std::uint32_t points = static_cast<std::uint32_t>(positions.size() / 3);
  constexpr std::uint32_t kFaces = 20'000'000;
  // Each traversal expects a refusal of its own: the standard one fails on the symbols claimed for
  // the bytes present, the valence one on the memory the faces need.
  const struct {
    const char* name;
    std::int32_t speed;
    std::uint8_t traversal;
    const char* refusal;
  } cases[] = {
      {"standard", 5, 0, "the connectivity claims 20000000 symbols in "},
      {"valence", 0, 2, "A Draco mesh of 20000000 faces needs "},
  };
  for (const auto& c : cases) {
    const Encoded e = encode({record(0, 9, 3, points, positions.data())}, faces, {1, c.speed, c.speed, 0});
    ASSERT_GT(e.bytes.size(), 11u) << c.name << ": " << e.error;
    // Confirms that Draco chose the expected traversal at this speed; otherwise the row would test
    // the other case under a wrong name.
    ASSERT_EQ(e.bytes[11], c.traversal) << c.name;
    char error[256] = {};
    // The untouched stream must decode under the same memory probe, so that the later refusal can
    // only come from the changed counts.
    DracoBridgeMesh* mesh = draco_bridge_decode(e.bytes.data(), e.bytes.size(), error, sizeof error);
    EXPECT_NE(mesh, nullptr) << c.name << ": " << error;
    draco_bridge_free_mesh(mesh);

    const std::vector<std::uint8_t> claimed = with_counts(e.bytes, c.traversal, kFaces);
    EXPECT_EQ(draco_bridge_decode(claimed.data(), claimed.size(), error, sizeof error), nullptr) << c.name;
    // Only the start is compared, as the rest of the message varies with the stream.
    EXPECT_THAT(std::string(error), testing::StartsWith(c.refusal)) << c.name;
  }
}

// Three points and no faces get past the bridge's check for an empty mesh. The wording is Draco's,
// so the test asks only that some message arrives.
TEST(DracoBridge, DracosOwnRefusalIsPassedOn) {
  // Edgebreaker has nothing to traverse without faces.
  const Encoded e = encode({record(0, 9, 3, 3, kTriangle.data())}, {}, {1, 5, 5, 0});
  EXPECT_TRUE(e.bytes.empty());
  EXPECT_FALSE(e.error.empty());
}

}  // namespace
