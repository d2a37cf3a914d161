// Files small on disk whose declared size needs more memory than is free: each reader refuses them
// with the size before it allocates, an archive entry by the size it declares before it inflates.
#include "foundation/memory_budget.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/tga.h"
#include "vantolin-core/common/zip/zip.h"
#include "vantolin-core/tests/deflate_fixture.h"

namespace vantolin::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kFree = std::uint64_t{64} << 20;

struct SmallMemory : ::testing::Test {
  void SetUp() override {
    set_memory_probe([]() -> std::optional<std::uint64_t> { return kFree; });
  }
  void TearDown() override { set_memory_probe(nullptr); }
};

void put32(Bytes& out, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, std::string_view type, const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An RGBA PNG header of the size, with a few bytes of image data that never get inflated.
Bytes png_claiming(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32(header, width);
  put32(header, height);
  for (std::uint8_t b : {8, 6, 0, 0, 0}) header.push_back(b);
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  chunk(out, "IEND", {});
  return out;
}

// A run-length true-colour TGA header of the size and one packet.
Bytes tga_claiming(std::uint16_t width, std::uint16_t height) {
  Bytes out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint16_t v : {width, height}) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  for (std::uint8_t b : {32, 8, 0xff, 1, 2, 3, 4}) out.push_back(b);
  return out;
}

std::string mb(std::uint64_t bytes) { return format_byte_size(bytes); }

TEST_F(SmallMemory, DeclaredSizesThatCannotFitAreRefusedWithTheNeed) {
  const std::uint64_t side = 16384, pixels = side * side;
  const std::string free_text = "; " + mb(kFree) + " is free.";
  auto png = decode_png(png_claiming(16384, 16384));
  ASSERT_FALSE(png);
  EXPECT_EQ(png.error(),
            "A 16384×16384 PNG needs " + mb(side * (side * 4 + 1) + 4 * pixels) + " of memory" + free_text);

  auto tga = decode_tga(tga_claiming(16384, 16384));
  ASSERT_FALSE(tga);
  EXPECT_EQ(tga.error(), "A 16384×16384 TGA needs " + mb(4 * pixels) + " of memory" + free_text);

  const std::string hdr_text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 16384 +X 16384\n";
  auto hdr = read_hdr(Bytes(hdr_text.begin(), hdr_text.end()));
  ASSERT_FALSE(hdr);
  EXPECT_EQ(hdr.error(), "A .hdr of 16384×16384 needs " + mb(20 * pixels) + " of memory" + free_text);

  // Within what is free, the same readers go on as before.
  EXPECT_TRUE(decode_png(png_claiming(64, 64)).error().find("memory") == std::string::npos);
}

TEST_F(SmallMemory, AnArchiveEntryGrowsAsItInflatesAndStopsAtWhatIsFree) {
  // 128 MiB of zeros, deflated to about 128 KB.
  const Bytes zeros(std::size_t{128} << 20, 0);
  auto entry = ZipEntry::create("big.bin", zeros, 0, 0);
  ASSERT_TRUE(entry.ok());
  ASSERT_EQ(entry->method, ZipEntry::kDeflated);
  ASSERT_LT(entry->data.size(), std::size_t{1} << 20);
  auto read = entry->read_data();
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("big.bin: Inflating it to "), std::string::npos) << read.error();
  EXPECT_NE(read.error().find(" is free."), std::string::npos) << read.error();

  set_memory_probe(nullptr);
  auto whole = entry->read_data();
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole->size(), zeros.size());
}

TEST_F(SmallMemory, AnArchiveEntryIsRefusedByItsDeclaredSizeBeforeItInflates) {
  // About 4 MB of stream that truly inflates to almost 4 GiB, as its size says.
  const std::uint32_t mib = 4095;
  ZipEntry bomb;
  bomb.name = "bomb.bin";
  bomb.method = ZipEntry::kDeflated;
  bomb.data = testing::deflated_zeros(mib);
  bomb.size = mib << 20;
  ASSERT_LT(bomb.data.size(), std::size_t{5} << 20);
  auto read = bomb.read_data();
  ASSERT_FALSE(read);
  const std::string refused =
      "bomb.bin holds 4,293,918,720 bytes, more than the 268,435,456 this tool reads from an archive";
  EXPECT_EQ(read.error(), refused);
  // Not by what is free: a machine with the memory to spare refuses it alike, and a reader may
  // set a lower bound.
  set_memory_probe(nullptr);
  EXPECT_EQ(bomb.read_data().error(), refused);
  EXPECT_EQ(bomb.read_data(1000).error(),
            "bomb.bin holds 4,293,918,720 bytes, more than the 1,000 this tool reads from an archive");

  // Declaring less than it holds, it inflates no further than its size.
  bomb.size = 1 << 20;
  read = bomb.read_data();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "bomb.bin: the deflated data is damaged (HasMoreOutput)");
}

TEST(MemoryBudget, AnOutOfMemoryReasonNamesTheLastNeedOfItsThread) {
  forget_memory_need();
  EXPECT_EQ(out_of_memory_reason(), "there is not enough free memory");
  EXPECT_EQ(out_of_memory_reason(2048), "there is not enough free memory (it needs about 2.0 KB)");
  EXPECT_TRUE(check_memory_for(std::uint64_t{3} << 30, "x").ok()) << "no probe: nothing is refused";
  EXPECT_EQ(out_of_memory_reason(), "there is not enough free memory (it needs about 3072.00 MB)");
  forget_memory_need();
}

}  // namespace
}  // namespace vantolin::core
