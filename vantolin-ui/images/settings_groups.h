// Settings groups: a group's settings replaced whole or edited key by key, reaching every image
// of the group; the groups of model and scene textures made and removed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// One key-by-key edit: `section` a top-level key of the settings' JSON form, `key` a camelCase
// key within it.
struct SettingsItem {
  std::string section;
  std::string key;
  nlohmann::json value;
};

// The JSON form edits work on: "channels" always present, an "output" object always holding
// "webpSmallest"; null when the settings cannot be written.
nlohmann::json settings_to_json(const core::Settings& settings);

// Merges the items into `settings`; a value the reader rejects leaves every value as it was, and
// the answer is false.
bool apply_items_to_settings(std::span<const SettingsItem> items, core::Settings& settings);

// Replaces the group's settings and its images' (resize sizes follow each image while resize is
// off) and queues their runs. The number of images changed; 0 for a missing group.
std::uint64_t set_group_settings(ImagesWorkspace& images, const std::string& key, const core::Settings& settings);

// `set_group_settings` for the selected open image's group, else "images".
std::uint64_t apply_settings_to_selected_group(ImagesWorkspace& images, const core::Settings& settings);

// The items applied to the selected group and to each of its images; every image gets a run.
void apply_settings_json(ImagesWorkspace& images, std::vector<SettingsItem> items);

// What differs between the shown and the edited settings, plus every touched "section.key",
// applied to the selected group.
void apply_image_edit(ImagesWorkspace& images, const core::Settings& before, const core::Settings& after,
                      std::span<const std::string> touched);

// Opens a model's or scene's texture in the origin's group, making the group when needed.
std::optional<std::uint64_t> open_image_in_group(ImagesWorkspace& images, std::string_view name, SharedBytes bytes,
                                                 const TextureOrigin& origin, const core::ImageCodecs& codecs,
                                                 core::MessageLog& log);

// Closes every image of the group and removes it; "images" itself stays.
void close_image_group(ImagesWorkspace& images, const std::string& key);

// The settings the panels show: the selected open image's own, else the "images" group's.
const core::Settings& shown_settings(const ImagesWorkspace& images);
// The group key edits go to: the selected open image's group, else "images".
std::string selected_group_key(const ImagesWorkspace& images);

}  // namespace vantolin::ui
