// Recipe files beside assets, found through the host (archives too): the folder recipes above
// an asset, its own recipe, and the files below a folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/recipe/profile.h"
#include "vantolin-core/common/recipe/recipe_layers.h"

namespace vantolin::ui {

class Host;

// The folder recipes that apply to an asset, outermost first, with the host's base text first.
struct RecipeChain {
  std::vector<std::string> texts;
  std::vector<std::filesystem::path> folder_paths;
};

// Every folder recipe up from the asset's folder (to the host's recipe root), each read and
// checked; the first that does not read is the failure, "{path}: {reason}".
core::Result<RecipeChain> read_recipe_chain(const Host& host, const std::filesystem::path& asset);

// What the folders above `path` give it.
core::Result<core::Profile> read_inherited_recipe(const Host& host, const std::filesystem::path& path);

// The asset's recipe: its folder recipes and "{asset}.recipe.ron" (else "{asset}.vantolin.json");
// none when it has neither an own nor a folder recipe.
core::Result<std::optional<core::AssetRecipe>> read_asset_recipe(const Host& host, const std::filesystem::path& asset);

// Appends the relative paths of the files below `folder`, each folder's files where it stands in
// its parent's listing, down to depth 6; the first listing failure is returned.
core::Result<void> list_folder_recursive(const Host& host, const std::filesystem::path& folder,
                                         const std::string& prefix, int depth, std::vector<std::string>& out);

}  // namespace vantolin::ui
