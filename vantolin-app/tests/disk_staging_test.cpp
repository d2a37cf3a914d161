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
#include "qesh/writer.h"
#include "vantolin-core/common/log.h"
#include "vantolin-core/tests/uv_qesh_fixture.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/scene_fixtures.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

// Runs staged bundle writes in real scratch folders and judges them by what is on disk afterwards.
// Two tests fork a child that writes and is killed, one after a random delay and one after a
// counted change, while the parent waits for it and then inspects the target. The counted kills go
// through a wrapper around the disk staging, and the parent then opens the folder in an app before
// it compares bytes. The last test writes through the desktop host with no kill and checks what is
// replaced, kept or refused.
fs::path fresh_dir(const std::string& name) { return core::testing::scratch_dir(name); }

ui::Bytes read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return ui::Bytes(std::istreambuf_iterator<char>(in), {});
}

// The three lists run in parallel: files[i] is built from paths[i] and contents[i], so a test
// finds the expected bytes by the same index.
struct Bundle {
  std::vector<std::string> paths;
  std::vector<ui::Bytes> contents;
  std::vector<ui::BundleFile> files;
};

Bundle fifty_files() {
  Bundle b;
  std::mt19937 rng(7);
  for (int i = 0; i < 50; ++i) {
    // Multiples of 3 go to the top level and the rest under meshes, so 0 gives "0.bin" and 49
    // gives "meshes/49.bin", two paths the last test reads back by name.
    b.paths.push_back((i % 3 ? "meshes/" : "") + std::to_string(i) + ".bin");
    ui::Bytes bytes(65536);
    for (auto& x : bytes) x = static_cast<std::uint8_t>(rng());
    b.contents.push_back(std::move(bytes));
  }
  // Runs only after paths and contents have stopped growing, so no later push_back can move the
  // strings and buffers the files are built from.
  for (int i = 0; i < 50; ++i) b.files.push_back(ui::BundleFile{b.paths[i], b.contents[i]});
  return b;
}

TEST(DiskStaging, AKilledWriterLeavesNoTargetOrAllOfIt) {
  const fs::path dir = fresh_dir("disk-staging-kill");
  const Bundle bundle = fifty_files();
  // The seed fixes the delays, but where in the write a kill lands still depends on scheduling.
  std::mt19937 rng(11);
  int complete = 0, absent = 0;
  for (int round = 0; round < 40; ++round) {
    const fs::path target = dir / ("out" + std::to_string(round));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DiskFileSystem disk;
      // The child leaves through _exit, so it runs none of the exit handlers or buffered output it
      // inherited from the test process.
      const bool ok = ui::write_staged_files(DiskStaging(disk), target, bundle.files).ok();
      ::_exit(ok ? 0 : 1);
    }
    ::usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that finished before the signal must report success; a killed one has no exit status
    // and is judged by the target alone.
    if (WIFEXITED(status)) ASSERT_EQ(WEXITSTATUS(status), 0);
    if (!fs::exists(target)) {
      ++absent;
      continue;
    }
    ++complete;
    std::size_t count = 0;
    // Adds 1 for a regular file and 0 for a folder, so an extra file shows up here, which the
    // comparison by path below would miss.
    for (const auto& e : fs::recursive_directory_iterator(target)) count += e.is_regular_file();
    ASSERT_EQ(count, bundle.files.size()) << target;
    for (std::size_t i = 0; i < bundle.files.size(); ++i) {
      ASSERT_EQ(read_all(target / bundle.paths[i]), bundle.contents[i]) << target / bundle.paths[i];
    }
  }
  std::cout << complete << " complete, " << absent << " absent\n";
}

// The staged write on the real disk, its process killed right after its `kill_at`-th change.
class KilledStaging final : public ui::StagingDisk {
 public:
  // The count is 1 after the first change, so a kill_at of 0 never matches and the write runs to
  // its end.
  explicit KilledStaging(int kill_at) : kill_at_(kill_at) {}
  ui::FileSystem::Kind kind(const fs::path& path) const override { return disk_.kind(path); }
  core::Result<bool> is_empty_dir(const fs::path& path) const override { return disk_.is_empty_dir(path); }
  core::Result<void> make_dir(const fs::path& path, bool fresh) const override {
    // The change is made while the argument is evaluated, before the count goes up, so the kill
    // always comes after it. A change that fails is counted too.
    return after(disk_.make_dir(path, fresh));
  }
  core::Result<void> write(const fs::path& path, std::span<const std::uint8_t> bytes) const override {
    return after(disk_.write(path, bytes));
  }
  core::Result<void> move(const fs::path& from, const fs::path& to) const override {
    return after(disk_.move(from, to));
  }
  void remove_all(const fs::path& path) const override {
    disk_.remove_all(path);
    (void)after(core::ok());
  }
  core::Result<ui::Bytes> read(const fs::path& path) const override { return disk_.read(path); }
  std::vector<std::string> names(const fs::path& folder) const override { return disk_.names(folder); }
  bool is_own_folder(const fs::path& path) const override { return disk_.is_own_folder(path); }
  bool writer_gone(std::int64_t pid) const override { return disk_.writer_gone(pid); }
  mutable int taken = 0;

