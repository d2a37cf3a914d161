// The real file system under the desktop host.
#pragma once

#include <cstdint>

#include "vantolin-ui/host/file_system.h"

namespace vantolin::app {

// The most bytes one read takes; a larger file is refused before any byte is read.
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t{4} << 30;

// Makes the names in `folder` (renames into it) durable: fsync of the folder itself.
core::Result<void> sync_folder(const std::filesystem::path& folder);

// Reads only regular files (links followed), never blocking on a named pipe or a device.
class DiskFileSystem final : public ui::FileSystem {
 public:
  Kind kind(const std::filesystem::path& path) const override;
  core::Result<ui::Bytes> read(const std::filesystem::path& path) const override;
  core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override;
  core::Result<void> write_new(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override;
  core::Result<void> create_dirs(const std::filesystem::path& path) const override;
  core::Result<std::vector<ui::FolderEntry>> list(const std::filesystem::path& path) const override;
};

}  // namespace vantolin::app
