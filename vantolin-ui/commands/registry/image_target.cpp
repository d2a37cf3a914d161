// Image targets: id texts, names under Unicode lower-casing, and 1-based positions.
#include "vantolin-ui/commands/registry/image_target.h"

#include <limits>

#include "vantolin-ui/commands/registry/number.h"
#include "vantolin-ui/images/settings_groups.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {

// Works out which image a command means and returns its id, or a message saying why none was
// found. A target is tried as id text first; failing that, a text of digits is a 1-based position
// and other text is a name. An image named with digits alone is therefore not found by that name.
// The workspace is only read.
std::string image_id_text(std::uint64_t id) { return "img" + std::to_string(id); }

core::Result<std::uint64_t> resolve_image_target(const ImagesWorkspace& images,
                                                 std::optional<std::string_view> target) {
  // An absent or empty target stands for the selection.
  if (!target || target->empty()) {
    if (!images.selection) return core::fail("no image selected — specify one by name or index");
    return *images.selection;
  }
  const std::string_view wanted = *target;
  // Ids go before names, so "img3" means the image with id 3 even if another image is named
  // "img3".
  for (const ImageEntry& entry : images.entries)
    if (image_id_text(entry.id) == wanted) return entry.id;

  if (!all_ascii_digits(wanted)) {
    const std::string lowered = lower_case(wanted);
    std::optional<std::uint64_t> found;
    for (const ImageEntry& entry : images.entries) {
      if (lower_case(entry.name) != lowered) continue;
      // A second match ends the search with a message instead of settling for the first: "Sky.png"
      // and "sky.PNG" count as the same name.
      if (found) return core::fail("image name \"" + std::string(wanted) + "\" is ambiguous — use an index or id");
      found = entry.id;
    }
    if (!found) return core::fail("no image matching \"" + std::string(wanted) + "\"");
    return *found;
  }

  // Zero has to be refused before the subtraction below, which maps position 1 to entry 0.
  const std::optional<std::uint64_t> position = parse_u64(wanted);
  if (!position || *position == 0 || *position > images.entries.size())
    return core::fail("image index " + std::string(wanted) + " out of range (1–" +
                      std::to_string(images.entries.size()) + ")");
  return images.entries[*position - 1].id;
}

std::optional<std::string_view> target_arg(const CommandArgs& args) { return arg_str(args, "target"); }

// An empty result means no failure, not that an image was chosen: without a target, chosen keeps
// the caller's value. An empty target does the same if empty_is_absent is set, and otherwise
// resolves to the selection.
std::optional<std::string> choose_target(const ImagesWorkspace& images, const CommandArgs& args,
                                         std::optional<std::uint64_t>& chosen, bool empty_is_absent) {
  const std::optional<std::string_view> target = target_arg(args);
  if (!target || (empty_is_absent && target->empty())) return std::nullopt;
  core::Result<std::uint64_t> id = resolve_image_target(images, target);
  if (!id) return id.error();
  chosen = *id;
  return std::nullopt;
}

const core::Settings& current_image_settings(const ImagesWorkspace& images) { return shown_settings(images); }

}  // namespace vantolin::ui