 private:
  core::Result<void> after(core::Result<void> done) const {
    // SIGKILL cannot be caught, so no destructor or cleanup of the writer runs and the disk stays
    // as the last change left it.
    if (++taken == kill_at_) ::raise(SIGKILL);
    return done;
  }
  // Must be declared before disk_, which is initialised from it, since members are built in
  // declaration order.
  DiskFileSystem files_;
  DiskStaging disk_{files_};
  int kill_at_;
};

void put(const fs::path& path, const ui::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are handed over before
  // the function returns; a file already there is truncated.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Save Scene As onto a filled bundle folder, its writer killed right after each of its steps: the next
// open of the folder settles what was left, says which in the log, and reads one bundle whole, never
// the old scene.json over the new mesh; the file no bundle names stays, and nothing is left beside it.
TEST(DiskStaging, AWriteIntoABundleKilledAfterAnyStepOpensWholeTheNextTime) {
  using ui::testing::text_bytes;
  const fs::path dir = fresh_dir("disk-staging-replace");
  const ui::Bytes old_manifest = text_bytes(ui::testing::tiny_manifest("old"));
  const ui::Bytes new_manifest = text_bytes(ui::testing::tiny_manifest("new"));
  const ui::Bytes old_mesh = ui::testing::quad_qesh();
  const ui::Bytes new_mesh = qesh::write_qesh(core::testing::qesh_quad_grid(3, 2)).value();
  const ui::Bytes texture = ui::testing::zorb_16x8();
  const std::vector<ui::BundleFile> files = {
      {"scene.json", new_manifest}, {"quad.qesh", new_mesh}, {"tex.zorb", texture}};
  const auto put_old = [&](const fs::path& folder) {
    put(folder / "scene.json", old_manifest);
    put(folder / "quad.qesh", old_mesh);
    put(folder / "tex.zorb", texture);
    put(folder / "notes.txt", text_bytes("mine"));
  };
  int steps = 0;
  {
    put_old(dir / "whole" / "k");
    // A full run without a kill, to learn how many changes this write makes; the loop below takes
    // its range from that count.
    const KilledStaging disk(0);
    ASSERT_TRUE(ui::write_staged_files(disk, dir / "whole" / "k", files).ok());
    steps = disk.taken;
  }
  ui::App app{ui::start_with_workspaces(ui::AppStart{.spawn_workers = false})};
  DesktopHost host;
  // The notices land in the app's log, where the test looks for the settling line. The lambda
  // refers to app, which is declared first and so outlives the host.
  host.set_notice([&](const std::string& line) { app.log.push(core::LogLevel::Warning, line); });
  int finished = 0, undone = 0;
  // After its last step the write is whole, with nothing to settle.
  for (int k = 1; k < steps; ++k) {
    // Each round has its own parent folder, so the listing further down sees only what this round
    // left behind.
    const fs::path parent = dir / std::to_string(k);
    const fs::path folder = parent / "k";
    put_old(folder);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)ui::write_staged_files(KilledStaging(k), folder, files);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit would mean the write made fewer than k changes and no kill took place.
    ASSERT_TRUE(WIFSIGNALED(status)) << "step " << k;

    app.log.clear();
    app.openers.scene(app, host, folder.string());
    ASSERT_TRUE(app.scenes.scene) << "step " << k;
    const core::LoadedBundle& bundle = app.scenes.scene->bundle;
    // The scene name tells which manifest was read and so which mesh must go with it: "new" beside
    // the old mesh fails the comparison below.
    const bool is_new = bundle.document.manifest.scene_name == "new";
    ASSERT_EQ(bundle.meshes.size(), 1u) << "step " << k;
    EXPECT_EQ(qesh::write_qesh(bundle.meshes[0].model).value(), is_new ? new_mesh : old_mesh) << "step " << k;
    EXPECT_EQ(read_all(folder / "notes.txt"), text_bytes("mine")) << "step " << k;
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(parent)) beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"k"}) << "step " << k;
    std::vector<std::string> settled;
    for (const core::LogEntry& entry : app.log)
      if (entry.text.starts_with("An interrupted write into " + folder.string())) settled.push_back(entry.text);
    ASSERT_LE(settled.size(), 1u) << "step " << k;
    if (settled.empty()) continue;
    EXPECT_NE(settled[0].find(is_new ? " was finished: " : " was undone: "), std::string::npos) << settled[0];
    (is_new ? finished : undone) += 1;
  }
  // Both outcomes must turn up over the rounds, or the kills would have exercised only one way of
  // settling.
  EXPECT_GT(finished, 0);
  EXPECT_GT(undone, 0);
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
  // Only "out" itself may be in the scratch folder, so a stage left beside it would make the count
  // 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A file where a folder must go fails, and the target keeps what it had.
  std::ofstream(dir / "new") << "";
  const std::vector<ui::BundleFile> clash = {{"a.bin", bundle.contents[0]}, {"new/b.bin", bundle.contents[1]}};
  ASSERT_TRUE(host.write_bundle_files(dir / "target", clash).ok());
  // The write before this one made a.bin a regular file, so a.bin/b.bin would need a folder where
  // that file stands.
  const std::vector<ui::BundleFile> clash2 = {{"a.bin/b.bin", bundle.contents[1]}};
  EXPECT_FALSE(host.write_bundle_files(dir / "target", clash2).ok());
  EXPECT_EQ(read_all(dir / "target" / "a.bin"), bundle.contents[0]);
  // The three entries are "out", "new" and "target"; a fourth would be something the refused write
  // left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace vantolin::app
