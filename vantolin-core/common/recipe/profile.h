// Profile and RecipeFile: a named set of settings as the application keeps it, and as a
// recipe file or an entry of the profiles file holds it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/animation_settings.h"
#include "vantolin-core/common/settings/optimize_settings.h"
#include "vantolin-core/common/settings/settings.h"

namespace vantolin::core {

struct Profile;

// One recipe as read from the notation; every key may be left out of the text.
struct RecipeFile {
  std::optional<std::string> id;  // absent in most recipe files
  std::string name;
  std::optional<OptimizeSettings> mesh;  // the struct "MeshRecipe" of the notation
  std::optional<AnimationOptimizeSettings> animation;
  Settings settings;

  // One recipe text (a recipe file, or merged recipe layers) as a profile. A text whose first
  // character after white space is "[" or "{" is the older JSON form.
  static Result<Profile> from_notation(std::string_view text);
  // The notation form of the profiles file: a list of recipes, in text order.
  static Result<std::vector<RecipeFile>> list_from_notation(std::string_view text);
};

struct Profile {
  std::string id;
  std::string name;
  Settings settings;
  // The JSON forms of the mesh and animation settings; only an object counts as present.
  std::optional<nlohmann::json> mesh;
  std::optional<nlohmann::json> animation;
  bool built_in = false;

  bool has_mesh() const { return mesh && mesh->is_object(); }
  bool has_animation() const { return animation && animation->is_object(); }

  // The record's id, else the id made from its name over no profiles.
  static Profile from_recipe_file(const RecipeFile& recipe);
  // One element of a JSON profiles list: an object with a string "id", a string "name" and
  // "settings"; none otherwise.
  static std::optional<Profile> from_json(const nlohmann::json& element);
};

}  // namespace vantolin::core
