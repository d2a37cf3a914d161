// Tests of the ZIP reader and writer, against hand-made damage and against Info-ZIP and Python.
#include "vantolin-core/common/zip/zip.h"
#include "foundation/tests/scratch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vantolin::core {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Borrows the text's storage without copying, so the text must outlive the span. The callers pass
// literals or views of literals.
std::span<const std::uint8_t> raw(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform. Such
// noise does not shrink under deflate, which makes it the way to get a stored entry of some
// length.
Bytes random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

Bytes repeated(std::string_view text, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), text.begin(), text.end());
  return out;
}

// The default stamp is the one the first case of the date test expects: 0x694E is 26958 and 0x5D94
// is 23956. Names are not checked here, so tests can also build entries that write_zip must
// refuse.
ZipEntry entry_of(std::string name, const Bytes& bytes, std::uint16_t time = 0x694E, std::uint16_t date = 0x5D94) {
  auto entry = ZipEntry::create(std::move(name), bytes, time, date);
  EXPECT_TRUE(entry.ok());
  return *entry;
}

// ASSERT macros need a void function, so a failed write is recorded with EXPECT and the caller
// goes on with an empty archive.
Bytes write_ok(const std::vector<ZipEntry>& entries) {
  auto archive = write_zip(entries);
  EXPECT_TRUE(archive.ok()) << archive.error();
  return archive.ok() ? *archive : Bytes{};
}

// Overwrites four bytes in ZIP's little-endian order: 0x02014B50 is stored as 50 4B 01 02. The
// vector does not grow, so at + 3 must already lie inside it.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t get32(const Bytes& b, std::size_t at) {
  // The top byte is widened to unsigned before its shift, because a byte of 0x80 or more moved up
  // by 24 does not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t get16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// A scratch folder of its own for each test, removed at the end.
class ZipTools : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Naming the folder after the running test keeps the files of different tests apart.
    dir_ = testing::scratch_dir("zip-" + std::string(info->name()));
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write_file(const fs::path& path, const Bytes& bytes) {
    // Names such as tree/a/b/c/deep.txt need their parent folders first, since opening a stream
    // creates none.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as no
    // bytes, so it shows up as a mismatch in the caller.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Runs a shell command in the scratch folder; gives its exit status and output.
  int run(const std::string& command, std::string* output = nullptr) {
    // The cd happens in the child shell, so the test process keeps its own working directory and
    // commands can use names relative to the scratch folder.
    const std::string full = "cd '" + dir_.string() + "' && " + command + " 2>&1";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) text.append(buffer.data(), n);
    // The pipe has been read to its end by now, so the command cannot hang on a full pipe while
    // pclose waits for it.
    const int status = ::pclose(pipe);
    // Replaces the text from an earlier run, so one string can serve several commands and holds
    // only the latest output.
    if (output) *output = text;
    // The exit code means something only after a normal exit. A command killed by a signal gives
    // −1, as does a pipe that could not be opened.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void require_tool(const std::string& tool) {
    // A missing tool counts as a failure, not as a skipped test.
    ASSERT_EQ(run("command -v " + tool + " >/dev/null"), 0) << tool << " is missing: run scripts/install-deps.sh";
  }
  // The files of a small tree: nested folders, an empty file, text and binary.
  std::map<std::string, Bytes> make_tree() {
    // The 3000 repetitive bytes compress well, the 5000 random ones do not, and deep.txt needs
    // three nested folders. The keys are relative to the scratch folder, so they match the names
    // that tools store when run there.
    std::map<std::string, Bytes> files = {
        {"tree/readme.txt", repeated("hello zip ", 300)},
        {"tree/empty.bin", {}},
        {"tree/a/b/c/deep.txt", bytes_of("deep")},
        {"tree/a/noise.bin", random_bytes(5000, 7)},
    };
    for (const auto& [name, bytes] : files) write_file(dir_ / name, bytes);
    return files;
  }
  // Every file of the tree is read back from the entries byte for byte.
  void expect_tree(const std::vector<ZipEntry>& entries, const std::map<std::string, Bytes>& files) {
    std::map<std::string, Bytes> seen;
    for (const auto& entry : entries) {
      // Folder entries have no counterpart in the map of files. Tests that care about them look
      // for them separately.
      if (entry.name.ends_with("/")) continue;
      auto data = entry.read_data();
      ASSERT_TRUE(data.ok()) << data.error();
      seen[entry.name] = *data;
    }
    // Comparing whole maps catches a missing file and an unexpected one as well as changed bytes.
    EXPECT_EQ(seen, files);
  }

  fs::path dir_;
};

