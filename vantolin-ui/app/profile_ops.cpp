// Profile operations on the application's profile list, each followed by a rewrite of the
// profiles file.
#include "vantolin-ui/app/profile_ops.h"

#include <algorithm>
#include <utility>

#include "foundation/ascii.h"
#include "vantolin-core/common/recipe/profile_id.h"
#include "vantolin-core/common/recipe/profiles_file.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {
namespace {

// A change the file did not take is undone, so the list never shows a profile that the next start
// would not have; the failure goes to the caller.
core::Result<void> write_profiles_file(App& app, Host& host, std::vector<core::Profile> before) {
  // Each caller copies the list into `before` ahead of its change. A failed write replaces the
  // whole vector, so pointers and iterators into the list are dead afterwards; callers copy the id
  // or name they still need first.
  core::Result<void> written = core::save_profiles(app.profiles, profiles_storage(host));
  if (!written) app.profiles.profiles = std::move(before);
  return written;
}

// The pointer refers into the vector itself, so it holds only until the list grows, shrinks or is
// replaced. The first entry with the id wins, and an unknown id gives null.
core::Profile* find_profile(App& app, std::string_view id) {
  for (core::Profile& profile : app.profiles.profiles)
    if (profile.id == id) return &profile;
  return nullptr;
}

std::string no_profile(std::string_view id) { return "No profile \"" + std::string(id) + "\"."; }

// Null when nothing is selected, and callers then fall back to the "images" group.
const ImageEntry* selected_image(const App& app) {
  return app.images.selection ? find_image(app.images, *app.images.selection) : nullptr;
}

// A selected id that no open model has any more gives null, just like no selection, so callers
// handle both in one check.
const ModelEntry* find_model(const App& app, std::optional<std::uint64_t> id) {
  if (!id) return nullptr;
  for (const ModelEntry& model : app.models.models)
    if (model.id == *id) return &model;
  return nullptr;
}

const ClipEntry* find_clip(const App& app, std::optional<std::uint64_t> id) {
  if (!id) return nullptr;
  for (const ClipEntry& clip : app.animations.clips)
    if (clip.id == *id) return &clip;
  return nullptr;
}

}  // namespace

// Both callbacks hold the host by reference, so the storage must not outlive it. Here it is built
// afresh for each load or save.
core::ProfilesStorage profiles_storage(Host& host) {
  core::ProfilesStorage storage;
  storage.read = [&host] { return host.read_profiles(); };
  storage.write = [&host](std::string_view text) { return host.write_profiles(text); };
  return storage;
}

void load_profiles(App& app, Host& host) { core::load_profiles(app.profiles, profiles_storage(host), app.log); }

std::string profile_target_group(const App& app) {
  // The workspace gets the first say. Its hook may be unset or may answer nothing, and in both
  // cases the choice falls through to the selected image's group.
  if (const WorkspaceSeam* shown = find_workspace(app.workspaces, app.workspace); shown && shown->settings_group)
    if (std::optional<std::string> group = shown->settings_group(app)) return std::move(*group);
  if (const ImageEntry* image = selected_image(app)) return image->group;
  return "images";
}

core::Result<std::uint64_t> apply_profile(App& app, std::string_view id) {
  const core::Profile* found = find_profile(app, id);
  if (!found) return core::fail(no_profile(id));
  // Works on a copy, so the steps below do not depend on a pointer into the profile list while
  // they change the rest of the application.
  const core::Profile profile = *found;
  // A profile without a mesh section leaves the open models as they are. One whose section does
  // not read puts them on default settings instead.
  if (profile.has_mesh()) {
    const core::OptimizeSettings mesh =
        core::OptimizeSettings::from_json(profile.mesh).value_or(core::OptimizeSettings{});
    apply_recipe_to_all(app.models, mesh);
  }
  if (profile.has_animation()) {
    const core::AnimationOptimizeSettings animation =
        core::AnimationOptimizeSettings::from_json(profile.animation).value_or(core::AnimationOptimizeSettings{});
    apply_settings_to_all_clips(app.animations, animation);
  }
  // The image settings go to a single group, the one the workspace or selection points at, while
  // mesh and animation went to all models and clips. Only this step feeds the returned count.
  return set_group_settings(app.images, profile_target_group(app), profile.settings);
}

