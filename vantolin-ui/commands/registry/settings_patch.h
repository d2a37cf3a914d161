// The frame the image settings set commands share: number arguments read as JavaScript would,
// clamps that let NaN through, and a patch applied to the selected group beside the merged
// section its answer describes.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vantolin-core/common/settings/number_field.h"
#include "vantolin-ui/records/records.h"
#include "vantolin-ui/commands/registry/settings_edits.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// A JSON number of any of its three forms, as a double; NaN is kept, for the settings to refuse.
std::optional<double> arg_number(const CommandArgs& args, std::string_view key);

// Math.max(lo, Math.min(hi, x)): a value that is not a number passes unchanged.
double js_clamp(double x, double lo, double hi);
// Math.max(1, x), NaN kept.
double at_least_one(double x);

// The number clamped to the field's range, then rounded half up where the field says so; NaN kept.
double clamp_to(const core::NumberField& field, double x);
// Each field whose argument is a number, clamped into the patch under the field's key.
void put_clamped(nlohmann::json& patch, const CommandArgs& args,
                 std::initializer_list<const core::NumberField*> fields);

// The section with every patch key set in its JSON form and read back; the section as it was
// when the reader refuses (a NaN or an infinity among them always is refused).
template <class Section>
Section merged_section(const Section& section, const nlohmann::json& patch) {
  nlohmann::json object = section.to_json();
  if (!object.is_object()) return section;
  for (const SettingsItem& item : settings_edit_items(patch, "")) object[item.key] = item.value;
  auto read = Section::from_json(object);
  if (!read) return section;
  return *read;
}

// An empty patch changes nothing and gives none. Otherwise the patch goes to the selected
// group and each of its images, and the answer's section is `before` merged with it, never
// re-read from the workspace.
template <class Section>
std::optional<Section> apply_section_patch(ImagesWorkspace& images, Section before, const nlohmann::json& patch,
                                           std::string_view section) {
  if (patch.empty()) return std::nullopt;
  Section merged = merged_section(before, patch);
  apply_settings_map(images, patch, section);
  return merged;
}

}  // namespace vantolin::ui
