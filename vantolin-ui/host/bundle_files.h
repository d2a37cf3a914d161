// Reading a bundle's files through the host, and writing a bundle's files into a folder whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/model/scene/bundle.h"
#include "vantolin-ui/host/file_system.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {

// The word of a stage folder's name, ".{folder name}.staging-{process id}-{n}" beside the folder.
// A write into a filled folder keeps a journal of its moves, and the files it replaces, in
// ".{folder name}.replaced-{process id}-{n}" until every new file is in; what a killed writer left
// there is settled by `settle_interrupted_writes`.
inline constexpr std::string_view kStageWord = "staging";
inline constexpr std::string_view kReplacedWord = "replaced";

// The parts of a leftover's name ".{stem}.{word}-{process id}-{tail}", the tail letters and digits.
struct LeftoverName {
  std::string_view stem;
  std::int64_t writer = 0;
};
std::optional<LeftoverName> leftover_name(std::string_view name, std::string_view word);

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
  virtual core::Result<Bytes> read(const std::filesystem::path& path) const = 0;
  // The names in the folder; none when it cannot be listed.
  virtual std::vector<std::string> names(const std::filesystem::path& folder) const = 0;
  // A folder of this user's own, not a link to one.
  virtual bool is_own_folder(const std::filesystem::path& path) const = 0;
  // True only when the process with this id surely no longer runs.
  virtual bool writer_gone(std::int64_t pid) const = 0;
};

// Stages every file beside `folder`, then moves them in only when all were written (one rename
// when `folder` is missing or empty). On failure the stage goes and `folder` is as it was.
core::Result<void> write_staged_files(const StagingDisk& disk, const std::filesystem::path& folder,
                                      std::span<const BundleFile> files);

// Settles what writers into `folder` that no longer run left beside it, before the folder is read or
// written: an interrupted replacement is finished when every new file was in, else undone, and
// their stages go. One line for the log for each replacement settled or kept.
std::vector<std::string> settle_interrupted_writes(const StagingDisk& disk, const std::filesystem::path& folder);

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
