// The mesh optimisation settings: texts fixed for the fingerprint, the profile reader's rules,
// the mesh recipe tree and round trips.
#include "vantolin-core/common/settings/optimize_settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>

#include <nlohmann/json.hpp>

#include "foundation/fnv1a.h"
#include "vantolin-core/common/settings/json_value_text.h"

namespace vantolin::core {
namespace {

using nlohmann::json;
namespace hp = hubo_precision;

// json::parse throws on malformed JSON, so an empty result here means that the settings reader
// refused well-formed JSON.
std::optional<OptimizeSettings> read(const char* text) { return OptimizeSettings::from_json(json::parse(text)); }

// nlohmann::json keeps object keys sorted, so the expected lists are alphabetical and say nothing
// about the order in to_json_text.
std::vector<std::string> keys_of(const json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Takes a record through three routes: the JSON value itself, the text of to_json_text, and the
// text json_value_text makes of the value. The record must hold no NaN, which neither survives
// JSON nor compares equal. The ASSERTs leave only this helper, so a calling loop goes on with its
// next record.
void expect_round_trips(const OptimizeSettings& s) {
  auto from_value = OptimizeSettings::from_json(s.to_json());
  ASSERT_TRUE(from_value.has_value()) << json_value_text(s.to_json());
  EXPECT_TRUE(*from_value == s) << s.diagnostic_text();
  auto from_text = OptimizeSettings::from_json(json::parse(s.to_json_text()));
  ASSERT_TRUE(from_text.has_value()) << s.to_json_text();
  EXPECT_TRUE(*from_text == s) << s.to_json_text();
  auto from_value_text = OptimizeSettings::from_json(json::parse(json_value_text(s.to_json())));
  ASSERT_TRUE(from_value_text.has_value());
  EXPECT_TRUE(*from_value_text == s);
}

TEST(OptimizeSettings, DefaultTexts) {
  OptimizeSettings s;
  // The diagnostic text is what gets hashed in the fingerprint test below, so any change to its
  // wording, spacing or field order gives every record a new fingerprint. Unlike the JSON text, it
  // spells out format and hubo even at their defaults.
  EXPECT_EQ(s.diagnostic_text(),
            "OptimizeSettings { decimate: false, ratio: 0.5, error: 0.01, lock_border: false, "
            "draco: DracoSettings { enabled: false, compression_level: 6.0, quantization: QuantizationBits { "
            "position: 14, normal: 10, texcoord: 12, color: 10, generic: 12 } }, "
            "normals: NormalSettings { enabled: false, weld: false, method: Smart, weighting: Area, "
            "keep_sharp: true, sharp_angle: 20.0 }, format: Glb, "
            "hubo: HuboSettings { positions: Millimetres(0.5), uvs: Texels(0.125), normals: Rebuild { crease: 45.0 }, "
            "rotations: Bits(12), translations: Millimetres(0.5), reorder: VertexCache } }");
  EXPECT_EQ(s.to_json_text(),
            R"({"decimate":false,"ratio":0.5,"error":0.01,"lockBorder":false,"draco":{"enabled":false,)"
            R"("compressionLevel":6.0,"quantization":{"position":14,"normal":10,"texcoord":12,"color":10,)"
            R"("generic":12}},"normals":{"enabled":false,"weld":false,"method":"smart","weighting":"area",)"
            R"("keepSharp":true,"sharpAngle":20.0}})");
}

TEST(OptimizeSettings, JsonValueLeavesOutDefaultFormatAndHubo) {
  OptimizeSettings s;
  json value = s.to_json();
  EXPECT_EQ(keys_of(value), (std::vector<std::string>{"decimate", "draco", "error", "lockBorder", "normals", "ratio"}));
  EXPECT_EQ(keys_of(value["draco"]), (std::vector<std::string>{"compressionLevel", "enabled", "quantization"}));
  EXPECT_EQ(keys_of(value["normals"]),
            (std::vector<std::string>{"enabled", "keepSharp", "method", "sharpAngle", "weighting", "weld"}));
  // format and hubo are left out independently: a changed format appears alone, without a hubo
  // entry.
  s.format = ModelFormat::Hubo;
  EXPECT_EQ(s.to_json()["format"], json("hubo"));
  EXPECT_FALSE(s.to_json().contains("hubo"));
  EXPECT_NE(s.to_json_text().find(R"(,"format":"hubo"})"), std::string::npos);
  s.hubo.reorder = Reorder::None;
  // One changed field brings in the whole hubo object with all six fields, not just the one that
  // differs.
  EXPECT_EQ(s.to_json()["hubo"].size(), 6u);
  EXPECT_TRUE(s.to_json_text().ends_with(R"(,"reorder":"none"}})")) << s.to_json_text();
  // Bit counts are stored as given; a negative one is neither clamped nor dropped.
  s.draco.quantization.color = -3;
  EXPECT_EQ(s.to_json()["draco"]["quantization"]["color"], json(-3));
}

TEST(OptimizeSettings, ProfileReaderRules) {
  EXPECT_FALSE(OptimizeSettings::from_json(std::nullopt).has_value());
  // At the top level only an object is accepted, although the nested draco and quantization
  // records below may also be arrays.
  for (const char* text : {"[]", "7", "null", R"("mesh")"}) EXPECT_FALSE(read(text).has_value()) << text;

  auto empty = read("{}");
  ASSERT_TRUE(empty.has_value());
  OptimizeSettings expected;
  // An absent decimate is not read as the record's default of false. It follows the ratio: absent
  // or 0.25 turns it on, 1 leaves it off. An explicit true wins over a ratio of 1, and null counts
  // as absent.
  expected.decimate = true;
  EXPECT_TRUE(*empty == expected);

  EXPECT_FALSE(read(R"({"ratio": 1})")->decimate);
  EXPECT_TRUE(read(R"({"ratio": 1, "decimate": true})")->decimate);
  auto quarter = read(R"({"decimate": null, "ratio": 0.25})");
  ASSERT_TRUE(quarter.has_value());
  EXPECT_TRUE(quarter->decimate);
  EXPECT_EQ(quarter->ratio, 0.25);

  // An array fills the fields by position and the rest keep their defaults, so [true] sets
  // enabled, and [16] further down sets only the position bits.
  auto draco = read(R"({"draco": [true]})");
  ASSERT_TRUE(draco.has_value());
  expected = OptimizeSettings{};
  expected.decimate = true;
  expected.draco.enabled = true;
  EXPECT_TRUE(*draco == expected);
  auto bits = read(R"({"draco": {"quantization": [16]}})");
  ASSERT_TRUE(bits.has_value());
  EXPECT_FALSE(bits->draco.enabled);
  EXPECT_EQ(bits->draco.quantization, (QuantizationBits{16, 10, 12, 10, 12}));

  EXPECT_EQ(read(R"({"format": "hubo"})")->format, ModelFormat::Hubo);
  // An enum value may be its name or an object with that name as its only key and null as the
  // value.
  EXPECT_EQ(read(R"({"format": {"hubo": null}})")->format, ModelFormat::Hubo);
  // Keys are case-sensitive and unknown ones are ignored, so Ratio with a string value does no
  // harm where ratio would be a fault.
  EXPECT_EQ(read(R"({"Ratio": "x", "normals": {"method": {"flat": null}}})")->normals.method, NormalMethod::Flat);
}

TEST(OptimizeSettings, AnyFaultGivesNothing) {
  // One bad field discards the whole record instead of falling back to that field's default. Null
  // is a fault for ratio and lockBorder, though decimate accepts it, names must match in case, and
  // the normals array has one element more than the record has fields.
  for (const char* text :
       {R"({"format": {"hubo": 1}})", R"({"format": "gltf"})", R"({"format": "Hubo"})",
        R"({"normals": {"sharpAngle": "20"}})", R"({"draco": {"quantization": {"position": 14.5}}})",
        R"({"draco": {"quantization": {"normal": 3000000000}}})", R"({"decimate": 1})", R"({"lockBorder": null})",
        R"({"ratio": null})", R"({"draco": 1})", R"({"normals": [1, 2, 3, 4, 5, 6, 7]})",
        R"({"normals": {"weighting": "areaangle"}})", R"({"hubo": {"uvs": "float"}})", R"({"hubo": true})"}) {
    EXPECT_FALSE(read(text).has_value()) << text;
  }
  // JSON has no NaN, so to_json stores null, and the reader refuses a null ratio. A record with a
  // NaN therefore cannot be read back.
  OptimizeSettings nan;
  nan.ratio = std::nan("");
  EXPECT_TRUE(nan.to_json()["ratio"].is_null());
  EXPECT_FALSE(OptimizeSettings::from_json(nan.to_json()).has_value());
}

TEST(OptimizeSettings, QuantizationBitsMessages) {
  // A fraction is a wrong type, while an integer beyond 32 bits is a wrong value; the two messages
  // differ in that.
  auto fraction = QuantizationBits::from_json(json::parse(R"({"position": 14.5})"));
  ASSERT_FALSE(fraction.ok());
  EXPECT_EQ(fraction.error(), "invalid type: floating point `14.5`, expected i32");
  auto large = QuantizationBits::from_json(json::parse(R"({"generic": 3000000000})"));
  ASSERT_FALSE(large.ok());
  EXPECT_EQ(large.error(), "invalid value: integer `3000000000`, expected i32");
  auto negative = QuantizationBits::from_json(json::parse(R"({"color": -2147483648})"));
  ASSERT_TRUE(negative.ok());
  // Written as a subtraction because 2147483648 does not fit an int, so the direct literal would
  // have a wider type.
  EXPECT_EQ(negative->color, -2147483647 - 1);
  auto kind = QuantizationBits::from_json(json::parse("true"));
  ASSERT_FALSE(kind.ok());
  EXPECT_EQ(kind.error(), "invalid type: boolean `true`, expected struct QuantizationBits");
}

TEST(OptimizeSettings, EqualityAndSerialNames) {
  OptimizeSettings a, b;
  // Fields compare as numbers, not by their bits: the two zeros are equal, and a record holding a
  // NaN is not even equal to itself.
  a.error = 0.0;
  b.error = -0.0;
  EXPECT_TRUE(a == b);
  OptimizeSettings n;
  n.ratio = std::nan("");
  EXPECT_FALSE(n == n);
  EXPECT_EQ(serial_name(NormalMethod::Smooth), "smooth");
  EXPECT_EQ(serial_name(NormalWeighting::AreaAngle), "areaAngle");
}

TEST(MeshRecipe, EntriesFollowFormatAndHubo) {
  auto names = [](const OptimizeSettings& s) {
    std::vector<std::string> out;
    const RecipeNode tree = MeshRecipe::to_recipe_tree(s);
    for (const auto& e : tree.entries()) out.push_back(e.name);
    return out;
  };
  // These six entries are written even at their defaults; format and hubo follow only when they
  // differ from theirs.
  const std::vector<std::string> six{"decimate", "ratio", "error", "lockBorder", "draco", "normals"};
  OptimizeSettings s;
  EXPECT_EQ(names(s), six);
  s.format = ModelFormat::Hubo;
  auto seven = six;
  seven.push_back("format");
  EXPECT_EQ(names(s), seven);
  s.hubo.uvs.value = hp::Bits{10};
  seven.push_back("hubo");
  EXPECT_EQ(names(s), seven);
  // The steps build on one another: hubo still holds the changed uvs here, so it stays in the tree
  // although the format is back at its default.
  s.format = ModelFormat::Glb;
  EXPECT_EQ(names(s),
            (std::vector<std::string>{"decimate", "ratio", "error", "lockBorder", "draco", "normals", "hubo"}));

  s = OptimizeSettings{};
  s.format = ModelFormat::Hubo;
  RecipeNode tree = MeshRecipe::to_recipe_tree(s);
  EXPECT_EQ(*tree.find("format"), RecipeNode::unit_variant("hubo"));
  EXPECT_EQ(*tree.find("ratio"), RecipeNode::float64(0.5));
  const RecipeNode& draco = *tree.find("draco");
  EXPECT_EQ(*draco.find("compressionLevel"), RecipeNode::float64(6.0));
  // Bit counts are signed in the tree even when positive. The notation reader would give an
  // unsigned 14 for the same text, and the compression level is a float although it is whole.
  EXPECT_EQ(*draco.find("quantization")->find("position"), RecipeNode::signed_int(14));
  EXPECT_EQ(*tree.find("normals")->find("weighting"), RecipeNode::unit_variant("area"));
}

// Each entry moves one field of a default record to another value. Nothing lists the fields
// automatically, so a new setting needs an entry here to be covered. The payload and crease
// entries keep the default alternative and change only its number, for example Millimetres from
// 0.5 to 0.25.
std::vector<std::pair<std::string, std::function<void(OptimizeSettings&)>>> single_field_changes() {
  return {
      {"decimate", [](OptimizeSettings& s) { s.decimate = true; }},
      {"ratio", [](OptimizeSettings& s) { s.ratio = 0.25; }},
      {"error", [](OptimizeSettings& s) { s.error = 0.001; }},
      {"lockBorder", [](OptimizeSettings& s) { s.lock_border = true; }},
      {"draco.enabled", [](OptimizeSettings& s) { s.draco.enabled = true; }},
      {"draco.compressionLevel", [](OptimizeSettings& s) { s.draco.compression_level = 7.5; }},
      {"quantization.position", [](OptimizeSettings& s) { s.draco.quantization.position = 16; }},
      {"quantization.normal", [](OptimizeSettings& s) { s.draco.quantization.normal = -1; }},
      {"quantization.texcoord", [](OptimizeSettings& s) { s.draco.quantization.texcoord = 2; }},
      {"quantization.color", [](OptimizeSettings& s) { s.draco.quantization.color = 8; }},
      {"quantization.generic", [](OptimizeSettings& s) { s.draco.quantization.generic = 11; }},
      {"normals.enabled", [](OptimizeSettings& s) { s.normals.enabled = true; }},
      {"normals.weld", [](OptimizeSettings& s) { s.normals.weld = true; }},
      {"normals.method", [](OptimizeSettings& s) { s.normals.method = NormalMethod::Flat; }},
      {"normals.weighting", [](OptimizeSettings& s) { s.normals.weighting = NormalWeighting::AreaAngle; }},
      {"normals.keepSharp", [](OptimizeSettings& s) { s.normals.keep_sharp = false; }},
      {"normals.sharpAngle", [](OptimizeSettings& s) { s.normals.sharp_angle = 180; }},
      {"format", [](OptimizeSettings& s) { s.format = ModelFormat::Hubo; }},
      {"hubo.positions", [](OptimizeSettings& s) { s.hubo.positions.value = hp::Float{}; }},
      {"hubo.positions payload", [](OptimizeSettings& s) { s.hubo.positions.value = hp::Millimetres{0.25}; }},
      {"hubo.uvs", [](OptimizeSettings& s) { s.hubo.uvs.value = hp::Bits{12}; }},
      {"hubo.normals", [](OptimizeSettings& s) { s.hubo.normals.value = hp::Degrees{45}; }},
      {"hubo.normals crease", [](OptimizeSettings& s) { s.hubo.normals.value = hp::Rebuild{30}; }},
      {"hubo.rotations", [](OptimizeSettings& s) { s.hubo.rotations.value = hp::Bits{14}; }},
      {"hubo.translations", [](OptimizeSettings& s) { s.hubo.translations.value = hp::Bits{16}; }},
      {"hubo.reorder", [](OptimizeSettings& s) { s.hubo.reorder = Reorder::None; }},
  };
}

TEST(OptimizeSettings, EverySingleChangeChangesTextAndFingerprint) {
  const std::string model = "glTF\x02";
  const OptimizeSettings base;
  // The hash of the model is the starting value for the hash of the settings text, so the
  // fingerprint depends on both.
  const auto base_print = fnv1a_64(base.diagnostic_text(), fnv1a_64(model));
  std::vector<std::string> texts;
  for (const auto& [name, change] : single_field_changes()) {
    SCOPED_TRACE(name);
    OptimizeSettings s;
    change(s);
    EXPECT_FALSE(s == base);
    EXPECT_NE(s.diagnostic_text(), base.diagnostic_text());
    EXPECT_NE(fnv1a_64(s.diagnostic_text(), fnv1a_64(model)), base_print);
    expect_round_trips(s);
    texts.push_back(s.diagnostic_text());
  }
  // Sorting brings equal texts together, as adjacent_find compares neighbours only. This catches
  // two different changes that share one text, which the comparison with the base alone would
  // miss.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
}

TEST(OptimizeSettings, RandomRecordsRoundTrip) {
  // The fixed seed makes a failing record come up again on the next run.
  std::mt19937_64 rng(5);
  auto num = [&] {
    // A third of the numbers are plain eighths from 0 to 12.375; the others are arbitrary bit
    // patterns, which test that the texts carry every digit needed.
    if (rng() % 3 == 0) return static_cast<double>(rng() % 100) / 8.0;
    double x;
    // Infinities and NaN are drawn again, since JSON has no number for them and the record could
    // not come back equal.
    do x = std::bit_cast<double>(rng());
    while (!std::isfinite(x));
    return x;
  };
  auto flag = [&] { return rng() % 2 == 0; };
  auto count = [&] { return static_cast<std::uint8_t>(rng()); };
  for (int i = 0; i < 300; ++i) {
    OptimizeSettings s;
    s.decimate = flag(), s.ratio = num(), s.error = num(), s.lock_border = flag();
    // The values in the braces are evaluated from left to right, so the order of the draws is
    // fixed. The casts keep the low 32 bits, which makes about half of the bit counts negative.
    s.draco = {flag(),
               num(),
               {static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng()),
                static_cast<std::int32_t>(rng()), static_cast<std::int32_t>(rng())}};
    // Each modulus must not exceed the number of enumerators, or the cast yields a value without a
    // name; a new enumerator needs a larger modulus to be drawn.
    s.normals = {flag(), flag(), static_cast<NormalMethod>(rng() % 3), static_cast<NormalWeighting>(rng() % 4),
                 flag(), num()};
    s.format = static_cast<ModelFormat>(rng() % 2);
    // About half of the records keep the default hubo settings, so the form that leaves hubo out
    // is read back as well.
    if (flag()) {
      switch (rng() % 3) {
        case 0: s.hubo.positions.value = hp::Millimetres{num()}; break;
        case 1: s.hubo.positions.value = hp::Bits{count()}; break;
        default: s.hubo.positions.value = hp::Float{};
      }
      if (flag()) s.hubo.uvs.value = hp::Texels{num()};
      else s.hubo.uvs.value = hp::Bits{count()};
      switch (rng() % 4) {
        case 0: s.hubo.normals.value = hp::Degrees{num()}; break;
        case 1: s.hubo.normals.value = hp::Bits{count()}; break;
        case 2: s.hubo.normals.value = hp::Rebuild{num()}; break;
        default: s.hubo.normals.value = hp::None{};
      }
      if (flag()) s.hubo.rotations.value = hp::Degrees{num()};
      else s.hubo.rotations.value = hp::Bits{count()};
      if (flag()) s.hubo.translations.value = hp::Millimetres{num()};
      else s.hubo.translations.value = hp::Bits{count()};
      s.hubo.reorder = static_cast<Reorder>(rng() % 2);
    }
    SCOPED_TRACE(s.diagnostic_text());
    expect_round_trips(s);
  }
}

}  // namespace
}  // namespace vantolin::core
