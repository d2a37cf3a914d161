// A minimal PNG writer (RGBA) and reader (indexed, RGB, RGBA; 8-bit or less) for the yardstick runs.
#pragma once

#include <optional>
#include <string>

#include "vantolin-core/tests/photo_image.h"

namespace vantolin::bench {

bool write_png_rgba(const std::string& path, const RgbaImage& image);
std::optional<RgbaImage> read_png(const std::string& path);

}  // namespace vantolin::bench
