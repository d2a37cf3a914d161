// libFuzzer target: decoding any bytes as JPEG, and encoding what decodes small enough.
#include <cstdlib>

#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/jpeg.h"

using namespace vantolin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = codecs::decode_jpeg(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  if (image->width == 0 || image->height == 0) std::abort();
  if (image->width > codecs::kJpegMaxDecodeSide || image->height > codecs::kJpegMaxDecodeSide) std::abort();
  if (image->rgba.size() != size_t{image->width} * image->height * 4) std::abort();
  for (size_t i = 3; i < image->rgba.size(); i += 4)
    if (image->rgba[i] != 255) std::abort();
  if (size_t{image->width} * image->height > 65536) return 0;
  auto again = codecs::encode_jpeg_webp(image->rgba, image->width, image->height, false, data[size / 2], false);
  if (!again) std::abort();
  auto back = codecs::decode_jpeg(*again);
  if (!back || back->width != image->width || back->height != image->height) std::abort();
  return 0;
}
