// The forms of the animation optimisation settings.
#include "vantolin-core/common/settings/animation_settings.h"

#include "vantolin-core/common/settings/mesh_fields.h"

namespace vantolin::core {

// Gives the animation settings their JSON, text and recipe forms through the shared record codec.
// Reading differs from writing in that it reports no reason for a failure.
nlohmann::json AnimationOptimizeSettings::to_json() const { return settings_codec::record_to_json(*this); }

std::optional<AnimationOptimizeSettings> AnimationOptimizeSettings::from_json(
    const std::optional<nlohmann::json>& animation) {
  // The optional is tested first because is_object() may be called only when it holds a value.
  if (!animation || !animation->is_object()) return std::nullopt;
  auto read = settings_codec::record_from_json<AnimationOptimizeSettings>(*animation);
  // The codec's error is dropped, so a caller cannot tell a faulty section from an absent one.
  if (!read) return std::nullopt;
  return *read;
}

std::string AnimationOptimizeSettings::to_json_text() const { return settings_codec::record_text(*this); }

std::string AnimationOptimizeSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

RecipeNode AnimationOptimizeSettings::to_recipe_tree() const { return settings_codec::record_to_recipe_tree(*this); }

}  // namespace vantolin::core
