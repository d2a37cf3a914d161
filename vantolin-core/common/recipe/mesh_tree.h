// The complete recipe tree of the mesh settings, every key present, for key-by-key comparison.
#pragma once

#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/settings/optimize_settings.h"

namespace vantolin::core {

// The written tree with "format" and then "hubo" appended when it left them out.
RecipeValue mesh_recipe_complete_tree(const OptimizeSettings& settings);

}  // namespace vantolin::core
