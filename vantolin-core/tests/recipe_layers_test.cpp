// Tests of recipe layers: the keys a text writes, merging outermost first, and the layer names.
#include "vantolin-core/common/recipe/recipe_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/tests/recipe_keys.h"

namespace vantolin::core {
namespace {

using testing::recipe_keys;

// Merges the texts as layers, outermost first. A failure is recorded but the default profile comes
// back, so the caller's checks still run without reading a failed result.
Profile merged(std::vector<std::string> texts) {
  Result<Profile> profile = merge_recipe_texts(texts);
  EXPECT_TRUE(profile.ok()) << (profile.ok() ? "" : profile.error());
  return profile ? *profile : Profile{};
}

TEST(FolderRecipePath, SeparatorsAtTheEndGoAndOneSlashJoins) {
  // Backslashes count as separators at the end only to be removed; those inside the path stay. The
  // root keeps its single slash, and an empty folder gets none, as that would turn a relative path
  // into one at the root.
  const std::pair<std::string, std::string> cases[] = {
      {"", "folder.recipe.ron"},        {"C:\\art\\", "C:\\art/folder.recipe.ron"},
      {"/", "/folder.recipe.ron"},      {"/art//", "/art/folder.recipe.ron"},
      {"art", "art/folder.recipe.ron"},
  };
  for (const auto& [folder, recipe] : cases) EXPECT_EQ(folder_recipe_path(folder).string(), recipe) << folder;
}

TEST(RecipePaths, ParentsNamesAndEqualityByComponents) {
  EXPECT_EQ(path_parent("/art/props/barrel.png")->string(), "/art/props");
  EXPECT_EQ(path_parent("/art")->string(), "/");
  // An empty parent differs from no parent: a bare file name has the first, while the root and the
  // empty path below have the second.
  EXPECT_EQ(path_parent("barrel.png")->string(), "");  // the working folder
  EXPECT_EQ(path_parent("/art/props/")->string(), "/art");
  EXPECT_FALSE(path_parent("/").has_value());
  EXPECT_FALSE(path_parent("").has_value());
  EXPECT_TRUE(same_path("/art//props/", "/art/props"));
  EXPECT_FALSE(same_path("/art/props", "art/props"));
  // A component must match whole, so a common beginning is not enough.
  EXPECT_FALSE(same_path("/art/prop", "/art/props"));
  EXPECT_EQ(file_display_name("/art/props/barrel.png"), "barrel.png");
  EXPECT_EQ(file_display_name("/art/props/"), "props");
  EXPECT_EQ(file_display_name("/"), "/");
}

TEST(ReadRecipeText, ALayerHoldsOnlyTheKeysItsTextWrites) {
  struct Case {
    const char* text;
    std::vector<std::string> keys;
  };
  // Keys come in the order of the tree, not of the text: the second case writes dither before
  // resize, yet resize is listed first. Some(...) leaves no trace in a path, and None writes no
  // key.
  const Case cases[] = {
      {"(settings: (palette: (size: 8)))", {"settings.palette.size"}},
      {"RecipeFile(name: \"crate\", settings: Settings(dither: (method: none), resize: (width: 64)))",
       {"name", "settings.resize.width", "settings.dither.method"}},
      {"// nothing but a comment\n()", {}},
      {"(mesh: (ratio: 0.25))", {"mesh.ratio"}},
      // Hand-written in the optional form, the section keeps its values too.
      {"(mesh: Some((ratio: 0.25, draco: (enabled: true))), animation: Some((loop: blend)))",
       {"mesh.ratio", "mesh.draco.enabled", "animation.loop"}},
      {"(animation: None)", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(recipe_keys(c.text), c.keys) << c.text;

  // The kept values are the typed reading's.
  Result<RecipeValue> tree = read_recipe_text("(mesh: Some((ratio: 0.25)))");
  ASSERT_TRUE(tree.ok());
  // The find goes straight from mesh to ratio, as the tree keeps no level for Some.
  EXPECT_EQ(tree->find("mesh")->find("ratio")->as_float(), 0.25);
}

TEST(ReadRecipeText, AJsonRecipeSetsEveryKeyAndBadTextsFail) {
  const std::vector<std::string> keys =
      recipe_keys(R"(  {"id": "j", "name": "J", "settings": {"palette": {"size": 8}}})");
  // The text itself names three values, so the others are defaults filled in by the JSON reading.
  // The checks below confirm this with a dither method the text never mentions, and with name
  // before id although the text has them the other way round.
  ASSERT_GT(keys.size(), 50u);
  EXPECT_EQ(keys[0], "name");
  EXPECT_EQ(keys[1], "id");
  EXPECT_NE(std::find(keys.begin(), keys.end(), "settings.dither.method"), keys.end());

  // In turn a value of the wrong type, an unknown field and a second recipe after the first.
  EXPECT_FALSE(read_recipe_text("(settings: (palette: (size: \"eight\")))").ok());
  EXPECT_FALSE(read_recipe_text("(settings: (palette: (sizes: 8)))").ok());
  EXPECT_FALSE(read_recipe_text("(name: \"a\") (name: \"b\")").ok());
}

TEST(MergeRecipeTrees, NearerEntriesWinInPlaceAndNewOnesGoLast) {
  RecipeValue base = RecipeValue::structure();
  base.push_entry("a", RecipeValue::float64(1));
  RecipeValue inner = RecipeValue::structure();
  inner.push_entry("x", RecipeValue::boolean(true));
  inner.push_entry("y", RecipeValue::boolean(true));
  base.push_entry("b", inner);
  // Lists are not merged item by item, so the overlay's single number must replace both of these.
  base.push_entry("c", RecipeValue::list({RecipeValue::float64(1), RecipeValue::float64(2)}));

  RecipeValue overlay = RecipeValue::structure();
  overlay.push_entry("d", RecipeValue::string("new"));
  RecipeValue over_b = RecipeValue::structure();
  over_b.push_entry("y", RecipeValue::boolean(false));
  overlay.push_entry("b", over_b);
  overlay.push_entry("c", RecipeValue::list({RecipeValue::float64(3)}));
  overlay.push_entry("a", RecipeValue::structure());  // a struct replaces a number

  // Entries are matched by name: a, b and c keep the base's order although the overlay starts with
  // d, which is appended. Inside b, x survives and only y changes.
  const RecipeValue out = merge_recipe_trees(base, overlay);
  EXPECT_EQ(write_recipe_notation(out),
            "(\n    a: (),\n    b: (\n        x: true,\n        y: false,\n    ),\n"
            "    c: [\n        3.0,\n    ],\n    d: \"new\",\n)");
}

TEST(MergeRecipeTexts, LayersMergeKeyByKeyOuterFirst) {
  // The own recipe sets the dither only: the folder's palette size stays.
  Profile both = merged({"(settings: (palette: (size: 8)))", "(settings: (dither: (method: none)))"});
  EXPECT_EQ(both.settings.palette.size, 8);
  EXPECT_EQ(both.settings.dither.method, DitherMethod::None);
  // Comparing with defaults changed in just two fields also shows that merging touched no other
  // setting.
  Settings expected;
  expected.palette.size = 8;
  expected.dither.method = DitherMethod::None;
  EXPECT_EQ(both.settings, expected);

  // A nearer list replaces a farther one whole.
  Profile colours = merged({R"((settings: (palette: (fixedColors: ["#ff0000", "#00ff00", "#0000ff"]))))",
                            R"((settings: (palette: (fixedColors: ["#123456"]))))"});
  EXPECT_EQ(colours.settings.palette.fixedColors, std::vector<std::string>{"#123456"});

  // A JSON layer sets everything: the folder's palette size goes back to the default.
  Profile json = merged({"(settings: (palette: (size: 8)))", R"({"id": "old", "name": "Old", "settings": {}})"});
  EXPECT_EQ(json.settings.palette.size, Settings{}.palette.size);
  EXPECT_EQ(json.id, "old");

  // The mesh of an outer layer and one key of a nearer one.
  Profile mesh = merged({"(mesh: (ratio: 0.25, lockBorder: true))", "(mesh: (ratio: 0.75))"});
  // The profile holds its mesh settings as JSON, so they are read back into the typed form before
  // single fields can be checked.
  std::optional<OptimizeSettings> read = OptimizeSettings::from_json(mesh.mesh);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ratio, 0.75);
  EXPECT_TRUE(read->lock_border);
  // A section that no layer writes stays absent instead of appearing with defaults.
  EXPECT_FALSE(mesh.has_animation());
}

TEST(MergeRecipeTexts, NoTextsGiveTheDefaultRecipeAndAFailingLayerIsNamed) {
  Profile none = merged({});
  EXPECT_EQ(none.name, "");
  // With no name to make an id from, the id falls back to this word.
  EXPECT_EQ(none.id, "profile");
  EXPECT_EQ(none.settings, Settings{});
  EXPECT_FALSE(none.has_mesh());
  EXPECT_FALSE(none.has_animation());

  // A single layer's error is passed on unchanged. Only with several layers is a prefix needed to
  // tell which one failed, counted from 1.
  Result<Profile> alone = merge_recipe_texts(std::vector<std::string>{"(nope: 1)"});
  ASSERT_FALSE(alone.ok());
  Result<RecipeValue> direct = read_recipe_text("(nope: 1)");
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(alone.error(), direct.error());
  Result<Profile> second = merge_recipe_texts(std::vector<std::string>{"()", "(nope: 1)"});
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "recipe 2 of 2: " + direct.error());
}

TEST(DescribeRecipeLayers, FoldersWithTheirParentsThenTheOwnFile) {
  AssetRecipe recipe;
  recipe.folder_paths = {"/art/folder.recipe.ron", "/art/props/folder.recipe.ron"};
  recipe.own_path = "/art/props/barrel.png.recipe.ron";
  // Folder recipes share one file name, so each is followed by its folder; the own file's name
  // says enough by itself.
  EXPECT_EQ(describe_recipe_layers(recipe),
            "folder.recipe.ron (/art/) over folder.recipe.ron (/art/props/) over barrel.png.recipe.ron");
  // A path without a folder gets no brackets, and the backslash is shown as a slash.
  recipe.folder_paths = {"folder.recipe.ron", "C:\\art/folder.recipe.ron"};
  recipe.own_path.reset();
  EXPECT_EQ(describe_recipe_layers(recipe), "folder.recipe.ron over folder.recipe.ron (C:/art/)");
}

}  // namespace
}  // namespace vantolin::core
