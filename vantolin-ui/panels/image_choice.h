// The list inside an image combo box: every open image by name, the current one marked.
#pragma once

#include <cstdint>
#include <optional>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// One selectable per open image in entry order; a click stores that image's id in `chosen`.
void image_choice_list(const ImagesWorkspace& images, std::optional<std::uint64_t> current,
                       std::optional<std::uint64_t>& chosen);

}  // namespace vantolin::ui
