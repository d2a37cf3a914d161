// The profiles file: read once with the built-in profiles first, saved after every change,
// exported and imported in the JSON form.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::core {

// The application's profile list: the built-ins first, then the user's in file order.
struct ProfilesState {
  std::vector<Profile> profiles;  // starts as builtin_profiles()
  bool loaded = false;
  // The file was there but did not read; saving is refused so that it is not replaced.
  bool file_unreadable = false;

  ProfilesState();
};

// The two host operations the profiles file goes through.
struct ProfilesStorage {
  // The text of "vantolin-profiles.ron", else of "vantolin-profiles.json"; nothing when neither
  // exists; a failure when the file is there but cannot be read.
  std::function<Result<std::optional<std::string>>()> read;
  // Writes "vantolin-profiles.ron", replacing it.
  std::function<Result<void>(std::string_view)> write;
};

// Loads the profiles file on the first call; later calls do nothing.
void load_profiles(ProfilesState& state, const ProfilesStorage& storage, MessageLog& log);
// Writes the user profiles in the notation; the failure is "Could not save the profiles: {}",
// and the list in memory stays as it is either way.
Result<void> save_profiles(const ProfilesState& state, const ProfilesStorage& storage);

// "{" first, or "[" and the whole text one JSON value.
bool text_looks_like_json(std::string_view text);
Result<std::vector<Profile>> parse_profiles_text(std::string_view text);
// The built-ins, then each given profile whose id is not a built-in's; a profile whose id an
// earlier one has takes `unique_profile_id` of its name, so that no two share an id.
std::vector<Profile> profiles_with_builtins(std::span<const Profile> profiles);
// The JSON form of the user profiles, two-space indented; "[]" when there are none.
std::string profiles_to_json(std::span<const Profile> profiles);

struct ProfilesImport {
  std::vector<Profile> profiles;
  std::vector<std::string> messages;
};
// The profiles of an imported JSON file, each with a fresh id over `existing`.
ProfilesImport import_profiles_text(const nlohmann::json& value, std::span<const Profile> existing);

}  // namespace vantolin::core