TEST(DosDateTime, ReadsFixedPositionsAndFallsBackTo1980) {
  struct Case {
    const char* text;
    std::uint16_t time, date;
  };
  // Time packs as hour·2048 + minute·32 + second/2: 13:10:29 gives 26624 + 320 + 14 = 26958, and
  // the odd second is lost. The fallback date 33 is month 1 · 32 + day 1. Fields are read by
  // position, so a space may replace the T and "+5" passes as a month, but a single bad field or a
  // missing last digit drops the whole stamp.
  const Case cases[] = {
      {"2026-12-20T13:10:29Z", 26958, 23956},
      {"2026-12-20 13:10:29", 26958, 23956},
      {"2026-+5-20T13:10:29Z", 26958, (46 << 9) | (5 << 5) | 20},
      {"1980-01-01T00:00:01Z", 0, 33},
      {"2107-12-31T23:59:58Z", (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
      {"1979-12-31T23:59:59Z", 0, 33},
      {"2026-12-20T13:10:2", 0, 33},
      {"2026-1x-20T13:10:29Z", 0, 33},
      {"2026-12-20T13:10:-9Z", 0, 33},
      {"2026-12-20T13:10:++", 0, 33},
      {"", 0, 33},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_datetime_from_text(c.text), (DosDateTime{c.time, c.date})) << c.text;
  }
  // A field cut through the middle of a character is not a number.
  EXPECT_EQ(dos_datetime_from_text("2026-12-20T13:1\xC3\xA9:29Z"), (DosDateTime{0, 33}));
}

TEST(NormalizeZipPath, KeepsNamesInsideTheArchive) {
  // Accepted names are not simplified: doubled slashes and "." segments stay, and only backslashes
  // are turned. Two dots matter only as a whole segment, so "a..b/..c" passes.
  const std::pair<const char*, const char*> accepted[] = {
      {"a/b.png", "a/b.png"}, {"a\\b.png", "a/b.png"}, {"a//b", "a//b"},         {"./a", "./a"},
      {"a/./b", "a/./b"},     {"dir/", "dir/"},        {"a..b/..c", "a..b/..c"},
  };
  for (const auto& [in, out] : accepted) {
    auto name = normalize_zip_path(raw(in));
    ASSERT_TRUE(name.ok()) << in << ": " << name.error();
    EXPECT_EQ(*name, out);
  }
  // The second string is the name as the message shows it, with backslashes already turned into
  // slashes. Since "a\..\b" is refused as "a/../b", a backslash cannot hide a parent segment. A
  // colon is refused after a longer drive-like prefix or a single letter alike.
  const std::pair<const char*, const char*> refused[] = {
      {"", ""},         {"/a", "/a"},   {"../a", "../a"},  {"a/../b", "a/../b"}, {"a/..", "a/.."},
      {"c:/a", "c:/a"}, {"a:b", "a:b"}, {"..\\x", "../x"}, {"\\a", "/a"},        {"a\\..\\b", "a/../b"},
  };
  for (const auto& [in, shown] : refused) {
    auto name = normalize_zip_path(raw(in));
    ASSERT_FALSE(name.ok()) << in;
    EXPECT_EQ(name.error(), std::string("the entry '") + shown + "' points outside the archive");
  }
}

TEST(NormalizeZipPath, ReplacesInvalidUtf8) {
  // EF BF BD is the replacement character U+FFFD. A cut but valid beginning such as E2 82 becomes
  // one replacement, while bytes that cannot begin or continue a character are replaced singly: C0
  // AF gives two and ED A0 80 three. Some literals are split before "b" because a hex escape would
  // otherwise take that letter as another digit.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"caf\xC3\xA9.png", "caf\xC3\xA9.png"},
      {"\xE2\x82\xAC/\xF0\x9F\x98\x80", "\xE2\x82\xAC/\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"a\xE2\x82"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                                                     // cut sequence: one replacement
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // over-long form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"x\xF0\x9F\x98", "x\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) {
    auto name = normalize_zip_path(raw(in));
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(*name, out);
  }
}

TEST(ZipEntry, ChoosesStoredOrDeflated) {
  auto empty = entry_of("e", {});
  EXPECT_EQ(empty.method, ZipEntry::kStored);
  // The CRC-32 of no bytes is 0, so an empty entry needs no special value.
  EXPECT_EQ(empty.crc32, 0u);
  EXPECT_EQ(empty.size, 0u);
  EXPECT_TRUE(empty.data.empty());

  const Bytes noise = random_bytes(4096, 1);
  auto stored = entry_of("n", noise);
  // Deflating random bytes would not make them smaller, so they are kept as they are.
  EXPECT_EQ(stored.method, ZipEntry::kStored);
  EXPECT_EQ(stored.data, noise);

  const Bytes abc = repeated("abc", 1000);
  auto deflated = entry_of("a", abc, 7, 9);
  EXPECT_EQ(deflated.method, ZipEntry::kDeflated);
  EXPECT_LT(deflated.data.size(), abc.size());
  // The size field counts the bytes before compression: 3 × 1000, whatever the length of data.
  EXPECT_EQ(deflated.size, 3000u);
  EXPECT_EQ(deflated.name, "a");
  EXPECT_EQ(deflated.time, 7);
  EXPECT_EQ(deflated.date, 9);

  // A known CRC-32 value ties the checksum to the standard one. A round trip alone would also pass
  // with a wrong but consistent checksum.
  EXPECT_EQ(entry_of("abc", bytes_of("abc")).crc32, 0x352441C2u);
  for (const auto* e : {&empty, &stored, &deflated}) {
    auto back = e->read_data();
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->size(), e->size);
  }
  EXPECT_EQ(*deflated.read_data(), abc);
}

