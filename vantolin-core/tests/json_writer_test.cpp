// Tests of the JSON text writer: unchanged places keep their text, edited places are
// written as JavaScript writes them.
#include "vantolin-core/common/json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "vantolin-core/common/json/json_reader.h"

namespace vantolin::core {
namespace {

// A parse failure is recorded with the text and the reader's message, and an empty result is
// returned. The expectation does not stop the test, so the caller goes on with that empty value.
ParsedJson read(std::string_view text) {
  auto r = parse_json(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(*r) : ParsedJson{};
}

// Pairs the current value with the record of how it was first spelled. Tests edit `value` between
// reading and this call, and `source` still describes the old text.
std::string write_back(const ParsedJson& p) { return json_to_string_preserving(p.value, &p.source); }

TEST(JsonWriter, UnchangedTextComesBackExactly) {
  // Has no whitespace between tokens, so it can come back byte for byte. It holds spellings a
  // plain writer would lose: an escaped slash, an escaped letter in a key, 0.50, -0, and 1e-400,
  // which reads as zero.
  const std::string compact =
      R"({"asset":{"version":"2.0","generator":"a\/b \u00e9\n"},"scale":[1.0,0.50,1E2,-0,1e-400],)"
      R"("na\u006de":"x","nodes":[{"mesh":0,"matrix":[1,0,0,0]},{}],"ok":true,"none":null})";
  EXPECT_EQ(write_back(read(compact)), compact);

  // Layout is not kept: spaces between tokens go, while the spaces inside a string and the
  // spelling 1.50 stay.
  const std::string spaced = "{ \"a\" : [ 1.50 ,\n\t2 ] ,\r\n \"b\" : { } , \"c\" : \" x  y \" }\n";
  EXPECT_EQ(write_back(read(spaced)), R"({"a":[1.50,2],"b":{},"c":" x  y "})");

  // Members are written in the object's order, not the text's, so the index key "1" moves to the
  // front. In the next case the repeated "a" keeps its first place with its last value.
  EXPECT_EQ(write_back(read(R"({"b":1,"1":2})")), R"({"1":2,"b":1})");
  EXPECT_EQ(write_back(read(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
}

TEST(JsonWriter, ChangedNumbersFollowTheirOldSpelling) {
  struct Case {
    const char* read;
    double set;
    const char* written;
  };
  // A value equal to the one read keeps its old text, so 1E2 set to 100 stays 1E2. A changed whole
  // number gets ".0" if the old spelling had a point or an exponent: 1e3 set to 2000 gives 2000.0.
  // After a plain integer it gets none, and -0.0 becomes 0. Results in exponent form take no ".0",
  // and values that are not finite become null.
  const Case cases[] = {
      {"0.5", 0.0, "0.0"},       {"0.5", -0.0, "-0.0"},
      {"0.5", 3.0, "3.0"},       {"0.5", 0.25, "0.25"},
      {"0.5", 1e21, "1e+21"},    {"0.5", NAN, "null"},
      {"0.5", INFINITY, "null"}, {"0.5", -INFINITY, "null"},
      {"1.5", 2.0, "2.0"},       {"1e3", 2000.0, "2000.0"},
      {"1E3", 5.0, "5.0"},       {"1", 2.0, "2"},
      {"5", -0.0, "0"},          {"-0", 0.0, "0"},
      {"0", -0.0, "0"},          {"1.50", 1.5, "1.50"},
      {"1E2", 100.0, "1E2"},     {"-0", -0.0, "-0"},
      {"1e-400", 0.0, "1e-400"}, {"2", 1e-7, "1e-7"},
      {"2.0", 1e-7, "1e-7"},     {"2.0", 123456789.0, "123456789.0"},
  };
  for (const auto& c : cases) {
    // The number sits in an array so that it has a place in the source record when it is replaced.
    ParsedJson p = read(std::string("[") + c.read + "]");
    (*p.value.if_array())[0] = JsonValue(c.set);
    EXPECT_EQ(write_back(p), std::string("[") + c.written + "]") << c.read << " set to " << c.set;
  }
  std::string out;
  // With no record to follow, negative zero is written as `JSON.stringify` writes it.
  write_json_value(JsonValue(-0.0), nullptr, out);
  EXPECT_EQ(out, "0");
}

TEST(JsonWriter, ArrayElementsMatchNodesByPosition) {
  ParsedJson p = read("[1.5,2]");
  JsonArray& a = *p.value.if_array();
  // Records belong to positions, not to values. After the erase, 2 stands at index 0, whose old
  // spelling was 1.5, so it is written with a point.
  a.erase(a.begin());
  EXPECT_EQ(write_back(p), "[2.0]");

  ParsedJson q = read("[1,2]");
  // Elements past the old end have no record and are written plainly.
  q.value.if_array()->push_back(3.5);
  q.value.if_array()->push_back("new");
  EXPECT_EQ(write_back(q), R"([1,2,3.5,"new"])");

  // Coordinates all written with a point keep one record for the array, not one per number.
  ParsedJson r = read("[1.0,-0.0,0.125,2.0]");
  ASSERT_TRUE(r.source.if_array());
  EXPECT_TRUE(r.source.if_array()->elements.empty());
  EXPECT_EQ(write_back(r), "[1.0,-0.0,0.125,2.0]");
  JsonArray& c = *r.value.if_array();
  // The shared record still applies by position: 3 gains a point, while the string is unaffected.
  // The appended 4 lies beyond the four places that were read and stays without one.
  c[1] = JsonValue(3);
  c[3] = JsonValue("two");
  c.push_back(4);
  EXPECT_EQ(write_back(r), R"([1.0,3.0,0.125,"two",4])");
}

TEST(JsonWriter, ValuesThatChangedKindAreWrittenPlainly) {
  // An old spelling guides just a value of the same kind. The third element was the string "1.0",
  // so its point has no effect on the number 1, and 2.0 in place of true is written as 2.
  ParsedJson p = read(R"(["12",12,"1.0",true])");
  JsonArray& a = *p.value.if_array();
  a[0] = JsonValue(12);
  a[1] = JsonValue("12");
  a[2] = JsonValue(1);
  a[3] = JsonValue(2.0);
  EXPECT_EQ(write_back(p), R"([12,"12",1,2])");
}

TEST(JsonWriter, KeysKeepTheirEscapes) {
  ParsedJson p = read(R"({"\u0061":1,"b\/":2})");
  // The escaped key decodes to "a", so this insert finds that member and changes its value while
  // the key keeps its escape. The second key is new: its tab is escaped and its slash is not.
  p.value.if_object()->insert("a", 5);
  p.value.if_object()->insert("new\t/", 6);
  EXPECT_EQ(write_back(p), R"({"\u0061":5,"b\/":2,"new\t/":6})");
  // The same key read with a lone surrogate.
  ParsedJson q = read(R"({"\udc00":1})");
  EXPECT_EQ(write_back(q), R"({"\udc00":1})");
  std::string out;
  // Without a source the escape has to come from the key's kept UTF-16 unit, since its text holds
  // just a replacement character.
  write_json_value(q.value, nullptr, out);
  EXPECT_EQ(out, R"({"\udc00":1})");
}

TEST(JsonWriter, ChangedStringsAreEscapedAsJavaScriptDoes) {
  ParsedJson p = read(R"(["a\/b", "x"])");
  (*p.value.if_array())[1] = JsonValue("/\t\x1B\x7F\xC3\xA9\"\\\b\f\n\r\x01\xE2\x80\xA8");
  EXPECT_EQ(write_back(p), "[\"a\\/b\",\"/\\t\\u001b\x7F\xC3\xA9\\\"\\\\\\b\\f\\n\\r\\u0001\xE2\x80\xA8\"]");

  std::string out;
  escape_json_string(JsString::from_utf16(u"\xD83D"
                                          u"A"),
                     out);
  EXPECT_EQ(out, "\"\\ud83dA\"");
  out.clear();
  // The first unit is followed by another high surrogate, so it is alone and gets escaped. The
  // second forms a pair and is written as UTF-8.
  escape_json_string(JsString::from_utf16(u"\xD83D\xD83D\xDE00"), out);
  EXPECT_EQ(out, "\"\\ud83d\xF0\x9F\x98\x80\"");
  out.clear();
  escape_json_string(JsString::from_utf16(u"\xDE00\n\xD800"), out);
  EXPECT_EQ(out, "\"\\ude00\\n\\ud800\"");
  out.clear();
  // The escape has four lower-case hex digits, padded with zeros.
  write_unicode_escape(0x001F, out);
  write_unicode_escape(0xDC00, out);
  write_unicode_escape(0xABCD, out);
  EXPECT_EQ(out, "\\u001f\\udc00\\uabcd");
}

TEST(JsonWriter, WithoutASourceTree) {
  JsonValue values[] = {true, nullptr, JsonArray{}, JsonObject{}, false, 1e21, 0.1, -1.5, "s"};
  const char* texts[] = {"true", "null", "[]", "{}", "false", "1e+21", "0.1", "-1.5", "\"s\""};
  for (int i = 0; i < 9; ++i) {
    std::string out;
    write_json_value(values[i], nullptr, out);
    EXPECT_EQ(out, texts[i]);
    // A default record must act like no record at all.
    JsonSource plain;
    EXPECT_EQ(json_to_string_preserving(values[i], &plain), texts[i]);
  }
  std::string out;
  write_json_object(JsonObject::from_pairs({{"b", 1}, {"0", JsonArray{nullptr, "x"}}}), nullptr, out);
  EXPECT_EQ(out, R"({"0":[null,"x"],"b":1})");
}

// A glTF-like document read, edited in one place, and written back: only that place changes.
// Objects written alike share one record: a change to one object's record leaves the others'.
TEST(JsonWriter, ObjectsWrittenAlikeKeepTheirOwnRecords) {
  const std::string text = R"([{"x":1.50,"t":[1.0,2.0]},{"x":1.50,"t":[1.0,2.0]},{"x":1.50,"t":[1.0,2.0]}])";
  ParsedJson p = read(text);
  // Copied before the edits, to show that changing a shared record in `p` does not reach another
  // document that uses it.
  ParsedJson kept = p;
  auto& elements = p.source.if_array()->elements;
  ASSERT_EQ(elements.size(), 3u);
  // The three objects are spelled alike, so the record has to be separated before this write. The
  // second object then prints 2.5 as 2.500, while the third follows the old 1.50 and prints 3 as
  // 3.0.
  elements[1].if_object()->value_record(JsString("x")) = JsonSource{ScalarSource{"2.500"}};
  (*p.value.if_array())[1].if_object()->insert("x", 2.5);
  (*p.value.if_array())[2].if_object()->insert("x", 3);
  EXPECT_EQ(write_back(p), R"([{"x":1.50,"t":[1.0,2.0]},{"x":2.500,"t":[1.0,2.0]},{"x":3.0,"t":[1.0,2.0]}])");
  EXPECT_EQ(write_back(kept), text);
}

TEST(JsonWriter, EditsChangeOnlyTheEditedPlaces) {
  // Written without spaces, so an unedited copy comes back identical and any other difference is
  // caused by the edit.
  const std::string doc =
      R"({"asset":{"version":"2.0","generator":"Tool \u00e9"},"scene":0,)"
      R"("nodes":[{"name":"Root","children":[1],"translation":[0.0,1.50,-2E0]},{"mesh":0,"scale":[1,1,1]}],)"
      R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2,"material":0}]}],)"
      R"("materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1.0,1.0,1.0,1.0],"metallicFactor":0.0}}],)"
      R"("accessors":[{"count":24,"min":[-1.0,-1.0,-1.0]},{"count":24},{"count":36}]})";
  auto node = [](JsonValue& root, std::size_t i) -> JsonObject& {
    return *(*root.get("nodes")->if_array())[i].if_object();
  };
  auto pbr = [](JsonValue& root) -> JsonObject& {
    return *(*root.get("materials")->if_array())[0].get("pbrMetallicRoughness")->if_object();
  };
  struct Edit {
    const char* what;
    std::function<void(JsonValue&)> apply;
    // `from` is searched from the start and its first match is replaced, so it must be specific
    // enough to hit the right place. An empty `to` deletes the match, and an empty `from` means
    // the text must not change.
    std::string from, to;  // the one place that changes
  };
  const Edit edits[] = {
      {"metallic factor set", [&](JsonValue& r) { pbr(r).insert("metallicFactor", 0.5); }, R"("metallicFactor":0.0)",
       R"("metallicFactor":0.5)"},
      {"metallic factor removed", [&](JsonValue& r) { pbr(r).set_or_remove("metallicFactor", 0.0, true); },
       R"(,"metallicFactor":0.0)", ""},
      {"roughness added", [&](JsonValue& r) { pbr(r).insert_number("roughnessFactor", 1); }, R"("metallicFactor":0.0})",
       R"("metallicFactor":0.0,"roughnessFactor":1})"},
      {"translation moved", [&](JsonValue& r) { (*node(r, 0).get("translation")->if_array())[1] = JsonValue(2); },
       R"([0.0,1.50,-2E0])", R"([0.0,2.0,-2E0])"},
      {"name changed", [&](JsonValue& r) { node(r, 0).insert_str("name", "Root/\"1\""); }, R"("name":"Root")",
       R"("name":"Root/\"1\"")"},
      {"accessor renumbered",
       [&](JsonValue& r) {
         JsonValue& attrs = *(*(*r.get("meshes")->if_array())[0].get("primitives")->if_array())[0].get("attributes");
         // Index 1 becomes 8, and the neighbouring POSITION must keep its 0.
         attrs.if_object()->remap_index("NORMAL",
                                        [](std::uint64_t n) -> std::optional<std::uint64_t> { return n + 7; });
       },
       R"("NORMAL":1)", R"("NORMAL":8)"},
      {"accessor dropped", [&](JsonValue& r) { r.get("accessors")->if_array()->pop_back(); }, R"(,{"count":36})", ""},
      {"generator kept after version edit",
       [&](JsonValue& r) { r.get("asset")->if_object()->insert("version", "2.1"); }, R"("version":"2.0")",
       R"("version":"2.1")"},
      {"extension added",
       [&](JsonValue& r) { r.if_object()->insert_array("extensionsUsed", JsonArray{"KHR_texture_transform"}); },
       R"({"count":36}]})", R"({"count":36}],"extensionsUsed":["KHR_texture_transform"]})"},
      {"same value stored again", [&](JsonValue& r) { node(r, 1).insert("mesh", 0); }, "", ""},
  };
  for (const auto& e : edits) {
    // Each edit starts from a fresh read, so edits do not add up.
    ParsedJson p = read(doc);
    e.apply(p.value);
    std::string expected = doc;
    if (!e.from.empty()) {
      std::size_t at = expected.find(e.from);
      ASSERT_NE(at, std::string::npos) << e.what;
      expected.replace(at, e.from.size(), e.to);
    }
    EXPECT_EQ(write_back(p), expected) << e.what;
  }
}

}  // namespace
}  // namespace vantolin::core
