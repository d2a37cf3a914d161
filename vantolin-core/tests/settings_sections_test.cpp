// The nine sections of the image settings: their particular readers, writers and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/settings/settings.h"
#include "vantolin-core/common/settings/typed_json.h"

namespace vantolin::core {
namespace {

using nlohmann::json;

// An array gives the fields by position and may stop early; the fields it does not reach keep
// their defaults.
TEST(ResizeSettings, ArrayFormAndEnumerationForms) {
  auto r = ResizeSettings::from_json(json::parse("[true, 512, 384]"));
  ASSERT_TRUE(r.ok());
  ResizeSettings expected;
  expected.enabled = true;
  expected.width = 512;
  expected.height = 384;
  EXPECT_TRUE(*r == expected);

  // The record has 13 fields, so the fourteenth element is one too many, and the message gives the
  // length met.
  auto too_long =
      ResizeSettings::from_json(json::array({false, 1, 2, true, "lanczos", 0, 3, 0, 0, "clamp", false, true, true, 7}));
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error(), "invalid length 14, expected fewer elements in array");

  // An enumeration value may also be written as a map whose single key is the name and whose value
  // is null.
  auto bicubic = ResizeSettings::from_json(json::parse(R"({"filter": {"bicubic": null}})"));
  ASSERT_TRUE(bicubic.ok());
  EXPECT_EQ(bicubic->filter, ResizeFilter::Bicubic);