TEST(ZipEntry, ReadDataReportsDamage) {
  const Bytes abc = repeated("abc", 1000);
  const auto good = entry_of("x.txt", abc);
  struct Case {
    const char* what;
    ZipEntry entry;
    std::string message;
  };
  std::vector<Case> cases;
  // Each case alters its own copy of the good deflated entry, so one change cannot leak into the
  // next and each message has a single cause.
  auto with = [&](const char* what, auto change, std::string message) {
    ZipEntry e = good;
    change(e);
    cases.push_back({what, std::move(e), std::move(message)});
  };
  // The low three bits of 0xFF announce a final block of type 3, which deflate reserves, so
  // decoding fails at the very first block.
  with(
      "invalid deflate", [](ZipEntry& e) { e.data.assign(8, 0xFF); }, "x.txt: the deflated data is damaged (Failed)");
  // The remaining half is valid as far as it goes. The inflater runs out of input before the final
  // block ends, as it also does with no input at all.
  with(
      "stream ends early", [](ZipEntry& e) { e.data.resize(e.data.size() / 2); },
      "x.txt: the deflated data is damaged (FailedCannotMakeProgress)");
  with(
      "empty stream", [](ZipEntry& e) { e.data.clear(); },
      "x.txt: the deflated data is damaged (FailedCannotMakeProgress)");
  // The declared size limits the output: with 2999 allowed, the stream still has one of its 3000
  // bytes to give.
  with(
      "inflates beyond its size", [](ZipEntry& e) { e.size = 2999; },
      "x.txt: the deflated data is damaged (HasMoreOutput)");
  with(
      "size larger than the data", [](ZipEntry& e) { e.size = 3001; }, "x.txt: 3000 bytes where the archive says 3001");
  // 1,048,576 is below the reading bound, so the data is inflated and only then found too short.
  with(
      "larger declared size", [](ZipEntry& e) { e.size = 1u << 20; },
      "x.txt: 3000 bytes where the archive says 1048576");
  // The stream would inflate to only 3000 bytes, yet the message is about the bound, so the
  // declared size is judged before the actual length is compared.
  with(
      "declared size past the bound", [](ZipEntry& e) { e.size = 0xFFFFFFF0u; },
      "x.txt holds 4,294,967,280 bytes, more than the 268,435,456 this tool reads from an archive");
  with(
      "wrong CRC", [](ZipEntry& e) { e.crc32 ^= 1; }, "x.txt: the CRC does not match \u2014 the archive is damaged");
  with(
      "stored, short",
      [&](ZipEntry& e) {
        e.method = 0;
        e.data = bytes_of("ab");
      },
      "x.txt: 2 bytes where the archive says 3000");
  // One flipped bit leaves the length at 3000, so only the CRC can notice the change.
  with(
      "stored, wrong CRC",
      [&](ZipEntry& e) {
        e.method = 0;
        e.data = abc;
        e.data[5] ^= 1;
      },
      "x.txt: the CRC does not match \u2014 the archive is damaged");
  with(
      "other method", [](ZipEntry& e) { e.method = 12; },
      "x.txt: compression method 12 (only stored and deflated are read)");
  for (const auto& c : cases) {
    auto data = c.entry.read_data();
    ASSERT_FALSE(data.ok()) << c.what;
    EXPECT_EQ(data.error(), c.message) << c.what;
  }
  // A deflated entry of nothing reads back as nothing.
  ZipEntry none = good;
  // The shortest fixed-code stream: a final block holding nothing but its end marker. It is set by
  // hand because entry_of stores empty data instead of deflating it.
  none.data = {0x03, 0x00};
  none.size = 0;
  none.crc32 = 0;
  EXPECT_TRUE(none.read_data().ok());
}

