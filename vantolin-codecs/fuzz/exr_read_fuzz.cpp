// libFuzzer target: reading any bytes as OpenEXR, and writing and re-reading what reads small enough.
#include <Imath/half.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfMultiPartInputFile.h>

#include <cmath>
#include <cstdlib>

#include "vantolin-codecs/exr.h"
#include "vantolin-codecs/exr_streams.h"
#include "vantolin-core/io/image_limits.h"

using namespace vantolin;

namespace {

// A header may claim up to 2^28 pixels, which the reader allocates (4 GiB of floats) before it
// finds the blocks missing; such inputs would only exhaust the fuzzer's memory. Larger claims are
// refused before allocating and are kept.
bool claims_a_huge_picture(const uint8_t* data, size_t size) {
  try {
    codecs::detail::MemoryInput stream(std::span<const uint8_t>(data, size));
    Imf::MultiPartInputFile file(stream, 0);
    for (int i = 0; i < file.parts(); ++i) {
      const Imath::Box2i w = file.header(i).dataWindow();
      const uint64_t pixels = uint64_t(int64_t{w.max.x} - w.min.x + 1) * uint64_t(int64_t{w.max.y} - w.min.y + 1);
      if (pixels > (uint64_t{1} << 22) && pixels <= core::kMaxDecodedPixels) return true;
    }
  } catch (...) {
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (claims_a_huge_picture(data, size)) return 0;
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
