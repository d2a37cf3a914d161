// Opening images by content: sniffing the kind, dispatching to its reader, the description.
#include "vantolin-core/image/image_source.h"

#include <algorithm>
#include <cstring>

#include "foundation/ascii.h"
#include "vantolin-core/image/io/metadata.h"
#include "vantolin-core/image/io/png_common.h"
#include "vantolin-core/image/io/png_reader.h"

namespace vantolin::core {
namespace {

// Recognises an image by its bytes, decodes it to RGBA with facts about its source, and words
// those facts as one line. decode_image_bytes sniffs the kind first and then branches: PNG, TGA
// and ZORB go to the readers called directly, JPEG and WebP to the decoders the caller passes in.
// A reader's failure is returned with its own message. SourceInfo links the two ends: decoding
// fills the fields its kind has and leaves the rest at their defaults, and describe_source_image
// reads them back by format.
std::string num(uint64_t v) { return std::to_string(v); }

bool ends_with_tga(std::string_view name) {
  if (name.size() < 4) return false;
  return ascii_lower(name.substr(name.size() - 4)) == ".tga";
}

// The 18-byte header of a file without the TGA 2.0 footer looks like a TGA's.
bool plausible_tga_header(std::span<const uint8_t> b) {
  // The length comes first because the reads below reach byte 17.
  if (b.size() < 18) return false;
  const uint8_t map_type = b[1], type = b[2], entry_bits = b[7], depth = b[16], descriptor = b[17];
  if (map_type > 1) return false;
  // Types 1, 2 and 3 are colour-mapped, true colour and grey; 9, 10 and 11 are the same three with
  // run-length encoding.
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
  // Width and height are 16-bit numbers in two bytes each. The OR is zero only when both bytes
  // are, so a width of 256, stored as 0 and 1, passes.
  if ((b[12] | b[13]) == 0 || (b[14] | b[15]) == 0) return false;
  if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  // A descriptor above 63 has one of its top two bits set, which plain TGA files leave clear.
  if (descriptor > 63) return false;
  // An indexed image cannot be shown without its colour map, so these two types need one with a
  // known entry size. The other types may carry a map or not.
  if (type == 1 || type == 9) {
    if (map_type != 1) return false;
    if (entry_bits != 15 && entry_bits != 16 && entry_bits != 24 && entry_bits != 32) return false;
  }
  return true;
}

std::string entries_suffix(const SourceInfo& s) {
  // An entry takes four bytes, so a palette of 64 bytes gives ", 16 entries". A missing or empty
  // palette adds nothing.
  const size_t n = s.palette ? s.palette->size() / 4 : 0;
  return n > 0 ? ", " + num(n) + " entries" : "";
}

}  // namespace

std::string_view image_format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Tga: return "TGA";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Webp: return "WebP";
    case ImageFormat::Zorb: return "ZORB";
  }
  return "PNG";
}

std::optional<ImageFormat> sniff_image_format(std::span<const uint8_t> b, std::string_view name) {
  if (b.size() >= 8 && std::equal(kPngSignature.begin(), kPngSignature.end(), b.begin())) {
    return ImageFormat::Png;
  }
  if (b.size() >= 4 && std::memcmp(b.data(), "ZORB", 4) == 0) return ImageFormat::Zorb;
  if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return ImageFormat::Jpeg;
  bool try_footer = true;
  if (b.size() >= 4 && std::memcmp(b.data(), "RIFF", 4) == 0) {
    if (b.size() >= 12 && std::memcmp(b.data() + 8, "WEBP", 4) == 0) return ImageFormat::Webp;
    if (b.size() < 12) try_footer = false;
  }
  // The compared 18 bytes are the 17 characters and the literal's own terminating zero, which the
  // footer also stores. The smallest such file is 44 bytes: an 18-byte header and a 26-byte
  // footer.
  if (try_footer && b.size() >= 44 && std::memcmp(b.data() + b.size() - 18, "TRUEVISION-XFILE.", 18) == 0) {
    return ImageFormat::Tga;
  }
  // A TGA without a footer has no signature, so the name and the header must agree. This test
  // stays last: a PNG named "x.tga" has already been recognised by its bytes.
  if (ends_with_tga(name) && plausible_tga_header(b)) return ImageFormat::Tga;
  return std::nullopt;
}

