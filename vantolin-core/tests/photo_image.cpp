// Generated photo-like test images for the benchmarks.
#include "vantolin-core/tests/photo_image.h"

#include <algorithm>
#include <cmath>

namespace vantolin::bench {

namespace {

// One generator is passed along and advanced by each draw, so adding, removing or reordering draws
// changes everything generated after that point.
struct Rng {
  std::uint64_t s;
  std::uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the top 31 bits of the state, as the low bits of such a generator repeat after short
    // cycles.
    return std::uint32_t(s >> 33);
  }
  // Divides by 2^31, so the result is at least 0 and stays below 1.
  double unit() { return next() / 2147483648.0; }
};

// Rounds before clamping; the bounds are written as long because std::clamp needs all three
// arguments of one type.
std::uint8_t to_byte(double v) { return std::uint8_t(std::clamp(std::lround(v), 0l, 255l)); }

// Smooth value noise on a grid of `cell` pixels.
struct ValueNoise {
  std::vector<double> grid;
  std::uint32_t gw, gh, cell;
  // The two extra grid lines cover a partial last cell and the right or lower neighbour that at()
  // reads. With a width of 10 and cells of 3 there are 5 columns; x = 9 falls on column 3 and also
  // reads column 4.
  ValueNoise(std::uint32_t w, std::uint32_t h, std::uint32_t cell_size, Rng& rng)
      : gw(w / cell_size + 2), gh(h / cell_size + 2), cell(cell_size) {
    grid.resize(std::size_t(gw) * gh);
    for (double& g : grid) g = rng.unit() * 2 - 1;
  }
  double at(std::uint32_t x, std::uint32_t y) const {
    const double fx = double(x) / cell, fy = double(y) / cell;
    const auto ix = std::uint32_t(fx), iy = std::uint32_t(fy);
    double tx = fx - ix, ty = fy - iy;
    // Eases the position so that its slope is 0 at the grid lines, which hides creases between
    // cells: 0.25 becomes 0.15625, while 0, 0.5 and 1 stay put.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto g = [&](std::uint32_t i, std::uint32_t j) { return grid[std::size_t(j) * gw + i]; };
    const double top = g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx;
    const double bottom = g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx;
    return top * (1 - ty) + bottom * ty;
  }
};

}  // namespace

RgbaImage photo_like(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  Rng rng{seed * 2654435761ull + 1};
  RgbaImage img{std::vector<std::uint8_t>(std::size_t(w) * h * 4), w, h};
  // The lower bounds keep the cell size from reaching 0 on narrow images, where it would be a
  // divisor.
  const ValueNoise coarse(w, h, std::max(8u, w / 6), rng);
  const ValueNoise medium(w, h, std::max(4u, w / 40), rng);
  const ValueNoise fine(w, h, 3, rng);
  struct Blob {
    double x, y, r, cr, cg, cb;
  };
  std::vector<Blob> blobs;
  // Braced lists are evaluated from left to right, so the draws have a fixed order, which the
  // arguments of a function call would not.
  for (int i = 0; i < 14; ++i) {
    blobs.push_back({rng.unit() * w, rng.unit() * h, (0.05 + rng.unit() * 0.2) * w, rng.unit() * 255, rng.unit() * 255,
                     rng.unit() * 255});
  }
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const double fy = double(y) / h;
      // Sky-to-ground light: blue-ish top, warm bottom.
      double r = 90 + 120 * fy, g = 130 + 40 * std::sin(fy * 3), b = 210 - 150 * fy;
      const double light = 1 + 0.35 * coarse.at(x, y);
      for (const Blob& o : blobs) {
        // Distance in radii. The object is at its full 0.85 cover up to 0.8 and fades to nothing
        // at 1.2: at 1.0 the factor is 0.5 and the cover 0.425.
        const double d = std::hypot(x - o.x, y - o.y) / o.r;
        if (d < 1.2) {
          const double a = std::clamp((1.2 - d) * 2.5, 0.0, 1.0) * 0.85;
          r += (o.cr - r) * a, g += (o.cg - g) * a, b += (o.cb - b) * a;
        }
      }
      const double texture = 18 * medium.at(x, y) + 9 * fine.at(x, y);
      // Red uses this draw while green and blue make their own below, so the grain is coloured and
      // not just a change of brightness.
      const double grain = (rng.unit() - 0.5) * 6;
      std::uint8_t* p = img.pixels.data() + (std::size_t(y) * w + x) * 4;
      p[0] = to_byte(r * light + texture + grain);
      p[1] = to_byte(g * light + texture * 0.9 + (rng.unit() - 0.5) * 6);
      p[2] = to_byte(b * light + texture * 0.8 + (rng.unit() - 0.5) * 6);
      p[3] = 255;
    }
  }
  return img;
}

RgbaImage smooth_sweep(std::uint32_t w, std::uint32_t h) {
  Rng rng{77};
  RgbaImage img{std::vector<std::uint8_t>(std::size_t(w) * h * 4), w, h};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // The hue makes one turn across the width, and the brightness rises from 0.15 in the top row
      // to just under 1 in the last.
      const double hue = 6.283185307179586 * x / w, v = 0.15 + 0.85 * y / h;
      std::uint8_t* p = img.pixels.data() + (std::size_t(y) * w + x) * 4;
      for (int k = 0; k < 3; ++k) {
        // The channels are cosines a third of a turn apart, moved into the range 0 to 1.
        const double c = 0.5 + 0.5 * std::cos(hue - k * 2.0943951023931953);
        p[k] = to_byte(255 * v * (0.3 + 0.7 * c) + (rng.unit() - 0.5) * 2);
      }
      p[3] = 255;
    }
  }
  return img;
}

RgbaImage flat_art(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  Rng rng{seed};
  RgbaImage img{std::vector<std::uint8_t>(std::size_t(w) * h * 4), w, h};
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = 40, img.pixels[i + 1] = 44, img.pixels[i + 2] = 60, img.pixels[i + 3] = 255;
  }
  for (int s = 0; s < 60; ++s) {
    const double cx = rng.unit() * w, cy = rng.unit() * h, rx = (0.03 + rng.unit() * 0.15) * w,
                 ry = (0.03 + rng.unit() * 0.15) * h;
    const double cr = rng.unit() * 255, cg = rng.unit() * 255, cb = rng.unit() * 255;
    // Shapes 0, 3, 6 and so on get a gradient, 20 of the 60; the others are one flat colour.
    const bool shaded = s % 3 == 0;
    // The lower bound is raised to 0 before the cast, since converting a negative double to an
    // unsigned type is undefined.
    for (std::uint32_t y = std::uint32_t(std::max(0.0, cy - ry)); y < std::min<double>(h, cy + ry); ++y) {
      for (std::uint32_t x = std::uint32_t(std::max(0.0, cx - rx)); x < std::min<double>(w, cx + rx); ++x) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (dx * dx + dy * dy > 1) continue;
        // Falls from 1 at the top of the ellipse, where dy is -1, to 0.6 at the bottom, where dy
        // is 1.
        const double shade = shaded ? 0.6 + 0.4 * (1 - dy) / 2 : 1;
        std::uint8_t* p = img.pixels.data() + (std::size_t(y) * w + x) * 4;
        // Alpha keeps the 255 written by the background fill.
        p[0] = to_byte(cr * shade), p[1] = to_byte(cg * shade), p[2] = to_byte(cb * shade);
      }
    }
  }
  return img;
}

}  // namespace vantolin::bench
