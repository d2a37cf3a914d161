// The forms of the output section, also read from JSON text.
#include "vantolin-core/common/settings/output_settings.h"

#include "vantolin-core/common/settings/image_fields.h"
#include "vantolin-core/common/settings/json_text_reader.h"

namespace vantolin::core {

// Each form is one call into the shared codec, so a key or the field order changes in the record's
// field description, not here.
nlohmann::json OutputSettings::to_json() const { return settings_codec::record_to_json(*this); }

// Keys missing from an object keep the struct's defaults, while null or a bare number is an error.
Result<OutputSettings> OutputSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<OutputSettings>(value);
}

std::string OutputSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

Result<OutputSettings> OutputSettings::from_json_text(std::string_view text) {
  return settings_codec::record_from_json_text<OutputSettings>(text);
}

}  // namespace vantolin::core
