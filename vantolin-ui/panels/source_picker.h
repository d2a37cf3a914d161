// The list that opens from the "Image" or "Sheet" combo box of the SDF, EnvMaps and Sheets panels:
// every image open in Images, by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "vantolin-ui/images.h"

namespace vantolin::ui {

// One row per open image, in list order, the current source highlighted; a click writes the
// image's id into `picked` (also when it is the current source).
void source_image_list(std::span<const ImageEntry> images, std::optional<std::uint64_t> current,
                       std::optional<std::uint64_t>& picked);

}  // namespace vantolin::ui
