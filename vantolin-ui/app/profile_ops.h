// Profile operations: applying a profile to the open work, saving the current settings as a
// profile, adding imported ones, deleting and renaming; and the settings group they aim at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/recipe/profile.h"
#include "vantolin-core/common/recipe/profiles_file.h"

namespace vantolin::ui {

struct App;
class Host;

// The profiles file through the host's two operations.
core::ProfilesStorage profiles_storage(Host& host);
// Reads the profiles file the first time it is called in a run; later calls do nothing.
void load_profiles(App& app, Host& host);

// Saving, importing, deleting and renaming write the profiles file after the change; when that
// write fails they answer "Could not save the profiles: {}" and the change stays in memory.

// "model:{id}" (Models tab, a selected model with textures open), "scene:{…}" (Scenes tab, a
// scene open), the selected open image's group, else "images".
std::string profile_target_group(const App& app);

// The number of images whose settings changed; models and clips take the profile's sections.
core::Result<std::uint64_t> apply_profile(App& app, std::string_view id);

// The id of the saved (replaced or new) profile.
core::Result<std::string> save_profile(App& app, Host& host, std::string_view name);

struct ImportedProfiles {
  std::vector<std::string> names;
  std::vector<std::string> notes;
};
// The profiles come with fresh ids and no built-in flag.
core::Result<ImportedProfiles> import_profiles(App& app, Host& host, std::vector<core::Profile> profiles,
                                               std::vector<std::string> notes);

core::Result<void> delete_profile(App& app, Host& host, std::string_view id);
core::Result<void> rename_profile(App& app, Host& host, std::string_view id, std::string_view new_name);

}  // namespace vantolin::ui
