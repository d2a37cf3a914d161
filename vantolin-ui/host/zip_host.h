// Archive-aware file access: a path through a .zip file works inside that archive.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-ui/host/file_system.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {

// An archive and the path inside it ("" is the archive itself).
struct ArchivePath {
  std::filesystem::path archive;
  std::string inner;
};

// True for a file name like "pack.zip" or "A.B.ZIP" (not ".zip", not "pack.zipx").
bool is_archive_name(const std::string& file_name);

class ZipHost {
 public:
  // `now` gives the UTC clock text that stamps written entries.
  ZipHost(const FileSystem& fs, std::function<std::string()> now) : fs_(fs), now_(std::move(now)) {}

  core::Result<Bytes> read_file(const std::filesystem::path& path) const;
  // As Host::read_file_limited; an entry is measured by the size its archive declares, before it inflates.
  core::Result<std::variant<Bytes, FileTooLarge>> read_file_limited(const std::filesystem::path& path,
                                                                    std::uint64_t limit) const;
  core::Result<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const;
  // Fails with "{path} already exists" when anything is at the path (in an archive, an entry).
  core::Result<void> write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const;
  bool exists(const std::filesystem::path& path) const;
  bool is_dir(const std::filesystem::path& path) const;
  core::Result<std::vector<FolderEntry>> read_dir(const std::filesystem::path& path) const;
  // Why the archive did not open: its read or parse failure, the file system's error when it is
  // missing, or that it lies inside another archive.
  std::optional<std::string> archive_error(const std::filesystem::path& archive) const;

  // May open (and cache) an archive on the way.
  std::optional<ArchivePath> split_archive_path(const std::filesystem::path& path) const;
  // Reads and parses the archive anew; records the outcome.
  bool open_archive(const std::filesystem::path& archive) const;

 private:
  // Paths compare by component: repeated separators and "." components do not matter.
  static std::string key(const std::filesystem::path& path);
  const std::vector<core::ZipEntry>* entries(const std::filesystem::path& archive) const;
  bool is_folder_in(const std::vector<core::ZipEntry>& entries, const std::string& inner) const;
  // "{archive}: {why it did not open}" for the first archive on the path that failed to open.
  std::optional<std::string> failed_archive_on(const std::filesystem::path& path) const;
  // A plain operation's failure, told by the archive it ran through when one failed to open.
  template <class T>
  core::Result<T> explained(const std::filesystem::path& path, core::Result<T> plain) const;

  const FileSystem& fs_;
  std::function<std::string()> now_;
  // Interior caches: the host's operations are logically read-only.
  mutable std::map<std::string, std::vector<core::ZipEntry>> archives_;
  mutable std::map<std::string, std::string> archive_errors_;
};

}  // namespace vantolin::ui
