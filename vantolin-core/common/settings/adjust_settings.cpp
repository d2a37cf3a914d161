// The forms of the adjust section.
#include "vantolin-core/common/settings/adjust_settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Hands the adjust section to the shared record codec for its JSON and diagnostic forms; no field
// is named here, and a failed read returns the codec's result unchanged.
nlohmann::json AdjustSettings::to_json() const { return settings_codec::record_to_json(*this); }

Result<AdjustSettings> AdjustSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<AdjustSettings>(value);
}

std::string AdjustSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

}  // namespace vantolin::core
