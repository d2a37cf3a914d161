// Tests of what writers killed part-way leave on the real disk, and of the next write clearing it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/tests/scratch.h"
#include "vantolin-app/desktop_host.h"
#include "vantolin-app/disk_file_system.h"
#include "vantolin-app/disk_staging.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The names in `dir` that start with `prefix`.
std::vector<std::string> starting(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& name : names_in(dir))
    if (name.starts_with(prefix)) found.push_back(name);
  return found;
}

// A child that runs `write`, killed once `left` shows in `dir`; whether that stayed behind.
template <class Write>
bool killed_mid_write(const fs::path& dir, const std::string& left, Write write) {
  const pid_t child = ::fork();
  if (child == 0) {
    write();
    ::_exit(0);
  }
  bool caught = false;
  for (int look = 0; look < 200000 && !caught; ++look) {
    caught = !starting(dir, left).empty();
    int status = 0;
    if (!caught && ::waitpid(child, &status, WNOHANG) == child) return false;  // it finished first
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return caught && !starting(dir, left).empty();
}

// A process id that ran and is gone.
pid_t gone_pid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void put(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

TEST(DiskLeftovers, AWriteKilledMidwayLeavesATemporaryTheNextWriteRemoves) {
  const fs::path dir = core::testing::scratch_dir("leftover-temporary");
  const std::vector<std::uint8_t> big(std::size_t{64} << 20, 7);
  int caught = 0;
  for (int round = 0; round < 20 && caught < 2; ++round) {
    caught += killed_mid_write(dir, ".big.bin.tmp-", [&] { (void)DiskFileSystem().write(dir / "big.bin", big); });
  }
  ASSERT_GT(caught, 0) << "no write was killed before it took its name";
  ASSERT_FALSE(starting(dir, ".big.bin.tmp-").empty());
  // Any write into the folder clears them; the new file is the only other name there.
  ASSERT_TRUE(DiskFileSystem().write(dir / "other.txt", std::vector<std::uint8_t>{'o'}).ok());
  EXPECT_TRUE(starting(dir, ".big.bin.tmp-").empty()) << starting(dir, ".big.bin.tmp-").front();
  std::set<std::string> rest = names_in(dir);
  rest.erase("big.bin");  // when an earlier round finished
  EXPECT_EQ(rest, std::set<std::string>{"other.txt"});
}

TEST(DiskLeftovers, ABundleWriteKilledMidwayLeavesAStageTheNextWriteRemoves) {
  const fs::path dir = core::testing::scratch_dir("leftover-stage");
  std::vector<ui::Bytes> contents;
  for (int i = 0; i < 40; ++i) contents.emplace_back(std::size_t{1} << 20, static_cast<std::uint8_t>(i));
  std::vector<ui::BundleFile> files;
  for (int i = 0; i < 40; ++i) files.push_back(ui::BundleFile{"meshes/" + std::to_string(i) + ".bin", contents[i]});
  int caught = 0;
  for (int round = 0; round < 20 && caught < 2; ++round) {
    const fs::path target = dir / ("out" + std::to_string(round));
    caught += killed_mid_write(dir, "." + target.filename().string() + ".staging-", [&] {
      const DiskFileSystem disk;
      (void)ui::write_staged_files(DiskStaging(disk), target, files);
    });
  }
  ASSERT_GT(caught, 0) << "no bundle write was killed while it staged";
  ASSERT_FALSE(starting(dir, ".out").empty());
  // The next bundle write beside them clears them, and writes its own whole.
  DesktopHost host;
  ASSERT_TRUE(host.write_bundle_files(dir / "fresh", std::vector<ui::BundleFile>{files[0]}).ok());
  EXPECT_TRUE(starting(dir, ".").empty()) << starting(dir, ".").front();
  EXPECT_TRUE(fs::is_regular_file(dir / "fresh" / "meshes" / "0.bin"));
}

// Only what is plainly a temporary or a stage of a writer that is gone goes; links are not followed.
TEST(DiskLeftovers, OnlyWhatAGoneWriterLeftIsRemoved) {
  const fs::path dir = core::testing::scratch_dir("leftover-kinds");
  const fs::path elsewhere = core::testing::scratch_dir("leftover-elsewhere");
  put(elsewhere / "precious.txt", "keep");
  const std::string gone = std::to_string(gone_pid());
  struct Sleeper {
    pid_t pid = ::fork();
    Sleeper() {
      if (pid == 0) {
        ::pause();
        ::_exit(0);
      }
    }
    ~Sleeper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } sleeper;
  const std::string live = std::to_string(sleeper.pid);
  const std::string self = std::to_string(::getpid());

  enum class Kind { File, Folder, LinkToFile, LinkToFolder };
  const struct {
    std::string name;
    Kind kind;
    bool removed;
  } cases[] = {
      {".a.png.tmp-" + gone + "-Ab12Cd", Kind::File, true},
      {".a.png.tmp-" + live + "-Ab12Cd", Kind::File, false},
      {".a.png.tmp-" + self + "-Ab12Cd", Kind::File, false},
      {".out.staging-" + gone + "-3", Kind::Folder, true},
      {".out.staging-" + live + "-3", Kind::Folder, false},
      // Originals a killed write into a filled folder had set aside are the user's to take back.
      {".out.replaced-" + gone + "-4", Kind::Folder, false},
      // Named like ours, but a link, or the other kind of thing.
      {".b.png.tmp-" + gone + "-Ab12Cd", Kind::LinkToFile, false},
      {".in.staging-" + gone + "-3", Kind::LinkToFolder, false},
      {".c.png.tmp-" + gone + "-Ab12Cd", Kind::Folder, false},
      {".in.staging-" + gone + "-5", Kind::File, false},
      // Not quite our names.
      {".a.png.tmp-Ab12Cd", Kind::File, false},
      {"a.png.tmp-" + gone + "-Ab12Cd", Kind::File, false},
      {".a.png.tmp-" + gone + "-", Kind::File, false},
      {".a.png.tmp-0" + gone + "-Ab12Cd", Kind::File, false},
      {".a.png.tmp-" + gone + "-Ab.2Cd", Kind::File, false},
      {"..tmp-" + gone + "-Ab12Cd", Kind::File, false},
      {".a.png.staging-" + gone, Kind::Folder, false},
  };
  for (const auto& c : cases) {
    const fs::path path = dir / c.name;
    switch (c.kind) {
      case Kind::File: put(path, "x"); break;
      case Kind::Folder:
        fs::create_directories(path / "deep");
        put(path / "deep" / "1.bin", "x");
        fs::create_symlink(elsewhere, path / "deep" / "out");
        break;
      case Kind::LinkToFile: fs::create_symlink(elsewhere / "precious.txt", path); break;
      case Kind::LinkToFolder: fs::create_symlink(elsewhere, path); break;
    }
  }
  ASSERT_TRUE(DiskFileSystem().write(dir / "new.txt", std::vector<std::uint8_t>{'n'}).ok());
  for (const auto& c : cases)
    EXPECT_EQ(fs::symlink_status(dir / c.name).type() == fs::file_type::not_found, c.removed) << c.name;
  EXPECT_EQ(names_in(elsewhere), std::set<std::string>{"precious.txt"});
}

// The temporary's name holds the writer's id and still fits in a file name's 255 bytes.
TEST(DiskLeftovers, TheLongestFileNamesAreStillWritten) {
  const fs::path dir = core::testing::scratch_dir("leftover-long-name");
  for (std::size_t length : {200, 236, 255}) {
    const fs::path path = dir / std::string(length, 'n');
    auto written = DiskFileSystem().write(path, std::vector<std::uint8_t>{'l'});
    ASSERT_TRUE(written.ok()) << length << ": " << written.error();
    EXPECT_TRUE(fs::is_regular_file(path)) << length;
  }
  EXPECT_EQ(names_in(dir).size(), 3u);
}

}  // namespace
}  // namespace vantolin::app
