// Writes on the real disk are durable as well as atomic: the new file reaches the disk before it
// takes its name, and the folder's new name after. fsync is replaced here by one that records
// what each call synced, then syncs it.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "vantolin-app/disk_file_system.h"
#include "vantolin-app/disk_staging.h"
#include "foundation/tests/scratch.h"

namespace {

std::atomic<bool> g_recording{false};
std::mutex g_mutex;
std::vector<std::string> g_synced;  // what each fsync named

}  // namespace

extern "C" int fsync(int fd) {
  if (g_recording.load()) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    std::lock_guard lock(g_mutex);
    g_synced.push_back(n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string("?"));
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

fs::path fresh_dir(const std::string& name) { return fs::canonical(core::testing::scratch_dir(name)); }

std::vector<std::string> recorded(const std::function<void()>& work) {
  {
    std::lock_guard lock(g_mutex);
    g_synced.clear();
  }
  g_recording = true;
  work();
  g_recording = false;
  std::lock_guard lock(g_mutex);
  return g_synced;
}

TEST(DurableWrites, TheFileIsSyncedUnderItsTemporaryNameThenItsFolder) {
  const fs::path dir = fresh_dir("durable-write");
  const DiskFileSystem disk;
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  for (int round = 0; round < 2; ++round) {  // a new file, then one replaced
    const std::vector<std::string> synced = recorded([&] { ASSERT_TRUE(disk.write(dir / "a.bin", bytes).ok()); });
    ASSERT_EQ(synced.size(), 2u) << "round " << round;
    EXPECT_EQ(synced[0].rfind((dir / ".a.bin.tmp-").string(), 0), 0u) << synced[0];
    EXPECT_EQ(synced[1], dir.string());
  }
}

TEST(DurableWrites, AStagedMoveSyncsTheFolderItMovedInto) {
  const fs::path dir = fresh_dir("durable-move");
  const DiskFileSystem disk;
  const DiskStaging staging(disk);
  ASSERT_TRUE(disk.write(dir / "stage" / "scene.json", std::vector<std::uint8_t>{'{', '}'}).ok());
  fs::create_directories(dir / "out");
  const std::vector<std::string> synced =
      recorded([&] { ASSERT_TRUE(staging.move(dir / "stage" / "scene.json", dir / "out" / "scene.json").ok()); });
  EXPECT_EQ(synced, (std::vector<std::string>{(dir / "out").string()}));
}

}  // namespace
}  // namespace vantolin::app
