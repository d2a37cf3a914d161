// The forms of the channel mapping section and its one-line summary.
#include "vantolin-core/common/settings/channel_settings.h"

#include "vantolin-core/common/settings/image_fields.h"

namespace vantolin::core {

// Converts the channel mapping through the shared record codec and builds its summary line by
// hand. The summary appends its parts in a fixed order: sources, inverts, then storage.
nlohmann::json ChannelSettings::to_json() const { return settings_codec::record_to_json(*this); }

Result<ChannelSettings> ChannelSettings::from_json(const nlohmann::json& value) {
  return settings_codec::record_from_json<ChannelSettings>(value);
}

std::string ChannelSettings::diagnostic_text() const { return settings_codec::record_diagnostic_text(*this); }

RecipeNode ChannelSettings::to_recipe_tree() const { return settings_codec::record_to_recipe_tree(*this); }

namespace {

const char* summary_letter(ChannelSource source) {
  switch (source) {
    case ChannelSource::R: return "R";
    case ChannelSource::G: return "G";
    case ChannelSource::B: return "B";
    case ChannelSource::A: return "A";
    case ChannelSource::Zero: return "0";
    case ChannelSource::One: return "1";
  }
  // Reached only by a value outside the enumerators; with no default case, a compiler can warn
  // when a new source is left out above.
  return "?";
}

}  // namespace

std::string ChannelSettings::summary() const {
  // When the mapping is off, the other fields are not shown, even if they are set.
  if (!enabled) return "off";
  std::string out = "RGBA ← ";
  // With red and blue swapped this gives "RGBA ← BGRA". The invert letters that follow name the
  // output channel, so invertRed adds R though red is taken from B.
  for (ChannelSource s : {red, green, blue, alpha}) out += summary_letter(s);
  if (invertRed || invertGreen || invertBlue || invertAlpha) {
    out += ", invert ";
    if (invertRed) out += 'R';
    if (invertGreen) out += 'G';
    if (invertBlue) out += 'B';
    if (invertAlpha) out += 'A';
  }
  if (storage == ChannelStorage::Premultiply) out += ", premultiply";
  if (storage == ChannelStorage::Unpremultiply) out += ", unpremultiply";
  return out;
}

}  // namespace vantolin::core
