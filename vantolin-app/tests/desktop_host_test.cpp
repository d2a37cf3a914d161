/*
 * Runs the desktop host and the disk layer under it against real files, pipes, devices and zip
 * archives in temporary folders. Small helpers write and read files without the host, so what it
 * reports is checked against what is on disk. Where the host may remember an archive, a second
 * host reads it anew. Dialogs run a scripted shell program in place of zenity or kdialog: its
 * answer is set first, then the dialog is shown, and then the replies are taken from the host and
 * the recorded arguments from the program.
 */
#include "vantolin-app/desktop_host.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>

#include "vantolin-app/disk_file_system.h"
#include "vantolin-core/common/zip/zip.h"
#include "foundation/tests/scratch.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;

// A folder of its own for one test, removed with everything in it at the end of the scope. Declare
// it before a host that uses it, so that the host is destroyed first.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the six X's, so it needs a string it may change.
    std::string templ = (core::testing::test_tmp_dir() / "host-XXXXXX").string();
    path = ::mkdtemp(templ.data());
  }
  ~TempDir() {
    // The error code overload keeps the destructor from throwing. remove_all deletes links
    // themselves and never what they name, which matters for the links to /dev/null and /dev/zero
    // below.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

ui::Bytes bytes_of(std::string_view text) { return ui::Bytes(text.begin(), text.end()); }

// Creates missing parent folders and replaces old content. The temporary stream closes at the end
// of its statement, so the bytes are in the file when the host looks.
void put(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened gives an empty text; FakeZenity::calls() thus finds no calls before
// the first one was recorded.
std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DesktopHost, CivilTime) {
  // Times before 1970 are held at the epoch, so −5 gives the same text as 0. The others are the
  // last second of a leap day in a century year, an ordinary date and the last second with a
  // four-digit year.
  const std::pair<std::int64_t, const char*> cases[] = {
      {-5, "1970-01-01T00:00:00Z"},           {0, "1970-01-01T00:00:00Z"},
      {951868799, "2000-02-29T23:59:59Z"},    {1798207607, "2026-12-25T14:06:47Z"},
      {253402300799, "9999-12-31T23:59:59Z"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(civil_from_unix_seconds(seconds), text) << seconds;
  // "1970-01-01T00:00:00Z" has 20 characters, and so has any time with a four-digit year.
  EXPECT_EQ(civil_now().size(), 20u);
}

TEST(DesktopHost, ProfilesLocation) {
  TempDir tmp;
  DiskFileSystem disk;
  const fs::path exe = tmp.path / "bin";
  fs::create_directories(exe);
  // The places are, in order, the executable's folder, APPDATA, XDG_CONFIG_HOME and HOME; an empty
  // optional means that the place is not known.
  ProfilesPlaces places{exe, std::nullopt, (tmp.path / "xdg").string(), (tmp.path / "home").string()};

  // Nothing beside the executable: the XDG folder, then HOME's .config.
  EXPECT_EQ(profiles_path("vantolin-profiles.ron", places, disk), tmp.path / "xdg/Vantolin/vantolin-profiles.ron");
  places.xdg_config_home = "relative/xdg";  // ignored, as XDG asks
  EXPECT_EQ(profiles_path("vantolin-profiles.ron", places, disk),
            tmp.path / "home/.config/Vantolin/vantolin-profiles.ron");
  for (const char* ignored : {"", "relative/appdata"}) {
    places.appdata = ignored;  // would be relative to the working folder
    EXPECT_EQ(profiles_path("vantolin-profiles.ron", places, disk),
              tmp.path / "home/.config/Vantolin/vantolin-profiles.ron");
  }
  // An absolute APPDATA comes before both the XDG folder and HOME, which are still set here.
  places.appdata = (tmp.path / "appdata").string();
  EXPECT_EQ(profiles_path("vantolin-profiles.ron", places, disk), tmp.path / "appdata/Vantolin/vantolin-profiles.ron");

  // No per-user folder: beside the executable, never a shared one.
  ProfilesPlaces bare{exe, std::nullopt, std::nullopt, std::string()};
  EXPECT_EQ(profiles_path("vantolin-profiles.ron", bare, disk), exe / "vantolin-profiles.ron");
  // With no place left the answer is an empty path, which callers must tell from a real one.
  bare.exe_dir.reset();
  EXPECT_EQ(profiles_path("vantolin-profiles.ron", bare, disk), fs::path());

  // A portable copy keeps either profiles file beside the executable, and then all of them.
  put(exe / "vantolin-profiles.json", "[]");
  // Only the .json exists and the .ron is asked for, yet the answer is beside the executable. One
  // file there decides for all profiles files, even though APPDATA, XDG and HOME are set.
  EXPECT_EQ(profiles_path("vantolin-profiles.ron", places, disk), exe / "vantolin-profiles.ron");
}

TEST(DesktopHost, ProfilesJsonFallbackIsRewrittenAsRon) {
  TempDir tmp;
  const fs::path exe = tmp.path / "bin";
  put(exe / "vantolin-profiles.json", "[\"json\"]");
  // Only the .json exists at first, so the first read falls back to it. The write goes to the
  // .ron, which the next read takes first.
  DesktopHost host({.places = {exe, std::nullopt, std::nullopt, std::nullopt}});
  auto text = host.read_profiles();
  ASSERT_TRUE(text.ok()) << text.error();
  // Two layers: the result says whether reading worked, the optional inside it whether there was a
  // profiles file.
  EXPECT_EQ(text->value_or("none"), "[\"json\"]");
  ASSERT_TRUE(host.write_profiles("[]").ok());
  EXPECT_EQ(text_of(exe / "vantolin-profiles.ron"), "[]");
  EXPECT_EQ(host.read_profiles()->value_or("none"), "[]");
}

TEST(DesktopHost, ProfilesErrors) {
  TempDir tmp;
  DesktopHost host({.places = {std::nullopt, (tmp.path / "appdata").string(), std::nullopt, std::nullopt}});
  auto missing = host.read_profiles();
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value()) << "no profiles file is not an error";

  ASSERT_TRUE(host.write_profiles("x").ok());  // creates the Vantolin folder
  EXPECT_EQ(text_of(tmp.path / "appdata/Vantolin/vantolin-profiles.ron"), "x");

  // The bytes FF and FE occur nowhere in valid UTF-8, so this file can't be read as text.
  put(tmp.path / "appdata/Vantolin/vantolin-profiles.ron", "\xff\xfe bad");
  EXPECT_FALSE(host.read_profiles().ok()) << "text that is not UTF-8 is an error";
  // A damaged ".ron" is reported, never replaced by the older ".json" beside it.
  put(tmp.path / "appdata/Vantolin/vantolin-profiles.json", "[]");
  EXPECT_FALSE(host.read_profiles().ok());

  // A file where the folder must go: the folder error comes back before any write.
  DesktopHost blocked({.places = {std::nullopt, (tmp.path / "file").string(), std::nullopt, std::nullopt}});
  put(tmp.path / "file", "in the way");
  const auto refused = blocked.write_profiles("x");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "could not write " + (tmp.path / "file/Vantolin/vantolin-profiles.ron").string() + ": Not a directory");
}

// Follows one host through plain writes, writes into an archive and folder listings. The order
// matters: the archive steps each build on the state left by the step before.
TEST(DesktopHost, WritesAreAtomicAndThroughArchives) {
  TempDir tmp;
  DesktopHost host;
  const fs::path plain = tmp.path / "a/b/c.txt";
  ASSERT_TRUE(host.write_file(plain, bytes_of("one")).ok());
  // The second write goes to an existing file and must replace its content whole.
  ASSERT_TRUE(host.write_file(plain, bytes_of("two")).ok());
  EXPECT_EQ(text_of(plain), "two");
  int files = 0;
  // Counts what is in the folder after two writes: a temporary file left by either of them would
  // make it 2.
  for (const auto& e : fs::directory_iterator(plain.parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file left behind";

  auto entry = core::ZipEntry::create("a.png", bytes_of("A"), 0, 33);
  auto archive = core::write_zip(std::vector{*entry});
  const fs::path zip = tmp.path / "x.zip";
  ASSERT_TRUE(host.write_file(zip, *archive).ok());
  // The path names a regular file, but the host treats an archive as a folder, so paths can go on
  // through it to its entries.
  EXPECT_TRUE(host.is_dir(zip));
  EXPECT_EQ(*host.read_file(zip / "a.png"), bytes_of("A"));

  struct stat before {};
  ::stat(zip.c_str(), &before);
  // A file replaced by a rename gets another inode. The same number after the next write shows
  // that the archive was not written again.
  const ino_t inode = before.st_ino;
  ASSERT_TRUE(host.write_file(zip / "a.png", bytes_of("A")).ok());
  struct stat same {};
  ::stat(zip.c_str(), &same);
  EXPECT_EQ(same.st_ino, inode) << "unchanged bytes leave the archive file alone";

  ASSERT_TRUE(host.write_file(zip / "docs/n.txt", bytes_of("note")).ok());
  // The first host may answer from what it remembers, so only a new one shows that the entry
  // reached the disk.
  DesktopHost fresh;  // reads the archive from disk anew
  EXPECT_EQ(*fresh.read_file(zip / "docs/n.txt"), bytes_of("note"));
  // "docs" was never written as an entry of its own; the listing derives the folder from the name
  // docs/n.txt.
  EXPECT_EQ(*fresh.read_dir(zip), (std::vector<ui::FolderEntry>{{"a.png", false}, {"docs", true}}));

  auto listing = host.read_dir(tmp.path / "a/b");
  ASSERT_TRUE(listing.ok());
  EXPECT_EQ(*listing, (std::vector<ui::FolderEntry>{{"c.txt", false}}));
  EXPECT_FALSE(host.read_dir(tmp.path / "none").ok());

  // A link to nothing is listed, not a failure; a name that is not UTF-8 is listed lossily, with
  // its own bytes kept for access.
  fs::create_directories(tmp.path / "odd");
  fs::create_symlink(tmp.path / "gone", tmp.path / "odd/link");
  // Linux allows any bytes in a file name but "/" and the zero byte, so a name need not be UTF-8.
  put(tmp.path / "odd" / "\xff\xfe.png", "x");
  fs::create_directories(tmp.path / "odd/sub");
  auto odd = host.read_dir(tmp.path / "odd");
  ASSERT_TRUE(odd.ok()) << odd.error();
  // A folder is listed in no fixed order. Sorting makes the comparison stable and puts the odd
  // name last, since its bytes start with EF; the read below relies on that when it takes back().
  std::sort(odd->begin(), odd->end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  EXPECT_EQ(*odd, (std::vector<ui::FolderEntry>{
                      {"link", false}, {"sub", true}, {"\xEF\xBF\xBD\xEF\xBF\xBD.png", false, "\xff\xfe.png"}}));
  // The shown name has a replacement character for each bad byte and names no file on disk.
  // access_name() gives the original bytes, which open it.
  EXPECT_EQ(host.read_file(tmp.path / "odd" / odd->back().access_name()).value(), (ui::Bytes{'x'}));
  EXPECT_TRUE(host.exists(plain));
  EXPECT_FALSE(host.exists(tmp.path / "none"));
}

TEST(DesktopHost, NewFileWritesNeverReplaceAnything) {
  TempDir tmp;
  DesktopHost host;
  const fs::path plain = tmp.path / "out/s.glb";
  ASSERT_TRUE(host.write_new_file(plain, bytes_of("first")).ok());
  EXPECT_EQ(text_of(plain), "first");
  auto again = host.write_new_file(plain, bytes_of("second"));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), plain.string() + " already exists");
  EXPECT_EQ(text_of(plain), "first");
  fs::create_directories(tmp.path / "out/dir");
  // A folder of that name counts as existing too, so the caller gets the same message as for a
  // file.
  EXPECT_EQ(host.write_new_file(tmp.path / "out/dir", bytes_of("x")).error(),
            (tmp.path / "out/dir").string() + " already exists");
  int files = 0;
  // The folder made above is no regular file and is not counted, so 1 stands for s.glb alone. The
  // refused writes may leave nothing behind either.
  for (const auto& e : fs::directory_iterator(plain.parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file left behind";

  // Inside an archive: a new entry is added, an existing one is kept as it was.
  auto entry = core::ZipEntry::create("a.png", bytes_of("A"), 0, 33);
  const fs::path zip = tmp.path / "x.zip";
  ASSERT_TRUE(host.write_file(zip, *core::write_zip(std::vector{*entry})).ok());
  ASSERT_TRUE(host.write_new_file(zip / "b.png", bytes_of("B")).ok());
  EXPECT_EQ(*host.read_file(zip / "b.png"), bytes_of("B"));
  EXPECT_EQ(host.write_new_file(zip / "a.png", bytes_of("other")).error(),
            (zip / "a.png").string() + " already exists");
  // Read by a new host, so the entry is checked as it is on disk and not as the first host
  // remembers it.
  EXPECT_EQ(*DesktopHost().read_file(zip / "a.png"), bytes_of("A"));
}

// A write never takes the name of something that is no regular file: the rename would replace a
// pipe or a device (as root, /dev/null itself). Links are followed to what they name.
TEST(DiskFileSystem, WritesNeverReplaceWhatIsNoRegularFile) {
  TempDir tmp;
  const fs::path pipe = tmp.path / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", tmp.path / "null.png");
  fs::create_directories(tmp.path / "folder.png");
  const struct {
    fs::path path;
    std::string error;
    // Tells whether the thing is still what it was. For the link both must hold: it is still a
    // link, and it still leads to a device.
    bool (*still)(const fs::path&);
  } cases[] = {
      {pipe, "not a regular file (a named pipe)", [](const fs::path& p) { return fs::is_fifo(p); }},
      {tmp.path / "null.png", "not a regular file (a character device)",
       [](const fs::path& p) { return fs::is_symlink(p) && fs::is_character_file(p); }},
      {tmp.path / "folder.png", "Is a directory", [](const fs::path& p) { return fs::is_directory(p); }},
  };
  DiskFileSystem disk;
  for (const auto& c : cases) {
    // Runs both ways of writing on each path. The plain write names the kind of thing in its way,
    // while the write for new files says "already exists" for all of them, because it asks only
    // whether the name is taken.
    for (bool only_new : {false, true}) {
      auto wrote = only_new ? disk.write_new(c.path, bytes_of("x")) : disk.write(c.path, bytes_of("x"));
      ASSERT_FALSE(wrote.ok()) << c.path;
      EXPECT_EQ(wrote.error(), only_new ? c.path.string() + " already exists" : c.error) << c.path;
      EXPECT_TRUE(c.still(c.path)) << c.path;
    }
  }
  // The names left in the folder, sorted because the order of a listing is not fixed. A temporary
  // file from one of the refused writes would appear as a fourth.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp.path)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.png", "null.png", "pipe.png"}));
}

// Only regular files are read: a named pipe or a device would block the reading thread for good
// or never end. Each read runs beside the test, which gives it five seconds.
TEST(DiskFileSystem, ReadsOnlyRegularFilesOfBoundedSize) {
  TempDir tmp;
  const fs::path pipe = tmp.path / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, tmp.path / "to-pipe.png");
  // /dev/zero never reaches an end and /dev/null ends at once; both must be refused by their kind,
  // before any byte is read.
  fs::create_symlink("/dev/zero", tmp.path / "zero.png");
  fs::create_symlink("/dev/null", tmp.path / "null.png");
  fs::create_directories(tmp.path / "folder.png");
  const fs::path big = tmp.path / "big.png";
  { std::ofstream(big, std::ios::binary).put('x'); }
  // One byte over the cap, 4,294,967,297, is the smallest size that must be refused. resize_file
  // needs an existing file, hence the one byte written first.
  fs::resize_file(big, kMaxReadBytes + 1);  // sparse: no disk space is used
  put(tmp.path / "small.png", "ok");
  fs::create_symlink(tmp.path / "small.png", tmp.path / "to-small.png");

  const struct {
    fs::path path;
    std::optional<std::string> error;  // nothing: read whole
  } cases[] = {
      {pipe, "not a regular file (a named pipe)"},
      {tmp.path / "to-pipe.png", "not a regular file (a named pipe)"},
      {tmp.path / "zero.png", "not a regular file (a character device)"},
      {tmp.path / "null.png", "not a regular file (a character device)"},
      {tmp.path / "folder.png", "Is a directory"},
      {big, "the file is 4,294,967,297 bytes, more than the 4,294,967,296 this tool reads"},
      {tmp.path / "none.png", "No such file or directory"},
      {tmp.path / "to-small.png", std::nullopt},
  };
  DiskFileSystem disk;
  for (const auto& c : cases) {
    // The read runs on another thread so that the test can stop waiting for it. The future's
    // destructor waits for the task to end, so a read that hangs must be released before the loop
    // goes on.
    auto reading = std::async(std::launch::async, [&] { return disk.read(c.path); });
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << c.path << " is still being read after 5 s";
      // Let a read blocked in the pipe's open go on, so the test can end.
      if (c.path.filename().string().find("pipe") != std::string::npos) ::close(::open(pipe.c_str(), O_WRONLY));
      // Leaving this round destroys the future, which waits for the read. Opening the pipe for
      // writing and closing it again lets a blocked reader see the end of the file.
      continue;
    }
    auto read = reading.get();
    if (c.error) {
      ASSERT_FALSE(read.ok()) << c.path;
      EXPECT_EQ(read.error(), *c.error) << c.path;
    } else {
      ASSERT_TRUE(read.ok()) << c.path << ": " << read.error();
      EXPECT_EQ(*read, bytes_of("ok"));
    }
  }
  // Through the host, the profiles file is read the same way.
  const fs::path config = tmp.path / "config";
  fs::create_directories(config / "Vantolin");
  // Nobody opens this pipe for writing, so a plain open for reading would wait forever. The
  // profiles path must check the kind of file first, as disk.read does.
  ASSERT_EQ(::mkfifo((config / "Vantolin/vantolin-profiles.ron").c_str(), 0600), 0);
  DesktopHost host({.places = {std::nullopt, std::nullopt, config.string(), std::nullopt}});
  auto profiles = std::async(std::launch::async, [&] { return host.read_profiles(); });
  ASSERT_EQ(profiles.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the profiles pipe blocked";
  auto text = profiles.get();
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error(), "not a regular file (a named pipe)");
}

TEST(DesktopHost, LimitedReadsRefuseLargeFilesByTheirSize) {
  TempDir tmp;
  DesktopHost host;
  put(tmp.path / "ten.txt", "0123456789");
  // A sparse file past the 4 GiB read cap: refused by its size, never read.
  const fs::path huge = tmp.path / "huge.bin";
  { std::ofstream(huge) << ""; }
  // 5 GiB is 5,368,709,120 bytes, more than an ordinary read accepts. The limited read must still
  // answer with the size instead of that read's error.
  fs::resize_file(huge, std::uintmax_t{5} << 30);
  auto entry = core::ZipEntry::create("ten.txt", bytes_of("0123456789"), 0, 33);
  put(tmp.path / "x.zip", [&] {
    auto archive = core::write_zip(std::vector{*entry});
    return std::string(archive->begin(), archive->end());
  }());
  // The limit is inclusive: ten bytes pass a limit of 10, and a limit of 9 refuses them and
  // reports 10. Entries inside an archive follow the same rule as plain files.
  const struct {
    fs::path path;
    std::uint64_t limit;
    std::optional<std::uint64_t> refused;  // the size reported; none: read
  } cases[] = {
      {tmp.path / "ten.txt", 10, std::nullopt}, {tmp.path / "ten.txt", 9, 10},
      {huge, 67108864, std::uint64_t{5} << 30}, {tmp.path / "x.zip" / "ten.txt", 10, std::nullopt},
      {tmp.path / "x.zip" / "ten.txt", 9, 10},
  };
  for (const auto& c : cases) {
    auto read = host.read_file_limited(c.path, c.limit);
    // Too large is a successful result that holds the size, so callers can tell it from a real
    // failure such as the missing file below.
    ASSERT_TRUE(read.ok()) << c.path << ": " << read.error();
    if (c.refused) {
      ASSERT_TRUE(std::holds_alternative<ui::FileTooLarge>(*read)) << c.path;
      EXPECT_EQ(std::get<ui::FileTooLarge>(*read).size, *c.refused) << c.path;
    } else {
      ASSERT_TRUE(std::holds_alternative<ui::Bytes>(*read)) << c.path;
      EXPECT_EQ(std::get<ui::Bytes>(*read), bytes_of("0123456789")) << c.path;
    }
  }
  EXPECT_FALSE(host.read_file_limited(tmp.path / "missing.txt", 10).ok());
}

// Archive failures on a real disk: the messages made here, and the reason an archive did not
// open for every path through it, where the system alone would say "Not a directory".
TEST(DesktopHost, ArchiveFailuresOnDisk) {
  TempDir tmp;
  auto good = core::ZipEntry::create("a.png", bytes_of("A"), 0, 33);
  auto one = core::ZipEntry::create("sub/1.png", bytes_of("one"), 0, 33);
  auto two = core::ZipEntry::create("sub/deep/2.png", bytes_of("two"), 0, 33);
  auto damaged = core::ZipEntry::create("crc.bin", bytes_of("stored as is"), 0, 33);
  // Changes one bit of the entry's data after create. write_zip accepts the entry as it is, so the
  // damage only shows when the entry is read.
  damaged->data[0] ^= 1;  // the CRC no longer matches
  auto archive = core::write_zip(std::vector{*good, *one, *two, *damaged});
  ASSERT_TRUE(archive.ok()) << archive.error();
  put(tmp.path / "x.zip", std::string(archive->begin(), archive->end()));
  put(tmp.path / "bad.zip", "this is not an archive");
  const std::string x = (tmp.path / "x.zip").string();
  const std::string bad = (tmp.path / "bad.zip").string() + ": not a zip archive (no end of central directory record)";
  const std::string crc = "crc.bin: the CRC does not match \xE2\x80\x94 the archive is damaged";

  // One kind of host call per row, with its outcome written as text, so that a single table covers
  // results, listings and error messages.
  enum class Op { Read, Write, List, Exists, IsDir, ArchiveError };
  const struct {
    Op op;
    const char* path;
    std::string expected;
  } cases[] = {
      {Op::Read, "x.zip/a.png", "A"},
      {Op::Read, "x.zip/A.png", "error: A.png is not in " + x},
      {Op::Read, "x.zip/sub", "error: sub is not in " + x},
      {Op::Read, "x.zip/crc.bin", "error: " + x + ": " + crc},
      {Op::List, "x.zip/sub", "1.png deep/"},
      {Op::List, "x.zip/sub/1.png", "error: sub/1.png is not a folder in " + x},
      {Op::Exists, "x.zip/nothing", "false"},
      {Op::IsDir, "x.zip/sub", "true"},
      // A corrupt archive: not a folder, its reason kept and given for every path through it.
      {Op::IsDir, "bad.zip", "false"},
      {Op::ArchiveError, "bad.zip", "not a zip archive (no end of central directory record)"},
      {Op::Read, "bad.zip/a.png", "error: " + bad},
      {Op::Exists, "bad.zip/a.png", "false"},
      {Op::List, "bad.zip", "error: " + bad},
      {Op::Write, "bad.zip/a.png", "error: " + bad},
      // A missing archive gives the file system's reason without keeping it, and a write through
      // it makes a folder, never an archive.
      {Op::ArchiveError, "nothing.zip", "No such file or directory"},
      {Op::Read, "nothing.zip/a.png", "error: No such file or directory"},
      {Op::Write, "nothing.zip/a.png", "ok"},
      {Op::IsDir, "nothing.zip", "true"},
      {Op::List, "nothing.zip", "a.png"},
      {Op::Read, "nothing.zip/a.png", "written"},
      {Op::ArchiveError, "nothing.zip", "none"},
  };
  // One host runs all the rows in order, and later rows depend on earlier ones: nothing.zip is
  // first missing, then made into a folder by a write, and then listed and read. Moving a row can
  // change its expected text.
  DesktopHost host;
  for (const auto& c : cases) {
    const fs::path path = tmp.path / c.path;
    std::string got;
    switch (c.op) {
      case Op::Read: {
        auto bytes = host.read_file(path);
        // The prefix keeps an error message apart from file content that might read the same.
        got = bytes ? std::string(bytes->begin(), bytes->end()) : "error: " + bytes.error();
        break;
      }
      case Op::Write: {
        auto written = host.write_file(path, bytes_of("written"));
        got = written ? "ok" : "error: " + written.error();
        break;
      }
      case Op::List: {
        auto listing = host.read_dir(path);
        if (!listing) {
          got = "error: " + listing.error();
          break;
        }
        // Entries are joined by spaces and folders end in "/", so sub gives "1.png deep/": deep is
        // there only because of sub/deep/2.png.
        for (const auto& entry : *listing) got += (got.empty() ? "" : " ") + entry.name + (entry.is_dir ? "/" : "");
        break;
      }
      case Op::Exists: got = host.exists(path) ? "true" : "false"; break;
      case Op::IsDir: got = host.is_dir(path) ? "true" : "false"; break;
      case Op::ArchiveError: got = host.archive_error(path).value_or("none"); break;
    }
    EXPECT_EQ(got, c.expected) << c.path;
  }
  // Asks the disk itself and not the host, which would also show an archive as a folder.
  EXPECT_TRUE(fs::is_directory(tmp.path / "nothing.zip"));
  EXPECT_EQ(text_of(tmp.path / "nothing.zip/a.png"), "written");
  // The refused write through the bad archive must leave its bytes alone.
  EXPECT_EQ(text_of(tmp.path / "bad.zip"), "this is not an archive");

  // A mended archive stays failed until the archive itself is asked about.
  fs::copy_file(tmp.path / "x.zip", tmp.path / "bad.zip", fs::copy_options::overwrite_existing);
  // The file on disk is a good archive by now, but a read through it still gets the failure kept
  // from before. is_dir asks about the archive itself, which opens it again and clears the kept
  // reason, so the same read works after it. The order of these checks is the point.
  EXPECT_FALSE(host.read_file(tmp.path / "bad.zip/a.png").ok());
  EXPECT_TRUE(host.is_dir(tmp.path / "bad.zip"));
  EXPECT_FALSE(host.archive_error(tmp.path / "bad.zip").has_value());
  EXPECT_EQ(*host.read_file(tmp.path / "bad.zip/a.png"), bytes_of("A"));
}

// kdialog takes a free argument that starts with "-" for an option: the free arguments (start
// folder, file name, filter) come after "--"; values of options are the argument after them.
TEST(NativeDialog, KdialogArgumentsKeepUserTextOutOfTheOptions) {
  using Kind = ui::DialogSpec::Kind;
  const std::vector<ui::FileFilter> png = {{"PNG", {"png"}}};
  // Each letter becomes a pair such as [pP], so the pattern finds .PNG as well as .png.
  const std::string filter = "PNG (*.[pP][nN][gG])";
  const auto spec = [&](Kind kind) {
    ui::DialogSpec s;
    s.kind = kind;
    s.title = "-t";
    s.filters = png;
    return s;
  };
  // The texts below start with "-" on purpose. The question and its label may, since each directly
  // follows the option that it belongs to, and no "--" is needed.
  ui::DialogSpec confirm = spec(Kind::Confirm);
  confirm.text = "--help";
  confirm.confirm_label = "-Delete";
  ui::DialogSpec save = spec(Kind::SaveFile);
  // A suggested file name is a free argument. It takes the place of the "." start folder and must
  // come after "--", or "-rf.png" would be read as options.
  save.file_name = "-rf.png";
  const struct {
    ui::DialogSpec spec;
    std::vector<std::string> args;
  } cases[] = {
      {confirm, {"--warningcontinuecancel", "--help", "--continue-label", "-Delete", "--title", "-t"}},
      {spec(Kind::OpenFiles),
       {"--getopenfilename", "--multiple", "--separate-output", "--title", "-t", "--", ".", filter}},
      {spec(Kind::OpenFile), {"--getopenfilename", "--title", "-t", "--", ".", filter}},
      {save, {"--getsavefilename", "--title", "-t", "--", "-rf.png", filter}},
      {spec(Kind::PickFolder), {"--getexistingdirectory", "--title", "-t", "--", "."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog_arguments(DialogProgram::KDialog, c.spec), c.args) << static_cast<int>(c.spec.kind);
  }
}

TEST(DesktopHost, QuitAndClock) {
  DesktopHost host;
  EXPECT_TRUE(host.can_quit());
  EXPECT_FALSE(host.quit_requested());
  // quit() only records the wish; the host goes on working, and the caller has to ask
  // quit_requested().
  host.quit();
  EXPECT_TRUE(host.quit_requested());
  EXPECT_FALSE(host.recipe_root("/a.png").has_value());
  EXPECT_FALSE(host.stored_recipe("/a.png").has_value());
  EXPECT_EQ(host.now().back(), 'Z');
}

// A stand-in for zenity (or kdialog) that records its arguments and prints a scripted answer.
class FakeZenity {
 public:
  explicit FakeZenity(const std::string& program = "zenity") {
    bin = tmp.path / "bin";
    fs::create_directories(bin);
    // The script writes each argument followed by a line "--", and a line "==" after the last,
    // then prints the answer and exits with the code. With no answer set it prints nothing and
    // exits 0.
    put(bin / program,
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done >> \"" +
            (tmp.path / "args").string() +
            "\"\n"
            "printf '==\\n' >> \"" +
            (tmp.path / "args").string() +
            "\"\n"
            "cat \"" +
            (tmp.path / "answer").string() +
            "\" 2>/dev/null\n"
            "exit $(cat \"" +
            (tmp.path / "code").string() + "\" 2>/dev/null || echo 0)\n");
    // A new file has no execute permission, and without it the script could not be started as a
    // program.
    fs::permissions(bin / program, fs::perms::owner_all);
  }
  // out is what the program prints, with paths one to a line, and code is its exit status; 1 with
  // no output stands for Cancel.
  void answer(std::string_view out, int code) {
    put(tmp.path / "answer", out);
    put(tmp.path / "code", std::to_string(code));
  }
  // Each call's arguments.
  std::vector<std::vector<std::string>> calls() const {
    // Starts with one open call, and each "==" closes it and opens another. The last one is
    // therefore always empty and is dropped at the end.
    std::vector<std::vector<std::string>> out(1);
    std::string text = text_of(tmp.path / "args"), arg;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (line == "==") {
        out.emplace_back();
      } else if (line == "--") {
        // An argument may hold line breaks itself, so its lines are gathered up to the mark. Each
        // line added a "\n" and only the last is surplus: "--separator=\n" comes back with its own
        // line break. An argument with a line that is just "--" or "==" can't be told from the
        // marks.
        out.back().push_back(arg.substr(0, arg.size() - 1));
        arg.clear();
      } else {
        arg += line + "\n";
      }
    }
    out.pop_back();
    return out;
  }
  TempDir tmp;
  fs::path bin;
};

TEST(DesktopHost, DialogsThroughZenity) {
  FakeZenity zenity;
  // The search path names only the fake's folder, so a zenity installed on the machine is never
  // started.
  DesktopHost host({.dialog_search_path = zenity.bin.string()});

  // Paths come one to a line, so the space in "b c.png" does not split it in two.
  zenity.answer("/pics/a.png\n/pics/b c.png\n", 0);
  host.show_dialog(ui::dialog::Open{});
  zenity.answer("/out/x.webp\n", 0);
  host.show_dialog(ui::dialog::SaveImage{"x.webp", 11, core::ImageFormat::Webp});
  // Exit code 1 with no output is a cancelled dialog: the folder reply below still carries its id
  // 12, but no path.
  zenity.answer("", 1);
  host.show_dialog(ui::dialog::PickFolder{"Choose", 12});
  // A question prints nothing on yes, so only the exit code 0 makes it confirmed.
  zenity.answer("", 0);
  host.show_dialog(ui::dialog::Confirm{"Overwrite", "Replace it?", "It exists.", "Replace", 13});

  // Answers wait for the next frame, in the order the dialogs closed.
  const auto replies = host.take_replies();
  ASSERT_EQ(replies.size(), 4u);
  EXPECT_EQ(replies[0], ui::DialogReply(ui::dialog::Opened{{"/pics/a.png", "/pics/b c.png"}}));
  EXPECT_EQ(replies[1], ui::DialogReply(ui::dialog::SavePicked{11, fs::path("/out/x.webp")}));
  EXPECT_EQ(replies[2], ui::DialogReply(ui::dialog::FolderPicked{12, std::nullopt}));
  EXPECT_EQ(replies[3], ui::DialogReply(ui::dialog::Confirmed{13, true}));
  // take_replies() hands each reply out once; a second call finds nothing.
  EXPECT_TRUE(host.take_replies().empty());

  const auto calls = zenity.calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{
                          "--file-selection", "--no-markup", "--multiple", "--separator=\n",
                          "--file-filter=Everything Vantolin reads | *.[pP][nN][gG] *.[tT][gG][aA] *.[jJ][pP][gG] "
                          "*.[jJ][pP][eE][gG] *.[wW][eE][bB][pP] *.[zZ][oO][rR][bB] *.[hH][dD][rR] *.[eE][xX][rR] "
                          "*.[gG][lL][bB] *.[qQ][eE][sS][hH] *.[jJ][sS][oO][nN] *.[zZ][iI][pP]",
                          "--file-filter=Images | *.[pP][nN][gG] *.[tT][gG][aA] *.[jJ][pP][gG] *.[jJ][pP][eE][gG] "
                          "*.[wW][eE][bB][pP] *.[zZ][oO][rR][bB] *.[hH][dD][rR] *.[eE][xX][rR]",
                          "--file-filter=Models | *.[gG][lL][bB]",
                          "--file-filter=Scenes | *.[jJ][sS][oO][nN] *.[qQ][eE][sS][hH] *.[zZ][iI][pP]"}));
  // The format asked for leads the list of filters, so WebP comes before PNG here.
  EXPECT_EQ(calls[1], (std::vector<std::string>{
                          "--file-selection", "--no-markup", "--save", "--confirm-overwrite", "--filename=x.webp",
                          "--file-filter=WebP | *.[wW][eE][bB][pP]", "--file-filter=PNG | *.[pP][nN][gG]",
                          "--file-filter=TGA | *.[tT][gG][aA]", "--file-filter=JPEG | *.[jJ][pP][gG]",
                          "--file-filter=ZORB | *.[zZ][oO][rR][bB]"}));
  EXPECT_EQ(calls[2], (std::vector<std::string>{"--file-selection", "--no-markup", "--title=Choose", "--directory"}));
  // The message and its detail are joined by an empty line into one text.
  EXPECT_EQ(calls[3], (std::vector<std::string>{"--question", "--no-markup", "--icon-name=dialog-warning",
                                                "--title=Overwrite", "--text=Replace it?\n\nIt exists.",
                                                "--ok-label=Replace", "--cancel-label=Cancel"}));

  zenity.answer("/a/b.bin\n", 0);
  // An empty list of filters adds no filter argument at all, as more[4] shows.
  host.show_dialog(ui::dialog::SaveFile{"Export", "b.bin", {}, 15});
  zenity.answer("/a/1.glb\n/a/2.glb\n", 0);
  host.show_dialog(ui::dialog::PickFiles{"Models", {{"glTF binary", {"glb"}}}, 16});
  // A dialog for a single file passes no "--multiple" and gives back one path, not a list.
  zenity.answer("/a/1.glb\n", 0);
  host.show_dialog(ui::dialog::PickFile{"Model", {}, 17});
  EXPECT_EQ(host.take_replies(), (std::vector<ui::DialogReply>{ui::dialog::SavePicked{15, fs::path("/a/b.bin")},
                                                               ui::dialog::FilesPicked{16, {"/a/1.glb", "/a/2.glb"}},
                                                               ui::dialog::FilePicked{17, fs::path("/a/1.glb")}}));
  const auto more = zenity.calls();
  // The recorded calls add up over the test: the four from above and these three.
  ASSERT_EQ(more.size(), 7u);
  EXPECT_EQ(more[4], (std::vector<std::string>{"--file-selection", "--no-markup", "--title=Export", "--save",
                                               "--confirm-overwrite", "--filename=b.bin"}));
  EXPECT_EQ(more[5], (std::vector<std::string>{"--file-selection", "--no-markup", "--title=Models", "--multiple",
                                               "--separator=\n", "--file-filter=glTF binary | *.[gG][lL][bB]"}));
  EXPECT_EQ(more[6], (std::vector<std::string>{"--file-selection", "--no-markup", "--title=Model"}));

  // Markup in a name is passed as plain text, never read by a shell.
  zenity.answer("", 1);
  host.show_dialog(ui::dialog::Confirm{"<b>$(x)</b>", "'; rm -rf /", "", "Go", 14});
  // The title and message would run commands if a shell read them. The title must come back letter
  // for letter, so $(x) was not expanded.
  EXPECT_EQ(host.take_replies()[0], ui::DialogReply(ui::dialog::Confirmed{14, false}));
  EXPECT_EQ(zenity.calls()[7][3], "--title=<b>$(x)</b>");
}

