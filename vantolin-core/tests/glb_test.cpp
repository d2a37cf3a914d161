// The GLB container: splitting a file into its chunks, packing them again, and reading
// the JSON chunk into the document root.
#include "vantolin-core/model/gltf/document/glb.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vantolin-core/tests/gltf_fixture.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, as GLB stores its integers: 24 becomes 18 00 00 00 in hexadecimal.
void put_u32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// A GLB header ("glTF", version, total) followed by the given bytes.
Bytes glb(std::uint32_t version, std::uint32_t total, const Bytes& rest = {}) {
  Bytes out;
  put_text(out, "glTF");
  put_u32(out, version);
  put_u32(out, total);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// The length is written as given and not taken from data, so a case can declare 101 bytes and
// supply 100. No padding is added either.
Bytes chunk(std::uint32_t length, std::string_view type, std::string_view data) {
  Bytes out;
  put_u32(out, length);
  put_text(out, type);
  put_text(out, data);
  return out;
}

// The left operand is taken by value, so a chain such as header + chunk + chunk extends a copy and
// leaves its inputs unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Copies the bytes, whereas span_of below refers to the caller's text and must not outlive it.
std::string text_of(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

std::span<const std::uint8_t> span_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Each case breaks one step of the read, in the order header, JSON chunk header, JSON length, BIN
// length. The lengths near 2^32 guard the bounds check: 0xFFFFFFFF + 20 in 32 bits wraps to 19 and
// would seem to fit in the file.
TEST(GlbContainer, RefusesDamagedFiles) {
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"too short", Bytes{'g', 'l', 'T', 'F'}, "Invalid glTF 2.0 binary."},
      {"other magic", Bytes{'g', 'l', 'T', 'f', 2, 0, 0, 0, 12, 0, 0, 0}, "Invalid glTF 2.0 binary."},
      {"version 1", glb(1, 12), "Invalid glTF 2.0 binary."},
      {"header only", glb(2, 12), "GLB truncated: no room for the JSON chunk's header."},
      {"half a chunk header", glb(2, 16, Bytes{4, 0, 0, 0, 'J', 'S'}),
       "GLB truncated: no room for the JSON chunk's header."},
      {"no JSON chunk", glb(2, 24, chunk(4, std::string_view("BIN\0", 4), "{}  ")), "Missing required GLB JSON chunk."},
      {"JSON one byte long", glb(2, 120, chunk(101, "JSON", std::string(100, ' '))),
       "GLB truncated: the JSON chunk says 101 bytes and 100 are left."},
      {"JSON length near 2^32", glb(2, 24, chunk(0xFFFFFFFF, "JSON", "{}  ")),
       "GLB truncated: the JSON chunk says 4294967295 bytes and 4 are left."},
      {"BIN too long",
       glb(2, 0, chunk(4, "JSON", "{}  ") + chunk(16, std::string_view("BIN\0", 4), std::string(12, 'x'))),
       "GLB truncated: the BIN chunk says 16 bytes and 12 are left."},
      {"BIN length near 2^32", glb(2, 0, chunk(2, "JSON", "{}") + chunk(0xFFFFFFFF, std::string_view("BIN\0", 4), "")),
       "GLB truncated: the BIN chunk says 4294967295 bytes and 0 are left."},
  };
  for (const Case& c : cases) {
    auto read = read_glb_container(c.file);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error(), c.message) << c.what;
  }
}

