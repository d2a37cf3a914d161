// 64-bit FNV-1a, the hash of the HUBO fingerprint over model bytes and settings texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantolin::core {

inline constexpr std::uint64_t kFnv1a64Offset = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t kFnv1a64Prime = 0x100000001b3ull;

// Continues `hash` over `bytes`; start from kFnv1a64Offset and chain the pieces in order.
std::uint64_t fnv1a_64(std::string_view bytes, std::uint64_t hash = kFnv1a64Offset);

}  // namespace vantolin::core
