// Every file under a folder (on disk or inside an archive), as sorted relative paths.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/result.h"

namespace vantolin::ui {

class Host;

// Relative paths with "/" between folder names, in byte order, down to five folders below; or the
// listing's error.
core::Result<std::vector<std::string>> list_folder_files(const Host& host, const std::filesystem::path& folder);

}  // namespace vantolin::ui
