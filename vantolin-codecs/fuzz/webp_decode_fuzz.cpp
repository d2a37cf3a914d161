// libFuzzer target: decoding any bytes as WebP, and encoding what decodes small enough both ways.
#include <cstdlib>
#include <cstring>

#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/webp.h"

using namespace vantolin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = codecs::decode_webp(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  if (image->width == 0 || image->height == 0 || image->width > 16383 || image->height > 16383) std::abort();
  if (image->rgba.size() != size_t{image->width} * image->height * 4) std::abort();
  if (size_t{image->width} * image->height > 65536) return 0;
  for (bool lossless : {false, true}) {
    auto again = codecs::encode_jpeg_webp(image->rgba, image->width, image->height, true, data[size / 2], lossless);
    if (!again) std::abort();
    auto back = codecs::decode_webp(*again);
    if (!back || back->width != image->width || back->height != image->height) std::abort();
    // Lossless keeps every visible pixel.
    if (lossless) {
      for (size_t i = 0; i < back->rgba.size(); i += 4) {
        if (back->rgba[i + 3] != image->rgba[i + 3]) std::abort();
        if (image->rgba[i + 3] != 0 && std::memcmp(&back->rgba[i], &image->rgba[i], 3) != 0) std::abort();
      }
    }
  }
  return 0;
}
