// Plain file-system operations under the archive-aware host, so a test can use memory instead of disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {

class FileSystem {
 public:
  enum class Kind { Missing, File, Dir };

  virtual ~FileSystem() = default;
  // Links followed; Missing when the metadata cannot be read.
  virtual Kind kind(const std::filesystem::path& path) const = 0;
  virtual core::Result<Bytes> read(const std::filesystem::path& path) const = 0;
  // Creates the missing parent folders, then replaces the file as a whole (never half-written).
  virtual core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const = 0;
  // As write, but fails with "{path} already exists" rather than replace anything at the path.
  virtual core::Result<void> write_new(const std::filesystem::path& path,
                                       std::span<const std::uint8_t> bytes) const = 0;
  virtual core::Result<void> create_dirs(const std::filesystem::path& path) const = 0;
  // The platform's listing; an error on any item fails the whole listing.
  virtual core::Result<std::vector<FolderEntry>> list(const std::filesystem::path& path) const = 0;
};

}  // namespace vantolin::ui
