// The desktop implementation of the host: disk and archives, native dialogs, profiles, clock, quit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-app/disk_file_system.h"
#include "vantolin-app/native_dialog.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/host/zip_host.h"

namespace vantolin::app {

// UTC "YYYY-MM-DDTHH:MM:SSZ" for whole seconds since 1970; earlier times count as 1970.
std::string civil_from_unix_seconds(std::int64_t seconds);
// Serves both now() and the clock handed to zip_, so the two write times in the same form.
std::string civil_now();

// Where the profiles file `file_name` lives: beside the executable when it or either profiles
// file is there, else under APPDATA, else under the XDG configuration folder. Never relative
// to the working folder.
struct ProfilesPlaces {
  // Unset when the path of the executable could not be found out; profiles_path then skips both of
  // its uses of this folder.
  std::optional<std::filesystem::path> exe_dir;
  std::optional<std::string> appdata;
  // Kept just as the environment gives it; an empty or relative value is sorted out in
  // profiles_path, not here.
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> home;
};
// Works only from the places and the file system passed in, without reading the environment
// itself. Returns an empty path when no place is usable.
std::filesystem::path profiles_path(const std::string& file_name, const ProfilesPlaces& places,
                                    const ui::FileSystem& fs);
ProfilesPlaces current_profiles_places();

struct DesktopHostOptions {
  // Evaluated each time options are made without explicit places. The host keeps the result, so
  // later changes to the environment do not move its profiles file.
  ProfilesPlaces places = current_profiles_places();
  std::string dialog_search_path;                  // PATH-style; defaults to the PATH variable
  std::function<void(const std::string&)> notice;  // a line for the message log
};

// Has two sides. The interface calls the overrides, while the shell that owns the window collects
// dialog replies, watches for the quit request and supplies the control and the notice.
class DesktopHost final : public ui::Host {
 public:
  explicit DesktopHost(DesktopHostOptions options = {});

  core::Result<ui::Bytes> read_file(const std::filesystem::path& path) const override;
  core::Result<std::variant<ui::Bytes, ui::FileTooLarge>> read_file_limited(const std::filesystem::path& path,
                                                                            std::uint64_t limit) const override;
  core::Result<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override;
  core::Result<void> write_new_file(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes) const override;
  bool exists(const std::filesystem::path& path) const override;
  void show_dialog(const ui::DialogRequest& request) override;
  core::Result<std::optional<std::string>> read_profiles() const override;
  core::Result<void> write_profiles(std::string_view text) const override;
  core::Result<std::vector<ui::FolderEntry>> read_dir(const std::filesystem::path& path) const override;
  bool is_dir(const std::filesystem::path& path) const override;
  // This host knows no recipes for a path, so this and the next method answer with an empty
  // optional for every one.
  std::optional<std::filesystem::path> recipe_root(const std::filesystem::path&) const override { return {}; }
  std::optional<std::string> stored_recipe(const std::filesystem::path&) const override { return {}; }
  std::optional<std::string> archive_error(const std::filesystem::path& archive) const override;
  std::string now() const override { return civil_now(); }
  bool can_quit() const override { return true; }
  // Only sets a flag that is never cleared; the program goes on until the shell asks
  // quit_requested() and acts on it.
  void quit() override { quit_requested_ = true; }
  ui::McpControl* mcp() override { return mcp_; }
  core::Result<void> write_bundle_files(const std::filesystem::path& folder,
                                        std::span<const ui::BundleFile> files) const override;
  void settle_interrupted_writes(const std::filesystem::path& folder) const override;
  std::optional<std::filesystem::path> resolved_path(const std::filesystem::path& path) const override;
  bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) const override;

  // The shell's side.
  std::vector<ui::DialogReply> take_replies() { return std::exchange(replies_, {}); }
  bool quit_requested() const { return quit_requested_; }
  void set_mcp(ui::McpControl* control) { mcp_ = control; }
  // An empty function is allowed: messages then go to standard error.
  void set_notice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

 private:
  std::function<void(const std::string&)> notice_;
  // Must stay declared before zip_, whose constructor is given it; members are built in the order
  // of declaration.
  DiskFileSystem disk_;
  ui::ZipHost zip_;
  ProfilesPlaces places_;
  NativeDialogs dialogs_;
  // Not owned, and null until set_mcp is called, so callers of mcp() have to allow for null.
  ui::McpControl* mcp_ = nullptr;
  // In the order the dialogs were answered. Taking the replies leaves this empty, so each is
  // handed out once.
  std::vector<ui::DialogReply> replies_;
  bool quit_requested_ = false;
};

}  // namespace vantolin::app
