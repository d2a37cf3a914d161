// Settings groups: whole replacements, key-by-key edits through the settings' JSON form, and the
// groups of model and scene textures.
#include "vantolin-ui/images/settings_groups.h"

#include <algorithm>
#include <optional>

#include "vantolin-ui/images/close_image.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/images/pipeline_queue.h"

namespace vantolin::ui {

namespace {

// Changes the settings of a whole group at once and queues a run for each of its images. An edit
// comes as a full settings value or as section and key items, which are merged into the JSON form
// and read back, so the reader decides whether they are accepted. The target is the selected
// image's group, or "images" when nothing is selected or the selected id is not found. A group and
// its images hold separate copies of the settings, so both are written, and runs are queued after
// the last record has changed.
const ImageEntry* selected_entry(const ImagesWorkspace& images) {
  return images.selection ? find_image(images, *images.selection) : nullptr;
}

void queue_all(ImagesWorkspace& images, const std::vector<std::uint64_t>& ids) {
  for (std::uint64_t id : ids) queue_image_job(images, id);
}

// One edit over many images. The images of a group mostly hold equal settings but for their
// sizes (resize off), and the reader takes each section on its own: so while the items leave
// "resize" alone, the rest goes through the JSON form once per distinct value, and each image's
// own resize section is read back alone.
class GroupEdit {
 public:
  explicit GroupEdit(std::span<const SettingsItem> items)
      : items_(items),
        resize_apart_(
            std::none_of(items.begin(), items.end(), [](const SettingsItem& i) { return i.section == "resize"; })) {}

  // The first record with a given value pays for the JSON round trip and later equal ones copy its
  // outcome. With resize set apart, two images that differ just in sizes of 64×64 and 128×128 make
  // the same key and share one entry.
  void apply(core::Settings& settings) {
    core::Settings key = settings;
    if (resize_apart_) key.resize = core::ResizeSettings{};
    auto same = std::find_if(done_.begin(), done_.end(), [&](const Done& d) { return d.before == key; });
    std::optional<core::Settings> after;
    if (same != done_.end()) {
      after = same->after;
    } else {
      after = key;
      if (!apply_items_to_settings(items_, *after)) after.reset();
      // A rejection is remembered too, as an empty `after`, so records equal to it are not parsed
      // again.
      if (done_.size() < kRemembered) done_.push_back({std::move(key), after});
    }
    if (!after) return;  // rejected: the record stays whole
    if (resize_apart_) {
      // The shared outcome holds default resize values, so the image's own are put back, after
      // passing through the reader as they would in a full read.
      core::Result<core::ResizeSettings> resize = core::ResizeSettings::from_json(settings.resize.to_json());
      if (!resize) return;
      after->resize = std::move(*resize);
    }
    settings = std::move(*after);
  }

