// Naming one open image from a command's `target` argument, and the settings image commands report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/result.h"
#include "vantolin-core/common/settings/settings.h"
#include "vantolin-ui/records/records.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// "img{}" with the image's id.
std::string image_id_text(std::uint64_t id);

// The id the target names: none or empty is the selection, then an id text, then a name
// (compared lower-cased), then an all-digit 1-based position.
core::Result<std::uint64_t> resolve_image_target(const ImagesWorkspace& images, std::optional<std::string_view> target);

// The `target` argument when it is a JSON string; any other value counts as absent.
std::optional<std::string_view> target_arg(const CommandArgs& args);

// A given `target` resolved into `chosen` (a workspace's own image choice); left alone when
// absent, or when empty and `empty_is_absent`. The resolver's message when it names no image.
std::optional<std::string> choose_target(const ImagesWorkspace& images, const CommandArgs& args,
                                         std::optional<std::uint64_t>& chosen, bool empty_is_absent = false);

// The selected open image's own settings, else the "images" group's.
const core::Settings& current_image_settings(const ImagesWorkspace& images);

}  // namespace vantolin::ui
