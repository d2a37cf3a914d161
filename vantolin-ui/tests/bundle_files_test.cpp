// Tests of reading bundles through the host and of the whole-or-nothing bundle write.
#include "vantolin-ui/host/bundle_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qesh/writer.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-ui/tests/fake_host.h"

namespace vantolin::ui {
namespace {

namespace fs = std::filesystem;

using testing::FakeHost;
using testing::MemoryFileSystem;
using testing::MemoryStaging;
using testing::StoppedStaging;

// Fails the k-th write (1-based) and counts the moves.
class FailingStaging final : public MemoryStaging {
 public:
  FailingStaging(const MemoryFileSystem& fs, int fail_at) : MemoryStaging(fs), fail_at_(fail_at) {}
  core::Result<void> write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const override {
    if (++writes == fail_at_) return core::fail("No space left on device");
    return MemoryStaging::write(path, bytes);
  }
  core::Result<void> move(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    ++moves;
    return MemoryStaging::move(from, to);
  }
  mutable int writes = 0;
  mutable int moves = 0;

 private:
  int fail_at_;
};

struct Snapshot {
  std::map<std::string, Bytes> files;
  std::set<std::string> dirs;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const MemoryFileSystem& fs) { return {fs.files, fs.dirs}; }

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(BundleFiles, FailingAnyWriteLeavesTheTargetAsItWas) {
  const std::vector<std::pair<std::string, Bytes>> contents = {
      {"scene.json", bytes_of("{}")}, {"meshes/a.qesh", bytes_of("a")}, {"meshes/deep/b.qesh", bytes_of("b")},
      {"t.zorb", bytes_of("t")},      {"./c.zorb", bytes_of("c")},      {"x//y.bin", bytes_of("y")}};
  std::vector<BundleFile> files;
  for (const auto& [path, bytes] : contents) files.push_back(BundleFile{path, bytes});

  // Deep: a target whose folders above are missing too; a failed write leaves none of them.
  enum Target { Missing, Empty, Filled, Deep };
  for (Target target : {Missing, Empty, Filled, Deep}) {
    const std::string out = target == Deep ? "/work/new/deep/out" : "/work/out";
    // A write into a filled folder writes its journal too.
    const int writes = static_cast<int>(files.size()) + (target == Filled ? 1 : 0);
    for (int k = 1; k <= writes + 1; ++k) {
      MemoryFileSystem fs;
      ASSERT_TRUE(fs.create_dirs("/work/other").ok());
      if (target == Empty || target == Filled) ASSERT_TRUE(fs.create_dirs(out).ok());
      if (target == Filled) {
        ASSERT_TRUE(fs.write("/work/out/t.zorb", bytes_of("old")).ok());
        ASSERT_TRUE(fs.write("/work/out/keep.txt", bytes_of("keep")).ok());
      }
      const Snapshot before = snapshot(fs);
      FailingStaging disk(fs, k);
      auto r = write_staged_files(disk, out, files);
      if (k <= writes) {
        ASSERT_FALSE(r.ok());
        const std::string failed = k <= static_cast<int>(files.size()) ? files[k - 1].path : out;
        EXPECT_EQ(r.error(), "could not write " + failed + ": No space left on device");
        EXPECT_EQ(snapshot(fs), before) << "target " << target << ", write " << k;
        continue;
      }
      ASSERT_TRUE(r.ok()) << r.error();
      // A new or empty target is one rename; a filled one a rename a file, one more for the file it
      // replaces (t.zorb), kept aside until all are in, and the journal's rename that ends it.
      EXPECT_EQ(disk.moves, target == Filled ? static_cast<int>(files.size()) + 2 : 1);
      for (const auto& [path, bytes] : contents) {
        EXPECT_EQ(fs.files[MemoryFileSystem::clean(out + "/" + path)], bytes) << path;
      }
      if (target == Filled) EXPECT_EQ(fs.files["/work/out/keep.txt"], bytes_of("keep"));
      // Nothing is left beside the target.
      auto listed = fs.list(fs::path(out).parent_path());
      ASSERT_TRUE(listed.ok());
      EXPECT_EQ(listed->size(), target == Deep ? 1u : 2u);
    }
  }
}

// Fails the k-th move (1-based) and records where every move went.
class FailingMoves final : public MemoryStaging {
 public:
  // `made_anyway`: the failing move is made before it fails, as a rename whose folder will not sync.
  FailingMoves(const MemoryFileSystem& fs, int fail_at, bool made_anyway = false)
      : MemoryStaging(fs), fail_at_(fail_at), made_anyway_(made_anyway) {}
  core::Result<void> move(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    const bool fails = ++moves == fail_at_;
    if (fails && !made_anyway_) return core::fail("Input/output error");
    destinations.push_back(MemoryFileSystem::clean(to));
    auto made = MemoryStaging::move(from, to);
    return fails ? core::fail("Input/output error") : made;
  }
  mutable int moves = 0;
  mutable std::vector<std::string> destinations;

