// Reading a bundle's files through the host, and writing a bundle's files into a folder whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "foundation/result.h"
#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-ui/host/file_system.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {

// The word of a stage folder's name, ".{folder name}.staging-{process id}-{n}" beside the folder.
// Files a write into a filled folder replaces wait in ".{folder name}.replaced-{process id}-{n}"
// until every new file is in; a writer killed then leaves them there for the user.
inline constexpr std::string_view kStageWord = "staging";
inline constexpr std::string_view kReplacedWord = "replaced";

// The disk steps a staged write takes; the desktop gives the real disk, tests give memory.
class StagingDisk {
 public:
  virtual ~StagingDisk() = default;
  virtual FileSystem::Kind kind(const std::filesystem::path& path) const = 0;
  virtual core::Result<bool> is_empty_dir(const std::filesystem::path& path) const = 0;
  // Creates the folder and its missing parents; fails when `path` already exists and `fresh` is set.
  virtual core::Result<void> make_dir(const std::filesystem::path& path, bool fresh) const = 0;
  // Creates the missing parent folders.
  virtual core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const = 0;
  // One rename: a file over a file, or a folder over a missing or empty folder.
  virtual core::Result<void> move(const std::filesystem::path& from, const std::filesystem::path& to) const = 0;
  virtual void remove_all(const std::filesystem::path& path) const = 0;
};

// Stages every file beside `folder`, then moves them in only when all were written (one rename
// when `folder` is missing or empty). On failure the stage goes and `folder` is as it was.
core::Result<void> write_staged_files(const StagingDisk& disk, const std::filesystem::path& folder,
                                      std::span<const BundleFile> files);

// Checks every path, then writes the files through the host, whole or not at all.
core::Result<void> write_bundle_files(const Host& host, const std::filesystem::path& folder,
                                      std::span<const BundleFile> files);

// The file's real path leaves the folder's, links followed, as far as the host can tell.
bool leads_outside(const Host& host, const std::filesystem::path& folder, const std::filesystem::path& file);

// A bundle read through the host: a relative path is read at folder / path, unless its real path
// leaves the folder's.
class HostBundleReader final : public core::BundleReader {
 public:
  HostBundleReader(const Host& host, std::filesystem::path folder) : host_(host), folder_(std::move(folder)) {}
  core::Result<core::BundleBytes> read(std::string_view path) const override;

 private:
  const Host& host_;
  std::filesystem::path folder_;
};

}  // namespace vantolin::ui
