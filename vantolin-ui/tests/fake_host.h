// A host for tests: an in-memory file system (archives work as on disk), scripted dialog
// answers, a fixed clock and profiles text in memory.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vantolin-ui/host/bundle_files.h"
#include "vantolin-ui/host/file_system.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/host/zip_host.h"

namespace vantolin::ui::testing {

// Keeps a whole disk in two ordered containers keyed by normalised absolute path strings, one
// mapping files to bytes and one naming folders, and builds the test host on top. MemoryStaging
// applies the steps of a staged bundle write to those same containers, and StoppedStaging cuts
// such a run short after a chosen number of changes. FakeHost owns the file system and sends file
// and archive calls through its ZipHost, while bundle writes go straight to staging. Dialogs,
// clock and profiles are plain public members that a test sets beforehand and inspects afterwards.
class MemoryFileSystem final : public FileSystem {
 public:
  Kind kind(const std::filesystem::path& path) const override {
    const std::string p = clean(path);
    if (files.count(p)) return Kind::File;
    // The root is a folder even on an empty disk, though it is never stored in `dirs`.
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
    // Missing parents are made before the scripted failure is tested, so a write that fails as a
    // full disk still leaves its new folders behind.
    if (auto made = create_dirs(std::filesystem::path(p).parent_path()); !made) return made;
    // Counting starts at 1 and the failed write counts too: with `fail_at_write` 2, the first
    // write succeeds, the second fails and the third succeeds again.
    if (fail_at_write != 0 && writes + 1 == fail_at_write) {
      ++writes;
      return core::fail("No space left on device");
    }
    files[p] = Bytes(bytes.begin(), bytes.end());
    ++writes;
    return core::ok();
  }
  core::Result<void> write_new(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    // A folder at the path refuses the write as well as a file does, and a refusal does not
    // advance `writes`.
    if (kind(path) != Kind::Missing) return core::fail(path.string() + " already exists");
    return write(path, bytes);
  }
  core::Result<void> create_dirs(const std::filesystem::path& path) const override {
    std::filesystem::path built;
    // For "/a/b" the parts are "/", "a" and "b", so "/a" and then "/a/b" are added. A file met on
    // the way stops the walk, and the folders added before it stay.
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
      // Only direct children match: "/a/b/c" has the parent "/a/b" and is left out of a listing of
      // "/a". Folders come first, then files, each group in path order.
      if (clean(cp.parent_path()) == p) out.push_back({cp.filename().string(), dir});
    };
    for (const auto& d : dirs) add(d, true);
    for (const auto& [f, bytes] : files) add(f, false);
    return out;
  }

  static std::string clean(const std::filesystem::path& path) {
    // The added slash makes relative and absolute spellings meet in one key: "models/../tex/" and
    // "/tex" both become "/tex". Every lookup in `files` and `dirs` relies on keys in this form.
    std::string s = std::filesystem::path("/" + path.string()).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }

  mutable std::map<std::string, Bytes> files;
  mutable std::set<std::string> dirs;
  mutable int writes = 0;
  int fail_at_write = 0;  // the number of the write that fails as a full disk would; 0: none
};