TEST(GlbContainer, FindsTheChunks) {
  // The length is explicit because a view made from the bare literal would stop at the NUL and
  // give a type of three bytes.
  const std::string_view bin_type("BIN\0", 4);
  struct Case {
    const char* what;
    Bytes file;
    std::string json;
    std::optional<std::string> bin;
  };
  const Case cases[] = {
      {"ends after the JSON chunk", glb(2, 24, chunk(4, "JSON", "{}  ")), "{}  ", std::nullopt},
      {"a chunk of another type follows", glb(2, 0, chunk(4, "JSON", "{}  ") + chunk(4, "XTRA", "abcd")), "{}  ",
       std::nullopt},
      {"less than a chunk header follows", glb(2, 0, chunk(4, "JSON", "{}  ") + Bytes{4, 0, 0, 0, 'B', 'I', 'N'}),
       "{}  ", std::nullopt},
      // The BIN header is read right after an unaligned JSON chunk; the total is not checked.
      {"unaligned JSON chunk", glb(2, 9999, chunk(5, "JSON", "{ } ]") + chunk(3, bin_type, "xyz")), "{ } ]", "xyz"},
      {"trailing bytes ignored",
       glb(2, 0, chunk(4, "JSON", "{}  ") + chunk(4, bin_type, "abcd") + chunk(4, "XTRA", "efgh")), "{}  ", "abcd"},
      {"empty BIN chunk", glb(2, 0, chunk(4, "JSON", "{}  ") + chunk(0, bin_type, "")), "{}  ", ""},
      {"empty JSON chunk", glb(2, 20, chunk(0, "JSON", "")), "", std::nullopt},
  };
  // The result holds views into c.file, which stays alive in the case array. The JSON data begins
  // at byte 20, after 12 bytes of file header and 8 of chunk header.
  for (const Case& c : cases) {
    auto read = read_glb_container(c.file);
    ASSERT_TRUE(read) << c.what << ": " << read.error();
    EXPECT_EQ(text_of(read->json), c.json) << c.what;
    // An absent BIN chunk and an empty one are different results: nullopt for the first, a view of
    // no bytes for the second.
    ASSERT_EQ(read->bin.has_value(), c.bin.has_value()) << c.what;
    if (c.bin) {
      EXPECT_EQ(text_of(*read->bin), *c.bin) << c.what;
    }
    // The views point into the file: nothing is copied.
    EXPECT_EQ(read->json.data(), c.file.data() + 20) << c.what;
  }
}

TEST(GlbContainer, PacksPaddedChunks) {
  // Five bytes of JSON are filled up to 8 with spaces, so the total is 12 + 8 + 8 = 28. Empty
  // binary data gives no BIN chunk at all.
  auto json_only = pack_glb(span_of("{\"a\"}"), {});
  ASSERT_TRUE(json_only);
  EXPECT_EQ(*json_only, glb(2, 28, chunk(8, "JSON", "{\"a\"}   ")));

  // BIN is padded with zeros instead of spaces: one byte becomes four, and the total is 28 + 8 + 4
  // = 40.
  auto with_bin = pack_glb(span_of("{\"a\"}"), span_of("x"));
  ASSERT_TRUE(with_bin);
  EXPECT_EQ(*with_bin, glb(2, 40,
                           chunk(8, "JSON", "{\"a\"}   ") +
                               chunk(4, std::string_view("BIN\0", 4), std::string_view("x\0\0\0", 4))));

  // Both parts are already multiples of four, so no padding is added and reading the file back
  // returns exactly the input.
  auto aligned = pack_glb(span_of("{}  "), span_of("abcdefgh"));
  ASSERT_TRUE(aligned);
  EXPECT_EQ(aligned->size(), 20u + 4 + 8 + 8);
  auto back = read_glb_container(*aligned);
  ASSERT_TRUE(back);
  EXPECT_EQ(text_of(back->json), "{}  ");
  EXPECT_EQ(text_of(*back->bin), "abcdefgh");
}

// pack_glb_around takes over the buffer and puts the header and JSON in front of it. The result
// must equal that of pack_glb whether or not the vector has to grow.
TEST(GlbContainer, PackingAroundTheBufferGivesPackedBytes) {
  struct Case {
    std::string json, bin;
    std::size_t spare;  // capacity past the buffer, so the header moves in with or without a new allocation
  };
  // With 64 spare bytes the 32 bytes in front of the buffer fit. In the last case 3 spare bytes
  // cover the padding of "xyzuv" but not the 36 bytes that go in front.
  const Case cases[] = {{"{\"a\"}", "", 0}, {"{\"a\"}", "x", 0}, {"{}  ", "abcdefgh", 64}, {"{\"bc\"}", "xyzuv", 3}};
  for (const Case& c : cases) {
    Bytes bin(c.bin.begin(), c.bin.end());
    bin.reserve(bin.size() + c.spare);
    auto around = pack_glb_around(span_of(c.json), std::move(bin));
    ASSERT_TRUE(around) << c.json;
    EXPECT_EQ(*around, pack_glb(span_of(c.json), span_of(c.bin)).value()) << c.json << " / " << c.bin;
  }
}

