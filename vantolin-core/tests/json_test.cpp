// Tests of the JSON tree: property order, lookups, edits, equality, walks and comparators.
#include "vantolin-core/common/json/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/tests/node_tool.h"

namespace vantolin::core {
namespace {

// Reads the keys by iterating the object, so comparing the result with a `Keys` list checks order
// and count together. Two keys that differ only in their UTF-16 units would look alike here, since
// just the text is taken.
std::vector<std::string> keys_of(const JsonObject& o) {
  std::vector<std::string> keys;
  for (const auto& m : o) keys.push_back(m.key.text);
  return keys;
}

using Keys = std::vector<std::string>;

TEST(JsonObject, ArrayIndexKeysComeFirstAscending) {
  JsonObject o;
  // `insert` hands back the value it replaced, so an empty result shows that each key was new.
  // "01" has a leading zero and is no array index: it stays among the names in insertion order,
  // while 2 and 10 move to the front and sort as numbers, not as text.
  for (const char* k : {"b", "2", "a", "10", "01"}) EXPECT_FALSE(o.insert(k, 1));
  EXPECT_EQ(keys_of(o), (Keys{"2", "10", "b", "a", "01"}));

  JsonObject big;
  big.insert("b", 1);
  // 4294967294 is 2^32 - 2, the largest array index in JavaScript. The next number up is an
  // ordinary name and stays behind "b", where it was inserted.
  big.insert("4294967294", 2);
  big.insert("4294967295", 3);
  EXPECT_EQ(keys_of(big), (Keys{"4294967294", "b", "4294967295"}));
}

TEST(JsonObject, ArrayIndexOf) {
  EXPECT_EQ(array_index_of("0"), 0u);
  EXPECT_EQ(array_index_of("7"), 7u);
  EXPECT_EQ(array_index_of("4294967294"), 4294967294u);
  // An index must be spelled exactly as the number prints. "01" or "+1" would give the number 1
  // but is a different key, and the two longest values lie past the index range.
  for (const char* k : {"01", "00", "+1", "-1", "1.0", "4294967295", "99999999999", "", " 1", "1a"}) {
    EXPECT_FALSE(array_index_of(k)) << k;
  }
}

TEST(JsonObject, InsertReplacesInPlaceAndReturnsOldValue) {
  JsonObject o;
  o.insert("a", 1);
  o.insert("b", 2);
  o.insert("c", 3);
  // Replacing keeps the member's place: "a" is written last yet stays first, and its former value
  // 1 is returned.
  auto old = o.insert("a", "new");
  ASSERT_TRUE(old);
  EXPECT_EQ(*old, JsonValue(1));
  EXPECT_EQ(keys_of(o), (Keys{"a", "b", "c"}));
  EXPECT_EQ(*o.get("a"), JsonValue("new"));
  // The empty result means there was no earlier value. It says nothing about the stored one, which
  // is null here.
  EXPECT_FALSE(o.insert("d", nullptr));

  // With a repeated key the last value wins but the first place stays, so "a" holds 3 and still
  // comes before "b". `JSON.parse` treats duplicates the same way.
  auto p = JsonObject::from_pairs({{"a", 1}, {"b", 2}, {"a", 3}});
  EXPECT_EQ(keys_of(p), (Keys{"a", "b"}));
  EXPECT_EQ(*p.get("a"), JsonValue(3));
}

TEST(JsonObject, InsertVariantsStoreTheirKinds) {
  JsonObject o;
  o.insert_str("s", "x");
  o.insert_string("t", std::string("y"));
  o.insert_object("o", JsonObject::from_pairs({{"k", true}}));
  o.insert_array("a", JsonArray{1, 2});
  o.insert_true("b");
  o.insert_number("n", 2.5);
  EXPECT_EQ(o.get("s")->if_string()->text, "x");
  // Ordinary text carries no separate UTF-16 units. They are kept just for strings that UTF-8
  // cannot express.
  EXPECT_FALSE(o.get("s")->if_string()->utf16());
  EXPECT_EQ(o.get("t")->if_string()->text, "y");
  EXPECT_EQ(o.get("o")->get("k")->kind(), JsonKind::Bool);
  EXPECT_EQ(o.get("a")->if_array()->size(), 2u);
  EXPECT_TRUE(*o.get("b")->if_bool());
  EXPECT_EQ(*o.get("n")->if_number(), 2.5);
  EXPECT_EQ(keys_of(o), (Keys{"s", "t", "o", "a", "b", "n"}));
}

TEST(JsonObject, RemoveAndSetOrRemove) {
  JsonObject o = JsonObject::from_pairs({{"a", 1}, {"b", 2}, {"c", 3}});
  auto gone = o.remove("b");
  ASSERT_TRUE(gone);
  EXPECT_EQ(*gone, JsonValue(2));
  EXPECT_EQ(keys_of(o), (Keys{"a", "c"}));
  // Removing a missing key returns nothing and leaves the object as it was.
  EXPECT_FALSE(o.remove("zz"));
  EXPECT_EQ(o.size(), 2u);

  // The last argument chooses removal, and then the value is ignored. Starting from a and c: "d"
  // is appended, "a" goes away and its 9 is dropped, and "c" becomes 5 in its old place, which
  // leaves c, d.
  o.set_or_remove("d", 4, false);
  o.set_or_remove("a", 9, true);
  o.set_or_remove("c", 5, false);
  EXPECT_EQ(keys_of(o), (Keys{"c", "d"}));
  EXPECT_EQ(*o.get("c"), JsonValue(5));
}

TEST(JsonObject, KeysWithUnitsAreFoundOnlyAsTheSameKey) {
  // A lone surrogate has no UTF-8 form, so `text` holds the replacement character and the true
  // unit is kept beside it. Comparing `text` alone would confuse this key with a real U+FFFD.
  JsString lone = JsString::from_utf16(u"\xD83D");
  ASSERT_TRUE(lone.utf16());
  JsonObject o;
  o.insert_key(lone, 1);
  // These calls take plain text, which stands for a key without units, so they must miss even
  // though the texts are equal byte for byte.
  EXPECT_FALSE(o.get(lone.text));
  EXPECT_FALSE(o.contains_key(lone.text));
  EXPECT_FALSE(o.remove(lone.text));
  EXPECT_TRUE(o.find_key(lone).found);
  EXPECT_FALSE(o.find_key(JsString(lone.text)).found);
  // A miss still reports a position: 1 here, one past the only key.
  EXPECT_EQ(o.find_key(JsString("x")).position, 1u);
  // The plain text is a different key.
  o.insert(lone.text, 2);
  EXPECT_EQ(o.size(), 2u);
}

TEST(JsonObject, RemapIndexUsesOnlyWholeNumbers) {
  // Each member tests one limit of what counts as an index. 9007199254740992 is 2^53, the first
  // whole number beyond JavaScript's safe integers, and -0.0 is accepted as zero.
  JsonObject o = JsonObject::from_pairs({{"frac", 3.5},
                                         {"neg", -1},
                                         {"str", "3"},
                                         {"big", 9007199254740992.0},
                                         {"nan", NAN},
                                         {"zero", -0.0},
                                         {"keep", 3},
                                         {"drop", 3},
                                         {"last", 1}});
  // Counts the callback's runs, because an unchanged value alone would not show that the callback
  // was skipped.
  int calls = 0;
  auto plus_ten = [&](std::uint64_t n) -> std::optional<std::uint64_t> {
    ++calls;
    return n + 10;
  };
  for (const char* k : {"frac", "neg", "str", "big", "nan", "missing"}) o.remap_index(k, plus_ten);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(*o.get("frac"), JsonValue(3.5));
  EXPECT_EQ(*o.get("big"), JsonValue(9007199254740992.0));

  // Negative zero reaches the callback as 0 and comes back as 10.
  o.remap_index("zero", plus_ten);
  EXPECT_EQ(*o.get("zero"), JsonValue(10));
  std::string tag = "accessor";
  // This overload passes its extra argument to the callback ahead of the number, so 3 becomes 6.
  o.remap_index("keep", tag, [&](const std::string& t, std::uint64_t n) -> std::optional<std::uint64_t> {
    EXPECT_EQ(t, "accessor");
    return n * 2;
  });
  EXPECT_EQ(*o.get("keep"), JsonValue(6));
  // An empty result from the callback removes the member and leaves the others in order.
  o.remap_index("drop", [](std::uint64_t) -> std::optional<std::uint64_t> { return std::nullopt; });
  EXPECT_FALSE(o.get("drop"));
  EXPECT_EQ(keys_of(o).back(), "last");
}

// Object.keys order after random inserts and deletes, against node.
TEST(JsonObject, KeyOrderMatchesNodeAfterRandomEdits) {
  // Array indexes are mixed with near misses such as "01", "-1" and 4294967295. With 24 keys and
  // 40 edits per run, keys must repeat, so replacing and reinserting get tested too.
  const std::vector<std::string> pool = {"0",      "1",  "2",   "9",          "10",         "11",         "100", "01",
                                         "00",     "-1", "1.5", "4294967294", "4294967295", "4294967296", "a",   "b",
                                         "length", "",   "z",   "é",          "007",        "3",          "42",  "1e3"};
  // The standard fixes the output of `mt19937` for a given seed, so the same edits happen on any
  // platform. Taking the remainder keeps that property, which the library's distributions do not
  // promise.
  std::mt19937 rng(3);
  std::string input;
  std::vector<std::string> expected_local;
  const int kRuns = 200;
  std::vector<JsonObject> objects(kRuns);
  for (int run = 0; run < kRuns; ++run) {
    for (int op = 0; op < 40; ++op) {
      const std::string& key = pool[rng() % pool.size()];
      bool del = rng() % 3 == 0;
      // One edit is one line, and the script cuts off its first two characters to get the key. A
      // pool key must therefore hold no newline. The empty key still gives a line that is not
      // empty, "i ", so the script does not skip it.
      input += (del ? "d " : "i ") + key + "\n";
      if (del) {
        objects[run].remove(key);
      } else {
        objects[run].insert(key, op);
      }
    }
    // Closes a run. It cannot be taken for an edit, since those lines start with "i " or "d ".
    input += "end\n";
  }
  // Replays the edits on a plain object and prints one array of keys per run. The stored value is
  // 1 throughout because just the key order is compared.
  const char* script = R"(
import fs from 'fs';
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
let o = {};
const out = [];
for (const l of lines) {
  if (l === '') continue;
  if (l === 'end') { out.push(JSON.stringify(Object.keys(o))); o = {}; continue; }
  const k = l.slice(2);
  if (l[0] === 'd') delete o[k]; else o[k] = 1;
}
process.stdout.write(out.join('\n') + '\n');
)";
  auto output = testing::run_node("json_key_order", script, input);
  ASSERT_TRUE(output);
  auto lines = testing::split_lines(*output);
  // Must hold before the loop below indexes `lines` by run.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRuns));
  for (int run = 0; run < kRuns; ++run) {
    std::string got = "[";
    // Builds the text `JSON.stringify` would give, for example ["2","a"], with a comma once
    // something follows the bracket. Nothing is escaped, so a pool key with a quote, backslash or
    // control character would break the comparison.
    for (const auto& m : objects[run]) got += (got.size() > 1 ? ",\"" : "\"") + m.key.text + "\"";
    got += "]";
    ASSERT_EQ(got, lines[run]) << "run " << run;
  }
}

TEST(JsonValue, DeepEquality) {
  JsonValue a = JsonObject::from_pairs({{"x", 1}, {"y", JsonArray{true, nullptr, "s"}}});
  // The same members in another order must compare equal.
  JsonValue b = JsonObject::from_pairs({{"y", JsonArray{true, nullptr, "s"}}, {"x", 1}});
  EXPECT_TRUE(a.eq(b));
  // Numbers compare as with JavaScript's ===: NaN differs from itself, and the two zeros are
  // equal.
  EXPECT_FALSE(JsonValue(NAN).eq(JsonValue(NAN)));
  EXPECT_TRUE(JsonValue(0.0).eq(JsonValue(-0.0)));
  // Both texts are the bytes of U+FFFD. The kept unit is what tells them apart.
  EXPECT_FALSE(JsonValue(JsString::from_utf16(u"\xDC00")).eq(JsonValue("\xEF\xBF\xBD")));
  EXPECT_FALSE(JsonValue(1).eq(JsonValue("1")));
  EXPECT_FALSE(JsonValue(JsonArray{1}).eq(JsonValue(JsonArray{1, 2})));
  // Both objects have two members and agree on "x", so comparing sizes is not enough: the missing
  // "y" has to be noticed.
  EXPECT_FALSE(a.eq(JsonObject::from_pairs({{"x", 1}, {"z", 2}})));
  EXPECT_TRUE(JsonValue().eq(JsonValue(nullptr)));
  EXPECT_FALSE(JsonValue(false).eq(JsonValue(true)));
}

TEST(JsonValue, CloneIsDeep) {
  JsonValue a = JsonObject::from_pairs({{"list", JsonArray{1, JsString::from_utf16(u"\xD800")}}});
  JsonValue b = a.clone();
  // Growing the clone's list must leave the original at two elements.
  b.get("list")->if_array()->push_back(3);
  EXPECT_EQ(a.get("list")->if_array()->size(), 2u);
  EXPECT_TRUE((*b.get("list")->if_array())[1].if_string()->utf16());
}

TEST(JsonValue, WalkVisitsObjectsDepthFirstAfterTheirEdits) {
  JsonValue root = JsonObject::from_pairs(
      {{"name", "root"},
       {"kids", JsonArray{JsonObject::from_pairs({{"name", "a"}}), 5, JsonObject::from_pairs({{"name", "b"}})}}});
  std::vector<std::string> seen;
  json_for_each_object(root, [&](JsonObject& o) {
    seen.push_back(o.get("name")->if_string()->text);
    // The size check limits the edit to the root. Without it each added object would receive
    // another one when visited, and the walk would not end. Since "added" comes after "kids" in
    // the root, the new object is seen last.
    if (seen.size() == 1) o.insert("added", JsonObject::from_pairs({{"name", "new"}}));
  });
  EXPECT_EQ(seen, (Keys{"root", "a", "b", "new"}));
}

TEST(JsonValue, JavaScriptStringCoercion) {
  // Follows `Array.prototype.join`: null becomes an empty piece, hence the double comma, and the
  // nested array adds its own commas without brackets.
  JsonValue arr = JsonArray{1, nullptr, JsonArray{2, 3}, JsonObject{}};
  EXPECT_EQ(js_to_string(&arr), "1,,2,3,[object Object]");
  // A null pointer stands for a value that is absent, which differs from a JSON null, printed as
  // "null" below.
  EXPECT_EQ(js_to_string(nullptr), "undefined");
  JsonValue empty = JsonArray{};
  EXPECT_EQ(js_to_string(&empty), "");
  JsonValue values[] = {nullptr, true, false, 1e21, 0.1, "text", JsonObject{}};
  const char* texts[] = {"null", "true", "false", "1e+21", "0.1", "text", "[object Object]"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(js_to_string(&values[i]), texts[i]);
}

TEST(JsString, FromUtf16) {
  JsString pair = JsString::from_utf16(u"\xD83D\xDE00");
  EXPECT_EQ(pair.text, "\xF0\x9F\x98\x80");
  EXPECT_FALSE(pair.utf16());
  // The literal is split because a hex escape takes all hex digits that follow it, so an A written
  // directly behind it would become part of the number.
  JsString lone = JsString::from_utf16(
      u"\xD83D"
      u"A");
  EXPECT_EQ(lone.text,
            "\xEF\xBF\xBD"
            "A");
  ASSERT_TRUE(lone.utf16());
  EXPECT_EQ(*lone.utf16(),
            u"\xD83D"
            u"A");
  // A low surrogate before a high one forms no pair, so each becomes its own replacement
  // character.
  EXPECT_EQ(JsString::from_utf16(u"\xDC00\xD800").text, "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(JsString::from_utf16(u"x\xD800").text, "x\xEF\xBF\xBD");
  // The first unit is alone because another high surrogate follows. The second pairs with the low
  // one and gives U+10000, four bytes in UTF-8.
  EXPECT_EQ(JsString::from_utf16(u"\xD800\xD800\xDC00").text, "\xEF\xBF\xBD\xF0\x90\x80\x80");
  EXPECT_EQ(JsString::from_utf16(u"h\u00E9").text, "h\xC3\xA9");
}

// Texts of up to 14 bytes sit inline, longer ones (and any with units) in a block: every
// operation must hold across that edge, with embedded NULs, and through self-assignment.
TEST(JsString, TextsOnBothSidesOfTheInlineEdge) {
  // The lengths 13, 14 and 15 straddle the inline limit. The explicit length 3 keeps the NUL in
  // the middle, where a plain literal would end.
  const std::string texts[] = {"",
                               "a",
                               std::string(13, 'b'),
                               std::string(14, 'c'),
                               std::string(15, 'd'),
                               std::string("x\0y", 3),
                               std::string(40, 'e') + std::string(1, '\0')};
  for (const std::string& t : texts) {
    JsString s(t);
    EXPECT_EQ(s.text.size(), t.size());
    EXPECT_EQ(s.text.view(), t);
    EXPECT_EQ(s.text.c_str()[t.size()], '\0') << t.size();
    JsString copy = s;
    JsString moved = std::move(copy);
    EXPECT_EQ(moved, s);
    // `same` refers to `moved` itself, so the assignment that follows must not release the text
    // before copying it.
    const JsString& same = moved;
    moved = same;
    EXPECT_EQ(moved.text.view(), t);
    // `substr(1)` on an empty view would throw, so the empty text is cut at 0. For 15 bytes the
    // cut leaves 14, which crosses from a block back to inline storage.
    const std::size_t cut = t.empty() ? 0 : 1;
    moved.text = moved.text.view().substr(cut);  // from its own characters
    EXPECT_EQ(moved.text.view(), t.substr(cut));
    // Appending crosses the other way: 13 bytes were cut to 12 and now grow to 16.
    moved.text += "tail";
    EXPECT_EQ(moved.text.view(), t.substr(cut) + "tail");
  }
  // A short text with units keeps them through copies, and differs from the text alone.
  JsString lone = JsString::from_utf16(u"\xD800");
  JsString copy = lone;
  ASSERT_TRUE(copy.utf16());
  EXPECT_EQ(*copy.utf16(), u"\xD800");
  EXPECT_EQ(copy, lone);
  EXPECT_NE(JsString(lone.text), lone);
  // Ordering has to separate the two as equality does. With equal texts, the string without units
  // comes first.
  EXPECT_LT(JsString(lone.text), lone);
}

TEST(JsonValue, ArraysAndObjectsInOneBlockEditLikeVectors) {
  JsonArray a{1, "two", JsonArray{3}};
  // The argument refers into the array's own block, so growing must copy the element before the
  // old block is freed.
  for (int i = 0; i < 100; ++i) a.push_back(a[1]);  // an element of itself, while it grows
  EXPECT_EQ(a.size(), 103u);
  EXPECT_EQ(a.back(), JsonValue("two"));
  // Inserting the first three elements at index 1 gives 1, 1, "two", [3], "two", [3] and then the
  // hundred copies, so both the shift and the copied range can be checked.
  a.insert(a.begin() + 1, a.begin(), a.begin() + 3);  // a range of itself
  ASSERT_EQ(a.size(), 106u);
  EXPECT_EQ(a[1], JsonValue(1));
  EXPECT_EQ(a[3], (JsonValue(JsonArray{3})));
  EXPECT_EQ(a[4], JsonValue("two"));
  // Keeps the first four elements and the last: 1, 1, "two", [3], "two". The `erase_if` below then
  // removes both strings and reports 2.
  a.erase(a.begin() + 4, a.end() - 1);
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(erase_if(a, [](const JsonValue& v) { return v.if_string() != nullptr; }), 2u);
  EXPECT_EQ(JsonValue(a), (JsonValue(JsonArray{1, 1, JsonArray{3}})));
  a.resize(5);
  EXPECT_TRUE(a[4].is_null());
  a.shrink_to_fit();
  EXPECT_EQ(a.capacity(), 5u);

  // A value assigned from inside itself, and objects copied deeply.
  JsonValue tree(JsonObject::from_pairs({{"list", JsonArray{JsonObject::from_pairs({{"k", "v"}})}}}));
  JsonValue copy = tree;
  // The source lies inside the tree being replaced. Its content has to be taken out before the old
  // tree is destroyed, or the move would read freed memory.
  tree = std::move((*tree.get("list")->if_array())[0]);
  EXPECT_EQ(tree, JsonValue(JsonObject::from_pairs({{"k", "v"}})));
  EXPECT_EQ(js_to_string(copy.get("list")), "[object Object]");
  tree = *tree.get("k");
  EXPECT_EQ(tree, JsonValue("v"));
}

TEST(JsComparators, StringOrderIsByUtf16Units) {
  // U+1F600 is greater than U+FFFD both as a code point and in UTF-8 bytes. Its first UTF-16 unit,
  // D83D, is smaller than FFFD, so JavaScript sorts it first.
  EXPECT_EQ(js_string_cmp("\xF0\x9F\x98\x80", "\xEF\xBF\xBD"), std::strong_ordering::less);
  EXPECT_EQ(js_string_cmp("a", "b"), std::strong_ordering::less);
  EXPECT_EQ(js_string_cmp("ab", "a"), std::strong_ordering::greater);
  EXPECT_EQ(js_string_cmp("", ""), std::strong_ordering::equal);
  EXPECT_EQ(js_string_cmp("Z", "a"), std::strong_ordering::less);
  EXPECT_EQ(js_string_cmp("\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81"), std::strong_ordering::less);

  // True means the first key goes before the second. Names come before indexes, the reverse of an
  // object's own order, and indexes compare as numbers. Two names count as equivalent, so a stable
  // sort is needed to keep their order.
  EXPECT_TRUE(js_key_cmp("b", "1"));
  EXPECT_TRUE(js_key_cmp("2", "10"));
  EXPECT_FALSE(js_key_cmp("10", "2"));
  EXPECT_FALSE(js_key_cmp("1", "b"));
  EXPECT_FALSE(js_key_cmp("a", "b"));
  EXPECT_FALSE(js_key_cmp("3", "3"));
}

}  // namespace
}  // namespace vantolin::core
