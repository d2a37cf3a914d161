// Tests of the material parameter table and of editing one parameter in scene.json.
#include "vantolin-core/model/scene/material_edit.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {
namespace {

// A writer working from the values alone would not reproduce spellings such as 0.30 and 2e0, so
// finding them in the output shows that the source text was kept. Material a already has
// shininess, halfLambert and cullMode, while b has only a color, so the edits below cover both
// replacing a key and adding one.
const std::string kScene = R"({"manifestVersion":9,"assets":{"materials":[)"
                           R"({"id":"a","shininess":40,"halfLambert":0.30,"cullMode":"none","textureSlots":[]},)"
                           R"({"id":"b","color":[0.5,0.5,0.5]}]},"extra":[1.0,2e0]})";

// The ASSERT macros return without a value and so cannot be used in a function that returns a
// document; EXPECT records a parse failure with its message instead.
ManifestDocument doc_of(const std::string& text) {
  auto doc = read_manifest_text(text);
  EXPECT_TRUE(doc.ok()) << (doc.ok() ? "" : doc.error());
  return std::move(doc.value());
}

// Passes the source record along with the root, so that numbers no edit has touched come out as
// they were spelled. Comparing this text therefore catches a change of spelling as well as a
// change of value.
std::string text_of(const ManifestDocument& d) { return json_to_string_preserving(JsonValue(d.root), &d.source); }

TEST(MaterialFields, TableAndLookups) {
  std::vector<std::string> keys;
  for (const MaterialField& f : material_fields()) keys.emplace_back(f.key);
  // The order is compared too, so adding, removing or moving a row of the table means updating
  // this list.
  EXPECT_EQ(keys, (std::vector<std::string>{"color", "specularColor", "shininess", "halfLambert", "steepAngleDiffusion",
                                            "diffuseSpecularTint", "vertexColorModulate", "shadingModel", "cullMode",
                                            "transparency", "alphaCutoff"}));
  // Keys match by exact case and an unknown one gives null, so the dereferences below hold only
  // for keys listed above.
  EXPECT_EQ(material_field_by_key("Color"), nullptr);
  const MaterialField& cull = *material_field_by_key("cullMode");
  EXPECT_EQ(cull.label, "Cull");
  // A kept default is written out rather than dropped: setting cullMode to "back" in the edit
  // steps below leaves the key in the JSON, whereas setting halfLambert to 0 removes it.
  EXPECT_TRUE(cull.keep_default);
  EXPECT_EQ(cull.default_value.display(), "back");
  EXPECT_EQ(material_field_by_key("color")->default_value.display(), "0.8,0.8,0.8");
  EXPECT_EQ(material_field_by_key("alphaCutoff")->help,
            "The alpha below which a texel is discarded, for `alpha_test`.");

  ManifestDocument d = doc_of(kScene);
  const ManifestMaterial& a = d.manifest.materials[0];
  // Material a spells out its shininess, but has no color or vertexColorModulate, so those two
  // lookups fall back to the table's defaults.
  EXPECT_EQ(material_field_value(a, *material_field_by_key("shininess")).display(), "40");
  EXPECT_EQ(material_field_value(a, *material_field_by_key("color")).display(), "0.8,0.8,0.8");
  EXPECT_EQ(material_field_value(a, *material_field_by_key("vertexColorModulate")).display(), "false");
}

TEST(MaterialFields, ChecksAndNormalises) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string key;
    MaterialValue value;
    std::string result;  // the normalised value's display, or the message
  };
  // Finite numbers are brought into range instead of being refused: shininess 600 becomes 512 and
  // -3 becomes 0. They are also rounded to four decimals, so 0.123456 gives 0.1235 and 0.00004
  // gives 0. Color components are raised to 0 but 1.2 is left as it is. Infinity is refused, not
  // clamped, and a value of the wrong kind is not converted: the text "true" is no boolean.
  // Choices match by exact case.
  const std::vector<Case> cases = {
      {"shininess", MaterialValue::number(600), "512"},
      {"shininess", MaterialValue::number(-3), "0"},
      {"halfLambert", MaterialValue::number(0.123456), "0.1235"},
      {"halfLambert", MaterialValue::number(0.00004), "0"},
      {"halfLambert", MaterialValue::number(-0.00001), "0"},
      {"halfLambert", MaterialValue::number(inf), "halfLambert takes a number; got Infinity"},
      {"halfLambert", MaterialValue::text("x"), "halfLambert takes a number; got x"},
      {"color", MaterialValue::rgb(1.2, -0.5, 0.123456), "1.2,0,0.1235"},
      {"color", MaterialValue::rgb(1, inf, 0), "color takes finite numbers"},
      {"color", MaterialValue::number(1), "color takes three components"},
      {"vertexColorModulate", MaterialValue::text("true"), "vertexColorModulate takes a boolean"},
      {"vertexColorModulate", MaterialValue::boolean(true), "true"},
      {"cullMode", MaterialValue::text("BACK"), "cullMode takes one of back, front, none; got BACK"},
      {"transparency", MaterialValue::rgb(1, 2, 3), "transparency takes one of opaque, alpha_test, blend; got 1,2,3"},
      {"shadingModel", MaterialValue::text("unlit"), "unlit"},
  };
  for (const Case& c : cases) {
    auto r = check_material_value(*material_field_by_key(c.key), c.value);
    // One column serves both outcomes, so a value that is accepted where a refusal was expected,
    // or the reverse, shows up as a text mismatch.
    EXPECT_EQ(r.ok() ? r->display() : r.error(), c.result) << c.key;
  }
  // Whole numbers gain ".0", but a number already written with an exponent does not. JSON has no
  // infinity, so a non-finite number becomes null.
  EXPECT_EQ(number_source_text(32), "32.0");
  EXPECT_EQ(number_source_text(1e21), "1e+21");
  EXPECT_EQ(number_source_text(0.3), "0.3");
  EXPECT_EQ(number_source_text(-inf), "null");
}

