// Whether a path a result is about to be written to is the file an image was opened from.
#pragma once

#include <filesystem>

#include "vantolin-ui/images/workspace.h"

namespace vantolin::ui {

class Host;

// The same path written alike, after links and "..", or the same file on disk.
bool is_image_source_file(const Host& host, const std::filesystem::path& target, const ImageEntry& image);

// The refusal of such a write, in the words of any other failed write.
inline constexpr const char* kSourceFileReason = "that is the image this was made from";

}  // namespace vantolin::ui