// A question with a third answer: zenity's extra button prints its label and exits 1, as Cancel
// does without printing; kdialog's yes, no and cancel exit 0, 1 and 2.
TEST(DesktopHost, AQuestionWithAThirdAnswer) {
  const ui::dialog::Confirm question{.title = "Quit?",
                                     .message = "a has unsaved changes.",
                                     .confirm_label = "Save As",
                                     .id = 31,
                                     .other_label = "Discard and Quit"};
  // zenity exits 1 both for Cancel and for the extra button, so the printed label decides, and a
  // text that isn't the label counts as Cancel. For kdialog the exit code alone is enough.
  const struct {
    std::string program;
    std::string out;
    int code;
    bool yes, other;
  } cases[] = {
      {"zenity", "", 0, true, false},   {"zenity", "Discard and Quit\n", 1, false, true},
      {"zenity", "", 1, false, false},  {"zenity", "Something else\n", 1, false, false},
      {"kdialog", "", 0, true, false},  {"kdialog", "", 1, false, true},
      {"kdialog", "", 2, false, false},
  };
  for (const auto& c : cases) {
    // A new program for each row, so that its record holds just the one call checked below.
    FakeZenity program(c.program);
    DesktopHost host({.dialog_search_path = program.bin.string()});
    program.answer(c.out, c.code);
    host.show_dialog(question);
    EXPECT_EQ(host.take_replies(), (std::vector<ui::DialogReply>{ui::dialog::Confirmed{31, c.yes, c.other}}))
        << c.program << " " << c.code << " " << c.out;
    const auto calls = program.calls();
    ASSERT_EQ(calls.size(), 1u);
    // kdialog has its own dialog type with three buttons and takes each label as a separate
    // argument, while zenity gets an ordinary question with one more button.
    const std::vector<std::string> args =
        c.program == "zenity"
            ? std::vector<std::string>{"--question",
                                       "--no-markup",
                                       "--icon-name=dialog-warning",
                                       "--title=Quit?",
                                       "--text=a has unsaved changes.",
                                       "--ok-label=Save As",
                                       "--cancel-label=Cancel",
                                       "--extra-button=Discard and Quit"}
            : std::vector<std::string>{
                  "--warningyesnocancel", "a has unsaved changes.", "--yes-label", "Save As", "--no-label",
                  "Discard and Quit",     "--cancel-label",         "Cancel",      "--title", "Quit?"};
    EXPECT_EQ(calls[0], args) << c.program;
  }
  // A two-button question is never answered with a third button, whatever the program prints.
  FakeZenity zenity;
  DesktopHost host({.dialog_search_path = zenity.bin.string()});
  zenity.answer("Discard and Quit\n", 1);
  host.show_dialog(ui::dialog::Confirm{"Overwrite", "Replace it?", "", "Replace", 32});
  // The output is the same as in the row that chose the third button, but this question has no
  // other_label, so exit code 1 means cancelled.
  EXPECT_EQ(host.take_replies(), (std::vector<ui::DialogReply>{ui::dialog::Confirmed{32, false, false}}));
}

