// The recipe actions: finding the asset, saving its recipe or its folder's, applying its recipe.
#include "vantolin-ui/app/recipe_actions.h"

#include <algorithm>
#include <array>
#include <span>

#include "foundation/ascii.h"
#include "foundation/utf8.h"
#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/notation/unicode_text.h"
#include "vantolin-core/common/recipe/profile_id.h"
#include "vantolin-core/common/recipe/profile_notation.h"
#include "vantolin-core/common/recipe/recipe_layers.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/recipe/recipe_files.h"

namespace vantolin::ui {

namespace {

using Path = std::filesystem::path;

// Added to the models' clock when a recipe changes a model: at 12.0 seconds the job is scheduled
// for 12.25.
constexpr double kModelDelaySeconds = 0.25;

// An entry that was not opened from a file matches no asset.
bool has_path(const std::optional<std::string>& path, const Path& asset) {
  return path && core::same_path(*path, asset);
}
// A clip always comes from a file; an empty path is none.
bool has_path(const Path& path, const Path& asset) { return !path.empty() && core::same_path(path, asset); }

// The key under which a model's textures share their settings: id 7 gives "model:7".
std::string model_group_key(std::uint64_t id) { return "model:" + std::to_string(id); }

// The result refers either to the stored group or to the caller's `defaults`, so `defaults` must
// live as long as the reference is used. It is written only when the group is missing.
const core::Settings& group_settings_or_defaults(const App& app, const std::string& key, core::Settings& defaults) {
  auto group = app.images.groups.find(key);
  if (group != app.images.groups.end()) return group->second.settings;
  defaults = group_default_settings();
  return defaults;
}

// A snapshot, and whether its image settings are the asset's own rather than the fallback.
struct Snapshot {
  core::Profile profile;
  // Tells tree_to_write whether the settings section comes from the snapshot or from the recipe
  // file being replaced.
  bool own_image_settings = false;
};

// Looks the asset up separately among images, models and clips, since one file can be open as more
// than one of them. Where it is open several times as the same kind, the first entry speaks for
// it.
Snapshot take_snapshot(const App& app, const Path& asset, const core::Settings& fallback) {
  Snapshot snapshot;
  core::Profile& profile = snapshot.profile;
  profile.name = core::file_display_name(asset);
  profile.id = core::profile_id_from_name(profile.name);
  core::Settings defaults;
  const auto image = std::find_if(app.images.entries.begin(), app.images.entries.end(),
                                  [&](const ImageEntry& e) { return e.group == "images" && has_path(e.path, asset); });
  const auto model = std::find_if(app.models.models.begin(), app.models.models.end(),
                                  [&](const ModelEntry& m) { return has_path(m.path, asset); });
  // An image opened in its own right wins over a model's texture settings. A model counts only if
  // it has textures open, as without them there are no settings of its own to record.
  if (image != app.images.entries.end()) {
    profile.settings = group_settings_or_defaults(app, "images", defaults);
    snapshot.own_image_settings = true;
  } else if (model != app.models.models.end() && !texture_image_ids(*model).empty()) {
    profile.settings = group_settings_or_defaults(app, model_group_key(model->id), defaults);
    snapshot.own_image_settings = true;
  } else {
    // Callers pass the base's settings here, so in this section the snapshot does not differ from
    // the base it is compared with.
    profile.settings = fallback;
  }
  if (model != app.models.models.end()) {
    try {
      profile.mesh = model->recipe.to_json();
    } catch (...) {
      profile.mesh.reset();  // settings that cannot be written carry no mesh section
    }
  }
  const auto clip = std::find_if(app.animations.clips.begin(), app.animations.clips.end(),
                                 [&](const ClipEntry& c) { return has_path(c.path, asset); });
  if (clip != app.animations.clips.end()) {
    try {
      profile.animation = clip->settings.to_json();
    } catch (...) {
      // As with the mesh, a section that cannot be written is left out and the rest of the
      // snapshot still stands.
      profile.animation.reset();
    }
  }
  return snapshot;
}

// The recipe tree to write over `recipe_path`: the snapshot against the base, with the sections
// the open asset does not carry kept as the file being replaced wrote them.
core::RecipeValue tree_to_write(const Host& host, const Path& recipe_path, const Snapshot& snapshot,
                                const core::Profile& base) {
  core::RecipeValue tree = core::recipe_tree_from_profile(snapshot.profile, &base);
  // With no earlier file, or one that cannot be read, there is nothing to keep and the fresh tree
  // is written whole.
  if (!host.exists(recipe_path)) return tree;
  core::Result<Bytes> bytes = host.read_file(recipe_path);
  if (!bytes) return tree;
  core::Result<core::RecipeValue> old = core::read_recipe_text(
      core::lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
  if (!old) return tree;  // nothing of a file that does not read can be kept
  // Lines up with `order` from its third entry on: index 2 is the mesh, 3 the animation and 4 the
  // settings, hence the `i - 2` below. Reordering one list means reordering the other.
  const bool carried[] = {snapshot.profile.has_mesh(), snapshot.profile.has_animation(), snapshot.own_image_settings};
  const std::array<std::string_view, 5> order = {"name", "id", "mesh", "animation", "settings"};
  core::RecipeValue out = core::RecipeValue::structure();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const core::RecipeValue* value = tree.find(order[i]);
    // For a file open only as a clip, the animation comes from the snapshot while mesh and
    // settings come from the old recipe. A section missing from its chosen source is left out, so
    // a carried section that is absent from the new tree does not bring back the old value.
    if (i >= 2 && !carried[i - 2]) value = old->find(order[i]);
    if (value) out.push_entry(std::string(order[i]), *value);
  }
  return out;
}

core::Result<void> write_recipe(Host& host, const Path& path, const core::RecipeValue& tree) {
  // `text` must outlive the write, because the span passed to the host only points into it.
  const std::string text = core::write_recipe_notation(tree) + "\n";
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  if (core::Result<void> written = host.write_file(path, std::span<const std::uint8_t>(data, text.size())); !written) {
    return core::fail("Could not write " + path.string() + ": " + written.error());
  }
  return core::ok();
}

}  // namespace

// The order of the result matters: models, then clips, then images. A lookup by name takes the
// first match in it.
std::vector<Path> open_recipe_assets(const App& app) {
  std::vector<Path> paths;
  auto add = [&](const std::optional<std::string>& path) {
    if (!path) return;
    for (const Path& p : paths)
      if (core::same_path(p, *path)) return;
    paths.emplace_back(*path);
  };
  for (const ModelEntry& model : app.models.models) add(model.path);
  for (const ClipEntry& clip : app.animations.clips) add(recipe_path_text(clip.path));
  // Textures of models and scenes sit in other groups and are left out, since their settings
  // belong to that file's recipe.
  for (const ImageEntry& image : app.images.entries)
    if (image.group == "images") add(image.path);
  return paths;
}

core::Result<Path> resolve_recipe_target(const App& app, std::optional<std::string_view> text) {
  // Absent text and text of white space alone both mean the current workspace's selection.
  const std::string_view wanted = text ? core::trim_utf8(*text, core::is_white_space) : std::string_view();
  if (!wanted.empty()) {
    const std::vector<Path> assets = open_recipe_assets(app);
    // All paths are tried before any name, so an exact path still picks out one of two files that
    // share a name.
    for (const Path& path : assets)
      if (core::same_path(path, Path(std::string(wanted)))) return path;
    // Both sides are lowered, so "Rock.PNG" finds "rock.png". When two open files have that name
    // in different folders, the earlier one in the list is taken.
    const std::string lower = core::ascii_lower(wanted);
    for (const Path& path : assets)
      if (core::ascii_lower(core::file_display_name(path)) == lower) return path;
    return core::fail("No open file \"" + std::string(wanted) +
                      "\" that a recipe can sit beside (a model, clip or image opened from a file).");
  }

  const WorkspaceSeam* shown = find_workspace(app.workspaces, app.workspace);
  // The workspace decides which asset is meant; one without this hook gets the general message
  // below.
  if (shown && shown->recipe_asset) return shown->recipe_asset(app);
  return core::fail(
      "Recipes are for the models, clips and images opened in Models, Animations and Images (and SDF's).");
}

core::Result<Path> image_recipe_asset(const ImageEntry& image) {
  if (image.group != "images") {
    return core::fail(image.name + " is a texture of a model or scene: its settings are in that file's recipe.");
  }
  if (!image.path) {
    return core::fail("The image " + image.name + " was not opened from a file, so no recipe can be kept beside it.");
  }
  return Path(*image.path);
}

core::Result<Path> save_asset_recipe(App& app, Host& host, const Path& asset) {
  // The suffix follows the full file name, extension included, so "rock.png" and "rock.glb" in one
  // folder keep separate recipes.
  const Path recipe_path(asset.string() + std::string(core::kOwnRecipeSuffix));
  // The base has to read before anything is written, as the new recipe is worked out against it. A
  // failure here leaves the existing recipe file alone.
  core::Result<core::Profile> base = read_inherited_recipe(host, asset);
  if (!base) return core::fail(base.error());
  const Snapshot snapshot = take_snapshot(app, asset, base->settings);
  if (auto written = write_recipe(host, recipe_path, tree_to_write(host, recipe_path, snapshot, *base)); !written) {
    return core::fail(written.error());
  }
  app.log.push(core::LogLevel::Info,
               core::file_display_name(asset) + ": its recipe is " + core::file_display_name(recipe_path) + ".");
  return recipe_path;
}

core::Result<Path> save_folder_recipe(App& app, Host& host, const Path& asset) {
  const Path folder = core::path_parent(asset).value_or(Path());
  const Path recipe_path = core::folder_recipe_path(folder);
  const std::optional<Path> outer = core::path_parent(folder);
  const std::optional<Path> root = host.recipe_root(asset);
  // A placeholder to give the result a value; each of the three branches below assigns it.
  core::Result<core::Profile> base = core::fail("");
  // The folder's own recipe is the file about to be replaced, so the base is looked up one folder
  // higher: for "a/b/rock.png" the lookup starts in "a". At the recipe root, or with no parent
  // folder, it does not climb.
  if (outer && !(root && core::same_path(*root, folder))) {
    base = read_inherited_recipe(host, core::folder_recipe_path(*outer));
  } else if (std::optional<std::string> text = host.stored_recipe(asset)) {
    // A recipe stored with the host is then the only layer below the folder's. The span covers
    // that single string, which lives until the end of the branch.
    base = core::merge_recipe_texts(std::span<const std::string>(&*text, 1));
  } else {
    base = core::merge_recipe_texts({});
  }
  if (!base) return core::fail(base.error());
  Snapshot snapshot = take_snapshot(app, asset, base->settings);
  // The snapshot is named after the asset, but this recipe speaks for the whole folder, so the
  // name is cleared and the id made from the empty name.
  snapshot.profile.name.clear();
  snapshot.profile.id = core::profile_id_from_name("");
  if (auto written = write_recipe(host, recipe_path, tree_to_write(host, recipe_path, snapshot, *base)); !written) {
    return core::fail(written.error());
  }
  app.log.push(core::LogLevel::Info, recipe_path.string() + ": written from " + core::file_display_name(asset) +
                                         "; every file in the folder, and below it, starts from it.");
  return recipe_path;
}

core::Result<std::string> apply_asset_recipe(App& app, Host& host, const Path& asset) {
  const std::string name = core::file_display_name(asset);
  core::Result<std::optional<core::AssetRecipe>> read = read_asset_recipe(host, asset);
  // Two separate outcomes: a failed read passes its own error on, while a successful read with no
  // recipe gives the message below.
  if (!read) return core::fail(read.error());
  if (!*read) {
    // open_recipe_file recognises this case by the words "No recipe beside" at the start, so
    // changing them here means changing them there too.
    return core::fail("No recipe beside " + name + " (" + name +
                      ".recipe.ron), nor a folder.recipe.ron in its folders.");
  }
  const core::AssetRecipe& recipe = **read;
  const core::Settings& image_settings = recipe.effective.settings;
  std::vector<std::string> went_to;

  // A recipe without a readable mesh section stands for default settings, so applying it resets
  // the model rather than leaving it alone.
  const core::OptimizeSettings mesh =
      core::OptimizeSettings::from_json(recipe.effective.mesh).value_or(core::OptimizeSettings{});
  // Textures follow the recipe's image settings only when it has a mesh section; otherwise they go
  // to the group defaults.
  const core::Settings texture_settings = recipe.effective.has_mesh() ? image_settings : group_default_settings();
  for (ModelEntry& model : app.models.models) {
    if (!has_path(model.path, asset)) continue;
    // An equal recipe is not assigned again, which avoids scheduling a job that would change
    // nothing. The model is still reported, as the recipe does apply to it.
    if (!(model.recipe == mesh)) {
      model.recipe = mesh;
      model.job.schedule(app.models.now + kModelDelaySeconds);
    }
    went_to.emplace_back("mesh");
    if (!texture_image_ids(model).empty()) {
      const std::string key = model_group_key(model.id);
      auto group = app.images.groups.find(key);
      if (group != app.images.groups.end() && !(group->second.settings == texture_settings)) {
        set_group_settings(app.images, key, texture_settings);
      }
      went_to.emplace_back("textures");
    }
  }

  const core::AnimationOptimizeSettings animation =
      core::AnimationOptimizeSettings::from_json(recipe.effective.animation)
          .value_or(core::AnimationOptimizeSettings{});
  for (ClipEntry& clip : app.animations.clips) {
    if (!has_path(clip.path, asset)) continue;
    // Set through the animations' own function, and only on a difference, so a clip that already
    // matches is left undisturbed.
    if (!(clip.settings == animation)) set_clip_settings(app.animations, clip.id, animation);
    went_to.emplace_back("animation");
  }

  // One match is enough, because the images of this group share one set of settings: the recipe of
  // a single image changes them all.
  const bool image_open = std::any_of(app.images.entries.begin(), app.images.entries.end(), [&](const ImageEntry& e) {
    return e.group == "images" && has_path(e.path, asset);
  });
  if (image_open) {
    auto group = app.images.groups.find("images");
    if (group != app.images.groups.end() && !(group->second.settings == image_settings)) {
      set_group_settings(app.images, "images", image_settings);
    }
    // Counted so that the report can say so: with three images open it reads "image settings,
    // which the 3 open images share", with one just "image settings".
    const auto sharing = std::count_if(app.images.entries.begin(), app.images.entries.end(),
                                       [](const ImageEntry& e) { return e.group == "images"; });
    went_to.push_back(sharing > 1 ? "image settings, which the " + std::to_string(sharing) + " open images share"
                                  : "image settings");
  }

  // Removes neighbouring repeats: two entries of one file that give "mesh", "mesh", "animation"
  // are reported as "mesh", "animation".
  went_to.erase(std::unique(went_to.begin(), went_to.end()), went_to.end());
  std::string report = name + ": in its recipe, " + core::describe_recipe_layers(recipe);
  // The first item follows a dash and later ones a comma. When nothing was open from the file the
  // list is empty and the sentence ends after the layers.
  for (std::size_t i = 0; i < went_to.size(); ++i) report += (i == 0 ? " — " : ", ") + went_to[i];
  report += ".";
  if (recipe.warning) report += " (" + *recipe.warning + ".)";
  app.log.push(core::LogLevel::Info, report);
  return report;
}

void open_recipe_file(App& app, Host& host, const Path& path) {
  const std::vector<Path> assets = open_recipe_assets(app);
  // Runs after the entry has been added to its list, since a path not found among the open assets
  // is passed over without a message.
  if (std::none_of(assets.begin(), assets.end(), [&](const Path& p) { return core::same_path(p, path); })) return;
  core::Result<std::string> applied = apply_asset_recipe(app, host, path);
  // Success has already been logged by apply_asset_recipe, and having no recipe is the ordinary
  // case. Other failures become a warning, and the file stays open with the settings it has.
  if (applied || applied.error().starts_with("No recipe beside")) return;
  app.log.push(core::LogLevel::Warning,
               core::file_display_name(path) + ": its recipe was not loaded — " + applied.error());
}

}  // namespace vantolin::ui