 private:
  int fail_at_;
  bool made_anyway_;
};

// Into a folder that holds files: whichever move fails, every file replaced before it is back,
// every new file and folder gone, and nothing is left beside it; scene.json is moved in last.
TEST(BundleFiles, AFailedMoveIntoAFilledFolderPutsEveryReplacedFileBack) {
  const std::vector<std::pair<std::string, Bytes>> contents = {{"scene.json", bytes_of("{\"new\":1}")},
                                                               {"a.qesh", bytes_of("new a")},
                                                               {"meshes/b.qesh", bytes_of("new b")},
                                                               {"fresh/deep/c.zorb", bytes_of("new c")},
                                                               {"t.zorb", bytes_of("new t")}};
  std::vector<BundleFile> files;
  for (const auto& [path, bytes] : contents) files.push_back(BundleFile{path, bytes});
  auto filled = [] {
    MemoryFileSystem fs;
    EXPECT_TRUE(fs.write("/work/out/scene.json", bytes_of("{}")).ok());
    EXPECT_TRUE(fs.write("/work/out/a.qesh", bytes_of("old a")).ok());
    EXPECT_TRUE(fs.write("/work/out/meshes/b.qesh", bytes_of("old b")).ok());
    EXPECT_TRUE(fs.write("/work/out/t.zorb", bytes_of("old t")).ok());
    EXPECT_TRUE(fs.write("/work/out/keep.txt", bytes_of("keep")).ok());
    return fs;
  };
  int moves_when_all_succeed = 0;
  {
    MemoryFileSystem fs = filled();
    FailingMoves disk(fs, 0);
    ASSERT_TRUE(write_staged_files(disk, "/work/out", files).ok());
    moves_when_all_succeed = disk.moves;
    std::vector<std::string> into;
    for (const std::string& to : disk.destinations)
      if (to.starts_with("/work/out/")) into.push_back(to);
    EXPECT_EQ(into.back(), "/work/out/scene.json");
    for (const auto& [path, bytes] : contents) EXPECT_EQ(fs.files["/work/out/" + path], bytes) << path;
    EXPECT_EQ(fs.files["/work/out/keep.txt"], bytes_of("keep"));
    auto listed = fs.list("/work");
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 1u) << "no stage is left";
  }
  EXPECT_EQ(moves_when_all_succeed, 10) << "five in, four replaced files aside, and the journal's rename";
  Snapshot written;
  {
    MemoryFileSystem fs = filled();
    ASSERT_TRUE(write_staged_files(MemoryStaging(fs), "/work/out", files).ok());
    written = snapshot(fs);
  }
  for (const bool made_anyway : {false, true})
    for (int k = 1; k <= moves_when_all_succeed; ++k) {
      SCOPED_TRACE(made_anyway ? "made, then failed" : "failed");
      MemoryFileSystem fs = filled();
      const Snapshot before = snapshot(fs);
      FailingMoves disk(fs, k, made_anyway);
      auto r = write_staged_files(disk, "/work/out", files);
      // The journal's rename is the commit: once made, the new bundle stands.
      if (made_anyway && k == moves_when_all_succeed) {
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(snapshot(fs), written);
        continue;
      }
      ASSERT_FALSE(r.ok()) << "move " << k;
      EXPECT_NE(r.error().find("Input/output error"), std::string::npos) << r.error();
      EXPECT_EQ(snapshot(fs), before) << "move " << k;
    }
}

// A replacement that still holds its journal (a writer that runs, or one that could not be put back)
// would be finished or undone later over anything written now: the write is refused, nothing moves.
TEST(BundleFiles, AWriteIntoAFolderWithAnUnsettledReplacementIsRefused) {
  MemoryFileSystem fs;
  ASSERT_TRUE(fs.write("/work/out/scene.json", bytes_of("{}")).ok());
  ASSERT_TRUE(fs.write("/work/.out.replaced-77-0/journal", bytes_of("vantolin bundle replacement 1\n")).ok());
  ASSERT_TRUE(fs.write("/work/.outer.replaced-77-0/journal", bytes_of("vantolin bundle replacement 1\n")).ok());
  const Snapshot before = snapshot(fs);
  const Bytes manifest = bytes_of("{\"new\":1}");  // a bundle file only points at its bytes
  const std::vector<BundleFile> files = {{"scene.json", manifest}};
  auto r = write_staged_files(MemoryStaging(fs, true), "/work/out", files);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "could not write /work/out: an earlier write into it is not settled: "
            "/work/.out.replaced-77-0 holds its journal");
  EXPECT_EQ(snapshot(fs), before);
  // Another folder's replacement is not this one's.
  EXPECT_TRUE(write_staged_files(MemoryStaging(fs, true), "/work/other", files).ok());
}

