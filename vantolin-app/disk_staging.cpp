// The real disk under the staged bundle write: fresh folders, renames, clean-up and the leftovers beside a folder.
#include "vantolin-app/disk_staging.h"

#include "vantolin-app/disk_leftovers.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace vantolin::app {

namespace fs = std::filesystem;

core::Result<bool> DiskStaging::is_empty_dir(const fs::path& path) const {
  std::error_code ec;
  const bool empty = fs::is_empty(path, ec);
  if (ec) return core::fail(ec.message());
  return empty;
}

core::Result<void> DiskStaging::make_dir(const fs::path& path, bool fresh) const {
  if (!fresh) return disk_.create_dirs(path);
  if (auto parent = disk_.create_dirs(path.parent_path()); !parent) return parent;
  // A fresh folder is a stage beside its target: what killed writers staged there goes first.
  remove_dead_leftovers(path.parent_path());
  if (::mkdir(path.c_str(), 0777) != 0) return core::fail(std::strerror(errno));
  return core::ok();
}

core::Result<void> DiskStaging::move(const fs::path& from, const fs::path& to) const {
  if (std::rename(from.c_str(), to.c_str()) != 0) return core::fail(std::strerror(errno));
  return sync_folder(to.parent_path());
}

void DiskStaging::remove_all(const fs::path& path) const {
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::vector<std::string> DiskStaging::names(const fs::path& folder) const {
  std::vector<std::string> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") out.emplace_back(name);
  }
  ::closedir(dir);
  return out;
}

bool DiskStaging::is_own_folder(const fs::path& path) const {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool DiskStaging::writer_gone(std::int64_t pid) const {
  return pid > 0 && pid <= INT_MAX && writer_surely_gone(static_cast<pid_t>(pid));
}

}  // namespace vantolin::app
