// The Profiles and Recipe menus at the right end of the top bar: a menu records what the user
// chose while it is drawn, and the choice is carried out right after it, in the same frame.
#pragma once

#include <filesystem>
#include <string>

#include "vantolin-ui/top_bar/profile_menu.h"

namespace vantolin::ui {

struct App;
class Host;

// Draws "Recipe" (Images, SDF, Models and Animations only) and then "Profiles", and carries out
// what was chosen in them.
void profile_and_recipe_menus(App& app, Host& host);
// The width the two menu buttons take in the current workspace.
float profile_and_recipe_menus_width(const App& app);

// Applies, saves, renames and deletes as asked, in that order; failures of the last three are
// logged as warnings.
void carry_out_profile_requests(App& app, Host& host, const ProfileMenuRequests& requests);

// What the Recipe menu chose.
struct RecipeMenuRequests {
  bool save_beside = false;
  bool save_folder = false;
  bool load = false;
};
// Saves beside, saves as the folder's recipe, loads, in that order; failures are logged as errors.
void carry_out_recipe_requests(App& app, Host& host, const std::filesystem::path& asset,
                               const RecipeMenuRequests& requests);

// Whether "Load recipe" has something to load: a folder recipe up to the host's recipe root,
// else "{asset}.recipe.ron", else "{asset}.vantolin.json".
bool asset_has_recipe(const Host& host, const std::filesystem::path& asset);

}  // namespace vantolin::ui