TEST(WriteZip, EmptyListIsTheEndRecordAlone) {
  const Bytes archive = write_ok({});
  // The signature PK\5\6 is followed by 18 zero bytes: disk numbers, counts, directory size and
  // offset, and comment length are all zero.
  const Bytes expected = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(archive, expected);

  struct Case {
    std::size_t keep;
    const char* error;  // nullptr: an empty list
  };
  // The last field needed is the directory offset in bytes 16 to 19. So 20 bytes are enough, even
  // without the comment length, 19 cut into the offset, and 3 do not hold the signature.
  const Case cases[] = {
      {22, nullptr},
      {20, nullptr},
      {19, "the archive is truncated"},
      {3, "not a zip archive (no end of central directory record)"},
      {0, "not a zip archive (no end of central directory record)"},
  };
  for (const auto& c : cases) {
    auto entries = read_zip(std::span(archive).first(c.keep));
    if (c.error) {
      ASSERT_FALSE(entries.ok()) << c.keep;
      EXPECT_EQ(entries.error(), c.error);
    } else {
      ASSERT_TRUE(entries.ok()) << c.keep << ": " << entries.error();
      EXPECT_TRUE(entries->empty());
    }
  }
}

TEST(WriteZip, LaysOutHeadersAsSpecified) {
  // The time and date have four distinct bytes between them, so swapped fields or a wrong byte
  // order would show in the header checks.
  const auto file = entry_of("a/f.txt", repeated("xy", 100), 0x1234, 0x5678);
  const auto folder = entry_of("a/", {});
  const Bytes archive = write_ok({file, folder});

  // Local header of the file.
  EXPECT_EQ(get32(archive, 0), 0x04034B50u);
  // Version 20 stands for 2.0, the level that deflate and folders call for.
  EXPECT_EQ(get16(archive, 4), 20);
  // Bit 11 marks the name as UTF-8. The central header repeats it.
  EXPECT_EQ(get16(archive, 6), 0x0800);
  EXPECT_EQ(get16(archive, 8), 8);
  EXPECT_EQ(get16(archive, 10), 0x1234);
  EXPECT_EQ(get16(archive, 12), 0x5678);
  EXPECT_EQ(get32(archive, 14), file.crc32);
  EXPECT_EQ(get32(archive, 18), file.data.size());
  EXPECT_EQ(get32(archive, 22), 200u);
  EXPECT_EQ(get16(archive, 26), 7);
  EXPECT_EQ(get16(archive, 28), 0);
  // A local header is 30 fixed bytes plus the name, here 7. The next header follows the data
  // directly, with no data descriptor between them.
  const std::size_t second_local = 30 + 7 + file.data.size();
  EXPECT_EQ(get32(archive, second_local), 0x04034B50u);

  // The folder entry adds only its header and the two bytes of "a/", as it has no data.
  const std::size_t central = second_local + 30 + 2;
  const std::size_t folder_central = central + 46 + 7;
  EXPECT_EQ(get32(archive, central), 0x02014B50u);
  // The high byte of this field names the host system, and 0 is MS-DOS. This is why Info-ZIP
  // treats the names as it does in the extraction test below.
  EXPECT_EQ(get16(archive, central + 4), 20);
  EXPECT_EQ(get16(archive, central + 6), 20);
  EXPECT_EQ(get16(archive, central + 8), 0x0800);
  EXPECT_EQ(get32(archive, central + 38), 0u);
  EXPECT_EQ(get32(archive, central + 42), 0u);
  // 0x10 is the MS-DOS directory attribute. The plain file above has 0 in the same field.
  EXPECT_EQ(get32(archive, folder_central + 38), 0x10u);
  EXPECT_EQ(get32(archive, folder_central + 42), second_local);

  const std::size_t end = folder_central + 46 + 2;
  // A fatal check, because the reads below index the end record directly and would run past a
  // shorter archive.
  ASSERT_EQ(archive.size(), end + 22);
  EXPECT_EQ(get32(archive, end), 0x06054B50u);
  EXPECT_EQ(get16(archive, end + 8), 2);
  EXPECT_EQ(get16(archive, end + 10), 2);
  // The directory covers both central headers with their names: 46 + 7 + 46 + 2 = 101 bytes.
  EXPECT_EQ(get32(archive, end + 12), end - central);
  EXPECT_EQ(get32(archive, end + 16), central);
}

TEST(WriteZip, ReadsBackWhatItWrote) {
  const std::vector<ZipEntry> entries = {
      entry_of("images/", {}),
      entry_of("images/hero.png", random_bytes(3000, 3)),
      entry_of("images/deep/er/notes.txt", repeated("note ", 500)),
      entry_of("empty.txt", {}),
      entry_of("dup.txt", bytes_of("first")),
      entry_of("dup.txt", bytes_of("second")),
      entry_of("caf\xC3\xA9.json", bytes_of("{}")),
  };
  auto back = read_zip(write_ok(entries));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, entries);
  // Entries with the same name are neither merged nor reordered, so index 5 is the second
  // "dup.txt" with its own data.
  EXPECT_EQ(*(*back)[5].read_data(), bytes_of("second"));
}

