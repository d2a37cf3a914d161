// Reading profiles from their older JSON form.
#include "vantolin-core/common/recipe/profiles_json.h"

#include "vantolin-core/common/notation/unicode_text.h"
#include "vantolin-core/common/settings/json_text_reader.h"

namespace vantolin::core {
namespace {

// The JSON form of the default settings with every section present, the base over which a
// profile's sections are laid. "sdf" is among them, so that a JSON profile's distance-field
// settings are read as they were written.
nlohmann::json default_sections() {
  const Settings defaults;
  nlohmann::json sections = defaults.to_json();
  // Assigned whether or not to_json wrote them. settings_from_profile_json walks the keys of this
  // object, so a section missing here would be ignored in a profile that has it.
  sections["channels"] = defaults.channels.to_json();
  sections["sdf"] = sdf_settings_to_json(defaults.sdf);
  // A profile that does not mention webpSmallest thus reads it as false, whatever the default
  // settings say.
  sections["output"]["webpSmallest"] = false;
  return sections;
}

Result<nlohmann::json> parse_json(std::string_view text) {
  JsonTextReader in(text);
  in.skip_whitespace();
  Result<nlohmann::json> value = in.read_value(false);
  if (!value) return value;
  in.skip_whitespace();
  // Exactly one value is accepted: "[] x" reads an empty array and then fails here.
  if (!in.at_end()) return in.error("trailing characters");
  return value;
}

}  // namespace

std::optional<Settings> settings_from_profile_json(const nlohmann::json& value) {
  const nlohmann::json defaults = default_sections();
  nlohmann::json chosen = nlohmann::json::object();
  for (const auto& [key, default_section] : defaults.items()) {
    nlohmann::json candidate = default_section;
    if (value.is_object()) {
      auto given = value.find(key);
      if (given != value.end() && given->is_object()) {
        // The overlay is one level deep: a member that is itself an object replaces the default
        // member whole.
        for (const auto& [member, member_value] : given->items()) candidate[member] = member_value;
      }
    }
    nlohmann::json alone = nlohmann::json::object();
    alone[key] = candidate;
    // Each section is tried in an object of its own, so one bad member costs its own section and
    // leaves the others as given.
    chosen[key] = Settings::from_json(alone).ok() ? candidate : default_section;
  }
  // Sections that read one by one are still read together here, and this reading is the one that
  // can return none.
  Result<Settings> settings = Settings::from_json(chosen);
  if (!settings) return std::nullopt;
  return std::move(*settings);
}

Result<std::vector<Profile>> read_profiles_json(std::string_view text) {
  Result<nlohmann::json> value = parse_json(trim_utf8(text, is_white_space));
  if (!value) return fail("Not a Vantolin profile: " + value.error());
  std::vector<nlohmann::json> elements;
  if (value->is_array()) {
    for (const nlohmann::json& e : *value) elements.push_back(e);
  } else {
    elements.push_back(*value);
  }
  std::vector<Profile> profiles;
  for (const nlohmann::json& e : elements) {
    if (std::optional<Profile> p = Profile::from_json(e)) profiles.push_back(std::move(*p));
  }
  // An empty array is a valid empty list, while [1] fails because nothing in it is a profile. In a
  // mixed array the elements that do not read are dropped without a message.
  if (!elements.empty() && profiles.empty()) {
    return fail("Not a Vantolin profile: it needs an id, a name and settings.");
  }
  return profiles;
}

std::vector<Profile> parse_profiles_json(std::string_view text) {
  std::vector<Profile> profiles;
  Result<nlohmann::json> value = parse_json(text);
  // A single object gives an empty list here, whereas read_profiles_json takes it as a list of
  // one.
  if (!value || !value->is_array()) return profiles;
  for (const nlohmann::json& e : *value) {
    if (std::optional<Profile> p = Profile::from_json(e)) profiles.push_back(std::move(*p));
  }
  return profiles;
}

}  // namespace vantolin::core
