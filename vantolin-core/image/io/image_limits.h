// The largest picture the readers decode, so a small file cannot claim a huge allocation.
#pragma once

#include <cstdint>

namespace vantolin::core {

// 2^28 pixels: a 16384×16384 image, 1 GiB as RGBA.
inline constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 28;

}  // namespace vantolin::core
