// The forms of the alpha section.
#include "vantolin-core/common/settings/alpha_settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Passes the alpha section through the shared record codec in both directions, so no single field
// is handled here and a read error reaches the caller as the codec gave it.
nlohmann::json AlphaSettings::to_json() const { return settings_codec::record_to_json(*this); }

Result<AlphaSettings> AlphaSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<AlphaSettings>(value);
}

std::string AlphaSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

}  // namespace vantolin::core
