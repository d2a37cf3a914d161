// The GLB container walk of the animation reader: chunks, limits and the document it keeps.
#include "vantolin-core/model/anim/glb.h"

#include <gtest/gtest.h>

#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/tests/anim_fixture.h"

namespace vantolin::core {
namespace {

using testing::make_glb;
using testing::put_le32;

std::vector<std::uint8_t> chunk(std::uint32_t type, std::string_view payload) {
  std::vector<std::uint8_t> out;
  put_le32(out, static_cast<std::uint32_t>(payload.size()));
  put_le32(out, type);
  out.insert(out.end(), payload.begin(), payload.end());
  while (out.size() % 4) out.push_back(' ');
  return out;
}

constexpr std::uint32_t kJson = 0x4E4F534A, kBin = 0x004E4942;

// A header with the given total-length word followed by the chunks.
std::vector<std::uint8_t> glb_of(std::uint32_t total_word, std::initializer_list<std::vector<std::uint8_t>> chunks) {
  std::vector<std::uint8_t> out{'g', 'l', 'T', 'F'};
  put_le32(out, 7);  // the version word is not looked at
  put_le32(out, total_word);
  for (const auto& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

std::string name_of(const GlbParts& parts) {
  const JsonValue* n = parts.root.get("n");
  return n && n->if_string() ? n->if_string()->text : "-";
}

TEST(GlbContainer, RefusesWhatIsNotAGlb) {
  const std::string short_text = "glTF\x02\0\0\0";
  EXPECT_EQ(parse_glb_container({}).error(), "not a GLB");
  EXPECT_EQ(parse_glb_container(std::span(reinterpret_cast<const std::uint8_t*>(short_text.data()), 8)).error(),
            "not a GLB");
  auto wrong_magic = make_glb(R"({"asset":{}})");
  wrong_magic[3] = 'X';
  EXPECT_EQ(parse_glb_container(wrong_magic).error(), "not a GLB");
  // Twenty bytes with the magic pass the first test and then hold no JSON.
  EXPECT_EQ(parse_glb_container(glb_of(20, {chunk(0x12345678, "")})).error(), "no JSON chunk");
}

TEST(GlbContainer, NoDocumentObject) {
  EXPECT_EQ(parse_glb_container(glb_of(0, {chunk(kBin, "abcd")})).error(), "no JSON chunk");
  EXPECT_EQ(parse_glb_container(make_glb("[1,2]")).error(), "no JSON chunk");
  EXPECT_EQ(parse_glb_container(make_glb("\"x\"")).error(), "no JSON chunk");
  EXPECT_EQ(parse_glb_container(make_glb(R"({"a":})")).error(), parse_json(R"({"a":})").error());
}

TEST(GlbContainer, ChunkWalk) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> glb;
    std::string name;  // of the document kept
    std::string bin;
  };
  const Case cases[] = {
      {"first object document wins", glb_of(0, {chunk(kJson, R"({"n":"a"})"), chunk(kJson, R"({"n":"b"})")}), "a", ""},
      {"a falsy document is read over", glb_of(0, {chunk(kJson, "0"), chunk(kJson, R"({"n":"b"})")}), "b", ""},
      {"the last BIN chunk wins", glb_of(0, {chunk(kBin, "1111"), chunk(kJson, R"({"n":"a"})"), chunk(kBin, "22")}),
       "a", "22"},
      {"other chunk types are skipped", glb_of(0, {chunk(0x41424344, "zz"), chunk(kJson, R"({"n":"a"})")}), "a", ""},
      {"a byte-order mark is dropped", glb_of(0, {chunk(kJson, "\xEF\xBB\xBF{\"n\":\"a\"}")}), "a", ""},
      {"invalid UTF-8 reads as U+FFFD", glb_of(0, {chunk(kJson, "{\"n\":\"\xFF\"}")}), "\xEF\xBF\xBD", ""},
      // The total-length word ends the walk before the BIN chunk.
      {"total length limits the walk", glb_of(12 + 8 + 12, {chunk(kJson, R"({"n":"a"})"), chunk(kBin, "1234")}), "a",
       ""},
      {"a total length past the input counts as the input",
       glb_of(100000, {chunk(kJson, R"({"n":"a"})"), chunk(kBin, "1234")}), "a", "1234"},
  };
  for (const Case& c : cases) {
    auto parts = parse_glb_container(c.glb);
    ASSERT_TRUE(parts.ok()) << c.what << ": " << parts.error();
    EXPECT_EQ(name_of(*parts), c.name) << c.what;
    EXPECT_EQ(std::string(parts->bin.begin(), parts->bin.end()), c.bin) << c.what;
    EXPECT_EQ(parts->glb_length, c.glb.size()) << c.what;
  }
}

TEST(GlbContainer, AChunkRunningPastTheInputEndsTheWalk) {
  auto glb = glb_of(0, {chunk(kJson, R"({"n":"a"})")});
  auto bin = chunk(kBin, "12345678");
  bin.resize(bin.size() - 4);  // the payload claims 8 bytes, 4 remain
  glb.insert(glb.end(), bin.begin(), bin.end());
  auto parts = parse_glb_container(glb);
  ASSERT_TRUE(parts.ok());
  EXPECT_TRUE(parts->bin.empty());

  // A JSON chunk that claims more than there is never gets parsed.
  auto cut = glb_of(0, {chunk(kJson, R"({"n":"a"})")});
  cut.resize(20 + 8);  // the 9-byte document, one byte short
  EXPECT_EQ(parse_glb_container(cut).error(), "no JSON chunk");
}

}  // namespace
}  // namespace vantolin::core
