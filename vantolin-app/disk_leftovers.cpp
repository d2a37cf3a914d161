// What a writer killed part-way leaves beside its target, and removing it once that writer is gone.
#include "vantolin-app/disk_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "vantolin-ui/host/bundle_files.h"

namespace vantolin::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryWord = "tmp";
constexpr std::size_t kMaxFileName = 255;
// Deeper stages are not made by a bundle write; what lies deeper stays.
constexpr int kMaxStageDepth = 64;

// The process id in ".{stem}.{word}-{pid}-{tail}", the tail letters and digits; none for any other name.
std::optional<pid_t> writer_in(std::string_view name, std::string_view word) {
  const std::optional<ui::LeftoverName> left = ui::leftover_name(name, word);
  if (!left) return std::nullopt;
  return static_cast<pid_t>(left->writer);
}

// Removes the folder `name` in `parent` and everything in it, never following a link.
void remove_tree_at(int parent, const char* name, int depth) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view child = entry->d_name;
    if (child == "." || child == "..") continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      ::unlinkat(fd, entry->d_name, 0);
    } else if (depth < kMaxStageDepth) {
      remove_tree_at(fd, entry->d_name, depth + 1);
    }
  }
  ::closedir(dir);
  ::unlinkat(parent, name, AT_REMOVEDIR);  // fails, harmlessly, when something stayed
}

}  // namespace

// A new process that took the id counts as the writer, which errs on the side of keeping.
bool writer_surely_gone(pid_t pid) {
  if (pid == ::getpid()) return false;
  struct stat st {};
  if (::stat("/proc/self", &st) != 0) return false;
  const std::string entry = "/proc/" + std::to_string(pid);
  return ::stat(entry.c_str(), &st) != 0 && errno == ENOENT;
}

std::string temporary_name_template(const std::string& file_name, pid_t pid) {
  const std::string tail = "." + std::string(kTemporaryWord) + "-" + std::to_string(pid) + "-XXXXXX";
  const std::size_t room = kMaxFileName - 1 - tail.size();
  return "." + file_name.substr(0, room) + tail;
}

std::optional<pid_t> temporary_writer(std::string_view name) { return writer_in(name, kTemporaryWord); }

void remove_dead_leftovers(const fs::path& folder) {
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  const uid_t self = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name.front() != '.') continue;
    const std::optional<pid_t> file_writer = temporary_writer(name);
    const std::optional<pid_t> stage_writer = file_writer ? std::nullopt : writer_in(name, ui::kStageWord);
    if (!file_writer && !stage_writer) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != self) continue;
    if (file_writer && S_ISREG(st.st_mode) && writer_surely_gone(*file_writer)) {
      ::unlinkat(fd, entry->d_name, 0);
    } else if (stage_writer && S_ISDIR(st.st_mode) && writer_surely_gone(*stage_writer)) {
      remove_tree_at(fd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace vantolin::app
