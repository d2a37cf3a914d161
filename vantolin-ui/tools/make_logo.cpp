// Build tool: draws the About window's logo, the window icon's V on a tile whose right half is cut
// to a few flat bands behind a divider, like an image beside its palette-reduced self.
#include <cmath>
#include <cstdio>
#include <vector>

#include "vantolin-ui/tools/drawing.h"

int main(int argc, char** argv) {
  using namespace vantolin::tools;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_logo OUT.png OUT.cpp\n");
    return 2;
  }
  constexpr int kSize = 480;
  constexpr float kMid = kSize / 2.0f;
  constexpr int kBands = 5;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float tile = rounded_square(fx, fy, kMid, 228.0f, 84.0f);
      // A diagonal teal gradient; on the right, the same gradient in flat bands.
      float t = (fx + fy) / (2.0f * kSize);
      if (fx >= kMid) t = (std::floor(t * kBands) + 0.5f) / kBands;
      const float base[3] = {18 + 34 * t, 96 + 82 * t, 124 + 60 * t};
      const float mark = std::fmax(segment(fx, fy, 140, 140, 240, 348, 30), segment(fx, fy, 340, 140, 240, 348, 30));
      const float divider = std::fmax(segment(fx, fy, kMid, 20, kMid, kSize - 20, 2.5f), disc(fx, fy, kMid, 410, 13));
      const float handle = disc(fx, fy, kMid, 410, 8);
      const float light[3] = {240, 248, 244};
      const float dark[3] = {16, 52, 64};
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      for (int c = 0; c < 3; ++c) {
        float v = base[c] + (light[c] - base[c]) * std::fmax(mark, divider);
        v += (dark[c] - v) * handle;
        p[c] = static_cast<std::uint8_t>(std::lround(v));
      }
      p[3] = static_cast<std::uint8_t>(std::lround(255.0f * tile));
    }
  }
  return write_embedded_png(rgba, kSize, kSize, argv[1], argv[2], "vantolin::ui", "kLogoPng");
}
