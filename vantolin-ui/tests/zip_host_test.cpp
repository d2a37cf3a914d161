/*
 * Checks that a host lets paths run through a zip archive as if it were a folder: reading, listing
 * and writing entries, and failing with the archive's own reason when it does not open. The tests
 * call the host's file methods, then look in host.fs, the in-memory file system beneath, to see
 * what was really stored. The host remembers an archive it opened or failed to open, so the order
 * of calls matters wherever a test replaces the stored bytes directly. The command tests send the
 * same kinds of path through the command queue and check the text that comes back.
 */
#include "vantolin-ui/host/zip_host.h"

#include <gtest/gtest.h>

#include "vantolin-core/common/zip/zip.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/registry/queue.h"
#include "vantolin-ui/shell/workspaces.h"
#include "vantolin-ui/tests/fake_host.h"
#include "vantolin-ui/tests/hostile_archives.h"

namespace vantolin::ui {
namespace {

using testing::FakeHost;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes archive_of(std::vector<std::pair<std::string, std::string>> members) {
  std::vector<core::ZipEntry> entries;
  for (const auto& [name, text] : members) {
    auto e = core::ZipEntry::create(name, bytes_of(text), 0, 33);
    EXPECT_TRUE(e.ok());
    entries.push_back(std::move(*e));
  }
  auto out = core::write_zip(entries);
  EXPECT_TRUE(out.ok());
  return *out;
}

std::vector<std::string> entry_names(const FakeHost& host, const std::string& archive) {
  auto parsed = core::read_zip(host.fs.files.at(archive));
  EXPECT_TRUE(parsed.ok());
  std::vector<std::string> names;
  for (const auto& e : *parsed) names.push_back(e.name);
  return names;
}

TEST(ZipHost, ArchiveNames) {
  // Case does not matter, the ending must be exactly .zip, and something must stand before it:
  // ".zip" alone does not count.
  const std::pair<const char*, bool> cases[] = {
      {"pack.zip", true},   {"A.B.ZIP", true}, {"x.Zip", true}, {".zip", false},
      {"pack.zipx", false}, {"..", false},     {"pack", false}, {"zip", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_archive_name(name), expected) << name;
}

class ZipHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "sub/" has an entry of its own, placed after its members, while "sub/deep" is known only
    // from the path of 2.png; both have to show up as folders.
    host.fs.files["/art/x.zip"] =
        archive_of({{"a.png", "A"}, {"sub/1.png", "one"}, {"sub/deep/2.png", "two"}, {"sub/", ""}, {"z.txt", "zed"}});
    host.fs.dirs.insert("/art");
  }
  FakeHost host;
};

TEST_F(ZipHostTest, ReadsEntriesByExactName) {
  auto a = host.read_file("/art/x.zip/a.png");
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(*a, bytes_of("A"));
  // A doubled slash and a "." part drop out on the way, so this asks for sub/deep/2.png.
  EXPECT_EQ(*host.read_file("/art//x.zip/./sub/deep/2.png"), bytes_of("two"));

  // Names inside an archive are matched by case, unlike the .zip ending. The message gives the
  // name within the archive and then the archive's path.
  auto wrong_case = host.read_file("/art/x.zip/A.png");
  ASSERT_FALSE(wrong_case.ok());
  EXPECT_EQ(wrong_case.error(), "A.png is not in /art/x.zip");
  // A folder entry is never read as a file.
  EXPECT_FALSE(host.read_file("/art/x.zip/sub").ok());
  // The archive itself reads as its own bytes.
  EXPECT_EQ(*host.read_file("/art/x.zip"), host.fs.files["/art/x.zip"]);
}

TEST_F(ZipHostTest, FoldersInsideAnArchive) {
  EXPECT_TRUE(host.is_dir("/art/x.zip/sub"));
  EXPECT_TRUE(host.exists("/art/x.zip/sub"));
  EXPECT_TRUE(host.exists("/art/x.zip/sub/1.png"));
  EXPECT_FALSE(host.is_dir("/art/x.zip/sub/1.png"));
  EXPECT_FALSE(host.exists("/art/x.zip/nothing"));
  EXPECT_TRUE(host.is_dir("/art/x.zip"));

  auto listing = host.read_dir("/art/x.zip/sub");
  ASSERT_TRUE(listing.ok()) << listing.error();
  EXPECT_EQ(*listing, (std::vector<FolderEntry>{{"1.png", false}, {"deep", true}}));

  auto top = host.read_dir("/art/x.zip");
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(*top, (std::vector<FolderEntry>{{"a.png", false}, {"sub", true}, {"z.txt", false}}));

  auto not_folder = host.read_dir("/art/x.zip/sub/1.png");
  ASSERT_FALSE(not_folder.ok());
  EXPECT_EQ(not_folder.error(), "sub/1.png is not a folder in /art/x.zip");
}

TEST_F(ZipHostTest, WritesReplaceInPlaceOrAppend) {
  ASSERT_TRUE(host.write_file("/art/x.zip/docs/notes.txt", bytes_of("hi")).ok());
  // A new name goes to the end and leaves the stored entries in their order; the later change to
  // a.png keeps its place at the front.
  EXPECT_EQ(entry_names(host, "/art/x.zip"),
            (std::vector<std::string>{"a.png", "sub/1.png", "sub/deep/2.png", "sub/", "z.txt", "docs/notes.txt"}));
  EXPECT_EQ(*host.read_file("/art/x.zip/docs/notes.txt"), bytes_of("hi"));

  // Counts writes of the file system beneath, the one place where a needless rewrite would show,
  // since the contents would read the same.
  const int writes = host.fs.writes;
  ASSERT_TRUE(host.write_file("/art/x.zip/a.png", bytes_of("A")).ok());
  EXPECT_EQ(host.fs.writes, writes) << "unchanged bytes must not rewrite the archive";

  ASSERT_TRUE(host.write_file("/art/x.zip/a.png", bytes_of("changed")).ok());
  EXPECT_EQ(entry_names(host, "/art/x.zip").front(), "a.png");
  EXPECT_EQ(*host.read_file("/art/x.zip/a.png"), bytes_of("changed"));
  // The entry is stamped with the host's clock (UTC).
  auto parsed = core::read_zip(host.fs.files["/art/x.zip"]);
  EXPECT_EQ(parsed->front().date, core::dos_datetime_from_text(host.clock).date);
}

TEST_F(ZipHostTest, WritingTheArchiveItselfReparses) {
  // This read makes the host open the archive, so the checks after the write would fail if it went
  // on using what it had parsed before.
  ASSERT_TRUE(host.read_file("/art/x.zip/a.png").ok());
  ASSERT_TRUE(host.write_file("/art/x.zip", archive_of({{"b.png", "B"}})).ok());
  EXPECT_FALSE(host.exists("/art/x.zip/a.png"));
  EXPECT_EQ(*host.read_file("/art/x.zip/b.png"), bytes_of("B"));
}

TEST_F(ZipHostTest, FolderNamedLikeAnArchiveIsPlain) {
  // What is stored decides, not the name: with a folder there, the path goes to the plain file
  // system and the file is kept under its full path.
  host.fs.dirs.insert("/art/y.zip");
  ASSERT_TRUE(host.write_file("/art/y.zip/a.png", bytes_of("plain")).ok());
  EXPECT_TRUE(host.is_dir("/art/y.zip"));
  EXPECT_EQ(host.fs.files.at("/art/y.zip/a.png"), bytes_of("plain"));
  EXPECT_EQ(*host.read_dir("/art/y.zip"), (std::vector<FolderEntry>{{"a.png", false}}));
}

TEST_F(ZipHostTest, AWriteNeverCreatesAnArchive) {
  ASSERT_TRUE(host.write_file("/art/nothing.zip/a.png", bytes_of("x")).ok());
  // Nothing was at that path, so the write makes an ordinary folder that happens to have a .zip
  // name.
  EXPECT_EQ(host.fs.kind("/art/nothing.zip"), FileSystem::Kind::Dir);
  EXPECT_EQ(host.fs.files.at("/art/nothing.zip/a.png"), bytes_of("x"));
}

TEST_F(ZipHostTest, CorruptArchiveFailsAsPlainPath) {
  host.fs.files["/art/bad.zip"] = bytes_of("this is not an archive");
  EXPECT_FALSE(host.is_dir("/art/bad.zip"));
  auto why = host.archive_error("/art/bad.zip");
  ASSERT_TRUE(why.has_value());
  EXPECT_EQ(*why, "not a zip archive (no end of central directory record)");
  auto read = host.read_file("/art/bad.zip/a.png");
  ASSERT_FALSE(read.ok());
  // Not the plain file system's error: the archive and why it did not open.
  EXPECT_EQ(read.error(), "/art/bad.zip: not a zip archive (no end of central directory record)");

  // Asking about the archive itself tries again.
  host.fs.files["/art/bad.zip"] = archive_of({{"a.png", "fixed"}});
  // The order of these two calls matters. A path through the archive uses the remembered failure,
  // even though the bytes beneath have been replaced; is_dir on the archive itself opens it anew,
  // and reads inside it work from then on.
  EXPECT_EQ(host.read_file("/art/bad.zip/a.png").ok(), false) << "the earlier failure stands";
  EXPECT_TRUE(host.is_dir("/art/bad.zip"));
  EXPECT_FALSE(host.archive_error("/art/bad.zip").has_value());
  EXPECT_EQ(*host.read_file("/art/bad.zip/a.png"), bytes_of("fixed"));
}

TEST_F(ZipHostTest, PathsThroughABrokenArchiveFailWithItsReason) {
  for (const testing::HostileArchive& broken : testing::hostile_archives()) {
    const std::string archive = "/art/" + broken.label + ".zip";
    host.fs.files[archive] = broken.bytes;
    const std::string why = archive + ": " + broken.reason;
    auto read = host.read_file(archive + "/b.png");
    ASSERT_FALSE(read.ok()) << broken.label;
    EXPECT_EQ(read.error(), why);
    auto list = host.read_dir(archive);
    ASSERT_FALSE(list.ok()) << broken.label;
    EXPECT_EQ(list.error(), why);
    auto inner = host.read_dir(archive + "/xx");
    ASSERT_FALSE(inner.ok()) << broken.label;
    EXPECT_EQ(inner.error(), why);
    auto write = host.write_file(archive + "/c.png", bytes_of("C"));
    ASSERT_FALSE(write.ok()) << broken.label;
    EXPECT_EQ(write.error(), why);
    // A refused write must leave the broken file byte for byte as it was, not replace it with a
    // new archive that holds c.png alone.
    EXPECT_EQ(host.fs.files[archive], broken.bytes) << broken.label;
  }
  // A missing archive has no reason of its own: the file system's stands.
  EXPECT_EQ(host.read_file("/art/none.zip/b.png").error(), "No such file or directory");
}

// What a script or an agent is told when a command reads through a broken archive.
TEST(BrokenArchiveCommands, NameTheArchiveAndItsReason) {
  // Without worker threads each command is done by the time queue_command_json returns, so its
  // result can be taken on the next line.
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  FakeHost host;
  host.fs.dirs.insert("/art");
  for (const testing::HostileArchive& broken : testing::hostile_archives()) {
    const std::string archive = "/art/" + broken.label + ".zip";
    host.fs.files[archive] = broken.bytes;
    // The commands reach the archive by different ways: three read a file in it, batch.run lists
    // it as a folder. All must give the same reason after the command's name.
    const struct {
      const char* command;
      CommandArgs args;
    } calls[] = {
        {"image.import", {{"path", archive + "/xx/b.png"}}},
        {"app.import", {{"path", archive + "/xx/b.png"}}},
        {"profile.import", {{"path", archive + "/xx/p.ron"}}},
        {"batch.run", {{"folder", archive}, {"profile", "default"}}},
    };
    for (const auto& call : calls) {
      queue_command_json(app, host, call.command, call.args);
      const std::vector<CommandResult> results = take_finished_commands(app);
      ASSERT_EQ(results.size(), 1u) << call.command;
      EXPECT_FALSE(results[0].output.ok);
      EXPECT_EQ(results[0].output.text, std::string(call.command) + ": " + archive + ": " + broken.reason);
    }
  }
}

// An entry whose declared size passes what its reader takes: refused by that size, before any of it
// inflates (its data here is no deflate stream at all, so inflating would fail otherwise).
TEST(OversizedArchiveEntries, AreRefusedByTheirDeclaredSizeNamingBothSizes) {
  App app{start_with_workspaces(AppStart{.spawn_workers = false})};
  FakeHost host;
  host.fs.dirs.insert("/art");
  core::ZipEntry bomb;
  bomb.name = "a.png";
  bomb.method = core::ZipEntry::kDeflated;
  bomb.data = {0xFF, 0xFF};
  // 0xFFFFFFFE is 4,294,967,294, and the ceiling in the message, 268,435,456, is 2^28. write_zip
  // keeps the declared size as given, though the data is two bytes.
  bomb.size = 0xFFFFFFFE;
  host.fs.files["/art/bomb.zip"] = *core::write_zip(std::vector{bomb});

  queue_command_json(app, host, "image.import", {{"path", "/art/bomb.zip/a.png"}});
  const std::vector<CommandResult> results = take_finished_commands(app);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].output.ok);
  EXPECT_EQ(results[0].output.text,
            "image.import: /art/bomb.zip: a.png holds 4,294,967,294 bytes, more than the 268,435,456 this tool reads "
            "from an archive");

  // A reader with a budget of its own is told the declared size.
  auto limited = host.read_file_limited("/art/bomb.zip/a.png", 64 << 20);
  // Too large is a value here, not an error: the call succeeds and holds a FileTooLarge with the
  // declared size. The budget is 64 << 20 = 67,108,864 bytes.
  ASSERT_TRUE(limited.ok()) << limited.error();
  ASSERT_TRUE(std::holds_alternative<FileTooLarge>(*limited));
  EXPECT_EQ(std::get<FileTooLarge>(*limited).size, 0xFFFFFFFEu);
  bomb.size = 2;
  host.fs.files["/art/bomb.zip"] = *core::write_zip(std::vector{bomb});
  ASSERT_TRUE(host.is_dir("/art/bomb.zip"));  // reloads the archive
  EXPECT_EQ(std::get<FileTooLarge>(*host.read_file_limited("/art/bomb.zip/a.png", 1)).size, 2u);
}

