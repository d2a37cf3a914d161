// The forms of the HUBO export settings.
#include "vantolin-core/common/settings/hubo_settings.h"

#include "vantolin-core/common/settings/mesh_fields.h"

namespace vantolin::core {

// Hands the complete HuboSettings record to the shared record codec for its JSON value, JSON text,
// diagnostic text and recipe tree, while from_json goes the other way and returns a Result that
// callers check before using the record.
nlohmann::json HuboSettings::to_json() const { return settings_codec::record_to_json(*this); }

Result<HuboSettings> HuboSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<HuboSettings>(value);
}

std::string HuboSettings::to_json_text() const { return settings_codec::record_text(*this); }

std::string HuboSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

RecipeNode HuboSettings::to_recipe_tree() const { return settings_codec::record_to_recipe_tree(*this); }

}  // namespace vantolin::core