// The program blocks its termination signals for the thread that waits on them; a dialog must
// still be stoppable, so it starts with no signal blocked.
TEST(DesktopHost, DialogStartsWithNoSignalBlocked) {
  TempDir tmp;
  put(tmp.path / "zenity", "#!/bin/sh\nexec sed -n 's/^SigBlk:[[:space:]]*//p' /proc/self/status\n");
  fs::permissions(tmp.path / "zenity", fs::perms::owner_all);
  sigset_t blocked, before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  // A child process inherits the signal mask of the thread that starts it. Blocking both signals
  // before the dialog is shown gives the host something to clear; the old mask comes back
  // afterwards so that later tests don't run with it.
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  DesktopHost host({.dialog_search_path = tmp.path.string()});
  host.show_dialog(ui::dialog::PickFile{"Pick", {{"PNG", {"png"}}}, 22});
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  const auto replies = host.take_replies();
  ASSERT_EQ(replies.size(), 1u);
  const auto* picked = std::get_if<ui::dialog::FilePicked>(&replies[0]);
  ASSERT_NE(picked, nullptr);
  // The dialog's output is taken as a picked path, so the mask arrives as a file name. Passed on
  // unchanged, SIGINT (2) and SIGTERM (15) would set bits 1 and 14 and give 0000000000004002.
  EXPECT_EQ(picked->path.value_or("(none)").string(), "0000000000000000");  // the mask of blocked signals
}

TEST(DesktopHost, NoDialogProgramCountsAsCancelled) {
  // An empty folder as the search path stands for a system with neither dialog program.
  TempDir tmp;
  // Declared before the host, whose callback holds a reference to it, so it is still alive when
  // the host is destroyed.
  std::vector<std::string> notices;
  DesktopHost host(
      {.dialog_search_path = tmp.path.string(), .notice = [&](const std::string& line) { notices.push_back(line); }});
  host.show_dialog(ui::dialog::PickFile{"Pick", {{"PNG", {"png"}}}, 21});
  // The caller still gets its reply, with the same id and no path, so that nothing waits forever
  // for a dialog that never opened.
  EXPECT_EQ(host.take_replies(), (std::vector<ui::DialogReply>{ui::dialog::FilePicked{21, std::nullopt}}));
  EXPECT_EQ(notices,
            (std::vector<std::string>{"No dialog program found (zenity or kdialog); the dialog was cancelled."}));
}

}  // namespace
}  // namespace vantolin::app
