// The Radiance RGBE (.hdr) reader and writer: every orientation, flat and both run-length forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/image/io/hdr_image.h"

namespace vantolin::core {

// A float image with alpha 1 everywhere, or the one message that says why the bytes are not read.
Result<HdrImage> read_hdr(std::span<const uint8_t> bytes);

// "-Y {height} +X {width}" with run-length rows where the width allows (8 to 32767), flat rows
// otherwise. Alpha is not stored; values RGBE cannot hold are clamped.
std::vector<uint8_t> write_hdr(const HdrImage& image);

// The text from `position` to the next "\n" (lossy UTF-8, trailing "\r" removed), moving
// `position` past the "\n"; nothing when no "\n" follows.
std::optional<std::string> read_header_line(std::span<const uint8_t> bytes, std::size_t& position);

}  // namespace vantolin::core
