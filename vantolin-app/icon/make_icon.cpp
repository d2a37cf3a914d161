// Build tool: draws the window icon and writes it as a PNG and as a C++ byte array.
#include <cmath>
#include <cstdio>
#include <vector>

#include "vantolin-ui/tools/drawing.h"

int main(int argc, char** argv) {
  using namespace vantolin::tools;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon OUT.png OUT.cpp\n");
    return 2;
  }
  constexpr int kSize = 1024;
  std::vector<std::uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float tile = rounded_square(fx, fy, kSize / 2.0f, 480.0f, 180.0f);
      const float mark = std::fmax(segment(fx, fy, 300, 300, 512, 740, 62), segment(fx, fy, 724, 300, 512, 740, 62));
      // A teal tile with a light V; straight alpha.
      const float t = fy / kSize;
      const float base[3] = {24 + 20 * t, 120 + 40 * t, 140 + 30 * t};
      const float light[3] = {240, 248, 244};
      std::uint8_t* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(base[c] + (light[c] - base[c]) * mark));
      p[3] = static_cast<std::uint8_t>(std::lround(255.0f * tile));
    }
  }
  return write_embedded_png(rgba, kSize, kSize, argv[1], argv[2], "vantolin::app", "kIconPng");
}
