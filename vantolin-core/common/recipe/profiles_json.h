// The older JSON form of profiles and recipes: a list of objects with id, name and settings.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::core {

// The settings of a JSON profile, laid section by section over the defaults; a section that
// does not read alone keeps its defaults. None when the whole does not read.
std::optional<Settings> settings_from_profile_json(const nlohmann::json& value);

// A JSON array of profiles (a single value counts as a list of one). Fails with
// "Not a Vantolin profile: ..." when the text is not JSON or no element is a profile.
Result<std::vector<Profile>> read_profiles_json(std::string_view text);

// The same without messages: an empty list when the text is not a JSON array.
std::vector<Profile> parse_profiles_json(std::string_view text);

}  // namespace vantolin::core
