// libFuzzer target: the TGA reader on any bytes; a decoded picture must survive a round trip.
#include <cstdlib>

#include "vantolin-core/image/io/tga.h"
#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/image_seeds.h"

using namespace vantolin::core;

// Decodes the input and checks its buffers, then repeats the trip through the true-colour writer,
// plain and run-length encoded, and for palette pictures through the colour-mapped writer too.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, fuzz_seeds::tga_seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto tga = decode_tga(std::span<const uint8_t>(data, size));
  if (!tga) return 0;
  if (tga->rgba.size() != size_t{tga->width} * tga->height * 4) std::abort();
  // Palette and indices come together or not at all; the colour-mapped step below relies on this
  // when it tests only the palette.
  if (tga->palette.has_value() != tga->indices.has_value()) std::abort();
  if (uint64_t{tga->width} * tga->height > 65536) return 0;
  // Both encodings must give back exactly the same pixels.
  for (bool rle : {false, true}) {
    auto again = encode_tga(tga->rgba, tga->width, tga->height, rle);
    if (!again) std::abort();
    auto back = decode_tga(*again);
    if (!back || back->rgba != tga->rgba) std::abort();
  }
  if (tga->palette) {
    auto mapped = encode_tga_colour_mapped(*tga->indices, *tga->palette, tga->width, tga->height, true);
    // The colour-mapped writer may refuse a picture, but what it does write must return the same
    // indices, not merely the same colours.
    if (mapped) {
      auto back = decode_tga(*mapped);
      if (!back || !back->indices || *back->indices != *tga->indices) std::abort();
    }
  }
  return 0;
}
