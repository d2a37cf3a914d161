// The forms of the image settings record.
#include "vantolin-core/common/settings/settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Hands each conversion of a settings record to settings_codec; only the byte message adds a step
// of its own, a length before the text.
nlohmann::json Settings::to_json() const { return settings_codec::record_to_json(*this); }

Result<Settings> Settings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<Settings>(value);
}

std::string Settings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

std::string Settings::to_json_text() const { return settings_codec::record_text(*this); }

void Settings::write_json_text(std::vector<std::uint8_t>& message) const {
  std::string text;
  text.reserve(128);
  settings_codec::record_to_text(text, *this);
  std::uint64_t length = text.size();
  // Seven bits go into each byte, lowest first, with the high bit set while more follow: a length
  // of 300 becomes AC 02. The test comes last so that a length of zero would still write one byte.
  do {
    std::uint8_t byte = length & 0x7F;
    length >>= 7;
    if (length) byte |= 0x80;
    message.push_back(byte);
  } while (length);
  message.insert(message.end(), text.begin(), text.end());
}

}  // namespace vantolin::core
