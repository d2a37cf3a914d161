// Every file under a folder, walked through the host so archives list like folders.
#include "vantolin-ui/recipe/folder_files.h"

#include <algorithm>

#include "vantolin-ui/recipe/recipe_files.h"

namespace vantolin::ui {

core::Result<std::vector<std::string>> list_folder_files(const Host& host, const std::filesystem::path& folder) {
  std::vector<std::string> files;
  if (auto walked = list_folder_recursive(host, folder, "", 1, files); !walked) return core::fail(walked.error());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace vantolin::ui
