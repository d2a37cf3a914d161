// The TGA reader: header checks, colour map, run-length packets, origin and alpha decisions.
#include <algorithm>
#include <cstring>

#include "foundation/memory_budget.h"
#include "vantolin-core/image/io/image_limits.h"
#include "vantolin-core/image/io/tga.h"

namespace vantolin::core {
namespace {

// Turns the bytes of a TGA file into straight RGBA, top row first, and keeps palette and indices
// when the colour map fits 8-bit indices. decode_tga rejects headers it cannot honour and bounds
// the size, then decodes the colour map, unpacks run-length data or views raw data in place, and
// puts each pixel where the origin bits say. Whether alpha counts is settled once, from descriptor
// and extension area, before any pixel is read. Corrections that depend on the whole picture or on
// premultiplied colour come last and change pixels and colour map alike, so the two stay in step.
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";  // followed by one zero byte

std::string num(int64_t v) { return std::to_string(v); }

uint32_t le16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

// The top bits are repeated at the bottom so that both ends of the range are exact: 31 gives 248 +
// 7 = 255, 16 gives 128 + 4 = 132, and 0 stays 0.
uint8_t expand5(uint32_t v) { return static_cast<uint8_t>(v * 8 + v / 4); }

// A 15- or 16-bit value; bit 15 is alpha only when `alpha_bit` is set.
void from16(uint32_t v, bool alpha_bit, uint8_t* out) {
  // Red sits in the highest of the three five-bit fields and blue in the lowest, so 0x7C00 gives
  // 255, 0, 0.
  out[0] = expand5((v >> 10) & 31);
  out[1] = expand5((v >> 5) & 31);
  out[2] = expand5(v & 31);
  out[3] = alpha_bit ? ((v & 0x8000) ? 255 : 0) : 255;
}

// Every 8-bit channel c of an entry with alpha 1–254 becomes c × 255 / alpha, rounded.
void unpremultiply(uint8_t* px) {
  const uint32_t a = px[3];
  // Alpha 0 would divide by zero, and alpha 255 would change nothing.
  if (a == 0 || a == 255) return;
  // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
  // colour greater than its alpha would pass 255 and wrap in the cast, so it is capped.
  for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(std::min<uint32_t>(255, (px[c] * 255 + a / 2) / a));
}

// The file's pixel values in file order, one packet after another.
Result<std::vector<uint8_t>> read_run_length(std::span<const uint8_t> b, size_t at, uint64_t count, size_t bpp) {
  const std::string ends = "The run-length data ends before the image does.";
  std::vector<uint8_t> raw;  // grows with the data, never with the header's claim
  uint64_t filled = 0;
  // Here `at` counts bytes while `filled` counts pixels. Only the total matters, so a packet may
  // cross the end of a row, and bytes after the last pixel stay unread.
  while (at < b.size() && filled < count) {
    const uint8_t head = b[at++];
    // The low seven bits hold the length less one: 0x83 repeats one pixel four times, 0x03 is
    // followed by four separate pixels.
    const uint64_t n = (head & 0x7f) + 1;
    if (filled + n > count) return fail("A run-length packet runs past the end of the image.");
    if (head & 0x80) {
      if (b.size() - at < bpp) return fail(ends);
      for (uint64_t i = 0; i < n; ++i)
        raw.insert(raw.end(), b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at + bpp));
      at += bpp;
    } else {
      if ((b.size() - at) / bpp < n) return fail(ends);
      raw.insert(raw.end(), b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at + n * bpp));
      at += n * bpp;
    }
    filled += n;
  }
  // The loop also stops when the input runs out; only the pixel count tells that from a finished
  // image.
  if (filled < count) return fail(ends);
  return raw;
}

}  // namespace

// Works back from the end: the last 26 bytes are the footer, with the extension offset in its
// first four and the signature in its last 18. Without a usable area the result is empty, and
// decode_tga goes by the descriptor alone.
std::optional<uint8_t> tga_attributes_type(std::span<const uint8_t> b) {
  // Room for an 18-byte header and a 26-byte footer, which also keeps the subtractions below from
  // wrapping.
  if (b.size() < 44) return std::nullopt;
  if (std::memcmp(b.data() + b.size() - 18, kFooterSignature, 18) != 0) return std::nullopt;
  const uint64_t offset = le32(b.data() + b.size() - 26);
  // The whole area must lie before the footer. The offset is held in 64 bits, so adding 495 to a
  // value near the 32-bit limit cannot wrap.
  if (offset == 0 || offset + 495 > b.size() - 26) return std::nullopt;
  if (le16(b.data() + offset) < 495) return std::nullopt;
  return b[offset + 494];
}

