// libFuzzer target: decoding any bytes as WebP, and encoding what decodes small enough both ways.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "foundation/memory_budget.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/webp.h"
#include "vantolin-core/fuzz/image_seeds.h"

using namespace vantolin;

namespace {

// A few bytes of lossless data can be a whole 16384×16384 canvas of one colour, which libwebp decodes
// through a copy of its own beside the pixels: the fuzzer runs as on a machine with this much free,
// so that such canvases are refused as the program refuses them past its free memory.
constexpr std::uint64_t kFreeMemory = std::uint64_t{16} << 20;

}  // namespace

// Lossy and lossless files with and without alpha, and a bare lossless stream of 14 bytes that
// declares 16384×123 of one colour (a lossless side may be 16384, one more than a lossy one).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  core::set_memory_probe([]() -> std::optional<std::uint64_t> { return kFreeMemory; });
  namespace seeds = core::fuzz_seeds;
  std::vector<std::string> made;
  for (bool lossless : {false, true})
    for (bool opaque : {false, true}) {
      auto webp = codecs::encode_jpeg_webp(seeds::gradient(16, 9, opaque), 16, 9, true, 80, lossless);
      if (webp) made.push_back(seeds::text(*webp));
    }
  made.push_back(std::string("\x2f\xff\xbf\x1e\x00\x88\x88\x08\0\0\0\0\0\0", 14));
  core::write_fuzz_seeds(*argc, *argv, made);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = codecs::decode_webp(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  if (image->width == 0 || image->height == 0 || image->width > 16384 || image->height > 16384) std::abort();
  if (image->rgba.size() != size_t{image->width} * image->height * 4) std::abort();
  // Its two canvases fitted in what was free.
  if (std::uint64_t{image->width} * image->height * 8 > kFreeMemory) std::abort();
  if (size_t{image->width} * image->height > 65536) return 0;
  // A lossless side may be 16384, one more than the encoder takes: that picture is refused, not written.
  const bool encodable = image->width < 16384 && image->height < 16384;
  for (bool lossless : {false, true}) {
    auto again = codecs::encode_jpeg_webp(image->rgba, image->width, image->height, true, data[size / 2], lossless);
    if (!again && encodable) std::abort();
    if (!encodable) {
      if (again) std::abort();
      continue;
    }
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
