// The forms of the mesh optimisation settings and the mesh recipe tree.
#include "vantolin-core/common/settings/optimize_settings.h"

#include "vantolin-core/common/settings/mesh_fields.h"

namespace vantolin::core {

Result<QuantizationBits> QuantizationBits::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<QuantizationBits>(value);
}

nlohmann::json OptimizeSettings::to_json() const { return settings_codec::record_to_json(*this); }

std::optional<OptimizeSettings> OptimizeSettings::from_json(const std::optional<nlohmann::json>& mesh) {
  if (!mesh || !mesh->is_object()) return std::nullopt;
  nlohmann::json section = *mesh;
  auto decimate = section.find("decimate");
  const bool decimate_given = decimate != section.end() && !decimate->is_null();
  if (!decimate_given) section.erase("decimate");
  auto read = settings_codec::record_from_json<OptimizeSettings>(section);
  if (!read) return std::nullopt;
  // A profile that names only a ratio means to simplify when it keeps less than everything.
  if (!decimate_given) read->decimate = read->ratio < 1.0;
  return *read;
}

std::string OptimizeSettings::to_json_text() const { return settings_codec::record_text(*this); }

std::string OptimizeSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

RecipeNode MeshRecipe::to_recipe_tree(const OptimizeSettings& settings) {
  return settings_codec::record_to_recipe_tree(settings);
}

}  // namespace vantolin::core