TEST(WriteZip, RefusesWhatTheReaderWouldRefuse) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string message;
  };
  ZipEntry bzip = entry_of("b.bin", bytes_of("b"));
  // Set afterwards, because entries made from bytes come out stored or deflated only.
  bzip.method = 12;
  // One bad entry refuses the whole archive, even after a good one. Name lengths and entry counts
  // are 16-bit fields, but a count of 65535 is the zip64 marker, so counts stop at 65534 while
  // names may use all 65535 bytes.
  std::vector<Case> cases = {
      {"escaping name",
       {entry_of("ok", {}), entry_of("../evil", {})},
       "the entry '../evil' points outside the archive"},
      {"drive letter", {entry_of("c:/x", {})}, "the entry 'c:/x' points outside the archive"},
      {"empty name", {entry_of("", {})}, "the entry '' points outside the archive"},
      {"long name",
       {entry_of(std::string(65536, 'n'), {})},
       "an entry name of 65536 bytes is too long for a zip archive (at most 65535)"},
      {"other method", {bzip}, "b.bin: compression method 12 (only stored and deflated are read)"},
      {"too many", std::vector<ZipEntry>(65535, entry_of("x", {})),
       "too many entries for a zip archive (65535; at most 65534)"},
  };
  for (const auto& c : cases) {
    auto archive = write_zip(c.entries);
    ASSERT_FALSE(archive.ok()) << c.what;
    EXPECT_EQ(archive.error(), c.message) << c.what;
  }

  // The largest count and the longest name still make readable archives.
  auto most = read_zip(write_ok(std::vector<ZipEntry>(65534, entry_of("x", {}))));
  ASSERT_TRUE(most.ok()) << most.error();
  EXPECT_EQ(most->size(), 65534u);
  const std::string longest(65535, 'n');
  auto named = read_zip(write_ok({entry_of(longest, bytes_of("v"))}));
  ASSERT_TRUE(named.ok()) << named.error();
  EXPECT_EQ((*named)[0].name, longest);
}

TEST(ReadZip, FindsTheEndRecordBehindTheLongestComment) {
  Bytes archive = write_ok({entry_of("a.txt", bytes_of("alpha"))});
  // The writer adds no comment, so the end record is exactly the last 22 bytes.
  const std::size_t end = archive.size() - 22;
  // The declared comment length has to agree with the 65535 bytes appended next.
  put16(archive, end + 20, 0xFFFF);
  archive.resize(archive.size() + 65535, 'c');
  auto found = read_zip(archive);
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(*(*found)[0].read_data(), bytes_of("alpha"));

  // One more byte puts the signature 65,558 bytes from the end, beyond the 22 + 65,535 that a
  // record and its longest comment can take, and the search gives up.
  archive.push_back('c');
  auto lost = read_zip(archive);
  ASSERT_FALSE(lost.ok());
  EXPECT_EQ(lost.error(), "not a zip archive (no end of central directory record)");
}

// One entry "a.txt" (deflated) and one "b.txt" (stored), with the offsets of their headers.
struct Sample {
  Bytes archive;
  std::size_t second_local, central, second_central, end;
};

Sample sample() {
  const auto a = entry_of("a.txt", repeated("alpha ", 200));
  const auto b = entry_of("b.txt", bytes_of("bravo"));
  Sample s;
  s.archive = write_ok({a, b});
  // Built from the fixed header sizes, 30 local and 46 central, plus the five-byte names and the
  // data as stored in the archive, not its original length.
  s.second_local = 30 + 5 + a.data.size();
  s.central = s.second_local + 30 + 5 + b.data.size();
  s.second_central = s.central + 46 + 5;
  s.end = s.second_central + 46 + 5;
  // If the writer's layout changed, this would report it here instead of letting the damage cases
  // patch the wrong fields.
  EXPECT_EQ(s.archive.size(), s.end + 22);
  return s;
}

