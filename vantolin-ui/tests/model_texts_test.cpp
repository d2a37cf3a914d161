// The mesh resolver, the drop flags and the number, material, HUBO and unit-value texts the model
// commands share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-ui/commands/models/model_commands.h"
#include "vantolin-ui/tests/command_rig.h"

namespace vantolin::ui {
namespace {

// Fixture that fills app.models directly and calls resolve_mesh without going through a command,
// so a case controls both the list and the selection.
class MeshResolver : public testing::CommandRig {
 protected:
  // Entries with these names and ids 1, 2, …; nothing else about them is read here.
  void models(const std::vector<std::string>& names) {
    // Clearing lets one test run many lists in turn. The selection is left alone, so a caller that
    // needs one sets it itself.
    app.models.models.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
      ModelEntry entry;
      // Ids start at 1, so here an id equals the 1-based position: the second entry is both index
      // 2 and mesh2.
      entry.id = i + 1;
      entry.name = names[i];
      app.models.models.push_back(std::move(entry));
    }
  }
  // Folds success and failure into one string so that a table row needs a single expected value;
  // the prefix keeps an error from passing for an id.
  std::string resolved(std::optional<std::string_view> text) {
    core::Result<std::uint64_t> id = resolve_mesh(app.models, text);
    return id ? mesh_id_text(*id) : "error: " + id.error();
  }
};

// The rows pin the order of interpretation: absent or empty text means the selection, all digits a
// 1-based index, exact lowercase "mesh2" an id, and the rest a name compared without regard to
// case, beyond ASCII too. A name shared by two models is an error, not the first match.
TEST_F(MeshResolver, ResolvesSelectionIdsIndicesAndNames) {
  struct Case {
    std::vector<std::string> names;
    // Holds an id, not a position, so it can outlive its model: 9 with two entries reads as no
    // selection.
    std::optional<std::uint64_t> selected;
    std::optional<std::string_view> text;
    std::string want;
  };
  // Seven entries put "007" in range: leading zeros are dropped for the lookup, yet the error for
  // a shorter list quotes the text as typed.
  const std::vector<std::string> seven{"a", "b", "c", "d", "e", "f", "g"};
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt, "error: no mesh selected — specify one by name or index"},
      {{}, std::nullopt, "1", "error: mesh index 1 out of range (1–0)"},
      {{"a", "b"}, 2, std::nullopt, "mesh2"},
      {{"a", "b"}, 2, "", "mesh2"},
      {{"a", "b"}, 9, std::nullopt, "error: no mesh selected — specify one by name or index"},  // since removed
      {{"a", "b"}, std::nullopt, "0", "error: mesh index 0 out of range (1–2)"},
      {seven, std::nullopt, "007", "mesh7"},
      {{"a", "b", "c"}, std::nullopt, "007", "error: mesh index 007 out of range (1–3)"},
      {{"a", "b"},
       std::nullopt,
       "99999999999999999999999",
       "error: mesh index 99999999999999999999999 out of range (1–2)"},
      {{"mesh2", "other"}, std::nullopt, "mesh2", "mesh2"},  // the id wins over the first model's name
      {{"mesh2", "other"}, std::nullopt, "MESH2", "mesh1"},  // no id text: a name
      {{"robot.glb"}, std::nullopt, "ROBOT.glb", "mesh1"},
      {{"ÄRGER.glb"}, std::nullopt, "ärger.GLB", "mesh1"},
      {{"twin", "twin"}, std::nullopt, "twin", "error: mesh name \"twin\" is ambiguous — use an index or id"},
      {{"a"}, std::nullopt, "nope", "error: no mesh matching \"nope\""},
      {{"a"}, std::nullopt, " a", "error: no mesh matching \" a\""},            // not trimmed
      {{"42"}, std::nullopt, "42", "error: mesh index 42 out of range (1–1)"},  // digits are an index
  };
  for (const Case& c : cases) {
    models(c.names);
    // Assigned for every row, including nullopt, so that no selection leaks from the row before.
    app.models.selected = c.selected;
    EXPECT_EQ(resolved(c.text), c.want) << (c.text ? *c.text : "(none)");
  }
}

