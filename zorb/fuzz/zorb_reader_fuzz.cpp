// libFuzzer target: the ZORB reader on any bytes; whatever it accepts the writer must write back.
#include <cstdlib>

#include "zorb/zorb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = zorb::decode_zorb(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  const std::vector<uint8_t> rgba = image->to_rgba();
  auto written = zorb::encodeZorb(image->indices, image->palette, image->width, image->height, image->sdf);
  if (!written) std::abort();
  auto back = zorb::decode_zorb(*written);
  if (!back || back->to_rgba() != rgba || back->sdf != image->sdf) std::abort();
  // The writer's file is canonical: writing what it reads gives the same bytes.
  auto twice = zorb::encodeZorb(back->indices, back->palette, back->width, back->height, back->sdf);
  if (!twice || *twice != *written) std::abort();
  return 0;
}