TEST(MaterialEdits, WriteScenejsonInPlace) {
  struct Step {
    std::string material, key;
    MaterialValue value;
    bool changed;
    std::string material_text;  // assets.materials[...] of the chosen material after the step
  };
  // The steps run in order on one document, so each expected text includes the effect of the steps
  // before it, and moving a step changes the later ones. For example, halfLambert is removed at 0,
  // then comes back at 0.3 behind textureSlots instead of in its old place. Replacing the 40 of
  // shininess writes 512 with no decimal point, while numbers under newly added keys get one, as
  // in 1.0 and 100.0.
  const std::vector<Step> steps = {
      {"a", "shininess", MaterialValue::number(600), true,
       R"({"id":"a","shininess":512,"halfLambert":0.30,"cullMode":"none","textureSlots":[]})"},
      {"a", "halfLambert", MaterialValue::number(0), true,
       R"({"id":"a","shininess":512,"cullMode":"none","textureSlots":[]})"},
      {"a", "halfLambert", MaterialValue::number(0.3), true,
       R"({"id":"a","shininess":512,"cullMode":"none","textureSlots":[],"halfLambert":0.3})"},
      {"a", "shininess", MaterialValue::number(32), true,
       R"({"id":"a","shininess":32,"cullMode":"none","textureSlots":[],"halfLambert":0.3})"},
      {"a", "cullMode", MaterialValue::text("back"), true,
       R"({"id":"a","shininess":32,"cullMode":"back","textureSlots":[],"halfLambert":0.3})"},
      {"b", "shininess", MaterialValue::number(32), false, R"({"id":"b","color":[0.5,0.5,0.5]})"},
      {"b", "alphaCutoff", MaterialValue::number(1), true, R"({"id":"b","color":[0.5,0.5,0.5],"alphaCutoff":1.0})"},
      {"b", "color", MaterialValue::rgb(1.2, -0.5, 0.123456), true,
       R"({"id":"b","color":[1.2,0.0,0.1235],"alphaCutoff":1.0})"},
      {"b", "vertexColorModulate", MaterialValue::boolean(false), false,
       R"({"id":"b","color":[1.2,0.0,0.1235],"alphaCutoff":1.0})"},
      {"b", "shininess", MaterialValue::number(100), true,
       R"({"id":"b","color":[1.2,0.0,0.1235],"alphaCutoff":1.0,"shininess":100.0})"},
  };
  ManifestDocument d = doc_of(kScene);
  for (const Step& s : steps) {
    auto r = apply_material_edits(d, s.material, s.key, s.value);
    ASSERT_TRUE(r.ok()) << r.error();
    // The result is false when the edit asks for the default of a key the material lacks: b has no
    // shininess, so setting 32 neither adds the key nor counts as a change.
    EXPECT_EQ(*r, s.changed) << s.key;
    const std::string text = text_of(d);
    EXPECT_NE(text.find(s.material_text), std::string::npos) << s.key << "\n" << text;
    // The end of the document lies outside the materials, so its 1.0 and 2e0 must survive each
    // edit unchanged.
    EXPECT_TRUE(text.ends_with(R"(,"extra":[1.0,2e0]})")) << text;
    // The parsed model follows the JSON.
    const ManifestMaterial& m = d.manifest.materials[s.material == "a" ? 0 : 1];
    // The model holds the normalised value, not the one passed in: after the shininess edit with
    // 600 it has 512, so comparing with the raw value would fail.
    auto normalised = check_material_value(*material_field_by_key(s.key), s.value);
    EXPECT_TRUE(material_field_value(m, *material_field_by_key(s.key)).same_as(*normalised)) << s.key;
  }
  // An earlier step removed halfLambert and a later one put it back, so the optional in the model
  // must be filled again.
  EXPECT_FALSE(d.manifest.materials[0].half_lambert == std::nullopt);
}