// A writer into a filled folder stopped after any one step, as a kill stops it, and the folder then
// settled: it holds the old bundle or the new one whole, keep.txt (no file of either) as it was,
// nothing is left beside it, and one line says which when there was a replacement to settle.
TEST(BundleFiles, AWriterStoppedAfterAnyStepLeavesTheOldBundleOrTheNewOnceSettled) {
  const std::string odd = "odd%41\nname.bin";  // kept on one line of the journal
  const std::vector<std::pair<std::string, Bytes>> old_bundle = {{"scene.json", bytes_of("{\"old\":1}")},
                                                                 {"a.qesh", bytes_of("old a")},
                                                                 {"meshes/b.qesh", bytes_of("old b")},
                                                                 {odd, bytes_of("old odd")}};
  const std::vector<std::pair<std::string, Bytes>> new_bundle = {{"scene.json", bytes_of("{\"new\":1}")},
                                                                 {"a.qesh", bytes_of("new a")},
                                                                 {"meshes/b.qesh", bytes_of("new b")},
                                                                 {"fresh/deep/c.zorb", bytes_of("new c")},
                                                                 {odd, bytes_of("new odd")}};
  std::vector<BundleFile> files;
  for (const auto& [path, bytes] : new_bundle) files.push_back(BundleFile{path, bytes});
  const auto filled = [&] {
    MemoryFileSystem fs;
    EXPECT_TRUE(fs.create_dirs("/work/other").ok());
    for (const auto& [path, bytes] : old_bundle) EXPECT_TRUE(fs.write("/work/out/" + path, bytes).ok());
    EXPECT_TRUE(fs.write("/work/out/keep.txt", bytes_of("keep")).ok());
    return fs;
  };
  const Snapshot old_state = snapshot(filled());
  Snapshot new_state;
  int steps = 0;
  {
    MemoryFileSystem fs = filled();
    StoppedStaging disk(fs, std::numeric_limits<int>::max());
    ASSERT_TRUE(write_staged_files(disk, "/work/out", files).ok());
    steps = disk.taken;
    new_state = snapshot(fs);
  }
  const std::string finished =
      "An interrupted write into /work/out was finished: it holds the bundle that was being written.";
  const std::string undone = "An interrupted write into /work/out was undone: it holds what it held before.";
  std::set<std::string> said;
  // A write beside the folder (a file, or a bundle into a sibling) clears a dead writer's stage, and
  // may itself be stopped part-way, before anything settles this folder; still one bundle whole.
  for (const bool stage_cleared : {false, true})
    for (int k = 0; k <= steps; ++k) {
      SCOPED_TRACE(stage_cleared ? "its stage emptied by a write beside it" : "as the writer left it");
      MemoryFileSystem fs = filled();
      (void)write_staged_files(StoppedStaging(fs, k), "/work/out", files);
      bool replacing = false;
      const std::vector<FolderEntry> beside = fs.list("/work").value();
      for (const FolderEntry& entry : beside) {
        replacing |= entry.name.starts_with(".out.replaced-");
        // Its files go first and the folder last: a clearing stopped between leaves the folder empty.
        if (stage_cleared && entry.name.starts_with(".out.staging-"))
          std::erase_if(fs.files,
                        [&](const auto& file) { return file.first.starts_with("/work/" + entry.name + "/"); });
      }
      const std::vector<std::string> lines = settle_interrupted_writes(MemoryStaging(fs), "/work/out");
      const Snapshot after = snapshot(fs);
      ASSERT_TRUE(after == old_state || after == new_state) << "stopped after step " << k << " of " << steps;
      if (!replacing) {
        EXPECT_TRUE(lines.empty()) << "step " << k << ": " << lines.front();
        continue;
      }
      ASSERT_EQ(lines.size(), 1u) << "step " << k;
      EXPECT_EQ(lines[0], after == new_state ? finished : undone) << "step " << k;
      said.insert(lines[0]);
    }
  // Stopped before scene.json was in, it is undone; after, finished.
  EXPECT_EQ(said, (std::set<std::string>{finished, undone}));
}

