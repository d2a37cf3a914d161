// The real disk under the staged bundle write.
#pragma once

#include "vantolin-app/disk_file_system.h"
#include "vantolin-ui/host/bundle_files.h"

namespace vantolin::app {

class DiskStaging final : public ui::StagingDisk {
 public:
  explicit DiskStaging(const DiskFileSystem& disk) : disk_(disk) {}

  ui::FileSystem::Kind kind(const std::filesystem::path& path) const override { return disk_.kind(path); }
  core::Result<bool> is_empty_dir(const std::filesystem::path& path) const override;
  core::Result<void> make_dir(const std::filesystem::path& path, bool fresh) const override;
  core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    return disk_.write(path, bytes);
  }
  core::Result<void> move(const std::filesystem::path& from, const std::filesystem::path& to) const override;
  void remove_all(const std::filesystem::path& path) const override;
  core::Result<ui::Bytes> read(const std::filesystem::path& path) const override { return disk_.read(path); }
  std::vector<std::string> names(const std::filesystem::path& folder) const override;
  bool is_own_folder(const std::filesystem::path& path) const override;
  bool writer_gone(std::int64_t pid) const override;

 private:
  const DiskFileSystem& disk_;
};

}  // namespace vantolin::app
