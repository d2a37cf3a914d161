// Grid and selection-box line lists.
#include "vantolin-ui/view3d/lines.h"

#include <cmath>

namespace vantolin::ui {

namespace {

// Builds line lists in which each consecutive pair of vertices is one segment, with colours turned
// from sRGB bytes into linear light. Both builders return a fresh vector and share no state.
Vec4f linear_colour(int r, int g, int b) {
  return {static_cast<float>(srgb_byte_to_linear(r)), static_cast<float>(srgb_byte_to_linear(g)),
          static_cast<float>(srgb_byte_to_linear(b)), 1.0f};
}

}  // namespace

double srgb_byte_to_linear(int value) {
  const double x = value / 255.0;
  return x < 0.04045 ? x * 0.0773993808 : std::pow(x * 0.9478672986 + 0.0521327014, 2.4);
}

std::vector<LineVertex> grid_lines(double scale) {
  const float a = static_cast<float>(scale);
  const Vec4f line = linear_colour(36, 40, 51);
  const Vec4f centre = linear_colour(58, 64, 80);
  std::vector<LineVertex> out;
  out.reserve(90);
  for (int j = 0; j <= 20; ++j) {
    // Half-unit steps from -5 to 5, times the scale: j = 0 gives -5a, j = 10 gives 0 and j = 20
    // gives 5a. Testing the integer j for the centre colour avoids comparing floats.
    const float c = (static_cast<float>(j) * 0.5f - 5.0f) * a;
    const Vec4f& colour = j == 10 ? centre : line;
    out.push_back({{-5 * a, 0, c}, colour});
    out.push_back({{5 * a, 0, c}, colour});
    out.push_back({{c, 0, -5 * a}, colour});
    out.push_back({{c, 0, 5 * a}, colour});
  }
  // The axis marks are one grid cell long, so they grow with the scale.
  const float h = 0.5f * a;
  out.push_back({{0, 0, 0}, {1, 0, 0, 1}});
  out.push_back({{h, 0, 0}, {1, 0.6f, 0, 1}});
  out.push_back({{0, 0, 0}, {0, 1, 0, 1}});
  out.push_back({{0, h, 0}, {0.6f, 1, 0, 1}});
  out.push_back({{0, 0, 0}, {0, 0, 1, 1}});
  out.push_back({{0, 0, h}, {0, 0.6f, 1, 1}});
  return out;
}

std::vector<LineVertex> selection_box_lines(const std::array<double, 3>& min, const std::array<double, 3>& max) {
  const Vec4f blue{0.06847816705703735f, 0.23839756846427917f, 0.68668532371521f, 1.0f};
  // Bits 0, 1 and 2 of i choose max over min on x, y and z: corner 5 is max x, min y, max z.
  auto corner = [&](int i) {
    return std::array<float, 3>{static_cast<float>(i & 1 ? max[0] : min[0]),
                                static_cast<float>(i & 2 ? max[1] : min[1]),
                                static_cast<float>(i & 4 ? max[2] : min[2])};
  };
  std::vector<LineVertex> out;
  out.reserve(24);
  for (int i = 0; i < 8; ++i) {
    for (int bit : {1, 2, 4}) {
      // An edge joins two corners that differ in one bit. Starting only from the end with that bit
      // clear gives each edge once.
      if (i & bit) continue;
      out.push_back({corner(i), blue});
      out.push_back({corner(i | bit), blue});
    }
  }
  return out;
}

}  // namespace vantolin::ui