  auto negative = ResizeSettings::from_json(json::parse(R"({"width": -5})"));
  ASSERT_TRUE(negative.ok());
  EXPECT_EQ(negative->width, -5.0);  // no range check
}

TEST(CropSettings, ArrayFormTakesFieldsInOrder) {
  // The order is enabled, mode, alphaThreshold, margin, left, so the 4 lands in left while top,
  // which is not reached, keeps 0.
  auto c = CropSettings::from_json(json::parse(R"([false, "manual", 0, 1, 4])"));
  ASSERT_TRUE(c.ok());
  EXPECT_FALSE(c->enabled);
  EXPECT_EQ(c->mode, CropMode::Manual);
  EXPECT_EQ(c->left, 4.0);
  EXPECT_EQ(c->top, 0.0);
  auto bad = CropSettings::from_json(json::parse(R"(["x"])"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), R"(invalid type: string "x", expected a boolean)");
}

TEST(AdjustSettings, MissingKeysTakeTheSectionDefault) {
  // An integer is accepted for a floating point field, and the tint is stored as the text given,
  // without being turned into a colour.
  auto a = AdjustSettings::from_json(json::parse(R"({"saturation": 2, "tint": "red"})"));
  ASSERT_TRUE(a.ok());
  AdjustSettings expected;
  expected.saturation = 2;
  expected.tint = "red";
  EXPECT_TRUE(*a == expected);
}

TEST(ChannelSettings, Summary) {
  ChannelSettings c;
  // A changed mapping does not show in the summary while the section is off.
  c.red = ChannelSource::G;
  EXPECT_EQ(c.summary(), "off");
  c = ChannelSettings{};
  c.enabled = true;
  EXPECT_EQ(c.summary(), "RGBA ← RGBA");
  c.invertRed = c.invertGreen = c.invertBlue = c.invertAlpha = true;
  c.storage = ChannelStorage::Premultiply;
  EXPECT_EQ(c.summary(), "RGBA ← RGBA, invert RGBA, premultiply");
  c = ChannelSettings{};
  c.enabled = true;
  c.red = ChannelSource::G;
  // The constant sources appear as the digits 0 and 1. The letters after invert name the target
  // channels, not their sources: green is read from R here, yet it is listed as G.
  c.green = ChannelSource::R;
  c.blue = ChannelSource::Zero;
  c.alpha = ChannelSource::One;
  c.invertGreen = c.invertAlpha = true;
  c.storage = ChannelStorage::Unpremultiply;
  EXPECT_EQ(c.summary(), "RGBA ← GR01, invert GA, unpremultiply");
}

// serial_name gives the spelling used in JSON, and variant_name the spelling of the enumerator in
// the code. Lookup by name goes by the JSON spelling and is case-sensitive, with nullopt for no
// match.
TEST(SettingsEnums, NamesAndJsonValues) {
  EXPECT_EQ(serial_name(ChannelSource::Zero), "zero");
  EXPECT_EQ(to_json(ChannelStorage::Unpremultiply), json("unpremultiply"));
  EXPECT_EQ(serial_name(OutputFormat::Jpeg), "jpeg");
  EXPECT_EQ(to_json(OutputFormat::Webp), json("webp"));
  EXPECT_EQ(serial_name(DitherMethod::Atkinson), "atkinson");
  EXPECT_EQ(variant_name(PaletteMethod::MedianCut), "MedianCut");
  EXPECT_EQ(variant_name(BayerMatrix::S16), "S16");
  EXPECT_EQ(visit_variant_notation<ResizeFilter>("nearest"), ResizeFilter::Nearest);
  EXPECT_EQ(visit_variant_notation<ResizeFilter>("Nearest"), std::nullopt);
  // A null pointer stands for the bare string form, which carries no value. With the map form the
  // value is passed along and has to be null, so the integer below is refused.
  auto unit = visit_variant_json<OutputFormat>("png", nullptr);
  ASSERT_TRUE(unit.ok());
  EXPECT_EQ(*unit, OutputFormat::Png);
  json one = 1;
  auto with_value = visit_variant_json<OutputFormat>("png", &one);
  ASSERT_FALSE(with_value.ok());
  EXPECT_EQ(with_value.error(), "invalid type: integer `1`, expected unit");
}

TEST(PaletteSettings, ColourListsAreTakenAsTheyStand) {
  auto p = PaletteSettings::from_json(json::parse(R"({"size": 16, "fixedColors": ["#ff0000", "no colour"]})"));
  ASSERT_TRUE(p.ok());
  PaletteSettings expected;
  expected.size = 16;
  expected.fixedColors = {"#ff0000", "no colour"};
  EXPECT_TRUE(*p == expected);
  // The size is held as a floating point number, so 256 and 256.0 give equal records.
  auto from_int = PaletteSettings::from_json(json::parse(R"({"size": 256})"));
  auto from_float = PaletteSettings::from_json(json::parse(R"({"size": 256.0})"));
  ASSERT_TRUE(from_int.ok() && from_float.ok());
  EXPECT_TRUE(*from_int == *from_float);
  auto list = colour_list_from_json(json::parse("[]"));
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
  // One element more than the 25 fields. A boolean would also be wrong for the second field, size,
  // but the length is what gets reported, so it is checked before the elements are read.
  std::vector<json> long_array(26, json(true));
  auto too_long = PaletteSettings::from_json(json(long_array));
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error(), "invalid length 26, expected fewer elements in array");
  EXPECT_TRUE(PaletteSettings{}.to_json()["fixedColors"].is_array());
}

// The matrix is an enumeration in the record but a plain number in JSON, so both directions go
// through the size: 8 reads as S8 and is written as 8 again.
TEST(DitherSettings, BayerMatrixSizes) {
  for (auto [size, matrix] :
       {std::pair{2u, BayerMatrix::S2}, {4u, BayerMatrix::S4}, {8u, BayerMatrix::S8}, {16u, BayerMatrix::S16}}) {
    auto d = DitherSettings::from_json(json{{"matrix", size}});
    ASSERT_TRUE(d.ok()) << size;
    EXPECT_EQ(d->matrix, matrix);
    EXPECT_EQ(d->to_json()["matrix"], json(size));
  }
  // Powers of two are not enough: 1 and 32 are refused along with 0, 3 and 6.
  for (unsigned bad : {0u, 1u, 3u, 6u, 32u}) {
    auto r = bayer_matrix_from_size(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "not a Bayer matrix size: " + std::to_string(bad) + " (2, 4, 8 or 16)");
  }
  // A number inside a string is not converted, even when its value would be a valid size.
  auto as_string = DitherSettings::from_json(json::parse(R"({"matrix": "4"})"));
  ASSERT_FALSE(as_string.ok());
  EXPECT_EQ(as_string.error(), R"(invalid type: string "4", expected u32)");
}

// The key is left out while the flag is false, so the reader must take a missing key as false for
// the record to come back unchanged.
TEST(OutputSettings, WebpSmallestIsWrittenOnlyWhenTrue) {
  OutputSettings o;
  EXPECT_FALSE(o.to_json().contains("webpSmallest"));
  auto back = OutputSettings::from_json(o.to_json());
  ASSERT_TRUE(back.ok());
  EXPECT_FALSE(back->webpSmallest);
  o.webpSmallest = true;
  EXPECT_EQ(o.to_json()["webpSmallest"], json(true));
  auto png = OutputSettings::from_json(json::parse(R"({"format": {"png": null}})"));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png->format, OutputFormat::Png);
}

// This reader works on the text itself instead of a parsed value. It accepts the same object and
// array forms, and white space around any token.
TEST(OutputSettings, FromJsonText) {
  auto tga = OutputSettings::from_json_text(" \n\t{ \"format\" :\r\n \"tga\" } \n");
  ASSERT_TRUE(tga.ok()) << tga.error();
  OutputSettings expected;
  expected.format = OutputFormat::Tga;
  EXPECT_TRUE(*tga == expected);

  auto empty = OutputSettings::from_json_text("[]");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(*empty == OutputSettings{});

  auto arr = OutputSettings::from_json_text(R"(["png", 6, false])");
  ASSERT_TRUE(arr.ok()) << arr.error();
  EXPECT_EQ(arr->format, OutputFormat::Png);
  EXPECT_EQ(arr->pngLevel, 6.0);
  EXPECT_FALSE(arr->tgaRle);

  // Keys the record does not know are skipped with their whole value, and may even repeat, both at
  // the top level and inside the skipped value. A repeated known key is an error, as the failure
  // cases show.
  auto skipped =
      OutputSettings::from_json_text(R"({"x": {"a": [1, {"b": null}], "a": "twice"}, "x": 1, "jpegQuality": 70})");
  ASSERT_TRUE(skipped.ok()) << skipped.error();
  EXPECT_EQ(skipped->jpegQuality, 70.0);

  // Built by hand, so that the text reader is compared with a record that no reader has touched.
  OutputSettings round;
  round.format = OutputFormat::Webp;
  round.webpQuality = 72.25;
  round.webpSmallest = true;
  auto again = OutputSettings::from_json_text(std::string("{\"format\":\"webp\",\"webpQuality\":72.25,") +
                                              "\"webpSmallest\":true}");
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(*again == round);
}

// The column counts the bytes taken from the line so far. The second "format" key ends at byte 26,
// hence column 26. A character that is only looked at is not counted: in {format: "tga"} the f is
// the second byte, but the error stands at column 1. Elements beyond the last field are read over
// and counted, so the length error comes at the closing bracket.
TEST(OutputSettings, FromJsonTextFailures) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"format": "tga", "format": "png"})", "duplicate field `format` at line 1 column 26"},
      {"{\n  \"tgaRle\": true,\n  \"tgaRle\": false\n}", "duplicate field `tgaRle` at line 3 column 10"},
      {R"({"format": "tga"} x)", "trailing characters at line 1 column 18"},
      {R"({"format": "PNG"})",
       "unknown variant `PNG`, expected one of `source`, `png`, `tga`, `jpeg`, `webp`, `zorb` at line 1 column 16"},
      {R"({"format": {"png": 1}})", "invalid type: integer `1`, expected unit at line 1 column 21"},
      {R"({"pngLevel": "9"})", R"(invalid type: string "9", expected f64 at line 1 column 16)"},
      {"7", "invalid type: integer `7`, expected struct OutputSettings at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"format": "tga")", "EOF while parsing an object at line 1 column 16"},
      {"[1,2,3,4,5,6,7,8,9]", "invalid type: integer `1`, expected string or map at line 1 column 2"},
      {R"({"matte": "\x"})", "invalid escape at line 1 column 13"},
      {R"({"format": "t)"
       "\x01"
       R"(ga"})",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 13"},
      {R"({"format": tga})", "expected value at line 1 column 11"},
      {R"({format: "tga"})", "key must be a string at line 1 column 1"},
      {R"({"jpegQuality": 1e999})", "number out of range at line 1 column 21"},
      {R"(["png",9,true,true,85,85,false,false,true])",
       "invalid length 9, expected fewer elements in array at line 1 column 42"},
      {R"(["png",9,true,true,85,85,false,false,true,{"x":1},[]])",
       "invalid length 11, expected fewer elements in array at line 1 column 53"},
  };
  // The nesting limit also holds for the value of an unknown key. The text before the brackets is
  // six characters long, so column 134 is the 128th opening bracket; 100 levels are still
  // accepted.
  const std::string deep = "{\"x\": " + std::string(200, '[') + std::string(200, ']') + "}";
  auto too_deep = OutputSettings::from_json_text(deep);
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error(), "recursion limit exceeded at line 1 column 134");
  auto nested = OutputSettings::from_json_text("{\"x\": " + std::string(100, '[') + std::string(100, ']') + "}");
  EXPECT_TRUE(nested.ok());
  for (const auto& c : cases) {
    auto r = OutputSettings::from_json_text(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

TEST(SdfSettings, DefaultTestAndReading) {
  EXPECT_TRUE(is_default(SdfSettings{}));
  SdfSettings nan;
  // NaN is unequal to every value, the default included, so a record holding one does not count as
  // default.
  nan.threshold = std::nan("");
  EXPECT_FALSE(is_default(nan));
  for (const char* text : {"{}", "[]"}) {
    auto s = sdf_settings_from_json(json::parse(text));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(is_default(*s));
  }
  auto enabled = sdf_settings_from_json(json::parse("[true]"));
  ASSERT_TRUE(enabled.ok());
  EXPECT_TRUE(enabled->enabled);
  // Reading does no range check: a threshold of 2 and an upscale of 100 are stored as given.
  auto plane = sdf_settings_from_json(json::parse(R"({"output": {"plane": null}, "threshold": 2, "upscale": 100})"));
  ASSERT_TRUE(plane.ok());
  EXPECT_EQ(plane->output, SdfOutput::Plane);
  EXPECT_EQ(plane->threshold, 2.0);
  EXPECT_EQ(plane->upscale, 100u);
  // The section's own writer puts out all 17 fields even for a default record. Leaving the section
  // out is decided by the writer of the whole record.
  EXPECT_EQ(sdf_settings_to_json(SdfSettings{}).size(), 17u);
}

// These phrases are the part after "invalid type:" in the readers' messages. Integers and floating
// point numbers are told apart by how the JSON was written, so 4.0 keeps its fraction, and strings
// are shown quoted and escaped.
TEST(SettingsJsonLayer, DescribesWhatWasMet) {
  EXPECT_EQ(settings_json::describe(json::parse("null")), "null");
  EXPECT_EQ(settings_json::describe(json::parse("false")), "boolean `false`");
  EXPECT_EQ(settings_json::describe(json::parse("3")), "integer `3`");
  EXPECT_EQ(settings_json::describe(json::parse("-3")), "integer `-3`");
  EXPECT_EQ(settings_json::describe(json::parse("1.5")), "floating point `1.5`");
  EXPECT_EQ(settings_json::describe(json::parse("4.0")), "floating point `4.0`");
  EXPECT_EQ(settings_json::describe(json::parse(R"("a\"b")")), R"(string "a\"b")");
  EXPECT_EQ(settings_json::describe(json::parse("[]")), "sequence");
  EXPECT_EQ(settings_json::describe(json::parse("{}")), "map");
}

}  // namespace
}  // namespace vantolin::core

namespace vantolin::core {
namespace {

// Keeps the order of the entries, so comparing the list checks the order along with the names.
std::vector<std::string> entry_names(const RecipeNode& node) {
  std::vector<std::string> names;
  for (const auto& e : node.entries()) names.push_back(e.name);
  return names;
}

// The trees hold unchanged fields too, unlike the JSON of the whole record, which drops a default
// section. Enumerations become unit variants under their JSON names.
TEST(SectionRecipeTrees, ChannelsAndSdfHoldEveryFieldInDeclarationOrder) {
  ChannelSettings c;
  c.blue = ChannelSource::Zero;
  RecipeNode channels = c.to_recipe_tree();
  EXPECT_EQ(entry_names(channels), (std::vector<std::string>{"enabled", "red", "green", "blue", "alpha", "invertRed",
                                                             "invertGreen", "invertBlue", "invertAlpha", "storage"}));
  EXPECT_EQ(*channels.find("enabled"), RecipeNode::boolean(false));
  EXPECT_EQ(*channels.find("blue"), RecipeNode::unit_variant("zero"));
  EXPECT_EQ(*channels.find("storage"), RecipeNode::unit_variant("keep"));

  SdfSettings s;
  s.output = SdfOutput::Grey16;
  RecipeNode sdf = sdf_settings_to_recipe_tree(s);
  EXPECT_EQ(entry_names(sdf), (std::vector<std::string>{"enabled", "output", "channel", "mask", "threshold", "invert",
                                                        "upscale", "method", "downscale", "inside", "outside", "edge",
                                                        "padding", "width", "height", "levels", "planeBits"}));
  EXPECT_EQ(*sdf.find("output"), RecipeNode::unit_variant("grey16"));
  EXPECT_EQ(*sdf.find("threshold"), RecipeNode::float64(0.5));
  // Whole-number fields use the unsigned node kind and the threshold the floating point kind, so
  // the kind of a node is checked together with its value.
  EXPECT_EQ(*sdf.find("upscale"), RecipeNode::unsigned_int(4));
  EXPECT_EQ(*sdf.find("planeBits"), RecipeNode::unsigned_int(2));
  const std::string text = write_recipe_notation(sdf);
  // The notation writes an enumeration name bare, without the quotes it has in JSON.
  EXPECT_NE(text.find("output: grey16,"), std::string::npos) << text;
  EXPECT_NE(text.find("threshold: 0.5,"), std::string::npos) << text;
}

}  // namespace
}  // namespace vantolin::core
