// What a writer killed part-way leaves beside its target, and removing it once that writer is gone.
#include "vantolin-app/disk_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "vantolin-ui/host/bundle_files.h"

namespace vantolin::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryWord = "tmp";
constexpr std::size_t kMaxFileName = 255;
// Deeper stages are not made by a bundle write; what lies deeper stays.
constexpr int kMaxStageDepth = 64;

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The process id in ".{stem}.{word}-{pid}-{tail}", the tail letters and digits; none for any other name.
std::optional<pid_t> writer_in(std::string_view name, std::string_view word) {
  if (name.size() < 2 || name.front() != '.') return std::nullopt;
  const std::string marker = "." + std::string(word) + "-";
  const std::size_t at = name.rfind(marker);
  if (at == std::string_view::npos || at < 2) return std::nullopt;
  std::string_view rest = name.substr(at + marker.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || dash + 1 == rest.size()) return std::nullopt;
  std::int64_t pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (rest.front() == '0' || pid <= 0 || pid > INT_MAX) return std::nullopt;
  const std::string_view tail = rest.substr(dash + 1);
  if (!std::all_of(tail.begin(), tail.end(), is_alnum)) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// True only when the process surely no longer runs: /proc works and has no entry for it. A new
// process that took the id keeps the leftover, which errs on the side of keeping.
bool surely_gone(pid_t pid) {
  if (pid == ::getpid()) return false;
  struct stat st {};
  if (::stat("/proc/self", &st) != 0) return false;
  const std::string entry = "/proc/" + std::to_string(pid);
  return ::stat(entry.c_str(), &st) != 0 && errno == ENOENT;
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
    if (file_writer && S_ISREG(st.st_mode) && surely_gone(*file_writer)) {
      ::unlinkat(fd, entry->d_name, 0);
    } else if (stage_writer && S_ISDIR(st.st_mode) && surely_gone(*stage_writer)) {
      remove_tree_at(fd, entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace vantolin::app
