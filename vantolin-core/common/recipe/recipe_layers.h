// Recipe layers: one recipe text cut down to the keys it writes, layers laid over one another
// from the outermost folder in, and the names by which messages call them.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::core {

inline constexpr std::string_view kFolderRecipeName = "folder.recipe.ron";
inline constexpr std::string_view kOwnRecipeSuffix = ".recipe.ron";
inline constexpr std::string_view kOlderOwnRecipeSuffix = ".vantolin.json";

// The recipe an asset gets from the files beside it and in the folders above it.
struct AssetRecipe {
  Profile effective;                                // every layer, the asset's own file last
  Profile folders;                                  // the folder layers (and the host's base text) alone
  std::vector<std::filesystem::path> folder_paths;  // outermost first
  std::optional<std::filesystem::path> own_path;
  std::optional<std::string> warning;  // both own files are there; the older one was not read
};

// "folder.recipe.ron" in the folder: the folder's text without its trailing separators, "/",
// the name; the empty folder gives the name alone.
std::filesystem::path folder_recipe_path(const std::filesystem::path& folder);

// The last component; a path without one (a root, the empty path) whole.
std::string file_display_name(const std::filesystem::path& path);

// The path without its last component; none for a root or the empty path. A relative path of
// one component has the empty path as its parent.
std::optional<std::filesystem::path> path_parent(const std::filesystem::path& path);

// Equal sequences of components: repeated and trailing separators do not count.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The tree cut down to the keys that the generic reading of the same text holds; a struct
// written inside "Some(…)" keeps its written keys too.
RecipeValue keep_written_keys(const RecipeValue& tree, const RecipeValue& generic);

// The overlay laid over the base: structs merged entry by entry, anything else replaced whole.
RecipeValue merge_recipe_trees(const RecipeValue& base, const RecipeValue& overlay);

// One recipe text as a layer tree holding only the keys it sets; a JSON recipe sets them all.
Result<RecipeValue> read_recipe_text(std::string_view text);

// The layers, outermost first, merged and read back as one profile; no texts give the
// default recipe.
Result<Profile> merge_recipe_texts(std::span<const std::string> texts);

// The layers' names joined by " over ": "folder.recipe.ron (C:/art/)" for each folder, then the
// asset's own file.
std::string describe_recipe_layers(const AssetRecipe& recipe);

}  // namespace vantolin::core
