// SipHash against published values: the reference 2-4 vectors and CPython's bytes hash, which is
// SipHash-1-3 under zero keys when PYTHONHASHSEED is 0.
#include "foundation/siphash.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantolin::core {
namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

TEST(SipHash, ReferenceVectorsOfTwoFour) {
  const std::uint64_t k0 = 0x0706050403020100ull, k1 = 0x0f0e0d0c0b0a0908ull;
  SipHasher24 empty(k0, k1);
  EXPECT_EQ(empty.finish(), 0x726fdb47dd0e0e31ull);
  SipHasher24 fifteen(k0, k1);
  fifteen.write(counting(15));
  EXPECT_EQ(fifteen.finish(), 0xa129ca6149be45e5ull);
}

TEST(SipHash, OneThreeUnderZeroKeysMatchesCPython) {
  struct Case {
    std::string bytes;
    std::uint64_t hash;
  };
  const std::string counted15(reinterpret_cast<const char*>(counting(15).data()), 15);
  for (const Case& c :
       {Case{"a", 0x407448d2b89b1813ull}, Case{"abcdefgh", 0x3f7b849c0b8e35eaull},
        Case{counted15, 0xf30eb725bb91c9eaull}, Case{std::string("{\"maxSize\":2048}\xff"), 0xceea477adb33d9feull}}) {
    SipHasher13 whole;
    whole.write(c.bytes);
    EXPECT_EQ(whole.finish(), c.hash) << c.bytes;
    // Fed in uneven pieces, byte by byte across block edges, it is the same hash.
    SipHasher13 pieces;
    pieces.write(std::string_view(c.bytes).substr(0, 3));
    for (char ch : std::string_view(c.bytes).substr(std::min<std::size_t>(3, c.bytes.size())))
      pieces.write_u8(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(pieces.finish(), c.hash) << c.bytes;
  }
}

TEST(SipHash, IntegersAreWrittenLittleEndian) {
  SipHasher13 number;
  number.write_u64(0x0706050403020100ull);
  SipHasher13 bytes;
  bytes.write(counting(8));
  EXPECT_EQ(number.finish(), bytes.finish());
  // finish leaves the state to carry on
  bytes.write_u8(8);
  SipHasher13 nine;
  nine.write(counting(9));
  EXPECT_EQ(bytes.finish(), nine.finish());
}

}  // namespace
}  // namespace vantolin::core
