// libFuzzer target: the Radiance .hdr reader on any bytes; what reads must survive a write and read.
#include <cmath>
#include <cstdlib>

#include "vantolin-core/image/io/hdr.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/image_seeds.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, fuzz_seeds::hdr_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = read_hdr(std::span<const uint8_t>(data, size));
  if (!image) {
    if (image.error().empty()) std::abort();
    return 0;
  }
  if (image->width == 0 || image->height == 0) std::abort();
  if (image->data.size() != size_t{image->width} * image->height * 4) std::abort();
  if (uint64_t{image->width} * image->height > 65536) return 0;
  auto back = read_hdr(write_hdr(*image));
  if (!back || back->width != image->width || back->height != image->height) std::abort();
  for (size_t i = 0; i < image->data.size(); i += 4) {
    const float* p = &image->data[i];
    const float* q = &back->data[i];
    if (p[3] != 1.0f || q[3] != 1.0f) std::abort();
    const float m = std::fmax(p[0], std::fmax(p[1], p[2]));
    // One mantissa step of the pixel's shared exponent; below 1e-32 a pixel is written black.
    const double step = m < 1e-32f ? 1e-32 : std::ldexp(1.0, int(std::floor(std::log2(m))) - 7);
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(double(q[c]) - p[c]) <= step)) std::abort();
  }
  return 0;
}