 private:
  // Distinct values remembered; past that, each further one is read alone.
  static constexpr std::size_t kRemembered = 8;
  struct Done {
    core::Settings before;
    std::optional<core::Settings> after;
  };
  // A view of the caller's items, not a copy: they must outlive this object and stay unchanged
  // between calls, or remembered outcomes would no longer match them.
  std::span<const SettingsItem> items_;
  bool resize_apart_;
  std::vector<Done> done_;
};

}  // namespace

// The reference points into the workspace, so it must not be used after the selected image is
// closed. The fallback needs the "images" group to exist, as `at` throws without it;
// close_image_group never erases that key.
const core::Settings& shown_settings(const ImagesWorkspace& images) {
  if (const ImageEntry* entry = selected_entry(images)) return entry->settings;
  return images.groups.at("images").settings;
}

std::string selected_group_key(const ImagesWorkspace& images) {
  if (const ImageEntry* entry = selected_entry(images)) return entry->group;
  return "images";
}

nlohmann::json settings_to_json(const core::Settings& settings) {
  nlohmann::json form;
  try {
    form = settings.to_json();
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!form.is_object()) return nullptr;
  // Set here because apply_items_to_settings skips an item whose section is absent from the form.
  form["channels"] = settings.channels.to_json();
  if (auto output = form.find("output"); output != form.end() && output->is_object())
    (*output)["webpSmallest"] = settings.output.webpSmallest;
  return form;  // nlohmann's objects keep their keys in byte order
}

bool apply_items_to_settings(std::span<const SettingsItem> items, core::Settings& settings) {
  nlohmann::json form = settings_to_json(settings);
  if (form.is_object() && !form.empty()) {
    for (const SettingsItem& item : items) {
      auto section = form.find(item.section);
      // An unknown section is passed over without failing the edit, while an unknown key in a
      // known section is written and left to the reader.
      if (section == form.end() || !section->is_object()) continue;
      (*section)[item.key] = item.value;
    }
  }
  core::Result<core::Settings> read = core::Settings::from_json(form);
  if (!read) return false;
  settings = std::move(*read);
  return true;
}

std::uint64_t set_group_settings(ImagesWorkspace& images, const std::string& key, const core::Settings& settings) {
  auto group = images.groups.find(key);
  if (group == images.groups.end()) return 0;
  group->second.settings = settings;
  group->second.changed = true;
  std::vector<std::uint64_t> ids;
  for (ImageEntry& entry : images.entries) {
    if (entry.group != key) continue;
    entry.settings = settings;
    // For example, settings holding 512×512 with resize off are stored as 300×200 in a 300×200
    // image; with resize on, that image keeps 512×512.
    if (!entry.settings.resize.enabled) {
      entry.settings.resize.width = entry.size.width;
      entry.settings.resize.height = entry.size.height;
    }
    ids.push_back(entry.id);
  }
  queue_all(images, ids);
  return ids.size();
}

std::uint64_t apply_settings_to_selected_group(ImagesWorkspace& images, const core::Settings& settings) {
  return set_group_settings(images, selected_group_key(images), settings);
}

void apply_settings_json(ImagesWorkspace& images, std::vector<SettingsItem> items) {
  if (items.empty()) return;
  const auto names = [&](std::string_view key) {
    return std::any_of(items.begin(), items.end(),
                       [&](const SettingsItem& i) { return i.section == "resize" && i.key == key; });
  };
  const bool switched_on = std::any_of(items.begin(), items.end(), [](const SettingsItem& i) {
    return i.section == "resize" && i.key == "enabled" && i.value == nlohmann::json(true);
  });
  // Naming either side is enough to leave both alone: "enabled" with a width of 256 adds no
  // height.
  if (switched_on && !names("width") && !names("height")) {
    // Without a size, the group takes the size the panel showed: the selected image's own.
    const core::ResizeSettings& shown = shown_settings(images).resize;
    items.push_back({"resize", "width", shown.width});
    items.push_back({"resize", "height", shown.height});
  }
  const std::string key = selected_group_key(images);
  auto group = images.groups.find(key);
  if (group == images.groups.end()) return;
  // Made after the last push_back, since a growing vector would leave the edit's view of the items
  // dangling.
  GroupEdit edit(items);
  // The group and each image are judged apart: one whose merged values are rejected stays as it
  // was while the others take the edit.
  edit.apply(group->second.settings);
  group->second.changed = true;
  std::vector<std::uint64_t> ids;
  for (ImageEntry& entry : images.entries) {
    if (entry.group != key) continue;
    edit.apply(entry.settings);
    ids.push_back(entry.id);
  }
  queue_all(images, ids);
}

void apply_image_edit(ImagesWorkspace& images, const core::Settings& before, const core::Settings& after,
                      std::span<const std::string> touched) {
  const nlohmann::json was = settings_to_json(before);
  const nlohmann::json now = settings_to_json(after);
  if (!was.is_object() || !now.is_object()) return;
  std::vector<SettingsItem> items;
  for (const auto& [section, keys] : now.items()) {
    if (!keys.is_object()) continue;
    const auto old_section = was.find(section);
    const bool old_is_object = old_section != was.end() && old_section->is_object();
    for (const auto& [key, value] : keys.items()) {
      const std::string name = section + "." + key;
      // A touched key is sent even when its value is equal, because the comparison sees the shown
      // settings alone: if the selected image has 80 and another in the group 60, touching the key
      // and ending at 80 still brings the other to 80.
      const bool named = std::find(touched.begin(), touched.end(), name) != touched.end();
      if (!named && old_is_object) {
        const auto old_value = old_section->find(key);
        if (old_value != old_section->end() && *old_value == value) continue;
      }
      items.push_back({section, key, value});
    }
  }
  apply_settings_json(images, std::move(items));
}

std::optional<std::uint64_t> open_image_in_group(ImagesWorkspace& images, std::string_view name, SharedBytes bytes,
                                                 const TextureOrigin& origin, const core::ImageCodecs& codecs,
                                                 core::MessageLog& log) {
  // An existing group keeps its edited settings; a new one starts without the changed mark.
  if (!images.groups.contains(origin.group))
    images.groups.emplace(origin.group, SettingsGroup{group_default_settings(), false});
  return open_image(images, name, std::nullopt, std::move(bytes), origin, codecs, log);
}

void close_image_group(ImagesWorkspace& images, const std::string& key) {
  std::vector<std::uint64_t> ids;
  for (const ImageEntry& entry : images.entries)
    if (entry.group == key) ids.push_back(entry.id);
  // Closing goes by collected ids, so no loop is walking the entries while close_image works on
  // them.
  for (std::uint64_t id : ids) close_image(images, id);
  if (key != "images") images.groups.erase(key);
}

}  // namespace vantolin::ui
