// Archives on disk whose one entry inflates to gigabytes: read through the desktop host, each is
// refused while the heap stays far below what the entry would inflate to.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "vantolin-app/desktop_host.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-core/tests/deflate_fixture.h"
#include "vantolin-core/tests/memory/counting_allocator.h"

namespace vantolin::app {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Writes a small archive whose entry inflates to 4 GiB, then reads that entry through the desktop
// host by a path that treats the archive as a directory. The compressed data is the same in both
// tests and only the declared size differs: one declares too much and is refused on that figure,
// the other too little and is stopped while inflating. The limit lies somewhat above the
// 268,435,456 bytes the host accepts from an archive and far below 4 GiB.
constexpr std::int64_t kPeakLimit = 300'000'000;

struct ZipBombMemory : ::testing::Test {
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vantolin-bomb-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so it needs the string's own writable buffer,
    // and dir is set only once the directory exists.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // An archive of one entry "a.png": 4 GiB of zeros deflated, declaring `declared` bytes.
  fs::path write_bomb(const std::string& name, std::uint32_t declared) {
    core::ZipEntry entry;
    entry.name = "a.png";
    entry.method = core::ZipEntry::kDeflated;
    entry.data = core::testing::deflated_zeros(4096);
    // Set apart from the data on purpose: nothing here makes the declared size agree with what the
    // data inflates to.
    entry.size = declared;
    const Bytes archive = core::write_zip(std::vector{entry}).value();
    // Deflate shrinks by at most about 1032 to 1, so 4 GiB of zeros still needs some 4.2 million
    // bytes, just under these 5 MiB.
    EXPECT_LT(archive.size(), std::size_t{5} << 20);
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), archive.size());
    return path;
  }

  fs::path dir;
  DesktopHost host{{.places = {std::nullopt, std::nullopt, std::nullopt, std::nullopt}}};
};

TEST_F(ZipBombMemory, AnEntryDeclaringFourGigabytesIsRefusedBeforeItInflates) {
  // That is 4,294,967,294. The next value up, all bits set, is the ZIP format's mark for a size
  // kept in a ZIP64 field.
  const fs::path archive = write_bomb("bomb.zip", 0xFFFFFFFE);
  core::Result<ui::Bytes> read = core::fail("not read");
  const std::int64_t peak = core::testing::peak_heap_bytes([&] { read = host.read_file(archive / "a.png"); });
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), archive.string() +
                              ": a.png holds 4,294,967,294 bytes, more than the 268,435,456 this tool reads from "
                              "an archive");
  EXPECT_LT(peak, kPeakLimit);
  std::printf("declaring 4,294,967,294 bytes: peak %lld bytes\n", static_cast<long long>(peak));

  // A reader with a budget of its own gets the declared size, still before anything inflates.
  std::optional<core::Result<std::variant<ui::Bytes, ui::FileTooLarge>>> limited;
  const std::int64_t limited_peak =
      core::testing::peak_heap_bytes([&] { limited = host.read_file_limited(archive / "a.png", 64 << 20); });
  // Here a file over the caller's budget of 67,108,864 bytes is no error: the result is good and
  // holds FileTooLarge, so the caller can see the size.
  ASSERT_TRUE(limited && limited->ok());
  ASSERT_TRUE(std::holds_alternative<ui::FileTooLarge>(**limited));
  EXPECT_EQ(std::get<ui::FileTooLarge>(**limited).size, 0xFFFFFFFEu);
  EXPECT_LT(limited_peak, kPeakLimit);
}

TEST_F(ZipBombMemory, AnEntryInflatingPastItsDeclaredSizeStopsThere) {
  // The declared 1,048,576 bytes pass the size check, so this time inflating does begin.
  const fs::path archive = write_bomb("small.zip", 1 << 20);
  core::Result<ui::Bytes> read = core::fail("not read");
  const std::int64_t peak = core::testing::peak_heap_bytes([&] { read = host.read_file(archive / "a.png"); });
  ASSERT_FALSE(read);
  // HasMoreOutput says that the room for the declared size was full while the data still had more
  // to give.
  EXPECT_EQ(read.error(), archive.string() + ": a.png: the deflated data is damaged (HasMoreOutput)");
  EXPECT_LT(peak, kPeakLimit);
  std::printf("declaring 1 MiB, holding 4 GiB: peak %lld bytes\n", static_cast<long long>(peak));
}

}  // namespace
}  // namespace vantolin::app
