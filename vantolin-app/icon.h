// The window icon built into the program, as PNG bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantolin::app {

extern const std::uint8_t kIconPng[];
extern const std::size_t kIconPngSize;

}  // namespace vantolin::app
