// The real file system under the desktop host; writes go to a temporary file that is renamed over.
#include "vantolin-app/disk_file_system.h"

#include "vantolin-app/disk_leftovers.h"

#include "foundation/memory_budget.h"
#include "foundation/number_text.h"
#include "foundation/utf8.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <system_error>

namespace vantolin::app {

namespace fs = std::filesystem;

namespace {
core::Failure os_error(int err) { return core::fail(std::strerror(err)); }

core::Failure too_large(std::uint64_t size) {
  return core::fail("the file is " + core::format_thousands(size) + " bytes, more than the " +
                    core::format_thousands(kMaxReadBytes) + " this tool reads");
}

// Why a name of this kind is no regular file, if it is not one.
std::optional<core::Failure> not_regular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return os_error(EISDIR);
  if (S_ISFIFO(st.st_mode)) return core::fail("not a regular file (a named pipe)");
  if (S_ISCHR(st.st_mode)) return core::fail("not a regular file (a character device)");
  if (S_ISBLK(st.st_mode)) return core::fail("not a regular file (a block device)");
  if (S_ISSOCK(st.st_mode)) return core::fail("not a regular file (a socket)");
  if (!S_ISREG(st.st_mode)) return core::fail("not a regular file");
  return std::nullopt;
}

// Why a file of this kind or size is not read, if it is not.
std::optional<core::Failure> not_readable(const struct stat& st) {
  if (auto refused = not_regular(st)) return refused;
  if (static_cast<std::uint64_t>(st.st_size) > kMaxReadBytes) return too_large(static_cast<std::uint64_t>(st.st_size));
  return std::nullopt;
}

// Why an existing name may not be written over (links followed): renaming a file over a device
// or a pipe would replace it, and as root that takes /dev/null from every other program.
std::optional<core::Failure> not_replaceable(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return not_regular(st);
}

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
  // Only regular files are read: a named pipe would block the thread for good and a device
  // such as /dev/zero never ends. The check comes before opening (links followed), so no
  // device is opened, and again on what was opened, in case the name changed in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_error(errno);
  if (auto refused = not_readable(st)) return *refused;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return os_error(errno);
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return os_error(err);
  }
  if (auto refused = not_readable(st)) {
    ::close(fd);
    return *refused;
  }
  // A sparse file is small on disk and large in memory: it is measured against what is free.
  if (auto room = core::check_memory_for(static_cast<std::uint64_t>(st.st_size), "Reading it whole"); !room) {
    ::close(fd);
    return core::fail(room.error());
  }
  ui::Bytes bytes;
  try {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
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
      if (bytes.size() + static_cast<std::size_t>(n) > kMaxReadBytes) {  // it grew while being read
        ::close(fd);
        return too_large(bytes.size() + static_cast<std::size_t>(n));
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return core::fail("reading it whole needs " + core::format_byte_size(static_cast<std::uint64_t>(st.st_size)) +
                      " of memory, more than is free");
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

namespace {

// The bytes in a synced temporary file beside `path`, whose name is returned.
core::Result<std::string> staged_beside(const fs::path& path, std::span<const std::uint8_t> bytes,
                                        const DiskFileSystem& disk) {
  if (auto made = disk.create_dirs(path.parent_path()); !made) return core::fail(made.error());
  remove_dead_leftovers(path.parent_path());
  // Same folder, so the rename is atomic and never crosses file systems; the process id in the name
  // tells a later write whether its writer still runs.
  std::string temp = (path.parent_path() / temporary_name_template(path.filename().string(), ::getpid())).string();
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
  // On disk before it takes the old file's name, so a crash leaves the old file or the new one whole.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return os_error(err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return os_error(err);
  }
  return temp;
}

}  // namespace

core::Result<void> DiskFileSystem::write(const fs::path& path, std::span<const std::uint8_t> bytes) const {
  if (auto refused = not_replaceable(path)) return *refused;
  auto staged = staged_beside(path, bytes, *this);
  if (!staged) return core::fail(staged.error());
  const std::string& temp = *staged;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return os_error(err);
  }
  return sync_folder(path.parent_path());
}

core::Result<void> DiskFileSystem::write_new(const fs::path& path, std::span<const std::uint8_t> bytes) const {
  auto staged = staged_beside(path, bytes, *this);
  if (!staged) return core::fail(staged.error());
  const std::string& temp = *staged;
  // Takes the name only while nothing holds it, so a file made meanwhile is never replaced.
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    if (err == EEXIST) return core::fail(path.string() + " already exists");
    return os_error(err);
  }
  return sync_folder(path.parent_path());
}

core::Result<void> sync_folder(const fs::path& folder) {
  const fs::path name = folder.empty() ? fs::path(".") : folder;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  // Some file systems cannot sync a folder; their renames are as durable as they get.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  const int err = errno;
  ::close(fd);
  if (!synced) return os_error(err);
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
    const std::string bytes = it->path().filename().string();
    std::string shown = core::lossy_utf8(bytes);
    entries.push_back({shown, dir, shown == bytes ? std::string() : bytes});
  }
  if (ec) return core::fail(ec.message());
  return entries;
}

}  // namespace vantolin::app
