// libFuzzer target: the PNG reader on any bytes; a decoded picture must survive a round trip.
#include <cstdlib>
#include <cstring>

#include "vantolin-core/image/io/png_reader.h"
#include "vantolin-core/image/io/png_writer.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/image_seeds.h"

using namespace vantolin::core;

// Decodes the input, checks that its buffers agree with each other and with the dimensions, then
// encodes the pixels and demands identical ones back.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, fuzz_seeds::png_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto png = decode_png(std::span<const uint8_t>(data, size));
  if (!png) return 0;
  // Widening the first factor makes the whole product size_t, not 32-bit.
  if (png->rgba.size() != size_t{png->width} * png->height * 4) std::abort();
  if (png->palette.has_value() != png->indices.has_value()) std::abort();
  // Larger pictures skip the second encode and decode; 256 x 256 is exactly 65536 and still takes
  // them.
  if (uint64_t{png->width} * png->height > 65536) return 0;
  auto again = encodeRgba8(png->rgba, png->width, png->height, 1);
  if (!again) std::abort();
  auto back = decode_png(*again);
  if (!back || back->rgba != png->rgba) std::abort();
  return 0;
}
