// The names saved and exported images get: the image's file stem with the format's extension,
// made unique within one export folder.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vantolin-core/image/image_source.h"
#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

// ".png", ".tga", ".jpg", ".webp", ".zorb".
std::string_view image_format_extension(core::ImageFormat format);

// The last path component of `name` without its extension; none when the name has no file name
// (empty, "..", a bare root). A leading full stop alone is no extension.
std::optional<std::string> file_stem(std::string_view name);

// The stem without its extension, and an extension that keeps its full stop.
std::string stem_of_file_name(std::string_view file_name);

// The image's stem ("image" without one) with the format's extension.
std::string output_file_name(const ImageEntry& entry, core::ImageFormat format);

// `name`, or "{stem}-{n}{ext}" with the first n from 2 that no chosen name has; names compare
// without regard to ASCII case.
std::string unique_export_name(std::string_view name, std::span<const ExportFile> chosen);

}  // namespace vantolin::ui
