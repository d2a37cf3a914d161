// Locking a picked colour into the palette of the selected group and its images.
#pragma once

#include <array>
#include <cstdint>

#include "vantolin-core/common/log.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// Adds the colour (with supplied colours, the nearest of them) to every image's locked colours
// and queues their runs; every outcome is one log line.
void lock_palette_colour(ImagesWorkspace& images, std::array<std::uint8_t, 4> rgba, core::MessageLog& log);

}  // namespace vantolin::ui