Result<DecodedImage> decode_image_bytes(std::span<const uint8_t> bytes, std::string_view name,
                                        const ImageDecoders& decoders) {
  const std::optional<ImageFormat> format = sniff_image_format(bytes, name);
  if (!format) {
    return fail(std::string(name) + " is not an image this tool reads — PNG, TGA, JPEG, WebP or ZORB.");
  }
  DecodedImage out;
  // A reference into the result, so filling it below fills what is returned.
  SourceInfo& s = out.source;
  s.format = *format;
  switch (*format) {
    case ImageFormat::Png: {
      auto png = decode_png(bytes);
      if (!png) return fail(png.error());
      out.rgba = std::move(png->rgba);
      out.width = png->width;
      out.height = png->height;
      s.colour_type = png->colour_type;
      s.bit_depth = png->bit_depth;
      s.palette = std::move(png->palette);
      s.indices = std::move(png->indices);
      s.colour_chunks = std::move(png->colour_chunks);
      s.warnings = std::move(png->warnings);
      break;
    }
    case ImageFormat::Tga: {
      auto tga = decode_tga(bytes);
      if (!tga) return fail(tga.error());
      out.rgba = std::move(tga->rgba);
      out.width = tga->width;
      out.height = tga->height;
      // In PNG terms a TGA is either indexed or RGBA. A grey one also counts as 6 here; its real
      // type stays in the TGA info that the description reads.
      s.colour_type = tga->palette ? 3 : 6;
      s.palette = std::move(tga->palette);
      s.indices = std::move(tga->indices);
      s.warnings = std::move(tga->warnings);
      s.tga = tga->info;
      break;
    }
    case ImageFormat::Jpeg:
    case ImageFormat::Webp: {
      auto pixels = decoders.decode(bytes, *format);
      if (!pixels) return fail(pixels.error());
      // Widened before multiplying: 65536 × 65536 would wrap to 0 in 32 bits.
      const uint64_t need = uint64_t{pixels->width} * pixels->height * 4;
      // The pixels come from a decoder outside this code, so their size is checked against the
      // dimensions before both are handed on together. A 2×2 image must bring exactly 16 bytes.
      if (pixels->rgba.size() != need) {
        return fail("The " + std::string(image_format_name(*format)) + " decoder returned " + num(pixels->rgba.size()) +
                    " bytes for " + num(pixels->width) + "×" + num(pixels->height) + ".");
      }
      out.rgba = std::move(pixels->rgba);
      out.width = pixels->width;
      out.height = pixels->height;
      s.warnings = std::move(pixels->warnings);
      s.colour_type = 6;
      if (*format == ImageFormat::Webp) s.webp_lossless = is_webp_lossless(bytes);
      break;
    }
    case ImageFormat::Zorb: {
      auto z = zorb::decode_zorb(bytes);
      if (!z) return fail(z.error());
      // The pixels are built while the decoded record is still whole; the moves below take its
      // palette, indices and distance plane away.
      out.rgba = z->to_rgba();
      out.width = z->width;
      out.height = z->height;
      s.colour_type = 3;
      s.palette = std::move(z->palette);
      s.indices = std::move(z->indices);
      s.sdf = std::move(z->sdf);
      // Index 0 is a valid transparent entry and also the fallback for none, so the flag is needed
      // to tell the two apart.
      s.zorb_has_transparency = z->transparent.has_value();
      s.zorb_transparent_index = z->transparent.value_or(0);
      s.zorb_encoding = z->encoding;
      s.warnings = std::move(z->warnings);
      break;
    }
  }
  return out;
}

std::string describe_source_image(const SourceInfo& s) {
  switch (s.format) {
    case ImageFormat::Png: {
      std::string colour;
      switch (s.colour_type) {
        case 0: colour = "grey"; break;
        case 2: colour = "RGB"; break;
        case 3: colour = "indexed"; break;
        case 4: colour = "grey+alpha"; break;
        case 6: colour = "RGBA"; break;
        default: colour = "type " + num(s.colour_type);
      }
      return colour + " " + num(s.bit_depth) + "-bit" + entries_suffix(s);
    }
    case ImageFormat::Tga: {
      const TgaInfo info = s.tga.value_or(TgaInfo{});
      std::string kind;
      if (info.colour_map_entry_bits != 0) {
        kind = "colour-mapped" + entries_suffix(s);
      } else if (info.image_type == 3 || info.image_type == 11) {
        kind = "grey " + num(info.pixel_depth) + "-bit";
      } else {
        kind = "true colour " + num(info.pixel_depth) + "-bit";
      }
      static const char* const origins[] = {"", ", top-left origin", ", bottom-right origin", ", top-right origin"};
      // The mask keeps the index within the four texts. A full result reads "TGA true colour
      // 32-bit, RLE, top-left origin".
      return "TGA " + kind + (info.rle ? ", RLE" : "") + origins[static_cast<uint8_t>(info.origin) & 3];
    }
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Webp: return s.webp_lossless.value_or(false) ? "WebP lossless" : "WebP lossy";
    case ImageFormat::Zorb: {
      const size_t n = s.palette ? s.palette->size() / 4 : 0;
      // An absent encoding equals none of the numbers below, so it stays "unknown", as does a
      // number other than 0, 1 or 2.
      std::string encoding = "unknown";
      if (s.zorb_encoding == 0) encoding = "raw";
      else if (s.zorb_encoding == 1) encoding = "bitpacked";
      else if (s.zorb_encoding == 2) encoding = "opstream";
      std::string alpha = ", opaque";
      // A distance plane takes precedence over a transparent index. With 3 bits it reads "8-level
      // SDF alpha".
      if (s.sdf) alpha = ", " + num(uint64_t{1} << s.sdf->bits) + "-level SDF alpha";
      else if (s.zorb_has_transparency) alpha = ", 1-bit alpha";
      return "ZORB indexed, " + num(n) + " entries, " + encoding + alpha;
    }
  }
  return "";
}

}  // namespace vantolin::core
