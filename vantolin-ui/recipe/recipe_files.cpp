// Recipe files beside assets: found upward through the host, read, and laid over one another.
#include "vantolin-ui/recipe/recipe_files.h"

#include <algorithm>
#include <string_view>

#include "foundation/utf8.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {

namespace {

// The file's text with every ill-formed UTF-8 sequence as U+FFFD.
core::Result<std::string> read_text(const Host& host, const std::filesystem::path& path) {
  core::Result<Bytes> bytes = host.read_file(path);
  if (!bytes) return core::fail(bytes.error());
  // The view points into the bytes read above, which must outlive the conversion.
  return core::lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// The text of a recipe file that reads as a recipe; failures name the file as `shown`.
core::Result<std::string> read_recipe_file(const Host& host, const std::filesystem::path& path,
                                           const std::string& shown) {
  core::Result<std::string> text = read_text(host, path);
  if (!text) return core::fail(shown + ": " + text.error());
  // The parsed value is dropped and the text returned, because the layers are merged from texts
  // later. Parsing here lets the error name the file, which the merge, given texts alone, could
  // not do.
  if (core::Result<core::RecipeValue> layer = core::read_recipe_text(*text); !layer) {
    return core::fail(shown + ": " + layer.error());
  }
  return std::move(*text);
}

}  // namespace

// Climbs from the asset's folder, collecting recipe paths innermost first, then reverses them. For
// a/b/c.png with the root at a, it looks in a/b, then a, and returns them as a, a/b. Without a
// root it climbs until there is no parent.
core::Result<RecipeChain> read_recipe_chain(const Host& host, const std::filesystem::path& asset) {
  const std::optional<std::filesystem::path> stop = host.recipe_root(asset);
  RecipeChain chain;
  for (std::optional<std::filesystem::path> folder = core::path_parent(asset); folder;
       folder = core::path_parent(*folder)) {
    std::filesystem::path recipe = core::folder_recipe_path(*folder);
    if (host.exists(recipe)) chain.folder_paths.push_back(std::move(recipe));
    // Tested after the lookup, so the root folder's own recipe still counts.
    if (stop && core::same_path(*stop, *folder)) break;
  }
  std::reverse(chain.folder_paths.begin(), chain.folder_paths.end());
  // The stored text goes in before the folder texts and has no path, so texts can be one longer
  // than folder_paths and their indexes need not match. It is not checked here; a text that does
  // not read shows up at the merge.
  if (std::optional<std::string> base = host.stored_recipe(asset)) chain.texts.push_back(std::move(*base));
  for (const std::filesystem::path& path : chain.folder_paths) {
    core::Result<std::string> text = read_recipe_file(host, path, path.string());
    if (!text) return core::fail(text.error());
    chain.texts.push_back(std::move(*text));
  }
  return chain;
}

core::Result<core::Profile> read_inherited_recipe(const Host& host, const std::filesystem::path& path) {
  core::Result<RecipeChain> chain = read_recipe_chain(host, path);
  if (!chain) return core::fail(chain.error());
  return core::merge_recipe_texts(chain->texts);
}

core::Result<std::optional<core::AssetRecipe>> read_asset_recipe(const Host& host, const std::filesystem::path& asset) {
  core::Result<RecipeChain> chain = read_recipe_chain(host, asset);
  if (!chain) return core::fail(chain.error());
  // Merged before the asset's own text joins the chain, so this profile holds only what is
  // inherited. A failure here ends the read even when the asset has a recipe of its own.
  core::Result<core::Profile> folders = core::merge_recipe_texts(chain->texts);
  if (!folders) return core::fail(folders.error());

  // The suffix follows the whole file name, extension included, so hero.png and hero.tga have
  // separate recipes.
  const std::filesystem::path own(asset.string() + std::string(core::kOwnRecipeSuffix));
  const std::filesystem::path older(asset.string() + std::string(core::kOlderOwnRecipeSuffix));
  core::AssetRecipe recipe;
  if (host.exists(own)) {
    recipe.own_path = own;
    if (host.exists(older)) {
      recipe.warning = "\"" + core::file_display_name(older) + "\" is beside it too and was not read";
    }
  } else if (host.exists(older)) {
    recipe.own_path = older;
  }

  if (!recipe.own_path) {
    // Tests the paths, not the texts: a stored base text alone does not give the asset a recipe.
    if (chain->folder_paths.empty()) return std::optional<core::AssetRecipe>();
    // Copied, because the same profile is moved into recipe.folders below.
    recipe.effective = *folders;
  } else {
    core::Result<std::string> text =
        read_recipe_file(host, *recipe.own_path, core::file_display_name(*recipe.own_path));
    if (!text) return core::fail(text.error());
    chain->texts.push_back(std::move(*text));
    // Merges all the texts again, now with the asset's own as the last layer.
    core::Result<core::Profile> effective = core::merge_recipe_texts(chain->texts);
    if (!effective) return core::fail(effective.error());
    recipe.effective = std::move(*effective);
  }
  recipe.folders = std::move(*folders);
  recipe.folder_paths = std::move(chain->folder_paths);
  return std::optional<core::AssetRecipe>(std::move(recipe));
}

// `depth` is the level of `folder` itself, 1 for the outermost call. Folders are entered while it
// is below 6, so a/b/c/d/e/file is listed but a folder inside e is skipped without an error. On
// failure `out` keeps the files appended so far.
core::Result<void> list_folder_recursive(const Host& host, const std::filesystem::path& folder,
                                         const std::string& prefix, int depth, std::vector<std::string>& out) {
  core::Result<std::vector<FolderEntry>> entries = host.read_dir(folder);
  if (!entries) return core::fail(entries.error());
  for (const FolderEntry& entry : *entries) {
    // A listing never names these; a host that did would send the walk out of the folder.
    if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
    // Joined with "/" on every platform, while the path handed to the host is built separately
    // with the path operator.
    const std::string relative = prefix.empty() ? entry.name : prefix + "/" + entry.name;
    if (!entry.is_dir) {
      out.push_back(relative);
    } else if (depth < 6) {
      if (core::Result<void> inner = list_folder_recursive(host, folder / entry.name, relative, depth + 1, out);
          !inner) {
        return inner;
      }
    }
  }
  return core::ok();
}

}  // namespace vantolin::ui
