// The recipe actions on the open files: which asset a recipe is about, saving its recipe beside
// it or as its folder's, and putting its recipe into everything open from that file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/recipe/profile.h"
#include "vantolin-core/common/settings/settings.h"

namespace vantolin::ui {

struct App;
class Host;

// The paths of the open models, clips and "images"-group images opened from files, each once.
std::vector<std::filesystem::path> open_recipe_assets(const App& app);

// The asset a recipe action is about: an open file by path or (any ASCII case) by name, else
// what the current workspace has selected.
core::Result<std::filesystem::path> resolve_recipe_target(const App& app, std::optional<std::string_view> text);

// Writes "{asset}.recipe.ron" with what differs from the folders above it; the written path.
core::Result<std::filesystem::path> save_asset_recipe(App& app, Host& host, const std::filesystem::path& asset);

// Writes the "folder.recipe.ron" of the asset's folder over the folders above it; the written path.
core::Result<std::filesystem::path> save_folder_recipe(App& app, Host& host, const std::filesystem::path& asset);

// Puts the asset's recipe into every model, clip and image open from it; the report, also logged.
core::Result<std::string> apply_asset_recipe(App& app, Host& host, const std::filesystem::path& asset);

// After a file opened: applies its recipe when it has one; a file without one stays silent.
void open_recipe_file(App& app, Host& host, const std::filesystem::path& path);

}  // namespace vantolin::ui
