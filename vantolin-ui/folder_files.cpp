// Every file under a folder, walked through the host so archives list like folders.
#include "vantolin-ui/folder_files.h"

#include <algorithm>

#include "vantolin-ui/host.h"

namespace vantolin::ui {

namespace {

// Deeper than any real bundle; stops a folder that links back into itself.
constexpr int kMaxDepth = 64;

core::Result<void> walk(const Host& host, const std::filesystem::path& folder, const std::string& prefix, int depth,
                        std::vector<std::string>& out) {
  auto entries = host.read_dir(folder);
  if (!entries) return core::fail(entries.error());
  for (const FolderEntry& entry : *entries) {
    if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
    const std::string relative = prefix + entry.name;
    if (!entry.is_dir) {
      out.push_back(relative);
    } else if (depth < kMaxDepth) {
      if (auto inner = walk(host, folder / entry.name, relative + "/", depth + 1, out); !inner) return inner;
    }
  }
  return core::ok();
}

}  // namespace

core::Result<std::vector<std::string>> list_folder_files(const Host& host, const std::filesystem::path& folder) {
  std::vector<std::string> files;
  if (auto walked = walk(host, folder, "", 0, files); !walked) return core::fail(walked.error());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace vantolin::ui
