// Which format an image's output is written in, and whether its file can be written unchanged.
#pragma once

#include <optional>

#include "vantolin-core/image/image_source.h"
#include "vantolin-core/common/settings/output_settings.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// The file format an output format names; none for Source.
std::optional<core::ImageFormat> named_image_format(core::OutputFormat format);
core::OutputFormat output_format_for(core::ImageFormat format);

// PNG for a distance field shipped in grey; otherwise the output format, Source meaning the
// source's own.
core::ImageFormat save_format(const ImageEntry& entry);

// The image's settings group exists and was changed.
bool group_changed(const ImagesWorkspace& images, const ImageEntry& entry);

// The group is unchanged (a missing group counts as unchanged) and the save format is the
// source's: the file can be written as it was opened, with no encoding.
bool writes_as_is(const ImagesWorkspace& images, const ImageEntry& entry);

}  // namespace vantolin::ui
