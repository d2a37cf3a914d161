// Test helper: raw deflate streams of zeros that inflate to far more than they hold.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace vantolin::core::testing {

// A raw deflate stream of `mib` MiB of zeros, about 1 KB a MiB: one flushed block repeated, then
// an empty last block.
inline std::vector<std::uint8_t> deflated_zeros(std::uint32_t mib) {
  const std::vector<std::uint8_t> zeros(std::size_t{1} << 20, 0);
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> block(4096);
  zs.next_in = const_cast<Bytef*>(zeros.data());
  zs.avail_in = static_cast<uInt>(zeros.size());
  zs.next_out = block.data();
  zs.avail_out = static_cast<uInt>(block.size());
  EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
  block.resize(block.size() - zs.avail_out);
  deflateEnd(&zs);
  std::vector<std::uint8_t> out;
  out.reserve(block.size() * mib + 2);
  for (std::uint32_t i = 0; i < mib; ++i) out.insert(out.end(), block.begin(), block.end());
  out.push_back(0x03);  // a last fixed block with only its end code
  out.push_back(0x00);
  return out;
}

}  // namespace vantolin::core::testing
