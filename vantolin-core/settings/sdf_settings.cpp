// The forms of the signed-distance-field section.
#include "vantolin-core/settings/sdf_settings.h"

#include "vantolin-core/settings/image_fields.h"

namespace vantolin::core {

// Hands each conversion of SdfSettings to the matching settings_codec record function, so this
// record has no conversion logic of its own and the header can do with nlohmann's forward
// declarations.
nlohmann::json SdfSettings::to_json() const { return settings_codec::record_to_json(*this); }

Result<SdfSettings> SdfSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<SdfSettings>(value);
}

std::string SdfSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

RecipeNode SdfSettings::to_recipe_tree() const { return settings_codec::record_to_recipe_tree(*this); }

}  // namespace vantolin::core
