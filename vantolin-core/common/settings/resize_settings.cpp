// The forms of the resize section.
#include "vantolin-core/common/settings/resize_settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Passes the resize record to the shared codec for its forms; no field is named here.
nlohmann::json ResizeSettings::to_json() const { return settings_codec::record_to_json(*this); }

// An array is read by position, so its meaning depends on the visit order.
Result<ResizeSettings> ResizeSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<ResizeSettings>(value);
}

std::string ResizeSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

}  // namespace vantolin::core
