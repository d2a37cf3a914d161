// The recipe text of a profile: a tree that holds only what differs from the defaults or a
// base, and its text.
#pragma once

#include <span>
#include <string>

#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::core {

// The entries of `value` that differ from the same entry of `base`; differing structs are
// pruned in turn. Both are struct values.
RecipeValue prune(const RecipeValue& value, const RecipeValue& base);

// name (unless empty), id (unless it follows from the name), mesh and animation (when the
// profile has them) and settings (when anything differs), each pruned against the base or
// the defaults.
RecipeValue recipe_tree_from_profile(const Profile& profile, const Profile* base = nullptr);

// One profile's recipe text, with a final new line.
std::string profile_to_notation(const Profile& profile);
// The profiles file: a list of the user profiles (built-ins left out), with a final new line.
std::string profiles_to_notation(std::span<const Profile> profiles);
// An asset's recipe over what its folders give it.
std::string recipe_notation_for_asset(const Profile& profile, const Profile* base);

}  // namespace vantolin::core
