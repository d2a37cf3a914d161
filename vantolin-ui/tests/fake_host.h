// A host for tests: an in-memory file system (archives work as on disk), scripted dialog
// answers, a fixed clock and profiles text in memory.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vantolin-ui/file_system.h"
#include "vantolin-ui/host.h"
#include "vantolin-ui/zip_host.h"

namespace vantolin::ui::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  Kind kind(const std::filesystem::path& path) const override {
    const std::string p = clean(path);
    if (files.count(p)) return Kind::File;
    if (p == "/" || dirs.count(p)) return Kind::Dir;
    return Kind::Missing;
  }
  core::Result<Bytes> read(const std::filesystem::path& path) const override {
    const std::string p = clean(path);
    auto it = files.find(p);
    if (it != files.end()) return it->second;
    if (dirs.count(p)) return core::fail("Is a directory");
    return core::fail("No such file or directory");
  }
  core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    const std::string p = clean(path);
    if (dirs.count(p)) return core::fail("Is a directory");
    if (auto made = create_dirs(std::filesystem::path(p).parent_path()); !made) return made;
    files[p] = Bytes(bytes.begin(), bytes.end());
    ++writes;
    return core::ok();
  }
  core::Result<void> create_dirs(const std::filesystem::path& path) const override {
    std::filesystem::path built;
    for (const auto& part : std::filesystem::path(clean(path))) {
      built /= part;
      const std::string b = clean(built);
      if (files.count(b)) return core::fail("Not a directory");
      if (b != "/") dirs.insert(b);
    }
    return core::ok();
  }
  core::Result<std::vector<FolderEntry>> list(const std::filesystem::path& path) const override {
    const std::string p = clean(path);
    if (kind(p) != Kind::Dir) return core::fail(files.count(p) ? "Not a directory" : "No such file or directory");
    std::vector<FolderEntry> out;
    auto add = [&](const std::string& child, bool dir) {
      const std::filesystem::path cp(child);
      if (clean(cp.parent_path()) == p) out.push_back({cp.filename().string(), dir});
    };
    for (const auto& d : dirs) add(d, true);
    for (const auto& [f, bytes] : files) add(f, false);
    return out;
  }

  static std::string clean(const std::filesystem::path& path) {
    std::string s = std::filesystem::path("/" + path.string()).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }

  mutable std::map<std::string, Bytes> files;
  mutable std::set<std::string> dirs;
  mutable int writes = 0;
};

class FakeHost final : public Host {
 public:
  FakeHost() : zip_(fs, [this] { return clock; }) {}

  core::Result<Bytes> read_file(const std::filesystem::path& path) const override { return zip_.read_file(path); }
  core::Result<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    return zip_.write_file(path, bytes);
  }
  bool exists(const std::filesystem::path& path) const override { return zip_.exists(path); }
  void show_dialog(const DialogRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) {
      replies.push_back(cancelled_reply(request));
      return;
    }
    replies.push_back(std::move(answers.front()));
    answers.pop_front();
  }
  core::Result<std::optional<std::string>> read_profiles() const override {
    if (profiles_error) return core::fail(*profiles_error);
    return profiles;
  }
  core::Result<void> write_profiles(std::string_view text) const override {
    profiles = std::string(text);
    return core::ok();
  }
  core::Result<std::vector<FolderEntry>> read_dir(const std::filesystem::path& path) const override {
    return zip_.read_dir(path);
  }
  bool is_dir(const std::filesystem::path& path) const override { return zip_.is_dir(path); }
  std::optional<std::filesystem::path> recipe_root(const std::filesystem::path&) const override { return {}; }
  std::optional<std::string> stored_recipe(const std::filesystem::path&) const override { return {}; }
  std::optional<std::string> archive_error(const std::filesystem::path& path) const override {
    return zip_.archive_error(path);
  }
  std::string now() const override { return clock; }
  bool can_quit() const override { return may_quit; }
  void quit() override { quit_requested = true; }
  McpControl* mcp() override { return mcp_control; }

  std::vector<DialogReply> take_replies() { return std::exchange(replies, {}); }

  MemoryFileSystem fs;
  std::string clock = "2026-12-20T14:06:47Z";
  mutable std::optional<std::string> profiles;
  std::optional<std::string> profiles_error;  // the profiles file is there but does not read
  std::deque<DialogReply> answers;       // scripted: the next dialog gets the first
  std::vector<DialogRequest> requests;   // every dialog asked for
  std::vector<DialogReply> replies;      // waiting for the next frame
  bool may_quit = true;
  bool quit_requested = false;
  McpControl* mcp_control = nullptr;

 private:
  ZipHost zip_;
};

}  // namespace vantolin::ui::testing