TEST_F(MeshResolver, TargetOfAnotherJsonTypeMeansTheSelection) {
  // The registry refuses such a call; a handler called with one reads it as no target.
  models({"a", "b"});
  // The selection is b while the numeric target is 1: had the number been read as an index, a
  // would be hidden instead.
  app.models.selected = 2;
  const CommandOutcome shown = mesh_hide_command(app, host, {{"target", 1}});
  ASSERT_TRUE(std::holds_alternative<CommandOutcome::Done>(shown.value));
  EXPECT_EQ(std::get<CommandOutcome::Done>(shown.value).output.text, "b: hidden.");
  EXPECT_FALSE(app.models.models[1].visible);
  EXPECT_EQ(failure("mesh.show", {{"target", "c"}}), "no mesh matching \"c\"");
  // The failed show must not fall back to the selection, which would make b visible again.
  EXPECT_FALSE(app.models.models[1].visible);
}

TEST(ModelTexts, DropFlagsTakeOnlyBooleans) {
  // Each start value is the opposite of what a lenient reader would store: "false" would clear
  // lights and 1 would set animations.
  bool cameras = false, lights = true, animations = false;
  read_drop_flags({{"dropCameras", true}, {"dropLights", "false"}, {"dropAnimations", 1}}, cameras, lights, animations);
  EXPECT_TRUE(cameras);
  EXPECT_TRUE(lights);
  EXPECT_FALSE(animations);
  // Keys that are absent leave their flags as they were, so cameras stays true from the first
  // call.
  read_drop_flags({{"dropLights", false}}, cameras, lights, animations);
  EXPECT_TRUE(cameras);
  EXPECT_FALSE(lights);
}

