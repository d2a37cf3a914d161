// Profiles from recipe records and from JSON profile objects.
#include "vantolin-core/common/recipe/profile.h"

#include "vantolin-core/common/recipe/profile_id.h"
#include "vantolin-core/common/recipe/profiles_json.h"

namespace vantolin::core {

// Makes profiles from two sources: a recipe record already read, which always succeeds, and a JSON
// element, which is checked step by step and may yield none. A missing id is derived from the
// name, so "Soft Edges (v2)" becomes "soft-edges-v2", with no check against other profiles.
Profile Profile::from_recipe_file(const RecipeFile& recipe) {
  Profile p;
  p.id = recipe.id ? *recipe.id : profile_id_from_name(recipe.name);
  p.name = recipe.name;
  p.settings = recipe.settings;
  if (recipe.mesh) p.mesh = recipe.mesh->to_json();
  if (recipe.animation) p.animation = recipe.animation->to_json();
  return p;
}

std::optional<Profile> Profile::from_json(const nlohmann::json& element) {
  if (!element.is_object()) return std::nullopt;
  auto id = element.find("id");
  auto name = element.find("name");
  // The end test must come first, since an end iterator may not be dereferenced.
  if (id == element.end() || !id->is_string()) return std::nullopt;
  if (name == element.end() || !name->is_string()) return std::nullopt;
  auto settings_value = element.find("settings");
  if (settings_value == element.end()) return std::nullopt;
  std::optional<Settings> settings = settings_from_profile_json(*settings_value);
  if (!settings) return std::nullopt;
  Profile p;
  p.id = id->get<std::string>();
  p.name = name->get<std::string>();
  p.settings = std::move(*settings);
  // A mesh or animation that is not an object is dropped without rejecting the profile.
  if (auto mesh = element.find("mesh"); mesh != element.end() && mesh->is_object()) p.mesh = *mesh;
  if (auto anim = element.find("animation"); anim != element.end() && anim->is_object()) {
    p.animation = *anim;
  }
  return p;
}

}  // namespace vantolin::core
