// A minimal PNG writer and reader for the yardstick runs (no interlace, no 16-bit).
#include "png_min.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vantolin::bench {

namespace {

// Most significant byte first, the order PNG uses for its integers: 2048 goes out as 00 00 08 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

// Reads four bytes with no length of its own to check, so the caller must have made sure they
// exist.
std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put32(out, std::uint32_t(data.size()));
  // Taken after the length field is written, because the CRC covers the type and the data but not
  // the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 15 the estimate is 15, the distances are 5, 5 and 0, and c is returned.
int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

}  // namespace

bool write_png_rgba(const std::string& path, const RgbaImage& image) {
  std::vector<std::uint8_t> raw;
  const std::size_t stride = std::size_t(image.width) * 4;
  raw.reserve((stride + 1) * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // Every row starts with its filter type; 0 means the bytes follow unfiltered.
    raw.push_back(0);
    raw.insert(raw.end(), image.pixels.begin() + std::ptrdiff_t(y * stride),
               image.pixels.begin() + std::ptrdiff_t((y + 1) * stride));
  }
  // Holds the room available going into compress2 and the length really written coming out, hence
  // the resize afterwards.
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<std::uint8_t> z(size);
  if (compress2(z.data(), &size, raw.data(), uLong(raw.size()), 1) != Z_OK) return false;
  z.resize(size);
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, image.width);
  put32(ihdr, image.height);
  // 8 bits a channel, colour type 6 (RGBA), then the standard compression and filter methods and
  // no interlace.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  return bool(f);
}

std::optional<RgbaImage> read_png(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (file.size() < 8 || std::memcmp(file.data(), "\x89PNG\r\n\x1A\n", 8) != 0) return std::nullopt;
  std::uint32_t w = 0, h = 0;
  int depth = 0, type = 0;
  std::vector<std::uint8_t> plte, trns, idat;
  // A chunk takes 12 bytes besides its data: length, type and CRC. Kinds not named here are
  // stepped over.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t len = get32(file.data() + at);
    if (at + 12 + len > file.size()) return std::nullopt;
    const std::string kind(reinterpret_cast<const char*>(file.data() + at + 4), 4);
    const std::uint8_t* d = file.data() + at + 8;
    if (kind == "IHDR") {
      w = get32(d), h = get32(d + 4), depth = d[8], type = d[9];
      if (d[12] != 0) return std::nullopt;  // interlaced
    } else if (kind == "PLTE") {
      plte.assign(d, d + len);
    } else if (kind == "tRNS") {
      trns.assign(d, d + len);
    } else if (kind == "IDAT") {
      // The image data may be split over several IDAT chunks that form a single zlib stream, so
      // they are joined before inflating.
      idat.insert(idat.end(), d, d + len);
    }
    at += 12 + len;
  }
  const int channels = type == 3 ? 1 : type == 2 ? 3 : type == 6 ? 4 : 0;
  // Palette images may pack 1, 2, 4 or 8 bits a pixel; RGB and RGBA are taken at 8 bits a channel,
  // and other colour types are refused.
  if (channels == 0 || depth > 8 || (type != 3 && depth != 8)) return std::nullopt;
  const std::size_t bits_per_pixel = std::size_t(channels) * depth;
  // Rows are padded to whole bytes: 5 pixels of 2 bits are 10 bits, so 2 bytes.
  const std::size_t stride = (std::size_t(w) * bits_per_pixel + 7) / 8;
  // The filters reach back one whole pixel, or one byte where pixels are smaller than that.
  const std::size_t bpp = std::max<std::size_t>(1, bits_per_pixel / 8);
  uLongf size = uLongf((stride + 1) * h);
  std::vector<std::uint8_t> raw(size);
  if (uncompress(raw.data(), &size, idat.data(), uLong(idat.size())) != Z_OK || size != raw.size()) return std::nullopt;
  std::vector<std::uint8_t> rows(stride * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* src = raw.data() + y * (stride + 1) + 1;
    std::uint8_t* row = rows.data() + y * stride;
    const std::uint8_t* up = y ? row - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      // Neighbours are read from rows already restored, so rows go top to bottom and bytes left to
      // right; those outside the image count as 0.
      const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0, c = (up && i >= bpp) ? up[i - bpp] : 0;
      const int pred = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
      // The sum wraps modulo 256, as the filters are defined.
      row[i] = std::uint8_t(src[i] + pred);
    }
  }
  RgbaImage img{std::vector<std::uint8_t>(std::size_t(w) * h * 4), w, h};
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = rows.data() + y * stride;
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixels.data() + (std::size_t(y) * w + x) * 4;
      if (type == 3) {
        const std::size_t bit = std::size_t(x) * depth;
        // The leftmost pixel sits in the high bits. At depth 2, x = 5 starts at bit 10: byte 1,
        // shifted right by 4, masked with 3.
        const int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
        if (std::size_t(index) * 3 + 2 >= plte.size()) return std::nullopt;
        p[0] = plte[index * 3], p[1] = plte[index * 3 + 1], p[2] = plte[index * 3 + 2];
        // tRNS may be shorter than the palette; the entries past its end are opaque.
        p[3] = std::size_t(index) < trns.size() ? trns[index] : 255;
      } else {
        const std::uint8_t* s = row + std::size_t(x) * channels;
        p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = channels == 4 ? s[3] : 255;
      }
    }
  }
  return img;
}

}  // namespace vantolin::bench
