// The HUBO export settings: default test, the precision variants in every form, the reader.
#include "vantolin-core/common/settings/hubo_settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/settings/json_value_text.h"

namespace vantolin::core {
namespace {

using nlohmann::json;
namespace hp = hubo_precision;

// Every field differs from its default, so a writer or reader that drops one leaves the default
// behind and fails the comparisons. uvs keeps its default variant and changes just the number
// (0.25 against 0.125); the other precision fields change variant.
HuboSettings sample() {
  HuboSettings h;
  h.positions.value = hp::Bits{14};
  h.uvs.value = hp::Texels{0.25};
  h.normals.value = hp::None{};
  h.rotations.value = hp::Degrees{0.5};
  h.translations.value = hp::Bits{16};
  h.reorder = Reorder::None;
  return h;
}

TEST(HuboSettings, DefaultTexts) {
  HuboSettings h;
  EXPECT_TRUE(h.is_default());
  // Floating-point payloads keep a decimal point (45.0) while a bit count is written bare (12), so
  // the text shows the payload's type as well as its value.
  EXPECT_EQ(h.diagnostic_text(),
            "HuboSettings { positions: Millimetres(0.5), uvs: Texels(0.125), normals: Rebuild { crease: 45.0 }, "
            "rotations: Bits(12), translations: Millimetres(0.5), reorder: VertexCache }");
  // The direct writer puts the fields in a fixed order with positions first and reorder last.
  EXPECT_EQ(h.to_json_text(),
            R"({"positions":{"millimetres":0.5},"uvs":{"texels":0.125},"normals":{"rebuild":{"crease":45.0}},)"
            R"("rotations":{"bits":12},"translations":{"millimetres":0.5},"reorder":"vertexCache"})");
}

TEST(HuboSettings, SampleRecordInEveryForm) {
  HuboSettings h = sample();
  EXPECT_FALSE(h.is_default());
  EXPECT_EQ(h.to_json_text(),
            R"({"positions":{"bits":14},"uvs":{"texels":0.25},"normals":"none","rotations":{"degrees":0.5},)"
            R"("translations":{"bits":16},"reorder":"none"})");
  // Going through a json value sorts the keys, because nlohmann's default object is an ordered
  // map: normals comes first here although positions comes first in to_json_text.
  EXPECT_EQ(json_value_text(h.to_json()),
            R"({"normals":"none","positions":{"bits":14},"reorder":"none","rotations":{"degrees":0.5},)"
            R"("translations":{"bits":16},"uvs":{"texels":0.25}})");
  EXPECT_EQ(h.diagnostic_text(),
            "HuboSettings { positions: Bits(14), uvs: Texels(0.25), normals: None, rotations: Degrees(0.5), "
            "translations: Bits(16), reorder: None }");
  // Recipe notation leaves names unquoted, indents by four spaces and puts a comma after the last
  // field too.
  EXPECT_EQ(write_recipe_notation(h.to_recipe_tree()),
            "(\n    positions: bits(14),\n    uvs: texels(0.25),\n    normals: none,\n"
            "    rotations: degrees(0.5),\n    translations: bits(16),\n    reorder: none,\n)");
  // The record is read back twice, from the sorted json value and from the text in its own field
  // order, so reading an object must not depend on key order.
  auto back = HuboSettings::from_json(h.to_json());
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(*back == h);
  auto from_text = HuboSettings::from_json(json::parse(h.to_json_text()));
  ASSERT_TRUE(from_text.ok());
  EXPECT_TRUE(*from_text == h);
}

TEST(HuboSettings, RecipeTreeNodeKinds) {
  RecipeNode tree = HuboSettings{}.to_recipe_tree();
  ASSERT_EQ(tree.entries().size(), 6u);
  // A variant with one unnamed value is a newtype node. Rebuild names its value, so it needs a
  // struct node with a crease entry, even though it has a single field.
  EXPECT_EQ(*tree.find("positions"), RecipeNode::newtype_variant("millimetres", RecipeNode::float64(0.5)));
  EXPECT_EQ(*tree.find("normals"),
            RecipeNode::struct_variant("rebuild", {RecipeEntry{"crease", RecipeNode::float64(45.0)}}));
  // The bit count is an unsigned node, not a float64 one; a float node would not compare equal
  // here.
  EXPECT_EQ(*tree.find("rotations"), RecipeNode::newtype_variant("bits", RecipeNode::unsigned_int(12)));
  EXPECT_EQ(*tree.find("reorder"), RecipeNode::unit_variant("vertexCache"));
  HuboSettings f;
  f.positions.value = hp::Float{};
  // A variant without a payload becomes a bare name.
  EXPECT_EQ(*f.to_recipe_tree().find("positions"), RecipeNode::unit_variant("float"));
}

TEST(HuboSettings, NanPayload) {
  HuboSettings h;
  h.positions.value = hp::Millimetres{std::nan("")};
  // NaN differs from itself, so a record holding one equals neither the defaults nor itself.
  EXPECT_FALSE(h.is_default());
  EXPECT_FALSE(h == h);
  // JSON has no NaN, so the number is written as null. The reader refuses null where it wants a
  // number, which makes this record one that does not survive the round trip.
  EXPECT_EQ(h.to_json()["positions"], json::parse(R"({"millimetres": null})"));
  auto back = HuboSettings::from_json(h.to_json());
  ASSERT_FALSE(back.ok());
  EXPECT_EQ(back.error(), "invalid type: null, expected f64");
  HuboSettings zero, negative_zero;
  zero.uvs.value = hp::Texels{0.0};
  negative_zero.uvs.value = hp::Texels{-0.0};
  // Payloads compare as numbers, not as bit patterns: 0.0 and -0.0 are equal.
  EXPECT_TRUE(zero == negative_zero);
  HuboSettings bits_twelve;
  bits_twelve.positions.value = hp::Bits{12};
  HuboSettings degrees_twelve;
  degrees_twelve.rotations.value = hp::Degrees{12};
  EXPECT_FALSE(bits_twelve == HuboSettings{});
  EXPECT_FALSE(degrees_twelve == HuboSettings{});  // same number, other variant
}

TEST(HuboSettings, Reading) {
  auto read = [](const char* text) { return HuboSettings::from_json(json::parse(text)); };
  // Four inputs that must all give the defaults: no keys, no elements, the snake_case alias, and a
  // payload-free variant spelled as a map with a null payload.
  for (const char* text : {"{}", "[]", R"({"reorder": "vertex_cache"})", R"({"reorder": {"vertexCache": null}})"}) {
    auto h = read(text);
    ASSERT_TRUE(h.ok()) << text << ": " << h.error();
    EXPECT_TRUE(h->is_default()) << text;
  }
  // The alias is accepted on reading, but writing gives vertexCache again.
  EXPECT_EQ(read(R"({"reorder": "vertex_cache"})")->to_json()["reorder"], json("vertexCache"));

  // An integer is accepted for a floating-point field (30 becomes 30.0), and an unknown key inside
  // the variant is ignored.
  auto rebuild = read(R"({"normals": {"rebuild": {"crease": 30, "extra": 1}}})");
  ASSERT_TRUE(rebuild.ok());
  EXPECT_EQ(rebuild->normals.value, (decltype(rebuild->normals.value){hp::Rebuild{30.0}}));

  auto floats = read(R"({"positions": {"float": null}})");
  ASSERT_TRUE(floats.ok());
  EXPECT_TRUE(std::holds_alternative<hp::Float>(floats->positions.value));

  // An array fills the fields by position. One element sets positions, and the remaining fields
  // keep their defaults.
  auto array = read(R"([{"bits": 14}])");
  ASSERT_TRUE(array.ok());
  HuboSettings expected;
  expected.positions.value = hp::Bits{14};
  EXPECT_TRUE(*array == expected);
}

TEST(HuboSettings, ReaderMessages) {
  // Messages are compared whole, so wording and quoting count. Two allowed names are joined with
  // "or", three or more are listed after "one of". A number of the right kind but out of range
  // (300 for a u8) is an invalid value, while 1.5 is an invalid type. Variant names are
  // case-sensitive.
  struct Case {
    const char* input;
    const char* message;
  } cases[] = {
      {R"({"normals": {"rebuild": {}}})", "missing field `crease`"},
      {R"({"normals": "rebuild"})", "invalid type: unit variant, expected struct variant"},
      {R"({"normals": {"rebuild": 3}})", "invalid type: integer `3`, expected struct variant"},
      {R"({"normals": {"rebuild": {"crease": "45"}}})", R"(invalid type: string "45", expected f64)"},
      {R"({"normals": "flat"})", "unknown variant `flat`, expected one of `degrees`, `bits`, `rebuild`, `none`"},
      {R"({"normals": {"none": 0}})", "invalid type: integer `0`, expected unit"},
      {R"({"uvs": "float"})", "unknown variant `float`, expected `texels` or `bits`"},
      {R"({"positions": "bits"})", "invalid type: unit variant, expected newtype variant"},
      {R"({"positions": {"bits": 300}})", "invalid value: integer `300`, expected u8"},
      {R"({"positions": {"bits": 1.5}})", "invalid type: floating point `1.5`, expected u8"},
      {R"({"positions": {"millimetres": null}})", "invalid type: null, expected f64"},
      {R"({"positions": "Float"})", "unknown variant `Float`, expected one of `millimetres`, `bits`, `float`"},
      {R"({"positions": {"bits": 1, "float": null}})", "invalid value: map, expected map with a single key"},
      {R"({"rotations": 12})", "invalid type: integer `12`, expected string or map"},
      {R"({"translations": {"degrees": 1}})", "unknown variant `degrees`, expected `millimetres` or `bits`"},
      {R"({"reorder": "vertexcache"})",
       "unknown variant `vertexcache`, expected one of `none`, `vertexCache`, `vertex_cache`"},
      {"7", "invalid type: integer `7`, expected struct HuboSettings"},
      {"[1,2,3,4,5,6,7]", "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    // The inputs are all well-formed JSON, so the error comes from from_json and not from the
    // parser.
    auto h = HuboSettings::from_json(json::parse(c.input));
    ASSERT_FALSE(h.ok()) << c.input;
    EXPECT_EQ(h.error(), c.message) << c.input;
  }
}

}  // namespace
}  // namespace vantolin::core
