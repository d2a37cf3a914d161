// Completing the mesh settings tree.
#include "vantolin-core/common/recipe/mesh_tree.h"

namespace vantolin::core {

// Completes the written settings tree, asking find before each push_entry because that call
// appends without checking for a name already there.
RecipeValue mesh_recipe_complete_tree(const OptimizeSettings& settings) {
  RecipeValue tree = MeshRecipe::to_recipe_tree(settings);
  if (!tree.find("format")) {
    tree.push_entry("format", RecipeValue::unit_variant(serial_name(settings.format)));
  }
  if (!tree.find("hubo")) tree.push_entry("hubo", settings.hubo.to_recipe_tree());
  return tree;
}

}  // namespace vantolin::core