TEST(ReadZip, DamagedArchivesGiveTheirMessages) {
  const Sample s = sample();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string message;
  };
  // Zip64 is recognised by fields with all bits set: 0xFFFF as the count, 0xFFFFFFFF as the size
  // or offset. An offset of 0xFFFFFF00 is therefore an ordinary one that points too far. Local
  // offset 40 lies just past the first header and its name, 30 + 5 bytes, where no signature
  // stands.
  const std::vector<Case> cases = {
      {"cut inside the end record", [&](Bytes& b) { b.resize(b.size() - 1); },
       "not a zip archive (no end of central directory record)"},
      {"cut before the end record", [&](Bytes& b) { b.resize(s.end); },
       "not a zip archive (no end of central directory record)"},
      {"zip64 count", [&](Bytes& b) { put16(b, s.end + 10, 0xFFFF); },
       "a zip64 archive (only archives under 4 GB and 65535 entries are read)"},
      {"zip64 size", [&](Bytes& b) { put32(b, s.end + 12, 0xFFFFFFFF); },
       "a zip64 archive (only archives under 4 GB and 65535 entries are read)"},
      {"zip64 offset", [&](Bytes& b) { put32(b, s.end + 16, 0xFFFFFFFF); },
       "a zip64 archive (only archives under 4 GB and 65535 entries are read)"},
      {"disk number", [&](Bytes& b) { put16(b, s.end + 4, 1); }, "a multi-part (spanned) archive"},
      {"directory disk", [&](Bytes& b) { put16(b, s.end + 6, 2); }, "a multi-part (spanned) archive"},
      {"directory offset past the end", [&](Bytes& b) { put32(b, s.end + 16, 0xFFFFFF00); },
       "the central directory is damaged"},
      {"directory offset off by one", [&](Bytes& b) { put32(b, s.end + 16, s.central + 1); },
       "the central directory is damaged"},
      {"more entries than headers",
       [&](Bytes& b) {
         // Both counts, for this disk and in total, are raised together so that they still agree.
         // The third header is then sought where the end record begins, and the signature there is
         // a different one.
         put16(b, s.end + 8, 3);
         put16(b, s.end + 10, 3);
       },
       "the central directory is damaged"},
      {"name beyond the end", [&](Bytes& b) { put16(b, s.second_central + 28, 0xFFF0); }, "the archive is truncated"},
      {"header cut short",
       [&](Bytes& b) {
         // The offset points at the last 10 bytes, where a central signature is then written over
         // the directory size. The signature check passes, but the 46-byte header does not fit.
         // The two writes touch neighbouring fields, so neither undoes the other.
         put32(b, s.end + 16, b.size() - 10);
         put32(b, b.size() - 10, 0x02014B50);
       },
       "the archive is truncated"},
      {"escaping name", [&](Bytes& b) { b[s.central + 46] = '/'; }, "the entry '/.txt' points outside the archive"},
      {"encrypted", [&](Bytes& b) { b[s.second_central + 8] |= 1; }, "b.txt is encrypted"},
      {"bzip2", [&](Bytes& b) { put16(b, s.second_central + 10, 12); },
       "b.txt uses compression method 12 (only stored and deflated are read)"},
      {"local offset past the end", [&](Bytes& b) { put32(b, s.second_central + 42, 0xFFFFFFF0); },
       "b.txt: its local header is missing"},
      {"local offset to data", [&](Bytes& b) { put32(b, s.second_central + 42, 40); },
       "b.txt: its local header is missing"},
      {"local header cut short",
       [&](Bytes& b) {
         // The signature alone, as the archive's comment at its very end.
         put16(b, s.end + 20, 4);
         b.insert(b.end(), {0x50, 0x4B, 0x03, 0x04});
         // The offset leads to the four bytes just appended after the end record, so the signature
         // is found while the other 26 bytes of the header are absent.
         put32(b, s.second_central + 42, s.end + 22);
       },
       "the archive is truncated"},
      {"huge compressed size", [&](Bytes& b) { put32(b, s.central + 20, 0xFFFFFFF0); }, "the archive is truncated"},
      {"huge local extra", [&](Bytes& b) { put16(b, s.second_local + 28, 0xFFFF); }, "the archive is truncated"},
      {"entries share their data",
       [&](Bytes& b) {
         // Many headers all pointing at one entry's data would copy it again and again.
         b = write_ok({entry_of("n.bin", random_bytes(10000, 5))});
         // The central header takes 46 + 5 bytes for "n.bin" and sits right before the 22-byte end
         // record.
         const std::size_t central = b.size() - 22 - 51;
         const Bytes header(b.begin() + central, b.end() - 22);
         // Saved before the resize cuts it off, then put back behind the added headers.
         Bytes end(b.end() - 22, b.end());
         b.resize(b.size() - 22);
         // Nine copies join the original header, so ten entries claim 100,000 bytes from a single
         // run of 10,000.
         for (int i = 1; i < 10; ++i) b.insert(b.end(), header.begin(), header.end());
         // Counts and directory size are brought in line with the ten headers, and the offset
         // still points at the first one. The shared data is then the only thing left to object
         // to.
         put16(end, 8, 10);
         put16(end, 10, 10);
         put32(end, 12, 10 * 51);
         b.insert(b.end(), end.begin(), end.end());
       },
       "the entries overlap \u2014 the archive is damaged"},
  };
  for (const auto& c : cases) {
    Bytes damaged = s.archive;
    c.damage(damaged);
    auto entries = read_zip(damaged);
    ASSERT_FALSE(entries.ok()) << c.what;
    EXPECT_EQ(entries.error(), c.message) << c.what;
  }
}

