// The forms of the crop section.
#include "vantolin-core/common/settings/crop_settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Leaves the crop section's JSON and diagnostic forms to the shared record codec, so no edge or
// mode is treated specially here and read errors are passed on.
nlohmann::json CropSettings::to_json() const { return settings_codec::record_to_json(*this); }

Result<CropSettings> CropSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<CropSettings>(value);
}

std::string CropSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

}  // namespace vantolin::core