// The staged bundle write over the memory file system. Its writers are gone once their call returns,
// unless `live_writers` says they still run.
class MemoryStaging : public StagingDisk {
 public:
  // Only a reference is kept, so the file system must outlive this object. Several stagings over
  // one file system see the same disk.
  explicit MemoryStaging(const MemoryFileSystem& fs, bool live_writers = false)
      : fs_(fs), live_writers_(live_writers) {}
  using Kind = FileSystem::Kind;
  Kind kind(const std::filesystem::path& path) const override { return fs_.kind(path); }
  core::Result<bool> is_empty_dir(const std::filesystem::path& path) const override {
    auto listed = fs_.list(path);
    // A missing path or a file is an error here, not an empty folder.
    if (!listed) return core::fail(listed.error());
    return listed->empty();
  }
  core::Result<void> make_dir(const std::filesystem::path& path, bool fresh) const override {
    // `fresh` demands that nothing is at the path yet; without it an existing folder is accepted.
    // Missing parents are made in both cases.
    if (fresh && fs_.kind(path) != Kind::Missing) return core::fail("File exists");
    return fs_.create_dirs(path);
  }
  core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    return fs_.write(path, bytes);
  }
  core::Result<void> move(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    const std::string f = MemoryFileSystem::clean(from), t = MemoryFileSystem::clean(to);
    if (fs_.files.count(f)) {
      if (fs_.dirs.count(t)) return core::fail("Is a directory");
      // A file already at the target is replaced, and the bytes are moved rather than copied.
      fs_.files[t] = std::move(fs_.files[f]);
      fs_.files.erase(f);
      return core::ok();
    }
    if (!fs_.dirs.count(f)) return core::fail("No such file or directory");
    if (fs_.files.count(t)) return core::fail("Not a directory");
    // An existing target folder is accepted only when empty. The result can be dereferenced
    // unchecked because the lines before have established that the target is a folder and not a
    // file.
    if (fs_.dirs.count(t) && !*is_empty_dir(t)) return core::fail("Directory not empty");
    // Moving "/a/tmp" to "/a/out" turns "/a/tmp/x.png" into "/a/out" plus "/x.png"; the folder
    // itself has nothing left after the prefix and becomes "/a/out".
    auto moved = [&](const std::string& p) { return t + p.substr(f.size()); };
    // The slash in the prefix keeps a sibling such as "/a/tmp2" from moving along with "/a/tmp".
    auto inside = [&](const std::string& p) { return p == f || p.starts_with(f + "/"); };
    std::map<std::string, Bytes> files;
    // Keys of a map cannot be changed in place, so both containers are rebuilt with the paths
    // outside the folder carried over unchanged. An empty target folder and the moved one merge
    // into a single entry of the set.
    for (auto& [p, bytes] : fs_.files) files[inside(p) ? moved(p) : p] = std::move(bytes);
    std::set<std::string> dirs;
    for (const std::string& p : fs_.dirs) dirs.insert(inside(p) ? moved(p) : p);
    fs_.files = std::move(files);
    fs_.dirs = std::move(dirs);
    return core::ok();
  }
  void remove_all(const std::filesystem::path& path) const override {
    const std::string p = MemoryFileSystem::clean(path);
    auto inside = [&](const std::string& q) { return q == p || q.starts_with(p + "/"); };
    // Works for a single file and for a folder with everything beneath it; a path that is not
    // there removes nothing and reports nothing.
    std::erase_if(fs_.files, [&](const auto& entry) { return inside(entry.first); });
    std::erase_if(fs_.dirs, inside);
  }
  core::Result<Bytes> read(const std::filesystem::path& path) const override { return fs_.read(path); }
  std::vector<std::string> names(const std::filesystem::path& folder) const override {
    std::vector<std::string> out;
    // A folder that cannot be listed gives no names, the same answer as an empty one.
    if (auto listed = fs_.list(folder)) {
      for (const FolderEntry& entry : *listed) out.push_back(entry.name);
    }
    return out;
  }
  bool is_own_folder(const std::filesystem::path& path) const override { return fs_.kind(path) == Kind::Dir; }
  // The writer asked about is ignored: one flag answers for all of them.
  bool writer_gone(std::int64_t) const override { return !live_writers_; }

 private:
  // The reference is const, yet the disk can change through it because `files`, `dirs` and
  // `writes` are mutable.
  const MemoryFileSystem& fs_;
  bool live_writers_;
};

// A staged write stopped for good after `steps` changes to the disk, as a kill stops it: every later
// change is dropped. `taken` counts them, so a run that is never stopped tells how many there are.
class StoppedStaging final : public MemoryStaging {
 public:
  StoppedStaging(const MemoryFileSystem& fs, int steps) : MemoryStaging(fs), steps_(steps) {}
  core::Result<void> make_dir(const std::filesystem::path& path, bool fresh) const override {
    // A dropped change reports success, so the caller runs on to its end while the disk stays as
    // it was at the stop. Reads are not intercepted and show that stopped state.
    return step() ? MemoryStaging::make_dir(path, fresh) : core::ok();
  }
  core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    return step() ? MemoryStaging::write(path, bytes) : core::ok();
  }
  core::Result<void> move(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    return step() ? MemoryStaging::move(from, to) : core::ok();
  }
  void remove_all(const std::filesystem::path& path) const override {
    if (step()) MemoryStaging::remove_all(path);
  }
  mutable int taken = 0;

 private:
  // With `steps_` 2 the first two changes go through and the third is dropped, since 3 <= 2 is
  // false. A change is counted before it is tried, even if it then fails.
  bool step() const { return ++taken <= steps_; }
  int steps_;
};

class FakeHost final : public Host {
 public:
  // The clock is read anew at each call of the lambda, so a test can change `clock` after
  // construction. The lambda holds this host's address.
  FakeHost() : zip_(fs, [this] { return clock; }) {}