TEST(ReadZip, TakesTheFieldsFromTheCentralDirectory) {
  const Sample s = sample();
  const auto expected = read_zip(s.archive);
  ASSERT_TRUE(expected.ok()) << expected.error();

  // The local header's own fields are never used, only its name and extra lengths.
  Bytes local_damage = s.archive;
  // Bytes 4 to 25 hold the version, flags, method, stamp, CRC and sizes. The signature before them
  // and the two lengths after them are left alone, because the reader needs those to find the
  // data. The XOR changes every byte it touches.
  for (std::size_t at = s.second_local + 4; at < s.second_local + 26; ++at) local_damage[at] ^= 0x5A;
  auto entries = read_zip(local_damage);
  ASSERT_TRUE(entries.ok()) << entries.error();
  EXPECT_EQ(*entries, *expected);
  EXPECT_EQ(*(*entries)[1].read_data(), bytes_of("bravo"));

  Bytes central_damage = s.archive;
  put32(central_damage, s.second_central + 16, 0xDEADBEEF);
  put16(central_damage, s.second_central + 12, 0x4321);
  entries = read_zip(central_damage);
  ASSERT_TRUE(entries.ok()) << entries.error();
  // Listing the archive passes a wrong CRC on without complaint. The mismatch is reported only
  // when the entry's data is read.
  EXPECT_EQ((*entries)[1].crc32, 0xDEADBEEFu);
  EXPECT_EQ((*entries)[1].time, 0x4321);
  auto data = (*entries)[1].read_data();
  ASSERT_FALSE(data.ok());
  EXPECT_EQ(data.error(), "b.txt: the CRC does not match \u2014 the archive is damaged");
}

TEST(ReadZip, NeverCrashesOnCutOrScrambledArchives) {
  const Sample s = sample();
  // Each proper prefix loses at least the last byte of the end record, so none of them may be
  // accepted.
  for (std::size_t keep = 0; keep < s.archive.size(); ++keep) {
    auto entries = read_zip(std::span(s.archive).first(keep));
    // The end record is looked for only where all its 22 bytes fit.
    EXPECT_FALSE(entries.ok()) << keep;
  }
  // The fixed seed makes the 4000 rounds repeat exactly, so a crash can be reproduced.
  std::mt19937 rng(42);
  for (int round = 0; round < 4000; ++round) {
    Bytes damaged = s.archive;
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < changes; ++i) damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
    auto entries = read_zip(damaged);
    // Being refused and being accepted are both fine here. The test only asks that neither listing
    // nor reading crashes.
    if (!entries.ok()) continue;
    // Reading goes further than listing, through the inflater and the CRC check, with whatever
    // sizes the scrambled headers declare. The result is dropped on purpose.
    for (const auto& entry : *entries) (void)entry.read_data();
  }
}

TEST_F(ZipTools, WrittenArchivesPassUnzipAndPython) {
  require_tool("unzip");
  require_tool("python3");
  const std::map<std::string, Bytes> files = {
      {"docs/readme.txt", repeated("Vantolin ", 400)},
      {"docs/deep/er/empty.txt", {}},
      {"noise.bin", random_bytes(10000, 11)},
      {"caf\xC3\xA9.txt", bytes_of("accent")},
  };
  // An explicit folder entry comes first, so the tools also have to accept an entry without data.
  std::vector<ZipEntry> entries = {entry_of("docs/", {})};
  for (const auto& [name, bytes] : files) entries.push_back(entry_of(name, bytes));
  write_file(dir_ / "out.zip", write_ok(entries));

  std::string output;
  EXPECT_EQ(run("unzip -t out.zip", &output), 0) << output;
  // The message is checked in addition to the exit status, which shows that unzip really tested
  // the entries.
  EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;

  // testzip reads every member and returns None when all CRCs match. The lines are written as
  // encoded bytes, so the accented name comes out as UTF-8 whatever the locale.
  const char* script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile('out.zip')\n"
      "assert z.testzip() is None, z.testzip()\n"
      "for i in z.infolist():\n"
      "    d = z.read(i)\n"
      "    sys.stdout.buffer.write(('%s %d %d\\n' % (i.filename, len(d), i.compress_type)).encode())\n";
  write_file(dir_ / "check.py", bytes_of(script));
  ASSERT_EQ(run("python3 check.py", &output), 0) << output;
  for (const auto& entry : entries) {
    // Python's compress_type is the ZIP method number, so it can be compared with the entry's own
    // method directly.
    EXPECT_NE(output.find(entry.name + " " + std::to_string(entry.size) + " " + std::to_string(entry.method)),
              std::string::npos)
        << entry.name << " in\n"
        << output;
  }
  // Info-ZIP extracts the same bytes. (It takes the names of archives made by
  // "MS-DOS" as code page 437 whatever the UTF-8 flag says, so only ASCII names.)
  ASSERT_EQ(run("mkdir x && cd x && unzip -q ../out.zip", &output), 0) << output;
  for (const auto& [name, bytes] : files) {
    // 0xC3 is the first byte of the accented letter in UTF-8, which only the "caf…" name contains.
    if (name.find('\xC3') == std::string::npos) {
      EXPECT_EQ(read_file(dir_ / "x" / name), bytes) << name;
    }
  }
}

