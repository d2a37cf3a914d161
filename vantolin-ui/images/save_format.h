// Which format an image's output is written in, and whether its file can be written unchanged.
#pragma once

#include "vantolin-core/image_source.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// PNG for a distance field shipped in grey; otherwise the output format, Source meaning the
// source's own.
core::ImageFormat save_format(const ImageEntry& entry);

// The group is unchanged (a missing group counts as unchanged) and the save format is the
// source's: the file can be written as it was opened, with no encoding.
bool writes_as_is(const ImagesWorkspace& images, const ImageEntry& entry);

}  // namespace vantolin::ui
