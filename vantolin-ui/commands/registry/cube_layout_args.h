// Reading one side's cube-map layout arguments (layout, preset, axes, face order, face turns)
// of env.set into a `CubeLayout`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vantolin-core/image/envmap/settings.h"
#include "vantolin-ui/records/records.h"

namespace vantolin::ui {

// Reads `{prefix}Layout`, `Preset`, `World`, `Order` and `Turns` in that order, each later one
// over what the earlier set; an absent or non-text argument is skipped. The message of the first
// order or turns text that does not parse; the layout may then be partly changed.
std::optional<std::string> apply_cube_layout_args(core::CubeLayout& cube, const CommandArgs& args,
                                                  std::string_view prefix);

}  // namespace vantolin::ui
