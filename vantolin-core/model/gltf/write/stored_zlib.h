// The zlib stream of the texture PNG encoder, made of stored deflate blocks; not a public
// interface.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vantolin::core::gltf_detail {

// The header 78 01, `raw` cut into blocks of at most 65535 bytes (at least one block), and
// the Adler-32 of `raw`.
std::vector<std::uint8_t> stored_zlib_stream(std::span<const std::uint8_t> raw);

}  // namespace vantolin::core::gltf_detail
