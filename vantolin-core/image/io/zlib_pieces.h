// A zlib stream compressed in pieces on several threads, joined into one stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantolin::core {

// The raw data of one piece: a megabyte. Each cut starts the next piece with nothing to match
// against, and at half that a downscaled RGBA photo came out 1.3 % larger than one whole stream.
inline constexpr std::size_t kZlibPieceBytes = std::size_t{1024} * 1024;

// The complete zlib stream of `raw` at libdeflate's `effort` (0–12). Below two pieces' worth it is
// libdeflate's own single stream; above, `raw` is cut at multiples of `unit` bytes (a row) into
// pieces of about kZlibPieceBytes, each compressed on its own, on up to `threads` threads, and joined.
// The cuts depend on the data's size only, so the bytes are the same for every thread count.
std::vector<std::uint8_t> zlib_compress_in_pieces(std::span<const std::uint8_t> raw, int effort, std::size_t unit,
                                                  std::size_t threads);

}  // namespace vantolin::core
