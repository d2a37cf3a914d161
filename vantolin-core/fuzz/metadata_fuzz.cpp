// libFuzzer target: the JPEG and WebP profile strippers and the lossless test on any bytes.
#include <cstdlib>

#include "vantolin-core/image/io/metadata.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  (void)is_webp_lossless(bytes);
  if (auto jpeg = strip_jpeg_metadata(bytes)) {
    if (jpeg->size() >= size) std::abort();
    // Stripping twice changes nothing more.
    if (strip_jpeg_metadata(*jpeg)) std::abort();
  }
  if (auto webp = strip_webp_metadata(bytes)) {
    if (webp->size() >= size) std::abort();
  }
  return 0;
}
