// The real file system under the desktop host; writes go to a temporary file that is renamed over.
#include "vantolin-app/disk_file_system.h"

#include "foundation/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace vantolin::app {

namespace fs = std::filesystem;

namespace {
core::Failure os_error(int err) { return core::fail(std::strerror(err)); }

mode_t current_umask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}
}  // namespace

ui::FileSystem::Kind DiskFileSystem::kind(const fs::path& path) const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Kind::Missing;
  return S_ISDIR(st.st_mode) ? Kind::Dir : Kind::File;
}

core::Result<ui::Bytes> DiskFileSystem::read(const fs::path& path) const {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return os_error(EISDIR);
  }
  ui::Bytes bytes;
  std::uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return os_error(err);
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

core::Result<void> DiskFileSystem::create_dirs(const fs::path& path) const {
  if (path.empty()) return core::ok();
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return core::fail(ec.message());
  return core::ok();
}

core::Result<void> DiskFileSystem::write(const fs::path& path, std::span<const std::uint8_t> bytes) const {
  if (auto made = create_dirs(path.parent_path()); !made) return made;
  // Same folder, so the rename is atomic and never crosses file systems.
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return os_error(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return os_error(err);
    }
    done += static_cast<size_t>(n);
  }
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~current_umask());
  ::fchmod(fd, mode);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return os_error(err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return os_error(err);
  }
  return core::ok();
}

core::Result<std::vector<ui::FolderEntry>> DiskFileSystem::list(const fs::path& path) const {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return core::fail(ec.message());
  std::vector<ui::FolderEntry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return core::fail(ec.message());
    bool dir = it->is_directory(ec);
    // A link to nothing is an entry like any other (not a folder), not a failure of the listing.
    if (ec && it->is_symlink()) {
      dir = false;
      ec.clear();
    }
    if (ec) return core::fail(ec.message());
    entries.push_back({core::lossy_utf8(it->path().filename().string()), dir});
  }
  if (ec) return core::fail(ec.message());
  return entries;
}

}  // namespace vantolin::app
