// The 8-bit sRGB view of a float high-dynamic-range image at an exposure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vantolin::core {

// `data`: float RGBA, linear light, straight alpha; a trailing partial pixel is ignored.
// Colour is scaled by 2^ev and sRGB-encoded; alpha is neither exposed nor encoded.
std::vector<std::uint8_t> hdr_to_srgb8(std::span<const float> data, float ev);

}  // namespace vantolin::core