TEST_F(ZipHostTest, OutermostArchiveWins) {
  host.fs.files["/art/outer.zip"] = archive_of({{"b.zip/c.png", "inner"}});
  // The path is cut at the first archive, so the rest, b.zip/c.png, is looked up as one entry name
  // and b.zip is just a folder in it.
  EXPECT_EQ(*host.read_file("/art/outer.zip/b.zip/c.png"), bytes_of("inner"));
  auto split = host.read_dir("/art/outer.zip/b.zip");
  ASSERT_TRUE(split.ok());
  EXPECT_EQ(*split, (std::vector<FolderEntry>{{"c.png", false}}));
}

TEST_F(ZipHostTest, DotDotAfterTheArchiveStaysInside) {
  // Later "." and ".." are dropped, so a path can never climb out through an archive.
  ASSERT_TRUE(host.write_file("/art/x.zip/../../escape.txt", bytes_of("kept inside")).ok());
  // Both ".." parts come after the archive's name and are dropped, leaving escape.txt as an entry.
  // Resolved as usual, the path would have been /escape.txt.
  EXPECT_FALSE(host.fs.files.count("/escape.txt"));
  EXPECT_EQ(*host.read_file("/art/x.zip/escape.txt"), bytes_of("kept inside"));
}

TEST_F(ZipHostTest, MissingEntryAndMissingArchive) {
  EXPECT_FALSE(host.exists("/art/none.zip/a.png"));
  EXPECT_EQ(host.archive_error("/art/none.zip"), "No such file or directory");
  auto read = host.read_file("/art/none.zip/a.png");
  EXPECT_FALSE(read.ok());
  // Once it is there it opens; the missing file's reason was never kept.
  host.fs.files["/art/none.zip"] = archive_of({{"a.png", "A"}});
  EXPECT_EQ(*host.read_file("/art/none.zip/a.png"), bytes_of("A"));
  EXPECT_FALSE(host.archive_error("/art/none.zip").has_value());
}

