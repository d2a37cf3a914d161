// Small images made in code for the Images tests, and a codec set whose lossy formats visibly
// change the pixels, so that a preview of the decoded file can be told from the pipeline's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "vantolin-core/image/encode/codecs.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-ui/images/jobs.h"

namespace vantolin::ui::testing {

// A width × height RGBA image whose pixel (x, y) is `colour(x, y)` as 0xRRGGBBAA.
inline std::vector<std::uint8_t> rgba_image(std::uint32_t width, std::uint32_t height,
                                            const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour) {
  std::vector<std::uint8_t> out;
  out.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(c >> shift));
    }
  return out;
}

// An opaque gradient picture with some texture.
inline std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height) {
  return rgba_image(width, height, [](std::uint32_t x, std::uint32_t y) {
    return ((x * 7 + y) & 0xFFu) << 24 | ((y * 5) & 0xFFu) << 16 | (((x ^ y) * 3) & 0xFFu) << 8 | 0xFFu;
  });
}

inline SharedBytes shared(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

inline SharedBytes png_file(std::uint32_t width, std::uint32_t height) {
  return shared(core::encodeRgba8(gradient(width, height), width, height, 6).value());
}

// A PNG of the gradient whose zlib checksum (Adler-32) is wrong and whose chunk CRCs are right: it
// opens, with the reader's warning that it fails the checksum.
inline SharedBytes png_with_bad_checksum(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = *png_file(width, height);
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 |
           png[at + 3];
  };
  std::size_t last_idat = 0;
  for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + be32(at))
    if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT")
      last_idat = at;
  const std::uint32_t length = be32(last_idat);
  png[last_idat + 8 + length - 1] ^= 0xFF;  // the last byte of the stream is the checksum's
  const auto crc = static_cast<std::uint32_t>(::crc32(0, png.data() + last_idat + 4, 4 + length));
  for (int i = 0; i < 4; ++i) png[last_idat + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return shared(std::move(png));
}

inline constexpr const char* kBadChecksumWarning =
    "PNG image data fails its zlib checksum (Adler-32); the pixels may be damaged.";

// An indexed PNG of `entries` colours, each pixel's index its position modulo the count.
inline SharedBytes indexed_png(std::uint32_t width, std::uint32_t height, std::uint32_t entries) {
  std::vector<std::uint8_t> palette, indices;
  for (std::uint32_t i = 0; i < entries; ++i)
    for (std::uint8_t c : {std::uint8_t(i * 16), std::uint8_t(255 - i * 8), std::uint8_t(i * 3), std::uint8_t(255)})
      palette.push_back(c);
  for (std::uint32_t i = 0; i < width * height; ++i) indices.push_back(static_cast<std::uint8_t>(i % entries));
  return shared(core::encodeIndexed(indices, palette, width, height, 6).value());
}

// JPEG and WebP "files" that hold the pixels with the low four bits of each colour byte
// cleared (a visible loss) behind a tag; lossless WebP keeps the pixels. Counts every call.
class LossyFakeCodecs final : public core::ImageCodecs {
 public:
  core::Result<core::RgbaPixels> decode(std::span<const std::uint8_t> bytes, core::ImageFormat) const override {
    ++decodes;
    if (bytes.size() < 9 || bytes[0] != 'F') return core::fail("not a fake file");
    core::RgbaPixels out;
    out.width = read32(bytes, 1);
    out.height = read32(bytes, 5);
    out.rgba.assign(bytes.begin() + 9, bytes.end());
    return out;
  }
  core::Result<core::HdrImage> read_exr(std::span<const std::uint8_t>) const override {
    if (exr_image) return *exr_image;
    return core::fail(exr_refusal);
  }
  core::Result<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                 std::uint32_t height, bool webp, double,
                                                 bool lossless) const override {
    ++encodes;
    std::vector<std::uint8_t> out{'F'};
    for (std::uint32_t v : {width, height})
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    for (std::size_t i = 0; i < rgba.size(); ++i)
      out.push_back((webp && lossless) || i % 4 == 3 ? rgba[i] : static_cast<std::uint8_t>(rgba[i] & 0xF0));
    return out;
  }
  core::Result<std::vector<std::uint8_t>> write_exr(const core::HdrImage&) const override {
    return core::fail("no EXR here");
  }

  std::string exr_refusal = "This OpenEXR file could not be read: no part of it has R, G and B channels.";
  std::optional<core::HdrImage> exr_image;  // what every OpenEXR file reads as, when set
  mutable int encodes = 0;
  mutable int decodes = 0;

 private:
  static std::uint32_t read32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
  }
};

}  // namespace vantolin::ui::testing