// What settling cannot account for stays as it is: the folders of a writer that still runs, replaced
// files with no journal (an older writer's), a journal that is not one, or one that names a path
// outside the folder; nor are another folder's leftovers its to settle.
TEST(BundleFiles, SettlingLeavesWhatItCannotAccountFor) {
  const std::string replaced = "/work/.out.replaced-" + std::to_string(::getpid()) + "-0";
  const std::string stage = ".out.staging-" + std::to_string(::getpid()) + "-1";
  const std::string head = "vantolin bundle replacement 1\nstage " + stage + "\n";
  const std::string kept = replaced + " was left by an interrupted write into /work/out and is kept as it is: ";
  const struct {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files;
    bool live;
    std::string line;
  } cases[] = {
      {"a live writer",
       {{replaced + "/journal", head + "old a.qesh\n"}, {replaced + "/old/a.qesh", "old a"}},
       true,
       ""},
      {"no journal", {{replaced + "/a.qesh", "old a"}}, false, kept + "it holds files, but no journal of the write"},
      {"not a journal",
       {{replaced + "/journal", "old a.qesh\n"}},
       false,
       kept + "its journal is not one this program writes"},
      {"cut short",
       {{replaced + "/journal", head + "old a.qesh"}},
       false,
       kept + "its journal is not one this program writes"},
      {"a path outside",
       {{replaced + "/journal", head + "old ../other/x\n"}, {replaced + "/other/x", "theirs"}},
       false,
       kept + "its journal is not one this program writes"},
      {"another folder's",
       {{"/work/.outer.replaced-1-0/journal", head}, {"/work/.outer.staging-1-0/a", "a"}},
       false,
       ""},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.write("/work/out/a.qesh", bytes_of("new a")).ok());
    ASSERT_TRUE(fs.write("/work/other/x", bytes_of("mine")).ok());
    ASSERT_TRUE(fs.create_dirs("/work/" + stage).ok());
    for (const auto& [path, text] : c.files) ASSERT_TRUE(fs.write(path, bytes_of(text)).ok());
    Snapshot before = snapshot(fs);
    const std::vector<std::string> lines = settle_interrupted_writes(MemoryStaging(fs, c.live), "/work/out");
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}) << c.what;
    // The writer's stage goes once it is gone; nothing else changes.
    if (!c.live) before.dirs.erase("/work/" + stage);
    EXPECT_EQ(snapshot(fs), before) << c.what;
  }
}

TEST(BundleFiles, RefusesPathsOutsideAndTargetsThatAreFiles) {
  FakeHost host;
  ASSERT_TRUE(host.fs.write("/work/file", bytes_of("f")).ok());
  const Snapshot before = snapshot(host.fs);
  const Bytes b = bytes_of("x");
  for (const std::string bad : {"../up", "/abs", "a/../../x", "..\\x", "c:x", ""}) {
    const std::vector<BundleFile> files = {{"ok.bin", b}, {bad, b}};
    auto r = write_bundle_files(host, "/work/out", files);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Refusing to write outside the target: " + bad);
    EXPECT_EQ(snapshot(host.fs), before);
  }
  const std::vector<BundleFile> one = {{"ok.bin", b}};
  EXPECT_EQ(write_bundle_files(host, "/work/file", one).error(), "could not write /work/file: Not a directory");
  ASSERT_TRUE(write_bundle_files(host, "/work/out/", one).ok());
  EXPECT_EQ(host.fs.files["/work/out/ok.bin"], b);
}

