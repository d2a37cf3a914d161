// The one wording of a write that failed: the path it could not write, and why.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantolin::ui {

// "could not write {path}: {why}".
std::string could_not_write(const std::filesystem::path& path, std::string_view why);

}  // namespace vantolin::ui