  core::Result<Bytes> read_file(const std::filesystem::path& path) const override { return zip_.read_file(path); }
  core::Result<std::variant<Bytes, FileTooLarge>> read_file_limited(const std::filesystem::path& path,
                                                                    std::uint64_t limit) const override {
    return zip_.read_file_limited(path, limit);
  }
  core::Result<void> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    return zip_.write_file(path, bytes);
  }
  core::Result<void> write_new_file(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes) const override {
    return zip_.write_new_file(path, bytes);
  }
  bool exists(const std::filesystem::path& path) const override { return zip_.exists(path); }
  void show_dialog(const DialogRequest& request) override {
    requests.push_back(request);
    // Answers are used in order without being matched to the request; once they run out, every
    // further dialog is answered as cancelled. Each request therefore queues exactly one reply.
    if (answers.empty()) {
      replies.push_back(cancelled_reply(request));
      return;
    }
    replies.push_back(std::move(answers.front()));
    answers.pop_front();
  }
  core::Result<std::optional<std::string>> read_profiles() const override {
    // The scripted error wins over any stored text. Without an error, an empty optional means that
    // no profiles have been set or written.
    if (profiles_error) return core::fail(*profiles_error);
    return profiles;
  }
  core::Result<void> write_profiles(std::string_view text) const override {
    // A failed write leaves the earlier profiles text untouched.
    if (profiles_write_error) return core::fail(*profiles_write_error);
    profiles = std::string(text);
    return core::ok();
  }
  core::Result<std::vector<FolderEntry>> read_dir(const std::filesystem::path& path) const override {
    return zip_.read_dir(path);
  }
  bool is_dir(const std::filesystem::path& path) const override { return zip_.is_dir(path); }
  std::optional<std::filesystem::path> recipe_root(const std::filesystem::path&) const override { return recipe_stop; }
  std::optional<std::string> stored_recipe(const std::filesystem::path&) const override { return base_recipe; }
  std::optional<std::string> archive_error(const std::filesystem::path& path) const override {
    return zip_.archive_error(path);
  }
  std::string now() const override { return clock; }
  bool can_quit() const override { return may_quit; }
  void quit() override { quit_requested = true; }
  McpControl* mcp() override { return mcp_control; }
  core::Result<void> write_bundle_files(const std::filesystem::path& folder,
                                        std::span<const BundleFile> files) const override {
    // Earlier interrupted writes in the folder are settled before the new staging starts, and what
    // that reports lands in `notices` even if the write then fails.
    settle_interrupted_writes(folder);
    return write_staged_files(MemoryStaging(fs), folder, files);
  }
  void settle_interrupted_writes(const std::filesystem::path& folder) const override {
    // The `ui::` is needed: inside the class the plain name finds this member, which hides the
    // free function. The staging can be a temporary because all its state lives in `fs`.
    for (std::string& line : ui::settle_interrupted_writes(MemoryStaging(fs), folder))
      notices.push_back(std::move(line));
  }

  // One file under two names is not modelled: the same clean path of an existing file.
  bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) const override {
    ++same_file_asked;
    // Two spellings of a folder, or of a path where nothing exists, compare as false.
    return MemoryFileSystem::clean(a) == MemoryFileSystem::clean(b) && fs.files.count(MemoryFileSystem::clean(a));
  }

  // Hands over the waiting replies and leaves the queue empty, so each reply is delivered once.
  std::vector<DialogReply> take_replies() { return std::exchange(replies, {}); }

  MemoryFileSystem fs;
  mutable std::vector<std::string> notices;  // what the host said for the log
  mutable int same_file_asked = 0;           // how often two paths were compared
  std::string clock = "2026-12-20T14:06:47Z";
  mutable std::optional<std::string> profiles;
  std::optional<std::string> profiles_error;  // the profiles file is there but does not read
  std::optional<std::string> profiles_write_error;
  std::deque<DialogReply> answers;      // scripted: the next dialog gets the first
  std::vector<DialogRequest> requests;  // every dialog asked for
  std::vector<DialogReply> replies;     // waiting for the next frame
  bool may_quit = true;
  bool quit_requested = false;
  McpControl* mcp_control = nullptr;
  std::optional<std::filesystem::path> recipe_stop;  // where the search for folder recipes stops
  std::optional<std::string> base_recipe;            // laid under every folder recipe

 private:
  // Must stay declared after `fs`: members are built in declaration order, and the constructor
  // passes `fs` to this one.
  ZipHost zip_;
};

}  // namespace vantolin::ui::testing
