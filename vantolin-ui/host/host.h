// The platform services the user interface gets from the shell, as one interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/host/dialog.h"

namespace vantolin::core {
class MessageLog;
}

namespace vantolin::ui {

using Bytes = std::vector<std::uint8_t>;

// One item of a folder listing.
struct FolderEntry {
  std::string name;  // UTF-8: a name that is not has each bad sequence replaced, for showing
  bool is_dir = false;
  std::string bytes;  // the name as the file system has it, when that is not `name`; for access
  bool operator==(const FolderEntry&) const = default;
  const std::string& access_name() const { return bytes.empty() ? name : bytes; }
};

// A file refused by its size.
struct FileTooLarge {
  std::uint64_t size = 0;
};

// One file of a bundle: a path relative to the bundle folder, and its bytes.
struct BundleFile {
  std::string path;
  std::span<const std::uint8_t> bytes;
};

// What the menu and commands may do with the MCP server.
class McpControl {
 public:
  virtual ~McpControl() = default;
  virtual bool is_running() const = 0;
  virtual void set_enabled(bool on, core::MessageLog& log) = 0;
  virtual std::string connect_command() const = 0;
};

// The fifteen operations in their table order, the no-replace write, then the bundle write and its recovery. Used on
// the user-interface thread only.
class Host {
 public:
  virtual ~Host() = default;

  virtual core::Result<Bytes> read_file(const std::filesystem::path& path) const = 0;
  virtual core::Result<void> write_file(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes) const = 0;
  virtual bool exists(const std::filesystem::path& path) const = 0;
  // As write_file, but never replaces: fails with "{path} already exists" when anything is there,
  // also when it appears between a caller's check and the write.
  virtual core::Result<void> write_new_file(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes) const = 0;
  virtual void show_dialog(const DialogRequest& request) = 0;
  // Nothing when no profiles file exists; a failure when one exists and cannot be read.
  virtual core::Result<std::optional<std::string>> read_profiles() const = 0;
  virtual core::Result<void> write_profiles(std::string_view text) const = 0;
  virtual core::Result<std::vector<FolderEntry>> read_dir(const std::filesystem::path& path) const = 0;
  virtual bool is_dir(const std::filesystem::path& path) const = 0;
  virtual std::optional<std::filesystem::path> recipe_root(const std::filesystem::path& asset) const = 0;
  virtual std::optional<std::string> stored_recipe(const std::filesystem::path& asset) const = 0;
  virtual std::optional<std::string> archive_error(const std::filesystem::path& archive) const = 0;
  virtual std::string now() const = 0;
  virtual bool can_quit() const = 0;
  virtual void quit() = 0;
  // Nothing when this host has no MCP server; callers then do nothing.
  virtual McpControl* mcp() = 0;
  // Writes every file into `folder` whole or not at all (the paths are checked by the caller).
  virtual core::Result<void> write_bundle_files(const std::filesystem::path& folder,
                                                std::span<const BundleFile> files) const = 0;
  // Finishes or undoes what a bundle write into `folder`, killed part-way, left beside it, and says
  // which in the log; write_bundle_files does it first. A host with no disk of its own has none.
  virtual void settle_interrupted_writes(const std::filesystem::path&) const {}
  // The whole file when it holds at most `limit` bytes, else its size; a host that can tell the
  // size first refuses without reading.
  virtual core::Result<std::variant<Bytes, FileTooLarge>> read_file_limited(const std::filesystem::path& path,
                                                                            std::uint64_t limit) const {
    core::Result<Bytes> bytes = read_file(path);
    if (!bytes) return core::fail(bytes.error());
    if (bytes->size() > limit) return std::variant<Bytes, FileTooLarge>(FileTooLarge{bytes->size()});
    return std::variant<Bytes, FileTooLarge>(std::move(*bytes));
  }
  // The path with ".", ".." and links resolved; none when this host cannot tell.
  virtual std::optional<std::filesystem::path> resolved_path(const std::filesystem::path&) const { return {}; }
  // Both paths name one existing file (a hard link, a linked file); false when unknown.
  virtual bool same_file(const std::filesystem::path&, const std::filesystem::path&) const { return false; }
};

}  // namespace vantolin::ui
