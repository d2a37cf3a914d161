// The window's picture as a PNG: straight alpha from the premultiplied frame.
#pragma once

#include <cstdint>
#include <span>

namespace vantolin::app {

// In place: colour channels of pixels with alpha 1..254 are divided by it.
void unpremultiply_rgba(std::span<std::uint8_t> rgba);

}  // namespace vantolin::app
