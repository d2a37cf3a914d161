// The forms of the palette section and its colour lists.
#include "vantolin-core/common/settings/palette_settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Forwards the palette record to the shared codec and exposes its string-list reader by itself.
nlohmann::json PaletteSettings::to_json() const { return settings_codec::record_to_json(*this); }

Result<PaletteSettings> PaletteSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<PaletteSettings>(value);
}

std::string PaletteSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

// The codec reads string-list fields with this same call, so a list read alone and one inside a
// record follow the same rules.
Result<std::vector<std::string>> colour_list_from_json(const nlohmann::json& value) {
  return settings_json::read_string_list(value);
}

}  // namespace vantolin::core
