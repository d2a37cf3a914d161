// The recipe actions on the open files: which asset a recipe is about, saving its recipe beside
// it or as its folder's, and putting its recipe into everything open from that file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/recipe/profile.h"
#include "vantolin-core/common/settings/settings.h"

namespace vantolin::ui {

struct App;
class Host;
struct ImageEntry;

// An entry's file as text; none when it was not opened from one.
inline std::optional<std::string> recipe_path_text(const std::optional<std::string>& path) { return path; }
inline std::optional<std::string> recipe_path_text(const std::filesystem::path& path) {
  return path.empty() ? std::nullopt : std::optional<std::string>(path.string());
}

// The paths of the open models, clips and "images"-group images opened from files, each once.
std::vector<std::filesystem::path> open_recipe_assets(const App& app);

// The asset a recipe action is about: an open file by path or (any ASCII case) by name, else
// what the current workspace has selected.
core::Result<std::filesystem::path> resolve_recipe_target(const App& app, std::optional<std::string_view> text);

// The asset of an image's recipe: the file an "images"-group image was opened from.
core::Result<std::filesystem::path> image_recipe_asset(const ImageEntry& image);

// The file the selected entry (a model or a clip, named `kind`) was opened from; `none` when
// nothing is selected.
template <class Entry>
core::Result<std::filesystem::path> selected_recipe_asset(const std::vector<Entry>& entries,
                                                          std::optional<std::uint64_t> selected, std::string_view kind,
                                                          std::string_view none) {
  for (const Entry& entry : entries) {
    if (!selected || entry.id != *selected) continue;
    const std::optional<std::string> path = recipe_path_text(entry.path);
    if (!path) {
      return core::fail("The " + std::string(kind) + " " + entry.name +
                        " was not opened from a file, so no recipe can be kept beside it.");
    }
    return std::filesystem::path(*path);
  }
  return core::fail(std::string(none));
}

// Writes "{asset}.recipe.ron" with what differs from the folders above it; the written path.
core::Result<std::filesystem::path> save_asset_recipe(App& app, Host& host, const std::filesystem::path& asset);

// Writes the "folder.recipe.ron" of the asset's folder over the folders above it; the written path.
core::Result<std::filesystem::path> save_folder_recipe(App& app, Host& host, const std::filesystem::path& asset);

// Puts the asset's recipe into every model, clip and image open from it; the report, also logged.
core::Result<std::string> apply_asset_recipe(App& app, Host& host, const std::filesystem::path& asset);

// After a file opened: applies its recipe when it has one; a file without one stays silent.
void open_recipe_file(App& app, Host& host, const std::filesystem::path& path);

}  // namespace vantolin::ui
