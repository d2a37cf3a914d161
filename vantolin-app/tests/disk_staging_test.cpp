// Tests of the staged bundle write on the real disk, including a writer killed part-way.
#include "vantolin-app/disk_staging.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "vantolin-app/desktop_host.h"
#include "foundation/tests/scratch.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

fs::path fresh_dir(const std::string& name) { return core::testing::scratch_dir(name); }

ui::Bytes read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return ui::Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Bundle {
  std::vector<std::string> paths;
  std::vector<ui::Bytes> contents;
  std::vector<ui::BundleFile> files;
};

Bundle fifty_files() {
  Bundle b;
  std::mt19937 rng(7);
  for (int i = 0; i < 50; ++i) {
    b.paths.push_back((i % 3 ? "meshes/" : "") + std::to_string(i) + ".bin");
    ui::Bytes bytes(65536);
    for (auto& x : bytes) x = static_cast<std::uint8_t>(rng());
    b.contents.push_back(std::move(bytes));
  }
  for (int i = 0; i < 50; ++i) b.files.push_back(ui::BundleFile{b.paths[i], b.contents[i]});
  return b;
}

TEST(DiskStaging, AKilledWriterLeavesNoTargetOrAllOfIt) {
  const fs::path dir = fresh_dir("disk-staging-kill");
  const Bundle bundle = fifty_files();
  std::mt19937 rng(11);
  int complete = 0, absent = 0;
  for (int round = 0; round < 40; ++round) {
    const fs::path target = dir / ("out" + std::to_string(round));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DiskFileSystem disk;
      const bool ok = ui::write_staged_files(DiskStaging(disk), target, bundle.files).ok();
      ::_exit(ok ? 0 : 1);
    }
    ::usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) ASSERT_EQ(WEXITSTATUS(status), 0);
    if (!fs::exists(target)) {
      ++absent;
      continue;
    }
    ++complete;
    std::size_t count = 0;
    for (const auto& e : fs::recursive_directory_iterator(target)) count += e.is_regular_file();
    ASSERT_EQ(count, bundle.files.size()) << target;
    for (std::size_t i = 0; i < bundle.files.size(); ++i) {
      ASSERT_EQ(read_all(target / bundle.paths[i]), bundle.contents[i]) << target / bundle.paths[i];
    }
  }
  std::cout << complete << " complete, " << absent << " absent\n";
}

TEST(DiskStaging, DesktopHostWritesIntoAFilledFolderAndLeavesNoStage) {
  const fs::path dir = fresh_dir("disk-staging-filled");
  fs::create_directories(dir / "out");
  std::ofstream(dir / "out" / "keep.txt") << "keep";
  std::ofstream(dir / "out" / "0.bin") << "old";
  const Bundle bundle = fifty_files();
  DesktopHost host;
  auto r = host.write_bundle_files(dir / "out", bundle.files);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read_all(dir / "out" / "0.bin"), bundle.contents[0]);
  EXPECT_EQ(read_all(dir / "out" / "meshes" / "49.bin"), bundle.contents[49]);
  EXPECT_EQ(read_all(dir / "out" / "keep.txt"), (ui::Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A file where a folder must go fails, and the target keeps what it had.
  std::ofstream(dir / "new") << "";
  const std::vector<ui::BundleFile> clash = {{"a.bin", bundle.contents[0]}, {"new/b.bin", bundle.contents[1]}};
  ASSERT_TRUE(host.write_bundle_files(dir / "target", clash).ok());
  const std::vector<ui::BundleFile> clash2 = {{"a.bin/b.bin", bundle.contents[1]}};
  EXPECT_FALSE(host.write_bundle_files(dir / "target", clash2).ok());
  EXPECT_EQ(read_all(dir / "target" / "a.bin"), bundle.contents[0]);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace vantolin::app