TEST(MaterialEdits, RefusalsLeaveTheDocumentAsItWas) {
  ManifestDocument d = doc_of(kScene);
  const std::string before = text_of(d);
  struct Case {
    std::string material, key;
    MaterialValue value;
    std::string message;
  };
  // The first case has both an unknown material and an unknown key, and its message is about the
  // key, which fixes the order of the two checks. The third names a real material and key, so only
  // its value can be refused.
  const std::vector<Case> cases = {
      {"zz", "Color", MaterialValue::rgb(1, 1, 1), "'Color' is not an editable material parameter"},
      {"zz", "color", MaterialValue::rgb(1, 1, 1), "no material 'zz' in this scene"},
      {"a", "cullMode", MaterialValue::text("BACK"), "cullMode takes one of back, front, none; got BACK"},
  };
  for (const Case& c : cases) {
    auto r = apply_material_edits(d, c.material, c.key, c.value);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.message);
    // Checked after each refusal, so a partial edit is pinned to the case that made it.
    EXPECT_EQ(text_of(d), before);
  }
}

TEST(MaterialEdits, FailedReparseRestoresScenejsonExactly) {
  // The edit is fine, but the manifest around it no longer parses once re-read.
  ManifestDocument d = doc_of(kScene);
  const std::string before = text_of(d);
  const SceneManifest manifest_before = d.manifest;
  // The nodes go straight into the root, so the manifest parsed earlier knows nothing of them
  // until an edit has the root read again. The empty nodes on either side are accepted; the one at
  // index 1, with 0.5 as its parent, makes the parse fail.
  d.root.insert("nodes", JsonValue(JsonArray{JsonValue(JsonObject{}), JsonValue(JsonObject::from_pairs({{"p", 0.5}})),
                                             JsonValue(JsonObject{})}));
  // Taken after the nodes went in, because a failed edit must return to the root as it stood just
  // before that edit, not to the text first loaded.
  const JsonObject edited_root = d.root;
  auto r = apply_material_edits(d, "b", "alphaCutoff", MaterialValue::number(1));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "nodes[1] (node_1): parent index 0.5 is not a whole number");
  EXPECT_TRUE(JsonValue(d.root).eq(JsonValue(edited_root)));
  EXPECT_EQ(d.manifest, manifest_before);
  // With the nodes gone, the text must match the first snapshot exactly, which also shows that the
  // rollback kept the spellings of the untouched numbers.
  d.root.remove("nodes");
  EXPECT_EQ(text_of(d), before);
  // The number record of the failed edit went too: a 1 put there by hand is written as 1.
  JsonObject& b = *(*d.root.get("assets")->get("materials")->if_array())[1].if_object();
  b.insert("alphaCutoff", JsonValue(1));
  EXPECT_NE(text_of(d).find(R"("alphaCutoff":1})"), std::string::npos) << text_of(d);
}

}  // namespace
}  // namespace vantolin::core
