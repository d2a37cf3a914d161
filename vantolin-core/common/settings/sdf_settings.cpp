// The forms of the signed-distance-field section.
#include "vantolin-core/common/settings/sdf_settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Gives the SDF record its forms through the shared codec, as free functions because the struct is
// declared in the sdf namespace and only aliased here.
nlohmann::json sdf_settings_to_json(const SdfSettings& settings) { return settings_codec::record_to_json(settings); }

Result<SdfSettings> sdf_settings_from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<SdfSettings>(value);
}

std::string sdf_settings_diagnostic_text(const SdfSettings& settings) {
  return settings_codec::record_diagnostic_text(settings);
}

// Fields enter the tree in the order visit lists them.
RecipeNode sdf_settings_to_recipe_tree(const SdfSettings& settings) {
  return settings_codec::record_to_recipe_tree(settings);
}

}  // namespace vantolin::core
