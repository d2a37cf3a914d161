// Building the recipe tree of the image settings.
#include "vantolin-core/common/recipe/settings_tree.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Takes the tree that the record codec gives and adds the entries it left out, so both sections
// are present whatever the settings hold. Each key is looked up before it is appended, so these
// additions never double an entry.
RecipeValue settings_to_recipe_tree(const Settings& settings) {
  RecipeValue tree = settings_codec::record_to_recipe_tree(settings);
  if (!tree.find("channels")) tree.push_entry("channels", settings.channels.to_recipe_tree());
  if (!tree.find("sdf")) tree.push_entry("sdf", sdf_settings_to_recipe_tree(settings.sdf));
  for (RecipeEntry& e : tree.entries()) {
    if (e.name == "output" && !e.value.find("webpSmallest")) {
      e.value.push_entry("webpSmallest", RecipeValue::boolean(false));
    }
  }
  return tree;
}

}  // namespace vantolin::core
