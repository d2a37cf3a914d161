// Small valid image files made by our own writers, as seeds for the image readers' fuzz targets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/image/io/tga.h"

namespace vantolin::core::fuzz_seeds {

// A w×h RGBA gradient; alpha varies unless `opaque`.
inline std::vector<uint8_t> gradient(uint32_t w, uint32_t h, bool opaque = false) {
  std::vector<uint8_t> rgba(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t{y} * w + x) * 4];
      // A width of 1 would divide by zero, so the divisor falls back to 1 and the value is 0. At
      // width 8, x = 3 gives 765 / 7 = 109 and x = 7 gives 255. The next line does the same for
      // the height.
      p[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
      // The cast keeps the low byte: x = 7, y = 0 gives 259, stored as 3.
      p[2] = static_cast<uint8_t>((x ^ y) * 37);
      // An 8×8 picture goes from 255 down to 143; from x + y = 32 on, the value would wrap back to
      // 255.
      p[3] = opaque ? 255 : static_cast<uint8_t>(255 - (x + y) * 8);
    }
  return rgba;
}

// Building from iterators keeps zero bytes, which binary files contain.
inline std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A failed encode adds no seed and raises no error, so a list can come out shorter than its calls
// suggest.
template <class R>
void add(std::vector<std::string>& seeds, const R& made) {
  if (made) seeds.push_back(text(*made));
}

inline std::vector<std::string> png_seeds() {
  std::vector<std::string> seeds;
  add(seeds, encodeRgba8(gradient(8, 8), 8, 8, 6));
  add(seeds, encodeRgba8(gradient(1, 1), 1, 1, 1));
  add(seeds, encodeRgba8(gradient(17, 3, true), 17, 3, 9));
  // Sixteen indices fill the 4×4 picture, and each stays below the four palette entries of four
  // bytes.
  const std::vector<uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0};
  const std::vector<uint8_t> palette = {0, 0, 0, 255, 255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 0};
  add(seeds, encodeIndexed(indices, palette, 4, 4, 6));
  const std::vector<uint16_t> grey = {0, 1000, 20000, 65535, 65535, 20000, 1000, 0};
  add(seeds, encodeGrey(grey, 4, 2, true, 6));
  return seeds;
}

inline std::vector<std::string> tga_seeds() {
  std::vector<std::string> seeds;
  add(seeds, encode_tga(gradient(8, 8), 8, 8, false));
  add(seeds, encode_tga(gradient(9, 5, true), 9, 5, true));
  const std::vector<uint8_t> indices = {0, 1, 2, 1, 0, 2};
  const std::vector<uint8_t> palette = {0, 0, 0, 255, 255, 255, 255, 255, 10, 200, 30, 255};
  add(seeds, encode_tga_colour_mapped(indices, palette, 3, 2, true));
  return seeds;
}

inline std::vector<std::string> hdr_seeds() {
  std::vector<std::string> seeds;
  // The first pair spells out its type so that the bare braces after it can convert to it.
  for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{8, 8}, {33, 2}, {3, 1}}) {
    HdrImage image;
    image.width = w;
    image.height = h;
    image.data.resize(size_t{w} * h * 4);
    // Every fourth float is alpha and stays 1. The others run from 0 to 12 * 0.37 = 4.44, so the
    // seeds also hold values above 1.
    for (size_t i = 0; i < image.data.size(); ++i) image.data[i] = (i % 4 == 3) ? 1.0f : float(i % 13) * 0.37f;
    seeds.push_back(text(write_hdr(image)));
  }
  return seeds;
}

}  // namespace vantolin::core::fuzz_seeds