// A bundle read through the host, from a folder and from inside an archive.
TEST(BundleFiles, HostReaderKeepsInsideTheBundle) {
  FakeHost host;
  const Bytes qesh = qesh::write_qesh(qesh::QeshModel{}).value();
  std::string meshes;
  const std::vector<std::string> outside = {"../s.qesh", "/etc/passwd", "a/../../x", "..\\x"};
  for (std::size_t i = 0; i < outside.size(); ++i) {
    std::string p = outside[i];
    if (p == "..\\x") p = "..\\\\x";
    meshes += ",{\"id\":\"o" + std::to_string(i) + "\",\"file\":\"" + p + "\"}";
  }
  const std::string manifest =
      "{\"manifestVersion\":9,\"assets\":{\"meshes\":[{\"id\":\"in\",\"file\":\"m/in.qesh\"}" + meshes + "]}}";
  // Every outside path names a real file the reader could have reached.
  ASSERT_TRUE(host.fs.write("/b/scene.json", bytes_of(manifest)).ok());
  for (const char* p : {"/b/m/in.qesh", "/s.qesh", "/etc/passwd", "/x", "/b/..\\x"}) {
    ASSERT_TRUE(host.fs.write(p, qesh).ok());
  }
  std::vector<core::ZipEntry> entries;
  for (const char* name : {"scene.json", "m/in.qesh"}) {
    const Bytes& content = std::string(name) == "scene.json" ? host.fs.files["/b/scene.json"] : qesh;
    entries.push_back(*core::ZipEntry::create(name, content, 0, 0));
  }
  ASSERT_TRUE(host.fs.write("/z.zip", *core::write_zip(entries)).ok());

  for (const char* folder : {"/b", "/z.zip"}) {
    HostBundleReader reader(host, folder);
    auto loaded = core::load_bundle(reader);
    ASSERT_TRUE(std::holds_alternative<core::LoadedBundle>(loaded)) << folder;
    const auto& bundle = std::get<core::LoadedBundle>(loaded);
    ASSERT_EQ(bundle.meshes.size(), 1u) << folder;
    EXPECT_EQ(bundle.meshes[0].file, "m/in.qesh");
    EXPECT_EQ(bundle.warnings.size(), outside.size()) << folder;
    for (const std::string& p : outside) {
      EXPECT_EQ(reader.read(p).error(), "Refusing to read outside the bundle: " + p);
    }
  }
  // An archive holding an entry that climbs out does not open at all.
  // The writer refuses such a name, so the entry is written as "aa/s.qesh" and renamed in the bytes.
  entries.push_back(*core::ZipEntry::create("aa/s.qesh", qesh, 0, 0));
  Bytes evil_zip = *core::write_zip(entries);
  const std::string from = "aa/s.qesh";
  for (auto at = std::search(evil_zip.begin(), evil_zip.end(), from.begin(), from.end()); at != evil_zip.end();
       at = std::search(at, evil_zip.end(), from.begin(), from.end())) {
    *at++ = '.';
    *at++ = '.';
  }
  ASSERT_TRUE(host.fs.write("/evil.zip", evil_zip).ok());
  HostBundleReader evil(host, "/evil.zip");
  auto refused = core::load_bundle(evil);
  ASSERT_TRUE(std::holds_alternative<core::BundleLoadError>(refused));
  EXPECT_EQ(std::get<core::BundleLoadError>(refused).kind, core::BundleLoadError::Kind::ManifestUnreadable);
  ASSERT_TRUE(host.archive_error("/evil.zip"));
  EXPECT_NE(host.archive_error("/evil.zip")->find("points outside the archive"), std::string::npos)
      << *host.archive_error("/evil.zip");
}

}  // namespace
}  // namespace vantolin::ui
