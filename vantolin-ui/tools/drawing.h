// For the build-time image generators: anti-aliased shape coverage and writing a picture both as
// a PNG file and as a C++ array of its bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vantolin-core/image/io/png_writer.h"

namespace vantolin::tools {

// Coverage of a point by a rounded square of half-size h and corner radius r, centred at (c, c).
inline float rounded_square(float x, float y, float c, float h, float r) {
  const float qx = std::fabs(x - c) - (h - r), qy = std::fabs(y - c) - (h - r);
  const float outside = std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f)) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
  return std::fmin(1.0f, std::fmax(0.0f, 0.5f - outside));
}

// Coverage of a thick segment from (ax, ay) to (bx, by).
inline float segment(float x, float y, float ax, float ay, float bx, float by, float half_width) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float t = std::fmin(1.0f, std::fmax(0.0f, (px * dx + py * dy) / (dx * dx + dy * dy)));
  const float d = std::hypot(px - t * dx, py - t * dy) - half_width;
  return std::fmin(1.0f, std::fmax(0.0f, 0.5f - d));
}

// Coverage of a disc of radius r around (cx, cy).
inline float disc(float x, float y, float cx, float cy, float r) {
  return std::fmin(1.0f, std::fmax(0.0f, 0.5f - (std::hypot(x - cx, y - cy) - r)));
}

// Writes the straight-alpha RGBA picture as a PNG file and as a C++ source defining
// `{ns}::{symbol}[]` and `{ns}::{symbol}Size`; a generator's exit code (0 when both are written).
inline int write_embedded_png(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                              const char* png_path, const char* cpp_path, const std::string& ns,
                              const std::string& symbol) {
  auto png = core::encodeRgba8(rgba, width, height, 9);
  if (!png) {
    std::fprintf(stderr, "%s: %s\n", png_path, png.error().c_str());
    return 1;
  }
  std::ofstream(png_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  std::ofstream cpp(cpp_path);
  cpp << "// Generated at build time: " << symbol << " as PNG bytes.\n#include <cstddef>\n#include <cstdint>\n"
      << "namespace " << ns << " {\nextern const std::uint8_t " << symbol << "[];\nextern const std::size_t " << symbol
      << "Size;\nconst std::uint8_t " << symbol << "[] = {";
  for (std::size_t i = 0; i < png->size(); ++i) cpp << (i % 24 == 0 ? "\n" : "") << static_cast<int>((*png)[i]) << ",";
  cpp << "\n};\nconst std::size_t " << symbol << "Size = sizeof " << symbol << ";\n}  // namespace " << ns << "\n";
  return cpp ? 0 : 1;
}

}  // namespace vantolin::tools
