/*
 * Checks how ids are made from profile names, how a recipe file becomes a profile, and how JSON
 * text is read into profiles. The id tests call `unique_profile_id` with literal names and a list
 * of taken ids. The JSON tests go through two readers of differing strictness:
 * `read_profiles_json` returns a Result whose error text is asserted, while `parse_profiles_json`
 * hands back a plain list that is empty when it finds nothing.
 */
#include "vantolin-core/common/recipe/profile.h"

#include <gtest/gtest.h>

#include <vector>

#include "vantolin-core/common/recipe/profile_id.h"
#include "vantolin-core/common/recipe/profiles_json.h"

namespace vantolin::core {
namespace {

Profile with_id(std::string id) {
  Profile p;
  p.id = std::move(id);
  return p;
}

TEST(ProfileId, FromNames) {
  const struct {
    const char* name;
    const char* id;
  } cases[] = {
      {"My Profile!", "my-profile"},
      {"", "profile"},
      {"!!!", "profile"},
      {"Mask map — 2 colours", "mask-map-2-colours"},
      {"Texture 256", "texture-256"},
      {"Ünïcode", "n-code"},
      {"Texture 256 — Lanczos blend, 32 colours, Bayer 4×4", "texture-256-lanczos-blend-32-colours-bayer-4-4"},
      {"  --a__b--  ", "a-b"},
      {"٣ Arabic digit", "arabic-digit"},
      // The two non-ASCII letters that lower-case to ASCII: İ to "i" with a combining dot,
      // the Kelvin sign to "k".
      {"\u0130stanbul", "i-stanbul"},
      {"\u212Aelvin", "kelvin"},
      {"\u212A", "k"},
      {"\xff\xfe", "profile"},
  };
  // No ids are taken here, so no number is added. A run of characters that are not ASCII letters
  // or digits becomes one hyphen, and hyphens at the ends go: "  --a__b--  " gives "a-b".
  for (const auto& c : cases) {
    EXPECT_EQ(unique_profile_id(c.name, {}), c.id) << c.name;
  }
}

TEST(ProfileId, NumbersClashes) {
  std::vector<Profile> profiles = {with_id("my-profile"), with_id("my-profile-2")};
  EXPECT_EQ(unique_profile_id("My profile", profiles), "my-profile-3");
  EXPECT_EQ(unique_profile_id("Other", profiles), "other");
  // The lowest free number is taken, not one past the highest: with "-3" in use and "-2" free, the
  // answer is "-2".
  profiles = {with_id("my-profile"), with_id("my-profile-3")};
  EXPECT_EQ(unique_profile_id("My profile", profiles), "my-profile-2");
}

TEST(Profile, FromRecipeFile) {
  RecipeFile recipe;
  recipe.name = "Texture 256";
  recipe.settings.palette.size = 32.0;
  Profile p = Profile::from_recipe_file(recipe);
  EXPECT_EQ(p.id, "texture-256");
  EXPECT_EQ(p.name, "Texture 256");
  EXPECT_EQ(p.settings, recipe.settings);
  EXPECT_FALSE(p.has_mesh());
  EXPECT_FALSE(p.has_animation());
  EXPECT_FALSE(p.built_in);
  // An id in the recipe wins over the one its name would give.
  recipe.id = "kept";
  EXPECT_EQ(Profile::from_recipe_file(recipe).id, "kept");
  EXPECT_EQ(Profile::from_recipe_file(RecipeFile{}).id, "profile");
}

TEST(ProfilesJson, ReadsProfilesAndTheirSections) {
  Result<std::vector<Profile>> r = read_profiles_json(R"(
    [
      {"id": "a", "name": "A", "settings": {"palette": {"size": 16}, "dither": {"method": "bayer"}},
       "mesh": {"ratio": 0.25}, "animation": 3},
      {"id": 7, "name": "no", "settings": {}},
      {"id": "b", "name": "", "settings": 5},
      {"id": "c", "name": "C", "settings": {"palette": {"size": "many"}, "alpha": {"mode": "binary"}}},
      {"id": "d", "name": "D"},
      {"id": "e", "name": "E", "settings": {"sdf": {"enabled": true}}},
      42
    ]  )");
  ASSERT_TRUE(r.ok()) << r.error();
  // Seven entries give four profiles: the numeric id, the entry without settings and the bare 42
  // are dropped, while an empty name and `settings: 5` are let through.
  ASSERT_EQ(r->size(), 4u);
  const Profile& a = (*r)[0];
  EXPECT_EQ(a.id, "a");
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.settings.palette.size, 16.0);
  EXPECT_TRUE(a.settings.palette.enabled);
  EXPECT_EQ(a.settings.dither.method, DitherMethod::Bayer);
  ASSERT_TRUE(a.has_mesh());
  EXPECT_EQ((*a.mesh)["ratio"], 0.25);
  // The file has `animation: 3`, which is not an object, so the section counts as absent.
  EXPECT_FALSE(a.has_animation());
  // Settings that are not an object give the defaults.
  EXPECT_EQ((*r)[1].id, "b");
  EXPECT_EQ((*r)[1].settings, Settings{});
  // A palette section that does not read keeps its defaults; the others are read.
  EXPECT_EQ((*r)[2].settings.palette, Settings{}.palette);
  EXPECT_EQ((*r)[2].settings.alpha.mode, AlphaMode::Binary);
  // The distance-field section is read too.
  EXPECT_TRUE((*r)[3].settings.sdf.enabled);
}

TEST(ProfilesJson, ListShapesAndMessages) {
  // A lone object is read as a list of one.
  Result<std::vector<Profile>> one = read_profiles_json(R"({"id": "x", "name": "X", "settings": {}})");
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0].id, "x");

  Result<std::vector<Profile>> empty = read_profiles_json(" [] \n");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  // A list with entries but no profile among them is an error, whereas "[]" above is a success
  // with nothing in it.
  EXPECT_EQ(read_profiles_json("[1, 2]").error(), "Not a Vantolin profile: it needs an id, a name and settings.");
  Result<std::vector<Profile>> broken = read_profiles_json("{\"id\": ");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().rfind("Not a Vantolin profile: ", 0), 0u) << broken.error();
  EXPECT_NE(broken.error().find("line 1 column"), std::string::npos) << broken.error();
  EXPECT_FALSE(read_profiles_json("[] x").ok());

  // This reader skips the bad entry, and unlike the other it gives nothing for a lone object.
  EXPECT_EQ(parse_profiles_json(R"([{"id": "x", "name": "X", "settings": {}}, 3])").size(), 1u);
  EXPECT_TRUE(parse_profiles_json(R"({"id": "x", "name": "X", "settings": {}})").empty());
  EXPECT_TRUE(parse_profiles_json("not json").empty());
}

}  // namespace
}  // namespace vantolin::core
