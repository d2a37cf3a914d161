// libFuzzer target: reading any bytes as OpenEXR, and writing and re-reading what reads small enough.
#include <Imath/half.h>
#include <OpenEXR/ImfHeader.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-codecs/exr.h"
#include "vantolin-core/image/io/image_limits.h"

using namespace vantolin;

// A header may claim up to 2^28 pixels, which the reader allocates (4 GiB of floats) before it finds
// the blocks missing; such inputs would only exhaust the fuzzer's memory. So after the reader has set
// the library's limits, they are lowered to 2048 a side for the fuzzer. Claims over 2^28 pixels are
// still refused by the reader's own header walk first.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)codecs::read_exr({});
  std::vector<std::string> made;
  for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{8, 8}, {17, 3}, {1, 1}}) {
    core::HdrImage image;
    image.width = w;
    image.height = h;
    image.data.resize(size_t{w} * h * 4);
    for (size_t i = 0; i < image.data.size(); ++i) image.data[i] = (i % 4 == 3) ? 1.0f : float(i % 11) * 0.5f - 1.0f;
    if (auto file = codecs::write_exr(image)) made.push_back(std::string(file->begin(), file->end()));
  }
  core::write_fuzz_seeds(*argc, *argv, made);
  Imf::Header::setMaxImageSize(2048, 2048);
  Imf::Header::setMaxTileSize(2048, 2048);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = codecs::read_exr(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  const uint64_t pixels = uint64_t{image->width} * image->height;
  if (pixels == 0 || pixels > core::kMaxDecodedPixels) std::abort();
  if (image->data.size() != pixels * 4) std::abort();
  if (pixels > 65536) return 0;
  auto file = codecs::write_exr(*image);
  if (!file) std::abort();
  auto back = codecs::read_exr(*file);
  if (!back || back->width != image->width || back->height != image->height) std::abort();
  for (size_t i = 0; i < back->data.size(); ++i) {
    const float expected = Imath::half(image->data[i]);
    if (std::isnan(expected) ? !std::isnan(back->data[i]) : back->data[i] != expected) std::abort();
  }
  return 0;
}
