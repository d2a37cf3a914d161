// The image settings as a recipe value tree: all nine sections with every key.
#pragma once

#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/settings/settings.h"

namespace vantolin::core {

// "channels" first when it differs from its default and "sdf" after "output" when that
// section differs; the one left out at first is appended at the end, and "output" always
// ends with "webpSmallest". Read back, the tree gives the same settings.
RecipeValue settings_to_recipe_tree(const Settings& settings);

}  // namespace vantolin::core
