// libFuzzer target: opening any bytes by content and describing what was opened.
#include <cstdlib>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/image_seeds.h"
#include "vantolin-core/image/image_source.h"

using namespace vantolin::core;

namespace {

// Answers with a picture whose size comes from the file, right or wrong in byte count.
class EchoDecoders : public ImageDecoders {
 public:
  Result<RgbaPixels> decode(std::span<const uint8_t> bytes, ImageFormat) const override {
    if (bytes.size() < 6) return fail("No decoder here.");
    const uint32_t w = bytes[3] % 8, h = bytes[4] % 8;
    return RgbaPixels{std::vector<uint8_t>(w * h * 4 + (bytes[5] & 1)), w, h};
  }
  Result<HdrImage> read_exr(std::span<const uint8_t>) const override { return fail("No OpenEXR reader here."); }
};

}  // namespace

// Each seed is a file behind its name byte: PNG as "fuzz.bin", TGA as "fuzz.TGA".
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::vector<std::string> seeds;
  for (const std::string& png : fuzz_seeds::png_seeds()) seeds.push_back(std::string(1, '\0') + png);
  for (const std::string& tga : fuzz_seeds::tga_seeds()) seeds.push_back(std::string(1, '\1') + tga);
  write_fuzz_seeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the name, so headerless TGA files are reached too.
  const char* name = data[0] & 1 ? "fuzz.TGA" : "fuzz.bin";
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const auto format = sniff_image_format(bytes, name);
  auto image = decode_image_bytes(bytes, name, EchoDecoders{});
  if (!image) return 0;
  if (!format || *format != image->source.format) std::abort();
  if (image->rgba.size() != size_t{image->width} * image->height * 4) std::abort();
  if (describe_source_image(image->source).empty()) std::abort();
  return 0;
}
