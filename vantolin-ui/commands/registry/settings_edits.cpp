// Colour lists split at separators, and argument maps handed to the settings groups.
#include "vantolin-ui/commands/registry/settings_edits.h"

#include <cmath>

#include "foundation/utf8.h"
#include "vantolin-core/common/js_space.h"

namespace vantolin::ui {

std::vector<std::string> split_colour_list(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t pos = 0; pos < text.size();) {
    const core::Utf8Char c = core::decode_utf8(text, pos);
    const bool separator = c.valid && (c.code_point == ',' || core::is_js_space(c.code_point));
    if (separator) {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.append(text.substr(pos, c.length));
    }
    pos += c.length;
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

std::vector<SettingsItem> settings_edit_items(const nlohmann::json& map, std::string_view section) {
  std::vector<SettingsItem> items;
  if (!map.is_object()) return items;
  for (auto it = map.begin(); it != map.end(); ++it) {
    // JSON holds no NaN or infinity: such a number is written as null, which the settings refuse.
    const bool finite = !it->is_number_float() || std::isfinite(it->get<double>());
    items.push_back({std::string(section), it.key(), finite ? it.value() : nlohmann::json(nullptr)});
  }
  return items;
}

void apply_settings_map(ImagesWorkspace& images, const nlohmann::json& map, std::string_view section) {
  std::vector<SettingsItem> items = settings_edit_items(map, section);
  if (items.empty()) return;
  apply_settings_json(images, std::move(items));
}

}  // namespace vantolin::ui
