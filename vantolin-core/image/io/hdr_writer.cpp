// The Radiance RGBE writer: top-down rows, run-length encoded per component where the width allows.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <string>

#include "vantolin-core/image/io/hdr.h"

namespace vantolin::core {
namespace {

// floor(max(v, 0)) as a byte, 255 at most, 0 for NaN: truncation is the floor of a positive value.
uint8_t byte_of(float v) {
  if (v >= 255.0f) return 255;
  return v > 0 ? static_cast<uint8_t>(static_cast<int>(v)) : 0;
}

// The shared exponent is the largest channel's; NaN channels take no part.
void to_rgbe(const float* rgb, uint8_t* out) {
  float m = std::nanf("");
  for (int c = 0; c < 3; ++c)
    if (!std::isnan(rgb[c]) && (std::isnan(m) || rgb[c] > m)) m = rgb[c];
  if (!(m >= 1e-32f) || std::isinf(m)) {
    std::fill(out, out + 4, uint8_t{0});
    return;
  }
  // log2 of a finite m from 1e-32 up lies within −107..128, so the integer conversion is safe.
  const float l = std::log2(m);
  int u = static_cast<int>(l);
  if (static_cast<float>(u) > l) --u;
  // 256 / 2^(u + 1) = 2^(7 − u), a normal float for every such u; 2^(u + 1) itself overflows at 127.
  const float v = std::bit_cast<float>(static_cast<uint32_t>(7 - u + 127) << 23);
  for (int c = 0; c < 3; ++c) out[c] = byte_of(rgb[c] * v);
  out[3] = static_cast<uint8_t>(std::clamp(u + 129, 0, 255));
}

// One component pass: runs of 3 to 127 equal bytes, literals of up to 128 bytes between them.
void write_pass(const uint8_t* bytes, std::size_t width, std::vector<uint8_t>& out) {
  std::size_t j = 0;
  while (j < width) {
    std::size_t run = 1;
    while (j + run < width && run < 127 && bytes[j + run] == bytes[j]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(128 + run));
      out.push_back(bytes[j]);
      j += run;
      continue;
    }
    // The literal ends where three equal bytes begin, at the row's end, or after 128 bytes.
    const std::size_t limit = std::min(width, j + 128);
    std::size_t k = j;
    while (k < limit && !(k + 2 < width && bytes[k] == bytes[k + 1] && bytes[k] == bytes[k + 2])) ++k;
    const std::size_t length = k - j;
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), bytes + j, bytes + j + length);
    j += length;
  }
}

}  // namespace

std::vector<uint8_t> write_hdr(const HdrImage& image) {
  const std::size_t width = image.width;
  const std::size_t height = image.height;
  assert(image.data.size() == width * height * 4);
  const std::size_t pixels = std::min(width * height, image.data.size() / 4);

  const std::string head =
      "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
  std::vector<uint8_t> out(head.begin(), head.end());
  const bool run_length = width >= 8 && width <= 32767;
  out.reserve(out.size() + pixels * 4 + (run_length ? height * 4 : 0));

  std::vector<uint8_t> row(width * 4);
  std::vector<uint8_t> pass(run_length ? width : 0);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = y * width + x;
      if (i < pixels) to_rgbe(image.data.data() + i * 4, row.data() + x * 4);
      else std::fill_n(row.data() + x * 4, 4, uint8_t{0});
    }
    if (!run_length) {
      out.insert(out.end(), row.begin(), row.end());
      continue;
    }
    out.insert(out.end(), {2, 2, static_cast<uint8_t>(width / 256), static_cast<uint8_t>(width % 256)});
    for (int c = 0; c < 4; ++c) {
      for (std::size_t x = 0; x < width; ++x) pass[x] = row[x * 4 + c];
      write_pass(pass.data(), width, out);
    }
  }
  return out;
}

}  // namespace vantolin::core