core::Result<std::string> save_profile(App& app, Host& host, std::string_view name) {
  // Trimming comes before the empty check and the name comparison, so "  Night " saves over an
  // existing "Night" and a name of blanks is refused.
  const std::string trimmed(core::trim_ascii(name));
  if (trimmed.empty()) return core::fail(std::string("A profile needs a name."));

  const std::string target = profile_target_group(app);
  const ImageEntry* image = selected_image(app);
  const std::string selected_key = image ? image->group : "images";
  core::Settings settings;
  // The selected image's settings serve only when its group is the target. If the workspace aims
  // at "model:7" while an image of "images" is selected, the keys differ and the settings come
  // from group "model:7", or are defaults when that group does not exist. With no image selected
  // the "images" group must exist, since `at` throws otherwise.
  if (target == selected_key) {
    settings = image ? image->settings : app.images.groups.at("images").settings;
  } else {
    const auto group = app.images.groups.find(target);
    settings = group != app.images.groups.end() ? group->second.settings : core::Settings{};
  }

  std::optional<nlohmann::json> mesh;
  const ModelEntry* model = find_model(app, app.models.selected);
  // With no usable selection the first open model stands in, so the mesh section is left out only
  // when no model is open. The clip below is chosen the same way.
  if (!model && !app.models.models.empty()) model = &app.models.models.front();
  if (model) mesh = model->recipe.to_json();
  std::optional<nlohmann::json> animation;
  const ClipEntry* clip = find_clip(app, app.animations.selected);
  if (!clip && !app.animations.clips.empty()) clip = &app.animations.clips.front();
  if (clip) animation = clip->settings.to_json();

  // Must be copied before either branch touches the list, because this is what a failed write puts
  // back.
  std::vector<core::Profile> before = app.profiles.profiles;
  std::string id;
  // The match is exact, including case, and passes over built-ins: saving under a built-in's name
  // adds a separate profile and leaves the built-in untouched.
  auto same = std::find_if(app.profiles.profiles.begin(), app.profiles.profiles.end(),
                           [&](const core::Profile& p) { return !p.built_in && p.name == trimmed; });
  if (same != app.profiles.profiles.end()) {
    same->settings = settings;
    // Replaced only when a model is open; otherwise the profile keeps the mesh section it had. The
    // same goes for the animation, while the image settings are always replaced.
    if (mesh) same->mesh = std::move(mesh);
    if (animation) same->animation = std::move(animation);
    id = same->id;
  } else {
    core::Profile made;
    // The new id is chosen against the list as it stands, so this comes before the profile is
    // added.
    made.id = core::unique_profile_id(trimmed, app.profiles.profiles);
    made.name = trimmed;
    made.settings = settings;
    made.mesh = std::move(mesh);
    made.animation = std::move(animation);
    // Read before `made` is moved into the list, as the id is also the return value.
    id = made.id;
    app.profiles.profiles.push_back(std::move(made));
  }
  if (core::Result<void> written = write_profiles_file(app, host, std::move(before)); !written)
    return core::fail(written.error());
  app.log.push(core::LogLevel::Info, "Saved profile “" + trimmed + "”.");
  return id;
}

core::Result<ImportedProfiles> import_profiles(App& app, Host& host, std::vector<core::Profile> profiles,
                                               std::vector<std::string> notes) {
  ImportedProfiles imported;
  // With no profiles there is nothing to save and the file is not written, but the notes are still
  // logged and returned.
  if (!profiles.empty()) {
    std::vector<core::Profile> before = app.profiles.profiles;
    for (core::Profile& profile : profiles) {
      // The name is taken before the profile is moved from on the next line.
      imported.names.push_back(profile.name);
      app.profiles.profiles.push_back(std::move(profile));
    }
    if (core::Result<void> written = write_profiles_file(app, host, std::move(before)); !written)
      return core::fail(written.error());
    const std::size_t n = imported.names.size();
    app.log.push(core::LogLevel::Info, "Imported " + std::to_string(n) + " profile" + (n == 1 ? "" : "s") + ".");
  }
  // Reached only after a successful write or an empty import; a failed write returns earlier and
  // logs none of the notes.
  for (const std::string& note : notes) app.log.push(core::LogLevel::Warning, note);
  imported.notes = std::move(notes);
  return imported;
}

core::Result<void> delete_profile(App& app, Host& host, std::string_view id) {
  const core::Profile* found = find_profile(app, id);
  if (!found) return core::fail(no_profile(id));
  // A copy, because `found` no longer points at this profile once the erase below has run, and the
  // log line needs the name.
  const std::string name = found->name;
  if (found->built_in) return core::fail("“" + name + "” ships with the app and cannot be deleted.");
  std::vector<core::Profile> before = app.profiles.profiles;
  std::erase_if(app.profiles.profiles, [&](const core::Profile& p) { return p.id == id; });
  if (core::Result<void> written = write_profiles_file(app, host, std::move(before)); !written) return written;
  app.log.push(core::LogLevel::Info, "Deleted profile “" + name + "”. The current settings are unchanged.");
  return {};
}

core::Result<void> rename_profile(App& app, Host& host, std::string_view id, std::string_view new_name) {
  core::Profile* found = find_profile(app, id);
  if (!found) return core::fail(no_profile(id));
  if (found->built_in) return core::fail("“" + found->name + "” ships with the app and cannot be renamed.");
  const std::string trimmed(core::trim_ascii(new_name));
  if (trimmed.empty()) return core::fail(std::string("A profile needs a name."));
  // Skipping the profile's own id lets it keep its name, and the exact comparison allows a change
  // of case alone, "night" to "Night". Built-in names count as taken here.
  for (const core::Profile& other : app.profiles.profiles)
    if (other.id != id && other.name == trimmed)
      return core::fail("There is already a profile called “" + trimmed + "”.");
  // An unchanged name succeeds without a write or a log line.
  if (found->name == trimmed) return {};
  std::vector<core::Profile> before = app.profiles.profiles;
  // `found` is still valid because `before` is a copy and the live vector has not been resized.
  // The old name is kept for the log line.
  const std::string old = std::exchange(found->name, trimmed);
  if (core::Result<void> written = write_profiles_file(app, host, std::move(before)); !written) return written;
  app.log.push(core::LogLevel::Info, "Renamed “" + old + "” to “" + trimmed + "”.");
  return {};
}

}  // namespace vantolin::ui
