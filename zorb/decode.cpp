// The ZORB reader: header checks, palette, pixel plane and the optional SDF plane.
#include <string>

#include "foundation/ascii.h"
#include "zorb/plane_codec.h"
#include "zorb/zorb.h"

namespace zorb {
namespace {

using vantolin::core::fail;

// Turns ZORB bytes into an image, refusing at the first rule that is broken. The fixed 12-byte
// header is checked in full before the palette is touched, since the entry count and flags decide
// how the rest is read. Each plane reports where it ended, and that offset starts the next part or
// must equal the file size.
constexpr uint8_t kHasTransparency = 1;
constexpr uint8_t kHasSdf = 2;

// Drops a leading zero: 5 gives one digit, 0x12 gives two.
std::string hex(uint8_t v) {
  std::string out;
  if (v >= 16) out += vantolin::core::hex_digit(v >> 4);
  out += vantolin::core::hex_digit(v);
  return out;
}

std::string trailing(size_t count, const char* what) {
  return "ZORB file has " + std::to_string(count) + " trailing byte(s) after its " + what + ".";
}

}  // namespace

Result<ZorbImage> decode_zorb(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12) {
    return fail("Too small to be a ZORB file (" + std::to_string(bytes.size()) + " bytes, header alone is 12).");
  }
  if (bytes[0] != 'Z' || bytes[1] != 'O' || bytes[2] != 'R' || bytes[3] != 'B') {
    return fail("Not a ZORB file (magic bytes do not match).");
  }
  const uint8_t version = bytes[4];
  if (version != 1 && version != 2) {
    return fail("ZORB version " + std::to_string(version) + " is not one this reads (1 or 2).");
  }
  // Sizes are stored less one, so a byte of 0 to 255 means 1 to 256 and zero cannot occur.
  const uint32_t width = uint32_t{bytes[5]} + 1;
  const uint32_t height = uint32_t{bytes[6]} + 1;
  const uint32_t entries = uint32_t{bytes[7]} + 1;
  const uint8_t flags = bytes[8];
  const uint8_t transparent_index = bytes[9];
  const uint8_t sdf_bits = bytes[11];

  // Version 1 knows only the transparency bit, so flags of 2 pass in version 2 and fail in version
  // 1.
  const uint8_t allowed = version == 1 ? kHasTransparency : (kHasTransparency | kHasSdf);
  if (flags & ~allowed) {
    return fail("ZORB header has reserved flag bits set (0x" + hex(flags) + ").");
  }
  const bool has_transparency = flags & kHasTransparency;
  const bool has_sdf = flags & kHasSdf;
  if (has_transparency && has_sdf) {
    return fail("ZORB header sets both HAS_TRANSPARENCY and HAS_SDF, and a texture has one or the other.");
  }
  auto encoding = parse_zorb_encoding(bytes[10], "ZORB");
  if (!encoding) return fail(encoding.error());
  if (!has_sdf && sdf_bits != 0) {
    return fail("ZORB reserved header byte is 0x" + hex(sdf_bits) + ", and must be 0 without an SDF plane.");
  }
  if (has_sdf) {
    if (sdf_bits < 1 || sdf_bits > 3) {
      return fail("ZORB sdf_bits is " + std::to_string(sdf_bits) + "; an SDF plane has 1–3 bits per value.");
    }
    if (transparent_index != 0) {
      return fail("ZORB transparent_index is " + std::to_string(transparent_index) + ", and must be 0 with HAS_SDF.");
    }
  }
  if (has_transparency && transparent_index >= entries) {
    return fail("ZORB transparent_index is " + std::to_string(transparent_index) + ", outside its " +
                std::to_string(entries) + "-entry palette.");
  }
  // Three bytes per entry: 4 entries end at 12 + 12 = 24. This check keeps the palette loop's
  // reads inside the file.
  const size_t palette_end = 12 + 3 * size_t{entries};
  if (bytes.size() < palette_end) return fail("ZORB file ends inside the palette.");

  ZorbImage image;
  image.width = width;
  image.height = height;
  image.encoding = *encoding;
  image.palette.resize(4 * size_t{entries});
  for (uint32_t e = 0; e < entries; ++e) {
    for (int c = 0; c < 3; ++c) image.palette[4 * e + c] = bytes[12 + 3 * e + c];
    // The file stores no alpha; it is rebuilt here as 0 for the transparent entry and 255 for the
    // others.
    image.palette[4 * e + 3] = has_transparency && e == transparent_index ? 0 : 255;
  }

  // At most 256 * 256 = 65536, so the product cannot overflow.
  const uint32_t count = width * height;
  auto pixels = decode_zorb_plane(*encoding, bytes, palette_end, width, count, entries, false);
  if (!pixels) return fail(pixels.error());
  image.indices = std::move(pixels->values);
  size_t at = pixels->end;

  if (!has_sdf) {
    if (at != bytes.size()) return fail(trailing(bytes.size() - at, "pixel data"));
  } else {
    // Must come before the next read, because a pixel plane may end exactly at the end of the
    // file.
    if (at >= bytes.size()) return fail("ZORB file ends before its SDF plane.");
    // The SDF plane has its own encoding byte; stepping past it leaves `at` on the plane's data.
    auto sdf_encoding = parse_zorb_encoding(bytes[at++], "ZORB SDF");
    if (!sdf_encoding) return fail(sdf_encoding.error());
    // Levels take the place of palette entries: 3 bits allow 1 << 3 = 8 values.
    auto levels = decode_zorb_plane(*sdf_encoding, bytes, at, width, count, 1u << sdf_bits, true);
    if (!levels) return fail(levels.error());
    if (levels->end != bytes.size()) return fail(trailing(bytes.size() - levels->end, "SDF plane"));
    image.sdf = SdfPlane{std::move(levels->values), sdf_bits};
  }
  if (has_transparency) image.transparent = transparent_index;
  return image;
}

}  // namespace zorb
