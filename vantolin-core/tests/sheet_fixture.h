// Generated sprites and sheets for the sprite-sheet tests and benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vantolin-core/image/sheet/pack.h"

namespace vantolin::core::testing {

// Makes test images as tightly packed rows of four bytes per pixel, with alpha last. Single
// sprites come either fully opaque with computed colours or as random blobs on a clear ground, and
// are handed to the packer as a list of inputs. Whole sheets for splitting are built by stamping
// such blobs at random places and adding specks. Random content comes from the caller's generator,
// so each call advances it and the order of calls decides what later calls produce.
struct TestSprite {
  std::string name;
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  SpriteInput view() const { return {name, pixels, width, height}; }
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return pixels.data() + (std::size_t(y) * width + x) * 4; }
};

// Every pixel a distinct opaque colour, so that any misplaced pixel shows.
inline TestSprite opaque_sprite(std::string name, std::uint32_t width, std::uint32_t height, std::uint32_t seed = 0) {
  // Colours stay distinct while both sides are at most 256: 7 and 13 are odd, so red tells apart
  // 256 columns and green 256 rows before the bytes wrap. With seed 0, pixel (1, 2) is 7, 26, 3.
  TestSprite s{std::move(name), std::vector<std::uint8_t>(std::size_t(width) * height * 4), width, height};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = s.at(x, y);
      p[0] = std::uint8_t(x * 7 + seed);
      p[1] = std::uint8_t(y * 13 + seed * 3);
      p[2] = std::uint8_t((x ^ y) + seed * 5);
      p[3] = 255;
    }
  }
  return s;
}

// A random ellipse of random colours inside a clear border of random widths; clear pixels are
// (0, 0, 0, 0) and some edge pixels are partly clear.
inline TestSprite blob_sprite(std::string name, std::uint32_t width, std::uint32_t height, std::mt19937& rng) {
  TestSprite s{std::move(name), std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0), width, height};
  std::uniform_int_distribution<int> byte(0, 255);
  const double cx = std::uniform_real_distribution<double>(0.3, 0.7)(rng) * width;
  const double cy = std::uniform_real_distribution<double>(0.3, 0.7)(rng) * height;
  // The extra half pixel keeps tiny sprites from coming out empty: at width 1 the radius is at
  // least 0.7, while the pixel's middle lies at most 0.2 from the centre.
  const double rx = std::uniform_real_distribution<double>(0.2, 0.5)(rng) * width + 0.5;
  const double ry = std::uniform_real_distribution<double>(0.2, 0.5)(rng) * height + 0.5;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double d = dx * dx + dy * dy;
      if (d > 1) continue;
      std::uint8_t* p = s.at(x, y);
      p[0] = std::uint8_t(byte(rng));
      p[1] = std::uint8_t(byte(rng));
      p[2] = std::uint8_t(byte(rng));
      // The outer rim gets an alpha of 1 to 254, so a painted pixel is never fully clear and a rim
      // pixel never fully opaque.
      p[3] = d > 0.8 ? std::uint8_t(1 + byte(rng) % 254) : 255;
    }
  }
  return s;
}

// Keeps the order, so position i in the result is sprite i.
inline std::vector<SpriteInput> views(const std::vector<TestSprite>& sprites) {
  std::vector<SpriteInput> out;
  for (const TestSprite& s : sprites) out.push_back(s.view());
  return out;
}

// A random sheet of blobs and specks: `count` blobs of 4 to `max_side` pixels scattered over
// width × height (some touch or overlap), plus single-pixel specks.
inline std::vector<std::uint8_t> scattered_sheet(std::uint32_t width, std::uint32_t height, std::uint32_t count,
                                                 std::uint32_t max_side, std::uint32_t specks, std::mt19937& rng) {
  std::vector<std::uint8_t> px(std::size_t(width) * height * 4, 0);
  // max_side must be at least 4, and width and height at least 1, or the ranges drawn from here
  // and below are invalid.
  std::uniform_int_distribution<std::uint32_t> side(4, max_side);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Clamping to the sheet keeps the unsigned width - w and height - h below from wrapping.
    const std::uint32_t w = std::min(side(rng), width), h = std::min(side(rng), height);
    TestSprite blob = blob_sprite("", w, h, rng);
    const std::uint32_t ox = std::uniform_int_distribution<std::uint32_t>(0, width - w)(rng);
    const std::uint32_t oy = std::uniform_int_distribution<std::uint32_t>(0, height - h)(rng);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t* from = blob.at(x, y);
        // Clear pixels are skipped so that a blob's empty corners don't erase blobs stamped
        // earlier.
        if (from[3] == 0) continue;
        std::copy_n(from, 4, px.data() + ((std::size_t(oy) + y) * width + ox + x) * 4);
      }
    }
  }
  std::uniform_int_distribution<std::uint32_t> sx(0, width - 1), sy(0, height - 1);
  // Only alpha is set. A speck that lands on a blob keeps the blob's colour and stays part of it,
  // so there may be fewer separate specks than asked for.
  for (std::uint32_t i = 0; i < specks; ++i) px[(std::size_t(sy(rng)) * width + sx(rng)) * 4 + 3] = 200;
  return px;
}

}  // namespace vantolin::core::testing
