// libFuzzer target: the JPEG and WebP profile strippers and the lossless test on any bytes.
#include <cstdlib>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/fuzz/image_seeds.h"
#include "vantolin-core/image/io/metadata.h"

using namespace vantolin::core;

namespace {

void put_be16(std::string& out, std::size_t n) {
  out += static_cast<char>(n >> 8);
  out += static_cast<char>(n & 0xff);
}

void put_le32(std::string& out, std::size_t n) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(n >> (8 * i));
}

std::string segment(unsigned char marker, const std::string& body) {
  std::string out = {'\xff', static_cast<char>(marker)};
  put_be16(out, body.size() + 2);
  return out + body;
}

// A baseline JPEG's segments around an ICC profile split in two APP2 parts, with the Exif, XMP
// and comment segments the stripper keeps, then the scan.
std::string jpeg_with_profile(bool profile) {
  const std::string icc(std::string("ICC_PROFILE\0", 12));
  std::string out = "\xff\xd8";
  out += segment(0xe0, std::string("JFIF\0\x01\x02\0\0\x01\0\x01\0\0", 14));
  out += segment(0xe1, std::string("Exif\0\0II*\0\x08\0\0\0\0\0", 16));
  out += segment(0xe1, std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41));
  if (profile) {
    out += segment(0xe2, icc + std::string("\x01\x02", 2) + std::string(20, '\x11'));
    out += segment(0xe2, icc + std::string("\x02\x02", 2) + std::string(9, '\x22'));
  }
  out += segment(0xfe, "made for the fuzzer");
  out += segment(0xdb, std::string(1, '\0') + std::string(64, '\x01'));
  out += segment(0xc0, std::string("\x08\0\x01\0\x01\x01\x01\x11\0", 9));
  out += segment(0xda, std::string("\x01\x01\0\0\x3f\0", 6));
  return out + "\x12\x34\xff\x00\x56\xff\xd9";
}

std::string chunk(const char* tag, const std::string& body) {
  std::string out(tag, 4);
  put_le32(out, body.size());
  out += body;
  if (body.size() & 1) out += '\0';
  return out;
}

// A WebP container: VP8X with its ICC flag, an odd-sized ICCP chunk, EXIF and XMP, then the image.
std::string webp(bool lossless, bool profile) {
  std::string body = "WEBP";
  body += chunk("VP8X", std::string(profile ? "\x2c" : "\x0c", 1) + std::string(9, '\0'));
  if (profile) body += chunk("ICCP", std::string(13, '\x33'));
  body += chunk("EXIF", "II*\0");
  body += chunk("XMP ", "<x/>");
  body += lossless ? chunk("VP8L", std::string("\x2f\0\0\0\0", 5)) : chunk("VP8 ", std::string(10, '\x9d'));
  std::string out = "RIFF";
  put_le32(out, body.size());
  return out + body;
}

std::vector<std::string> metadata_seeds() {
  std::vector<std::string> seeds = {jpeg_with_profile(true), jpeg_with_profile(false), webp(true, true),
                                    webp(false, true), webp(true, false)};
  // A PNG: neither stripper takes it.
  seeds.push_back(fuzz_seeds::png_seeds().front());
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv, metadata_seeds());
  return 0;
}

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