TEST(ModelTexts, ShortNumbers) {
  // Values are rounded to three decimals and trailing zeros dropped, so 2.0001 gives "2". Nonzero
  // magnitudes below 0.0005 keep their own digits instead of collapsing to 0: 0.0004999 stays
  // whole while 0.0005 rounds up to 0.001. Negative zero loses its sign.
  const std::pair<double, std::string_view> cases[] = {
      {1, "1"},          {0.5, "0.5"},         {0.12345, "0.123"},
      {0.25, "0.25"},    {-2.5, "-2.5"},       {0.0001, "0.0001"},
      {2.0001, "2"},     {-0.0001, "-0.0001"}, {0.0004999, "0.0004999"},
      {0.0005, "0.001"}, {1e21, "1e+21"},      {-0.0, "0"},
      {45, "45"},        {0.1, "0.1"},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(format_short_number(x), want) << x;
  EXPECT_EQ(format_number_list({1, 0.5, 0.25, 1}), "1,0.5,0.25,1");
}

TEST(ModelTexts, MaterialValues) {
  core::MaterialFactors values;
  EXPECT_EQ(describe_material_values(values),
            "baseColor 1,1,1,1, metallic 1, roughness 1, emissive 0,0,0, alpha OPAQUE");
  values.base_color = {0.8, 0.5, 0.25, 1};
  values.metallic = 0.3;
  values.alpha_mode = core::MaterialAlphaMode::Mask;
  values.alpha_cutoff = 0.5;
  values.double_sided = true;
  EXPECT_EQ(
      describe_material_values(values),
      "baseColor 0.8,0.5,0.25,1, metallic 0.3, roughness 1, emissive 0,0,0, alpha MASK (cutoff 0.5), double-sided");
  // The cutoff is still 0.5 here, but the text names it for MASK and leaves it out for BLEND.
  values.alpha_mode = core::MaterialAlphaMode::Blend;
  EXPECT_EQ(describe_material_values(values),
            "baseColor 0.8,0.5,0.25,1, metallic 0.3, roughness 1, emissive 0,0,0, alpha BLEND, double-sided");
}

TEST(ModelTexts, HuboSettings) {
  namespace hp = core::hubo_precision;
  // Default settings are spelled out in full, so a changed default shows up as a failure here.
  EXPECT_EQ(describe_hubo_settings({}),
            "positions within 0.5 mm, uvs within 0.125 texel, normals rebuilt at load, 45° crease, rotations 12 bits, "
            "translations within 0.5 mm, reorder vertexCache");
  core::HuboSettings hubo;
  // The type assigned picks the wording: Float gives "floats", Bits a bit count, Degrees a
  // tolerance.
  hubo.positions.value = hp::Float{};
  hubo.uvs.value = hp::Bits{12};
  hubo.normals.value = hp::Degrees{0.5};
  hubo.rotations.value = hp::Degrees{0.05};
  hubo.translations.value = hp::Bits{16};
  hubo.reorder = core::Reorder::None;
  EXPECT_EQ(describe_hubo_settings(hubo),
            "positions floats, uvs 12 bits, normals within 0.5°, rotations within 0.05°, translations 16 bits, "
            "reorder none");
  hubo.positions.value = hp::Bits{14};
  // None prints "none", which differs from the default text, where normals are rebuilt at load.
  // The fields not assigned again keep their earlier values.
  hubo.normals.value = hp::None{};
  EXPECT_EQ(describe_hubo_settings(hubo),
            "positions 14 bits, uvs 12 bits, normals none, rotations within 0.05°, translations 16 bits, reorder none");
}

TEST(ModelTexts, UnitValues) {
  // The two units an option accepts, in the order the error messages list them.
  const auto mm = std::pair{ValueUnit::Mm, ValueUnit::Bits};
  const auto deg = std::pair{ValueUnit::Deg, ValueUnit::Bits};
  const auto texel = std::pair{ValueUnit::Texel, ValueUnit::Bits};
  struct Case {
    std::string_view text;
    std::string_view name;
    std::pair<ValueUnit, ValueUnit> units;
    std::string want;  // "{unit word} {value}" or the message
  };
  // Surrounding spaces, letter case and short unit forms are accepted, and "2m" is 2 mm with no
  // conversion. A number with a missing or unaccepted unit gets "give one of"; text that doesn't
  // start as a valid number, such as "1.2.3mm", gets "is not a number with a unit". Range isn't
  // checked at this stage, so "-3bits" parses.
  const Case cases[] = {
      {"0.1mm", "positions", mm, "mm 0.1"},
      {" 0.1 MM ", "positions", mm, "mm 0.1"},
      {"2m", "positions", mm, "mm 2"},
      {"14bits", "positions", mm, "bits 14"},
      {"14 b", "positions", mm, "bits 14"},
      {"14bit", "positions", mm, "bits 14"},
      {"0.5°", "normals", deg, "deg 0.5"},
      {"0.5deg", "normals", deg, "deg 0.5"},
      {"0.5 degrees", "normals", deg, "deg 0.5"},
      {"0.125texels", "uvs", texel, "texel 0.125"},
      {".5t", "uvs", texel, "texel 0.5"},
      {"-3bits", "uvs", texel, "bits -3"},
      {"14", "positions", mm, "--positions: \"14\" — give one of mm, bits"},
      {"14 texel", "positions", mm, "--positions: \"14 texel\" — give one of mm, bits"},
      {"0.5mm", "normals", deg, "--normals: \"0.5mm\" — give one of deg, bits"},
      {"abc", "positions", mm, "--positions: \"abc\" is not a number with a unit (mm, bits)"},
      {"Rebuild", "normals", deg, "--normals: \"Rebuild\" is not a number with a unit (deg, bits)"},
      {"1.2.3mm", "positions", mm, "--positions: \"1.2.3mm\" is not a number with a unit (mm, bits)"},
      {"", "uvs", texel, "--uvs: \"\" is not a number with a unit (texel, bits)"},
  };
  // Texel is the fallback branch, so a unit added to ValueUnit would print as "texel" until it is
  // named here.
  const auto word = [](ValueUnit u) {
    return u == ValueUnit::Mm ? "mm" : u == ValueUnit::Bits ? "bits" : u == ValueUnit::Deg ? "deg" : "texel";
  };
  for (const Case& c : cases) {
    const auto read = parse_unit_value(c.text, c.name, c.units);
    // The value passes through format_short_number, so the comparison sees three decimals; 0.125
    // just fits.
    const std::string got =
        read ? std::string(word(read->first)) + " " + format_short_number(read->second) : read.error();
    EXPECT_EQ(got, c.want) << c.text;
  }
}

}  // namespace
}  // namespace vantolin::ui