Result<TgaImage> decode_tga(std::span<const uint8_t> b) {
  if (b.size() < 18) return fail("Too short to be a TGA.");
  const uint8_t id_length = b[0], map_type = b[1], type = b[2];
  const uint32_t first_entry = le16(&b[3]), map_length = le16(&b[5]);
  const uint8_t entry_bits = b[7];
  const uint32_t width = le16(&b[12]), height = le16(&b[14]);
  const uint8_t depth = b[16], descriptor = b[17];

  if (type == 0) return fail("The file says it holds no image data (image type 0).");
  if (type == 32 || type == 33) {
    return fail("Image type " + num(type) + " is the Huffman/delta-compressed variant, which nothing writes any more.");
  }
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) {
    return fail("Unknown TGA image type " + num(type) + ".");
  }
  if (map_type > 1) return fail("Unknown colour-map type " + num(map_type) + ".");
  if (descriptor > 63) return fail("Interleaved TGA rows are not supported.");
  if (width == 0 || height == 0) return fail("A " + num(width) + "×" + num(height) + " image has no pixels.");
  // Run-length types are the plain ones plus 8, so 9, 10 and 11 fold to 1, 2 and 3. The mask
  // relies on the type check above; without it 17 would pass for 1.
  const uint8_t kind = type & 7;  // 1 colour-mapped, 2 true colour, 3 greyscale
  if (kind == 1 && map_type == 0) return fail("A colour-mapped image with no colour map.");
  if (kind == 1 && depth != 8 && depth != 16) {
    return fail("Colour-mapped pixels must be 8 or 16 bits, not " + num(depth) + ".");
  }
  if (kind == 3 && depth != 8 && depth != 16) {
    return fail("Greyscale pixels must be 8 or 16 bits, not " + num(depth) + ".");
  }
  if (kind == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
    return fail("True-colour pixels must be 15, 16, 24 or 32 bits, not " + num(depth) + ".");
  }
  size_t entry_bytes = 0;
  if (map_type == 1) {
    if (entry_bits != 15 && entry_bits != 16 && entry_bits != 24 && entry_bits != 32) {
      return fail("Colour-map entries must be 15, 16, 24 or 32 bits, not " + num(entry_bits) + ".");
    }
    entry_bytes = (entry_bits + 7) / 8;
  }
  const size_t map_at = 18 + size_t{id_length};
  // With no colour map entry_bytes is 0, so a stray map_length moves nothing. A true-colour or
  // greyscale file may still carry a map, and this steps over it.
  const size_t pixels_at = map_at + map_length * entry_bytes;
  // Later subtractions of pixels_at from the file size rely on this check.
  if (pixels_at > b.size()) return fail("The colour map runs past the end of the file.");
  const uint64_t count = uint64_t{width} * height;
  if (count > kMaxDecodedPixels) {
    return fail("A " + num(width) + "×" + num(height) + " TGA is more than the 268,435,456 pixels this tool opens.");
  }
  // A run-length file this size may still declare every pixel: RGBA, and indices when mapped.
  if (auto room = check_memory_for(count * (map_type == 1 ? 5 : 4), "A " + num(width) + "×" + num(height) + " TGA");
      !room)
    return fail(room.error());

  const std::optional<uint8_t> attributes = tga_attributes_type(b);
  const uint8_t alpha_bits = descriptor & 15;
  // An extension area can overrule the descriptor: 8 alpha bits with attributes type 2 still read
  // as opaque.
  const bool alpha_used = alpha_bits != 0 && (!attributes || *attributes >= 3);

  TgaImage image;
  image.width = width;
  image.height = height;
  // The origin takes descriptor bit 5 as its 1 and bit 4 as its 2, so 0x20 is TopLeft and 0x10 is
  // BottomRight.
  image.info = TgaInfo{type > 8,
                       static_cast<TgaOrigin>(((descriptor >> 5) & 1) | (((descriptor >> 4) & 1) << 1)),
                       type,
                       depth,
                       static_cast<uint8_t>(map_type == 1 ? entry_bits : 0),
                       alpha_bits};

  std::vector<uint8_t> map;  // decoded RGBA entries of a colour-mapped image
  if (kind == 1) {
    map.resize(size_t{map_length} * 4);
    for (size_t e = 0; e < map_length; ++e) {
      const uint8_t* p = b.data() + map_at + e * entry_bytes;
      uint8_t* out = map.data() + 4 * e;
      if (entry_bits <= 16) {
        from16(le16(p), entry_bits == 16 && alpha_used, out);
      } else {
        // The file stores blue first, so the outer two bytes change places.
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
        out[3] = entry_bits == 32 && alpha_used ? p[3] : 255;
      }
    }
  }

  const size_t bpp = (depth + 7) / 8;
  // Owns the unpacked bytes that `raw` points into, so it has to live until the pixel loop is
  // done.
  std::vector<uint8_t> raw_rle;
  std::span<const uint8_t> raw;
  if (type > 8) {
    auto r = read_run_length(b, pixels_at, count, bpp);
    if (!r) return fail(r.error());
    raw_rle = std::move(*r);
    raw = raw_rle;
  } else {
    if ((b.size() - pixels_at) / bpp < count) return fail("The pixel data runs past the end of the file.");
    raw = b.subspan(pixels_at, count * bpp);
  }

  // Within these limits each entry number is at most 255 and fits a byte of `indices`.
  const bool adopt = kind == 1 && depth == 8 && map_length <= 256;
  image.rgba.assign(count * 4, 0);
  if (adopt) image.indices.emplace(count);
  bool fourth_bytes_vary = false;
  // There is a first pixel to read, since width and height are not zero and the data was just
  // measured against count.
  const uint8_t first_fourth = depth == 32 ? raw[3] : 0;
  for (uint64_t j = 0; j < count; ++j) {
    // The position in file order, before the origin is applied. In a 4×3 image with descriptor 0,
    // pixel 5 has fx 1 and fy 1 and lands at 1,1; pixel 0 lands at 0,2, the start of the bottom
    // row.
    const uint32_t fx = static_cast<uint32_t>(j % width), fy = static_cast<uint32_t>(j / width);
    const uint32_t x = (descriptor & 0x10) ? width - 1 - fx : fx;
    const uint32_t y = (descriptor & 0x20) ? fy : height - 1 - fy;
    const size_t dst = size_t{y} * width + x;
    uint8_t* out = image.rgba.data() + 4 * dst;
    const uint8_t* p = raw.data() + j * bpp;
    if (kind == 1) {
      const int64_t index = depth == 8 ? p[0] : le16(p);
      // File indices count from first_entry while `map` starts at 0: with first_entry 16, index 20
      // is entry 4. The type is signed so that an index below first_entry turns negative and is
      // refused.
      const int64_t entry = index - first_entry;
      if (entry < 0 || entry >= map_length) {
        return fail("Pixel " + num(fx) + "," + num(fy) + " uses colour-map entry " + num(index) + ", outside " +
                    num(first_entry) + "–" + num(int64_t{first_entry} + map_length - 1) + ".");
      }
      std::memcpy(out, map.data() + 4 * entry, 4);
      // The entry number is stored, not the file's index, because the adopted palette begins at
      // entry 0.
      if (adopt) (*image.indices)[dst] = static_cast<uint8_t>(entry);
    } else if (kind == 3) {
      out[0] = out[1] = out[2] = p[0];
      out[3] = depth == 16 && alpha_used ? p[1] : 255;
    } else if (depth <= 16) {
      from16(le16(p), depth == 16 && alpha_used, out);
    } else {
      out[0] = p[2], out[1] = p[1], out[2] = p[0];
      out[3] = 255;
      // Without usable alpha the fourth byte is dropped. One value throughout passes silently; a
      // difference from the first pixel raises the warning below.
      if (depth == 32) {
        if (alpha_used) out[3] = p[3];
        else if (p[3] != first_fourth) fourth_bytes_vary = true;
      }
    }
  }

  if (fourth_bytes_vary) {
    image.warnings.push_back(
        "32-bit pixels, but the header declares no alpha bits, so the fourth byte was read as padding rather "
        "than alpha. Re-save it with alpha if the picture has any.");
  }
  // Pixels and colour map are changed together, so that a palette entry still equals the pixels
  // that use it. This must run before `map` is moved into the palette; for other images `map` is
  // empty.
  const auto for_each_entry = [&](auto&& f) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) f(image.rgba.data() + i);
    for (size_t i = 0; i < map.size(); i += 4) f(map.data() + i);
  };
  // Types 3 and 4 vouch for the alpha, so a wholly clear picture stays clear, as with the type 3
  // area put_footer writes. An absent type equals neither and lets the test run.
  if (alpha_used && attributes != 3 && attributes != 4) {
    bool all_zero = true;
    for (size_t i = 3; i < image.rgba.size() && all_zero; i += 4) all_zero = image.rgba[i] == 0;
    if (all_zero) {
      for_each_entry([](uint8_t* px) { px[3] = 255; });
      image.warnings.push_back(
          "Every pixel has zero alpha, which is almost always a writer that left the alpha empty — read as "
          "opaque instead.");
    }
  }
  if (attributes == 4) {
    for_each_entry(unpremultiply);
    image.warnings.push_back("The file says its colour is premultiplied by alpha; converted to straight alpha.");
  }
  if (kind == 1 && !adopt) {
    image.warnings.push_back("Its " + num(map_length) + "-entry, " + num(depth) +
                             "-bit colour map is larger than a palette here can be, so it was read as true "
                             "colour rather than adopted.");
  }
  if (adopt) image.palette = std::move(map);
  else image.indices.reset();
  return image;
}

}  // namespace vantolin::core
