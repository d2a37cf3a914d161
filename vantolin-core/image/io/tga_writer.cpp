// The TGA writers: true colour and colour-mapped, bottom row first, with the TGA 2.0 footer.
#include <algorithm>
#include <cstring>

#include "vantolin-core/image/io/tga.h"

namespace vantolin::core {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> header(uint8_t map_type, uint8_t type, uint32_t map_length, uint8_t entry_bits, uint32_t width,
                            uint32_t height, uint8_t depth, uint8_t descriptor) {
  std::vector<uint8_t> out = {0, map_type, type};
  put16(out, 0);
  put16(out, map_length);
  out.push_back(entry_bits);
  put16(out, 0);
  put16(out, 0);
  put16(out, width);
  put16(out, height);
  out.push_back(depth);
  out.push_back(descriptor);
  return out;
}

// The footer; a picture whose every pixel is clear also gets an extension area of attributes
// type 3, so that readers take its zero alpha as real rather than as a writer that left it empty.
void put_footer(std::vector<uint8_t>& out, bool every_pixel_clear) {
  uint32_t extension = 0;
  if (every_pixel_clear) {
    extension = static_cast<uint32_t>(out.size());
    std::vector<uint8_t> area(495, 0);
    area[0] = 495 & 0xff;
    area[1] = 495 >> 8;
    area[494] = 3;
    out.insert(out.end(), area.begin(), area.end());
  }
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(extension >> (8 * i)));
  out.insert(out.end(), 4, 0);
  const char sig[] = "TRUEVISION-XFILE.";
  out.insert(out.end(), sig, sig + sizeof sig);  // with its zero byte
}

// One row of `width` pixels of `px` bytes, raw or as run-length packets that stay in the row.
void put_row(std::vector<uint8_t>& out, const uint8_t* row, uint32_t width, size_t px, bool rle) {
  if (!rle) {
    out.insert(out.end(), row, row + size_t{width} * px);
    return;
  }
  const auto same = [&](uint32_t a, uint32_t b) { return std::memcmp(row + a * px, row + b * px, px) == 0; };
  const uint32_t min_run = px == 1 ? 3 : 2;
  size_t raw_head = 0;  // position of the open raw packet's header byte
  uint32_t raw_count = 0;
  uint32_t x = 0;
  while (x < width) {
    uint32_t run = 1;
    while (run < 128 && x + run < width && same(x, x + run)) ++run;
    if (run >= min_run) {
      raw_count = 0;
      out.push_back(static_cast<uint8_t>(128 + run - 1));
      out.insert(out.end(), row + x * px, row + (x + 1) * px);
      x += run;
      continue;
    }
    for (uint32_t i = 0; i < run; ++i, ++x) {
      if (raw_count == 0) {
        raw_head = out.size();
        out.push_back(0);
      }
      out.insert(out.end(), row + x * px, row + (x + 1) * px);
      out[raw_head] = static_cast<uint8_t>(raw_count++);
      if (raw_count == 128) raw_count = 0;
    }
  }
}

// Rows of `px`-byte pixels from the bottom row up; a row short of input is padded with zeros.
void put_rows(std::vector<uint8_t>& out, std::span<const uint8_t> data, uint32_t width, uint32_t height, size_t px,
              bool rle) {
  const size_t row_bytes = size_t{width} * px;
  std::vector<uint8_t> padded(row_bytes);
  for (uint32_t r = height; r-- > 0;) {
    const size_t start = size_t{r} * row_bytes;
    const uint8_t* row = data.data() + start;
    if (start + row_bytes > data.size()) {
      std::fill(padded.begin(), padded.end(), 0);
      if (start < data.size()) std::copy(data.begin() + static_cast<ptrdiff_t>(start), data.end(), padded.begin());
      row = padded.data();
    }
    put_row(out, row, width, px, rle);
  }
}

}  // namespace

std::vector<std::string> tga_size_problems(uint32_t width, uint32_t height) {
  if (width >= 1 && width <= 65535 && height >= 1 && height <= 65535) return {};
  return {std::to_string(width) + "×" + std::to_string(height) + " is outside TGA's 1–65535 range in each axis."};
}

Result<std::vector<uint8_t>> encode_tga(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, bool rle) {
  if (auto problems = tga_size_problems(width, height); !problems.empty()) return fail(problems[0]);
  bool opaque = true;
  for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
  const size_t px = opaque ? 3 : 4;
  // B, G, R (and A) per pixel as the file stores them; missing pixels stay zero.
  const size_t count = size_t{width} * height;
  std::vector<uint8_t> bgra(count * px, 0);
  for (size_t i = 0; i < count && 4 * i + 3 < rgba.size(); ++i) {
    bgra[px * i] = rgba[4 * i + 2];
    bgra[px * i + 1] = rgba[4 * i + 1];
    bgra[px * i + 2] = rgba[4 * i];
    if (px == 4) bgra[px * i + 3] = rgba[4 * i + 3];
  }
  bool clear = !opaque;
  for (size_t i = 0; i < count && clear; ++i) clear = bgra[px * i + 3] == 0;
  std::vector<uint8_t> out = header(0, rle ? 10 : 2, 0, 0, width, height, opaque ? 24 : 32, opaque ? 0 : 8);
  put_rows(out, bgra, width, height, px, rle);
  put_footer(out, clear);
  return out;
}

Result<std::vector<uint8_t>> encode_tga_colour_mapped(std::span<const uint8_t> indices,
                                                      std::span<const uint8_t> palette, uint32_t width, uint32_t height,
                                                      bool rle) {
  if (auto problems = tga_size_problems(width, height); !problems.empty()) return fail(problems[0]);
  if (palette.size() % 4 != 0) {
    return fail("A palette of " + std::to_string(palette.size()) + " bytes is not a whole number of RGBA entries.");
  }
  const size_t entries = palette.size() / 4;
  if (entries == 0 || entries > 256) {
    return fail("A " + std::to_string(entries) + "-entry palette cannot be written as 8-bit TGA indices.");
  }
  bool opaque = true;
  for (size_t e = 0; e < entries; ++e) opaque = opaque && palette[4 * e + 3] == 255;
  std::vector<uint8_t> out =
      header(1, rle ? 9 : 1, static_cast<uint32_t>(entries), opaque ? 24 : 32, width, height, 8, opaque ? 0 : 8);
  for (size_t e = 0; e < entries; ++e) {
    out.insert(out.end(), {palette[4 * e + 2], palette[4 * e + 1], palette[4 * e]});
    if (!opaque) out.push_back(palette[4 * e + 3]);
  }
  put_rows(out, indices, width, height, 1, rle);
  bool clear = !opaque;
  for (size_t i = 0; i < size_t{width} * height && clear; ++i) {
    const size_t index = i < indices.size() ? indices[i] : 0;
    clear = index < entries && palette[4 * index + 3] == 0;
  }
  put_footer(out, clear);
  return out;
}

}  // namespace vantolin::core