TEST(GlbContainer, RefusesToPackFourGibibytes) {
  // Address space only: the packer must refuse before it reads or allocates anything.
  const std::size_t size = std::size_t{1} << 32;
  void* region = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // mmap reports failure as MAP_FAILED, not as a null pointer.
  ASSERT_NE(region, MAP_FAILED);
  const auto* bytes = static_cast<const std::uint8_t*>(region);
  // The JSON is 4294967280 bytes, already a multiple of four, and 20 bytes of headers bring it to
  // 4294967300. A 32-bit sum would wrap to 4 and look small.
  auto big_json = pack_glb(std::span(bytes, size - 16), {});
  ASSERT_FALSE(big_json);
  EXPECT_EQ(big_json.error(), "The GLB would be 4294967300 bytes; a GLB file holds less than 4 GiB.");
  // Here the sum depends on both paddings: 4294967266 bytes of BIN become 4294967268, "{}" becomes
  // 4, and the three headers add 28, which again makes 4294967300.
  auto big_bin = pack_glb(span_of("{}"), std::span(bytes, size - 30));
  ASSERT_FALSE(big_bin);
  EXPECT_EQ(big_bin.error(), "The GLB would be 4294967300 bytes; a GLB file holds less than 4 GiB.");
  munmap(region, size);
}

// Real files check the reader and the packer against each other: splitting a file and packing its
// chunks must restore each byte, including padding and the total length in the header.
TEST(GlbContainer, SampleModelsPackBackToTheirOwnBytes) {
  const std::filesystem::path folder = "/usr/share/assimp/models/glTF2";
  for (const char* name :
       {"BoxTextured-glTF-Binary/BoxTextured.glb", "2CylinderEngine-glTF-Binary/2CylinderEngine.glb"}) {
    std::ifstream in(folder / name, std::ios::binary);
    ASSERT_TRUE(in) << folder / name << " is missing: scripts/install-deps.sh installs assimp-testmodels";
    // The stream buffer iterator yields raw bytes without skipping whitespace. The vector must
    // stay alive as long as chunks, whose views point into it.
    const Bytes file{std::istreambuf_iterator<char>(in), {}};
    auto chunks = read_glb_container(file);
    ASSERT_TRUE(chunks) << name << ": " << chunks.error();
    ASSERT_TRUE(chunks->bin) << name;
    auto packed = pack_glb(chunks->json, *chunks->bin);
    ASSERT_TRUE(packed);
    EXPECT_TRUE(*packed == file) << name << " packs to other bytes";
    auto root = parse_gltf_json(chunks->json);
    ASSERT_TRUE(root) << name << ": " << root.error();
    EXPECT_TRUE(root->get("asset") && root->get("asset")->if_object()) << name;
  }
}

TEST(GltfJson, ParsesTheRootObject) {
  struct Case {
    // A std::string can hold the NUL bytes of the trailing content case, which is built with an
    // explicit length.
    std::string text;
    std::string expected;  // the root written back, or the message
    bool ok;
  };
  // One leading byte order mark is skipped, but a second or an incomplete one is a parse error.
  // Each of the invalid bytes FF and C3 becomes its own U+FFFD. The key "1" comes out first, as
  // integer keys do in a JavaScript object, while b and a keep their order. Trailing whitespace is
  // accepted, trailing NULs are not.
  const Case cases[] = {
      {"\xEF\xBB\xBF{\"asset\":{\"version\":\"2.0\"}}", R"({"asset":{"version":"2.0"}})", true},
      {"{\"name\":\"a\xFF\xC3z\"}", "{\"name\":\"a\xEF\xBF\xBD\xEF\xBF\xBDz\"}", true},
      {"  {\"b\":1,\"a\":2,\"1\":3}\n", R"({"1":3,"b":1,"a":2})", true},
      {"[]", "The glTF JSON is not an object.", false},
      {"\xEF\xBB\xBF", "The glTF JSON does not parse: ", false},
      {"\xEF\xBB", "The glTF JSON does not parse: ", false},
      {"{\"a\":1", "The glTF JSON does not parse: ", false},
      {std::string("{}\0\0", 4), "The glTF JSON does not parse: unexpected trailing content at offset 2", false},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", "The glTF JSON does not parse: ", false},
  };
  for (const Case& c : cases) {
    auto root = parse_gltf_json(span_of(c.text));
    ASSERT_EQ(root.ok(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(testing::json_text(*root), c.expected);
    } else {
      // Just the start of the message is compared, so the parser's own wording matters where a
      // case spells it out.
      EXPECT_TRUE(root.error().starts_with(c.expected)) << root.error();
    }
  }
}

}  // namespace
}  // namespace vantolin::core
