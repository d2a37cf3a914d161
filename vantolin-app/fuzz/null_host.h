// A host that holds only the files and empty folders a fuzz target gives it: any other read fails
// as a missing file, every write is refused, dialogs are never answered. It notes each path it is
// asked about and each write tried.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::app::fuzzing {

// Answers the host interface from two in-memory tables, `files` and `dirs`, which the caller fills
// before handing the host over. Queries that take a path go through `asked` and refused writes
// through `wrote`, so the caller can afterwards compare the recorded paths with what it allowed.
// Lookups use the exact text of the path, and the two tables are independent: a stored file does
// not make its parent folder exist.
class NullHost final : public ui::Host {
 public:
  core::Result<ui::Bytes> read_file(const std::filesystem::path& path) const override {
    asked(path);
    // The key is compared as a string, with no normalizing: with "a/b.png" stored, "./a/b.png" is
    // missing.
    if (auto it = files.find(path.string()); it != files.end()) return it->second;
    return core::fail(path.string() + ": No such file or directory");
  }
  core::Result<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t>) const override {
    return wrote(path);
  }
  bool exists(const std::filesystem::path& path) const override {
    asked(path);
    return dirs.count(path.string()) > 0 || files.count(path.string()) > 0;
  }
  core::Result<void> write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t>) const override {
    return wrote(path);
  }
  void show_dialog(const ui::DialogRequest&) override { ++dialogs; }
  // Succeeds with an empty optional, so a caller sees that there is no profile text rather than a
  // failed read.
  core::Result<std::optional<std::string>> read_profiles() const override { return std::optional<std::string>(); }
  // There is no path to note here, so the plain word "profiles" stands in `writes` and an
  // attempted save still shows up.
  core::Result<void> write_profiles(std::string_view) const override { return wrote("profiles"); }
  core::Result<std::vector<ui::FolderEntry>> read_dir(const std::filesystem::path& path) const override {
    asked(path);
    if (!dirs.count(path.string())) return core::fail(path.string() + ": No such file or directory");
    // A known folder lists as empty even when `files` holds paths beneath it.
    return std::vector<ui::FolderEntry>();
  }
  bool is_dir(const std::filesystem::path& path) const override {
    asked(path);
    return dirs.count(path.string()) > 0;
  }
  std::optional<std::filesystem::path> recipe_root(const std::filesystem::path& asset) const override {
    asked(asset);
    return std::nullopt;
  }
  std::optional<std::string> stored_recipe(const std::filesystem::path& asset) const override {
    asked(asset);
    return std::nullopt;
  }
  std::optional<std::string> archive_error(const std::filesystem::path& archive) const override {
    asked(archive);
    return std::nullopt;
  }
  // Constant, so that a run does not depend on the clock and the same input can be replayed.
  std::string now() const override { return "2026-01-01T00:00:00Z"; }
  bool can_quit() const override { return true; }
  void quit() override { quit_asked = true; }
  ui::McpControl* mcp() override { return nullptr; }
  core::Result<void> write_bundle_files(const std::filesystem::path& folder,
                                        std::span<const ui::BundleFile>) const override {
    // Notes the folder once, however many files the bundle has.
    return wrote(folder);
  }
  core::Result<std::variant<ui::Bytes, ui::FileTooLarge>> read_file_limited(const std::filesystem::path& path,
                                                                            std::uint64_t limit) const override {
    asked(path);
    const auto it = files.find(path.string());
    if (it == files.end()) return core::fail(path.string() + ": No such file or directory");
    // The limit is inclusive: with a limit of 4, four bytes are returned, while five give
    // FileTooLarge{5}, which is a successful result and not a failure.
    if (it->second.size() > limit)
      return std::variant<ui::Bytes, ui::FileTooLarge>(ui::FileTooLarge{it->second.size()});
    return std::variant<ui::Bytes, ui::FileTooLarge>(it->second);
  }
  std::optional<std::filesystem::path> resolved_path(const std::filesystem::path& path) const override {
    asked(path);
    return std::nullopt;
  }
  bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) const override {
    asked(a);
    asked(b);
    return false;
  }

  std::map<std::string, ui::Bytes> files;
  std::set<std::string> dirs;
  // Mutable because the const overrides append to them; entries stay in call order, repeats
  // included.
  mutable std::vector<std::filesystem::path> paths_asked;
  mutable std::vector<std::filesystem::path> writes;
  int dialogs = 0;
  bool quit_asked = false;

 private:
  void asked(const std::filesystem::path& path) const { paths_asked.push_back(path); }
  core::Result<void> wrote(const std::filesystem::path& path) const {
    // Noted before failing, so even an attempt whose error the caller drops can be found.
    writes.push_back(path);
    return core::fail(path.string() + ": the file system is read-only");
  }
};

}  // namespace vantolin::app::fuzzing
