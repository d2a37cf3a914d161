// Command arguments turned into settings edits: typed colour lists, and argument maps as items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-ui/images/settings_groups.h"

namespace vantolin::ui {

// The pieces between commas and JavaScript white space, empty ones dropped, unvalidated.
std::vector<std::string> split_colour_list(std::string_view text);

// Each (key, value) of the map, in its key order, as an item of `section`.
std::vector<SettingsItem> settings_edit_items(const nlohmann::json& map, std::string_view section);

// The items of the map applied to the selected group and its images; an empty map changes nothing.
void apply_settings_map(ImagesWorkspace& images, const nlohmann::json& map, std::string_view section);

}  // namespace vantolin::ui
