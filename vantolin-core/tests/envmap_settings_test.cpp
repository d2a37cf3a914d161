// The environment-map settings: words and labels both ways, the engine presets, the layout rule
// and the compact JSON text the change key is made from.
#include "vantolin-core/image/envmap/settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantolin::core {
namespace {

// Rows are looked up by casting the index to the enum, so each table must follow the enum's
// declaration order. A value inserted in the middle of an enum shifts every row after it.
TEST(EnvMapNames, EveryValueHasItsWordAndLabelAndReadsBack) {
  struct Row {
    std::string_view word, label;
  };
  const Row projections[] = {{"equirect", "Equirectangular"}, {"cube", "Cubemap"}, {"angular", "Angular map"}};
  const Row layouts[] = {{"row", "6×1 row"},
                         {"column", "1×6 column"},
                         {"crossH", "4×3 cross"},
                         {"crossV", "3×4 cross"},
                         {"grid3x2", "3×2 grid"}};
  const Row faces[] = {{"px", "+X"}, {"nx", "−X"}, {"py", "+Y"}, {"ny", "−Y"}, {"pz", "+Z"}, {"nz", "−Z"}};
  const Row worlds[] = {{"yUpLeft", "Y up, left-handed (Unity)"},
                        {"yUpRight", "Y up, right-handed (Godot, OpenGL)"},
                        {"zUpLeft", "Z up, left-handed (Unreal)"}};
  const Row presets[] = {{"unity", "Unity"}, {"godot", "Godot"}, {"unreal", "Unreal"}};
  // Projection, World and CubePreset share this loop because each table has three rows. A fourth
  // value in one of them needs its own row and its own bound.
  for (std::uint8_t i = 0; i < 3; ++i) {
    EXPECT_EQ(projection_word(Projection(i)), projections[i].word);
    EXPECT_EQ(projection_label(Projection(i)), projections[i].label);
    EXPECT_EQ(parse_projection(projections[i].word), Projection(i));
    EXPECT_EQ(world_word(World(i)), worlds[i].word);
    EXPECT_EQ(world_label(World(i)), worlds[i].label);
    EXPECT_EQ(parse_world(worlds[i].word), World(i));
    // Presets are checked through label and parser alone; the word in the row is just input for
    // parse_preset.
    EXPECT_EQ(preset_label(CubePreset(i)), presets[i].label);
    EXPECT_EQ(parse_preset(presets[i].word), CubePreset(i));
  }
  for (std::uint8_t i = 0; i < 5; ++i) {
    EXPECT_EQ(face_layout_word(FaceLayout(i)), layouts[i].word);
    EXPECT_EQ(face_layout_label(FaceLayout(i)), layouts[i].label);
    EXPECT_EQ(parse_face_layout(layouts[i].word), FaceLayout(i));
  }
  for (std::uint8_t i = 0; i < 6; ++i) {
    EXPECT_EQ(face_word(Face(i)), faces[i].word);
    EXPECT_EQ(face_label(Face(i)), faces[i].label);
  }
  // Words match exactly: no case folding, no labels, no padding.
  for (std::string_view other : {"Equirect", "Cubemap", " cube", "crossh", "-X", "unity "}) {
    // Each parser gets the whole list, so a near miss for one kind of setting is also tried on the
    // other two.
    EXPECT_FALSE(parse_projection(other)) << other;
    EXPECT_FALSE(parse_face_layout(other)) << other;
    EXPECT_FALSE(parse_preset(other)) << other;
  }
}

TEST(EnvMapPresets, APresetSetsWorldOrderAndTurnsForTheLayoutItKeeps) {
  // The default layout is a row in natural order, unturned, in the Y-up left-handed world, which
  // is exactly what Unity asks for. Godot differs from it by the world.
  const CubeLayout unity;
  EXPECT_TRUE(matches_preset(unity, CubePreset::Unity));
  EXPECT_FALSE(matches_preset(unity, CubePreset::Godot));

  // The layout rule gives a vertical cross the half turn on the slot holding −Z, which is what
  // the preset asks for that layout, so it still matches.
  const CubeLayout cross = cube_face_layout(unity, FaceLayout::CrossV);
  EXPECT_EQ(cross.turns, (std::array<std::uint8_t, 6>{0, 0, 0, 0, 0, 2}));
  EXPECT_TRUE(matches_preset(cross, CubePreset::Unity));
  // Taking the half turn away again shows that the match compares turns with those the layout
  // calls for, not with zeros.
  CubeLayout no_turn = cross;
  no_turn.turns[5] = 0;
  EXPECT_FALSE(matches_preset(no_turn, CubePreset::Unity));

  CubeLayout h;
  h.layout = FaceLayout::CrossH;
  // Order and turns start out wrong in several slots, so the comparison below passes only if
  // apply_preset overwrites both and leaves the layout alone.
  h.order = {Face::Nz, Face::Nx, Face::Py, Face::Ny, Face::Pz, Face::Px};
  h.turns = {1, 2, 3, 0, 1, 2};
  apply_preset(h, CubePreset::Godot);
  EXPECT_EQ(h.layout, FaceLayout::CrossH);
  EXPECT_EQ(h.world, World::YUpRight);
  // The braces fill the fields by position: layout, order, turns, world. The empty turns are six
  // zeros.
  EXPECT_EQ(h, (CubeLayout{FaceLayout::CrossH, CubeLayout{}.order, {}, World::YUpRight}));
  EXPECT_TRUE(matches_preset(h, CubePreset::Godot));

  CubeLayout v;
  v.layout = FaceLayout::CrossV;
  // The turns of v are zero before this call, so the 2 in slot 5 can come only from the preset
  // following the vertical cross rule.
  apply_preset(v, CubePreset::Unreal);
  EXPECT_EQ(v.world, World::ZUpLeft);
  EXPECT_EQ(v.turns[5], 2);

  // Two slots swapped: no preset matches.
  CubeLayout swapped;
  std::swap(swapped.order[0], swapped.order[5]);
  for (CubePreset p : {CubePreset::Unity, CubePreset::Godot, CubePreset::Unreal})
    EXPECT_FALSE(matches_preset(swapped, p));
}

TEST(EnvMapPresets, TheLayoutRuleTurnsWhicheverSlotHoldsMinusZ) {
  CubeLayout cube;
  // −Z sits in slot 0 here, so a rule tied to slot 5 would turn the wrong face.
  cube.order = {Face::Nz, Face::Px, Face::Nx, Face::Py, Face::Ny, Face::Pz};
  // Old turns are thrown away, not added to: with 3 in each slot the result is still 2 for −Z and
  // 0 elsewhere.
  cube.turns = {3, 3, 3, 3, 3, 3};
  cube.world = World::ZUpLeft;
  const CubeLayout cross = cube_face_layout(cube, FaceLayout::CrossV);
  EXPECT_EQ(cross.turns, (std::array<std::uint8_t, 6>{2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cross.order, cube.order);
  EXPECT_EQ(cross.world, World::ZUpLeft);
  // Going from the cross back to a row drops the half turn, so switching layouts leaves nothing
  // behind.
  EXPECT_EQ(cube_face_layout(cross, FaceLayout::Row).turns, (std::array<std::uint8_t, 6>{}));
}

TEST(EnvMapSettingsJson, KeysInOrderWordsForValuesAndTheYawAlwaysAFloat) {
  EnvMapSettings s;
  // The whole text is compared, which pins key order, the lack of spaces and the default values
  // alike. Changing a default such as samples 2 changes this text.
  EXPECT_EQ(envmap_settings_json(s),
            "{\"from\":\"equirect\",\"fromCube\":{\"layout\":\"row\",\"order\":[\"px\",\"nx\",\"py\",\"ny\",\"pz\","
            "\"nz\"],\"turns\":[0,0,0,0,0,0],\"world\":\"yUpLeft\"},\"to\":\"cube\",\"toCube\":{\"layout\":\"row\","
            "\"order\":[\"px\",\"nx\",\"py\",\"ny\",\"pz\",\"nz\"],\"turns\":[0,0,0,0,0,0],\"world\":\"yUpLeft\"},"
            "\"size\":0,\"yaw\":0.0,\"samples\":2}");
  s.toCube = cube_face_layout(s.toCube, FaceLayout::CrossV);
  s.toCube.world = World::YUpRight;
  EXPECT_EQ(cube_layout_json(s.toCube),
            "{\"layout\":\"crossV\",\"order\":[\"px\",\"nx\",\"py\",\"ny\",\"pz\",\"nz\"],\"turns\":[0,0,0,0,0,2],"
            "\"world\":\"yUpRight\"}");
  // The comma after each number is part of the search, so a longer number with the same start
  // cannot match. Whole values gain \".0\", an exponent stands without it, and NaN becomes null
  // because JSON has no way to write it.
  const std::pair<double, std::string_view> yaws[] = {
      {0.5, "\"yaw\":0.5,"}, {-90, "\"yaw\":-90.0,"}, {1e21, "\"yaw\":1e+21,"}, {std::nan(""), "\"yaw\":null,"}};
  for (const auto& [yaw, text] : yaws) {
    s.yaw = yaw;
    EXPECT_NE(envmap_settings_json(s).find(text), std::string::npos) << envmap_settings_json(s);
  }
}

}  // namespace
}  // namespace vantolin::core