TEST_F(ZipTools, ReadsArchivesOfInfoZip) {
  require_tool("zip");
  const auto files = make_tree();
  std::string output;
  // The -r option also records folders, -0 stores without compressing, and -z takes the archive
  // comment from standard input. The commented copy has its end record away from the very end of
  // the file, as real archives may.
  ASSERT_EQ(run("zip -q -r deflated.zip tree && zip -q -r -0 stored.zip tree && "
                "cp deflated.zip commented.zip && echo 'a comment' | zip -q -z commented.zip",
                &output),
            0)
      << output;
  for (const char* name : {"deflated.zip", "stored.zip", "commented.zip"}) {
    SCOPED_TRACE(name);
    auto entries = read_zip(read_file(dir_ / name));
    ASSERT_TRUE(entries.ok()) << entries.error();
    expect_tree(*entries, files);
    bool has_folder = false;
    // expect_tree passes over folder entries, so their presence is checked here.
    for (const auto& e : *entries) has_folder |= e.name == "tree/a/b/";
    EXPECT_TRUE(has_folder);
  }
  auto deflated = read_zip(read_file(dir_ / "deflated.zip"));
  ASSERT_TRUE(deflated.ok());
  for (const auto& e : *deflated) {
    // Only the repetitive text is sure to be deflated. The tool may store the empty, tiny and
    // random files as they are.
    if (e.name == "tree/readme.txt") {
      EXPECT_EQ(e.method, ZipEntry::kDeflated);
    }
  }
}

TEST_F(ZipTools, ReadsArchivesOfPython) {
  require_tool("python3");
  const auto files = make_tree();
  // The walk adds files only, so the folder entries are written explicitly with empty data. Both
  // archives also carry a comment after the end record.
  const char* script =
      "import os, zipfile\n"
      "for name, kind in (('stored.zip', zipfile.ZIP_STORED), ('deflated.zip', zipfile.ZIP_DEFLATED)):\n"
      "    with zipfile.ZipFile(name, 'w', kind) as z:\n"
      "        z.comment = b'made by python'\n"
      "        z.writestr('tree/a/', b'')\n"
      "        z.writestr('tree/a/b/', b'')\n"
      "        z.writestr('tree/a/b/c/', b'')\n"
      "        for root, dirs, names in os.walk('tree'):\n"
      "            for n in sorted(names): z.write(os.path.join(root, n))\n";
  write_file(dir_ / "make.py", bytes_of(script));
  std::string output;
  ASSERT_EQ(run("python3 make.py", &output), 0) << output;
  for (const char* name : {"stored.zip", "deflated.zip"}) {
    SCOPED_TRACE(name);
    auto entries = read_zip(read_file(dir_ / name));
    ASSERT_TRUE(entries.ok()) << entries.error();
    expect_tree(*entries, files);
  }
}

TEST_F(ZipTools, RefusesEncryptedBzip2AndZip64Archives) {
  require_tool("zip");
  require_tool("python3");
  write_file(dir_ / "secret.txt", bytes_of("secret"));
  const char* script =
      "import zipfile\n"
      "with zipfile.ZipFile('bzip2.zip', 'w', zipfile.ZIP_BZIP2) as z:\n"
      "    z.writestr('packed.txt', b'bzip2 ' * 100)\n";
  write_file(dir_ / "make.py", bytes_of(script));
  std::string output;
  // The -P option encrypts, and -fz forces zip64 records even for this tiny file, which would
  // otherwise need none. Python supplies the bzip2 archive.
  ASSERT_EQ(run("zip -q -P pass encrypted.zip secret.txt && zip -q -fz zip64.zip secret.txt && "
                "python3 make.py",
                &output),
            0)
      << output;
  const std::pair<const char*, const char*> cases[] = {
      {"encrypted.zip", "secret.txt is encrypted"},
      {"bzip2.zip", "packed.txt uses compression method 12 (only stored and deflated are read)"},
      {"zip64.zip", "a zip64 archive (only archives under 4 GB and 65535 entries are read)"},
  };
  for (const auto& [name, message] : cases) {
    auto entries = read_zip(read_file(dir_ / name));
    // All three are refused while the archive is being listed, before any entry's data is asked
    // for.
    ASSERT_FALSE(entries.ok()) << name;
    EXPECT_EQ(entries.error(), message);
  }
}

}  // namespace
}  // namespace vantolin::core
