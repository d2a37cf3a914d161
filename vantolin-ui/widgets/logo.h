// The program's logo, drawn at build time (tools/make_logo.cpp) and built in as PNG bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantolin::ui {

extern const std::uint8_t kLogoPng[];
extern const std::size_t kLogoPngSize;

}  // namespace vantolin::ui
