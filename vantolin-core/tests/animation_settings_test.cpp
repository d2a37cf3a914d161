// The animation optimisation settings: the fixed diagnostic text, the profile reader that
// gives nothing on any fault, the recipe tree and round trips.
#include "vantolin-core/common/settings/animation_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <random>

#include <nlohmann/json.hpp>

#include "foundation/fnv1a.h"
#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-core/common/settings/typed_json.h"

namespace vantolin::core {
namespace {

using nlohmann::json;

// Checks that the animation optimisation settings keep their meaning in every form they take:
// diagnostic text, JSON value, JSON text and recipe tree. The first tests pin the exact default
// texts and the reader's rules for faulty input. The later ones change a single field at a time,
// then draw random records, and send each through to_json or to_json_text and back through
// from_json, expecting an equal record. The JSON and recipe keys differ from the C++ field names,
// so the literals here fix names that stored profiles depend on.
std::optional<AnimationOptimizeSettings> read(const char* text) {
  return AnimationOptimizeSettings::from_json(json::parse(text));
}

// The two texts name things differently: the diagnostic form uses the C++ names (loop_fix: Off),
// the JSON form its own keys and lower-case values ("loop":"off"). Both list the 16 fields in the
// same order, and since fingerprints are hashed from the diagnostic text, even a change of spacing
// there alters them.
TEST(AnimationOptimizeSettings, DefaultForms) {
  AnimationOptimizeSettings a;
  EXPECT_EQ(a.diagnostic_text(),
            "AnimationOptimizeSettings { rot_deg: 0.5, pos_rel: 0.002, scl_eps: 0.005, drop_dead_tracks: false, "
            "collapse_constant: false, decimate: false, quantize_rotations: false, drop_unassigned_bones: false, "
            "start_at_zero: false, loop_fix: Off, loop_blend: 0.2, root_motion: Keep, root_bone: \"\", "
            "drop_scale: false, add_bind_pose: false, strip_geometry: false }");
  EXPECT_EQ(a.to_json_text(),
            R"({"rotDeg":0.5,"posRel":0.002,"sclEps":0.005,"dropDeadTracks":false,"collapseConstant":false,)"
            R"("decimate":false,"quantizeRotations":false,"dropUnassignedBones":false,"startAtZero":false,)"
            R"("loop":"off","loopBlend":0.2,"rootMotion":"keep","rootBone":"","dropScale":false,)"
            R"("addBindPose":false,"stripGeometry":false})");
  json value = a.to_json();
  EXPECT_EQ(value.size(), 16u);
  EXPECT_EQ(value["rootBone"], json(""));
  EXPECT_EQ(value["loop"], json("off"));
  EXPECT_EQ(value["rootMotion"], json("keep"));
  EXPECT_EQ(to_json(LoopFix::Blend), json("blend"));
  EXPECT_EQ(to_json(RootMotion::Translation), json("translation"));
}

// Enum values are written as bare words (loop: blend) and strings in quotes, so the tree has to
// keep a unit variant apart from a string with the same letters.
TEST(AnimationOptimizeSettings, RecipeTree) {
  AnimationOptimizeSettings a;
  a.loop_fix = LoopFix::Blend;
  a.root_bone = "Hips";
  RecipeNode tree = a.to_recipe_tree();
  ASSERT_EQ(tree.entries().size(), 16u);
  EXPECT_EQ(tree.entries().front().name, "rotDeg");
  EXPECT_EQ(tree.entries().back().name, "stripGeometry");
  EXPECT_EQ(*tree.find("loop"), RecipeNode::unit_variant("blend"));
  EXPECT_EQ(*tree.find("rootBone"), RecipeNode::string("Hips"));
  EXPECT_EQ(*tree.find("loopBlend"), RecipeNode::float64(0.2));
  const std::string text = write_recipe_notation(tree);
  EXPECT_NE(text.find("loop: blend,"), std::string::npos) << text;
  EXPECT_NE(text.find("rootBone: \"Hips\","), std::string::npos) << text;
}

TEST(AnimationOptimizeSettings, ProfileReader) {
  EXPECT_FALSE(AnimationOptimizeSettings::from_json(std::nullopt).has_value());
  // Only an object is read. A list is refused even when its first element, 0.5, would fit the
  // first field.
  for (const char* text : {"[]", "[0.5]", "null", "3", R"("x")", "true"}) EXPECT_FALSE(read(text).has_value()) << text;
  // Missing fields take their defaults, so an empty object gives a complete default record.
  auto empty = read("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(*empty == AnimationOptimizeSettings{});

  // An enum value may also be an object with the variant's name as its only key and null as the
  // value. {"blend": 1} and {} are refused further down.
  EXPECT_EQ(read(R"({"loop": {"blend": null}})")->loop_fix, LoopFix::Blend);
  auto both = read(R"({"loop": "blend", "loopBlend": 0.5})");
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->loop_fix, LoopFix::Blend);
  EXPECT_EQ(both->loop_blend, 0.5);
  // The reader checks types, not ranges: 50 and -1 come back as they were given.
  auto unclamped = read(R"({"rotDeg": 50, "loopBlend": -1})");
  ASSERT_TRUE(unclamped.has_value());
  EXPECT_EQ(unclamped->rot_deg, 50.0);
  EXPECT_EQ(unclamped->loop_blend, -1.0);
  // Keys must match exactly. "RotDeg" and the C++ name "loop_fix" are unknown keys, and those are
  // ignored rather than treated as faults.
  auto other_case = read(R"({"RotDeg": 9, "loop_fix": "end"})");
  ASSERT_TRUE(other_case.has_value());
  EXPECT_TRUE(*other_case == AnimationOptimizeSettings{});

  // One bad field loses the whole record, as in the last case, where rotDeg is valid but rootBone
  // is a number. Enum names are case-sensitive, and null does not stand for a default.
  for (const char* text : {R"({"rotDeg": "1"})", R"({"decimate": 1})", R"({"rootBone": null})", R"({"loop": "Blend"})",
                           R"({"loop": {"blend": 1}})", R"({"rootMotion": "none"})", R"({"sclEps": null})",
                           R"({"loop": {}})", R"({"rootBone": 7, "rotDeg": 2})"}) {
    EXPECT_FALSE(read(text).has_value()) << text;
  }
  // JSON has no NaN, so it is written as null, which the reader refuses for a number. A record
  // with NaN therefore does not survive a round trip, which is why the random records below use
  // finite numbers only.
  AnimationOptimizeSettings nan;
  nan.pos_rel = std::nan("");
  EXPECT_TRUE(nan.to_json()["posRel"].is_null());
  EXPECT_FALSE(AnimationOptimizeSettings::from_json(nan.to_json()).has_value());
}

// One entry per field, each with a value other than the default, since the test first requires the
// changed record to differ from the base. A new field needs an entry here to be covered. The names
// only label failures.
std::vector<std::pair<std::string, std::function<void(AnimationOptimizeSettings&)>>> single_field_changes() {
  return {
      {"rotDeg", [](AnimationOptimizeSettings& a) { a.rot_deg = 1; }},
      {"posRel", [](AnimationOptimizeSettings& a) { a.pos_rel = 0.00001; }},
      {"sclEps", [](AnimationOptimizeSettings& a) { a.scl_eps = 0.01; }},
      {"dropDeadTracks", [](AnimationOptimizeSettings& a) { a.drop_dead_tracks = true; }},
      {"collapseConstant", [](AnimationOptimizeSettings& a) { a.collapse_constant = true; }},
      {"decimate", [](AnimationOptimizeSettings& a) { a.decimate = true; }},
      {"quantizeRotations", [](AnimationOptimizeSettings& a) { a.quantize_rotations = true; }},
      {"dropUnassignedBones", [](AnimationOptimizeSettings& a) { a.drop_unassigned_bones = true; }},
      {"startAtZero", [](AnimationOptimizeSettings& a) { a.start_at_zero = true; }},
      {"loop", [](AnimationOptimizeSettings& a) { a.loop_fix = LoopFix::Start; }},
      {"loopBlend", [](AnimationOptimizeSettings& a) { a.loop_blend = 0.5; }},
      {"rootMotion", [](AnimationOptimizeSettings& a) { a.root_motion = RootMotion::All; }},
      {"rootBone", [](AnimationOptimizeSettings& a) { a.root_bone = "Hips \"root\"\n"; }},
      {"dropScale", [](AnimationOptimizeSettings& a) { a.drop_scale = true; }},
      {"addBindPose", [](AnimationOptimizeSettings& a) { a.add_bind_pose = true; }},
      {"stripGeometry", [](AnimationOptimizeSettings& a) { a.strip_geometry = true; }},
  };
}

TEST(AnimationOptimizeSettings, EverySingleChangeChangesTextAndFingerprintAndRoundTrips) {
  const std::string model = "glb bytes";
  const std::string mesh_text = OptimizeSettings{}.diagnostic_text();
  const AnimationOptimizeSettings base;
  auto print = [&](const AnimationOptimizeSettings& a) {
    // Each hash is the starting value of the next: model bytes, then mesh settings, then animation
    // settings. The first two are the same for both records, so a different result comes from the
    // animation text alone.
    return fnv1a_64(a.diagnostic_text(), fnv1a_64(mesh_text, fnv1a_64(model)));
  };
  std::vector<std::string> texts;
  for (const auto& [name, change] : single_field_changes()) {
    SCOPED_TRACE(name);
    AnimationOptimizeSettings a;
    change(a);
    EXPECT_FALSE(a == base);
    EXPECT_NE(print(a), print(base));
    auto from_value = AnimationOptimizeSettings::from_json(a.to_json());
    ASSERT_TRUE(from_value.has_value());
    EXPECT_TRUE(*from_value == a);
    auto from_text = AnimationOptimizeSettings::from_json(json::parse(a.to_json_text()));
    ASSERT_TRUE(from_text.has_value());
    EXPECT_TRUE(*from_text == a);
    texts.push_back(a.diagnostic_text());
  }
  // adjacent_find compares neighbours only, so the texts are sorted first to bring equal ones
  // together. A match would mean that two different changes print the same text.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
  AnimationOptimizeSettings bone;
  bone.root_bone = "Hips \"root\"\n";
  // The raw string expects a backslash followed by n, not a real line break, so the diagnostic
  // text stays on one line.
  EXPECT_NE(bone.diagnostic_text().find(R"(root_bone: "Hips \"root\"\n",)"), std::string::npos);
}

// The seed is fixed, so each run draws the same 300 records and a failure can be repeated.
TEST(AnimationOptimizeSettings, RandomRecordsRoundTrip) {
  std::mt19937_64 rng(7);
  auto num = [&] {
    double x;
    // Any 64 random bits make a double, including tiny, huge and negative ones; NaN and infinity
    // are drawn again. About half of the results are replaced by plain values from 0 to 9.99.
    do x = std::bit_cast<double>(rng());
    while (!std::isfinite(x));
    return rng() % 2 ? x : static_cast<double>(rng() % 1000) / 100.0;
  };
  auto flag = [&] { return rng() % 2 == 0; };
  // The names cover the empty string, a two-byte UTF-8 letter, a quote, a backslash, a tab and a
  // control character, which need care or escaping in JSON.
  const char* bones[] = {"", "Hips", "root bone", "\xc3\xa4\"\\", "\t\x01"};
  for (int i = 0; i < 300; ++i) {
    // The values are given by position, so they must follow the order in which the struct declares
    // its fields. The casts draw 0 to 3: both enums need a named value for each of these, and a
    // fifth one would not be drawn until the 4 is raised.
    AnimationOptimizeSettings a{num(),
                                num(),
                                num(),
                                flag(),
                                flag(),
                                flag(),
                                flag(),
                                flag(),
                                flag(),
                                static_cast<LoopFix>(rng() % 4),
                                num(),
                                static_cast<RootMotion>(rng() % 4),
                                bones[rng() % std::size(bones)],
                                flag(),
                                flag(),
                                flag()};
    SCOPED_TRACE(a.diagnostic_text());
    auto from_value = AnimationOptimizeSettings::from_json(a.to_json());
    ASSERT_TRUE(from_value.has_value());
    EXPECT_TRUE(*from_value == a);
    auto from_text = AnimationOptimizeSettings::from_json(json::parse(a.to_json_text()));
    ASSERT_TRUE(from_text.has_value());
    EXPECT_TRUE(*from_text == a);
  }
}

}  // namespace
}  // namespace vantolin::core