TEST_F(ZipHostTest, AnArchiveInsideAnArchiveIsNotOpened) {
  host.fs.files["/art/outer.zip"] = archive_of({{"inner.zip", "PK"}});
  // Here inner.zip is a stored file, whereas b.zip in the earlier test is a folder in an entry's
  // name.
  EXPECT_FALSE(host.is_dir("/art/outer.zip/inner.zip"));
  EXPECT_EQ(host.archive_error("/art/outer.zip/inner.zip"),
            "it is inside another archive, and nested archives are not opened");
}

TEST_F(ZipHostTest, ListingAWideArchiveMergesFoldersOnce) {
  std::vector<std::pair<std::string, std::string>> members;
  // The remainder deals the files out in turn, f0 to d0, f1 to d1, f2 to d2, f3 to d0 again, so a
  // folder's entries are not neighbours. Each folder holds 100 of them and must be listed once.
  for (int i = 0; i < 300; ++i) members.push_back({"d" + std::to_string(i % 3) + "/f" + std::to_string(i), "x"});
  members.push_back({"top.txt", "t"});
  host.fs.files["/art/wide.zip"] = archive_of(members);
  auto listed = host.read_dir("/art/wide.zip");
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(*listed, (std::vector<FolderEntry>{{"d0", true}, {"d1", true}, {"d2", true}, {"top.txt", false}}));
}

}  // namespace
}  // namespace vantolin::ui
