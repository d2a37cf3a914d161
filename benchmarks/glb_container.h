// The binary glTF container around a JSON text and a binary chunk, for the benchmarks' .glb peers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantolin::bench {

// The JSON is padded with spaces and the binary chunk with zeros to four bytes.
inline std::vector<std::uint8_t> glb_container(std::string json, std::vector<std::uint8_t> bin) {
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin.push_back(0);
  std::vector<std::uint8_t> glb;
  const auto u32 = [&glb](std::uint32_t v) {
    for (int b = 0; b < 4; ++b) glb.push_back(std::uint8_t(v >> (8 * b)));
  };
  u32(0x46546C67), u32(2), u32(std::uint32_t(12 + 8 + json.size() + 8 + bin.size()));
  u32(std::uint32_t(json.size())), u32(0x4E4F534A);
  glb.insert(glb.end(), json.begin(), json.end());
  u32(std::uint32_t(bin.size())), u32(0x004E4942);
  glb.insert(glb.end(), bin.begin(), bin.end());
  return glb;
}

}  // namespace vantolin::bench
