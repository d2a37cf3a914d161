// libFuzzer target: decoding any bytes as JPEG, and encoding what decodes small enough.
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-codecs/codec_set.h"
#include "vantolin-codecs/jpeg.h"
#include "vantolin-core/fuzz/image_seeds.h"

using namespace vantolin;

// Baseline files of a few sizes and qualities, and one cut short.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  namespace seeds = core::fuzz_seeds;
  std::vector<std::string> made;
  // 33×17 is one pixel past a multiple of 8 on both sides, so that seed has partly filled edge
  // blocks.
  for (const auto& [w, h, q] : {std::tuple<uint32_t, uint32_t, int>{16, 16, 90}, {8, 8, 50}, {33, 17, 75}}) {
    auto jpeg = codecs::encode_jpeg_webp(seeds::gradient(w, h, true), w, h, false, q, false);
    if (jpeg) made.push_back(seeds::text(*jpeg));
  }
  // The first seed made is cut to half its bytes; the guard matters because `front()` on an empty
  // vector is undefined.
  if (!made.empty()) made.push_back(made.front().substr(0, made.front().size() / 2));
  core::write_fuzz_seeds(*argc, *argv, made);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = codecs::decode_jpeg(std::span<const uint8_t>(data, size));
  // A refusal is an ordinary outcome for arbitrary bytes; only a broken promise about a decoded
  // image aborts.
  if (!image) return 0;
  if (image->width == 0 || image->height == 0) std::abort();
  if (image->width > codecs::kJpegMaxDecodeSide || image->height > codecs::kJpegMaxDecodeSide) std::abort();
  if (image->rgba.size() != size_t{image->width} * image->height * 4) std::abort();
  // JPEG carries no alpha, so every fourth byte, starting at index 3, must be opaque.
  for (size_t i = 3; i < image->rgba.size(); i += 4)
    if (image->rgba[i] != 255) std::abort();
  // Images above 65536 pixels, such as 256×257, skip the costlier round trip.
  if (size_t{image->width} * image->height > 65536) return 0;
  // The middle input byte serves as the quality, so 0 becomes 1 and 101 to 255 become 100.
  auto again = codecs::encode_jpeg_webp(image->rgba, image->width, image->height, false, data[size / 2], false);
  if (!again) std::abort();
  auto back = codecs::decode_jpeg(*again);
  // Only the sides are compared, because lossy coding may change the pixels.
  if (!back || back->width != image->width || back->height != image->height) std::abort();
  return 0;
}
