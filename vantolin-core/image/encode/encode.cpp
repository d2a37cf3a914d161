// Writing a pipeline result as PNG, TGA, ZORB or through the JPEG and WebP codecs, after the
// format's refusals and a check that the buffers agree with the size and the palette.
#include "vantolin-core/image/encode/encode.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_text.h"
#include "vantolin-core/image/io/png_writer.h"
#include "vantolin-core/image/io/tga.h"

namespace vantolin::core {

namespace {

// Takes a pipeline result to file bytes and a description. A caller resolves the format, views the
// output as an EncodeInput and calls encode_result, which asks for the format's refusals, checks
// the buffers, picks a writer and describes what it wrote. Refusals the user can act on mostly
// come back as problems in a successful result without bytes; inconsistent buffers and writer
// errors come back as failures. The order matters, because the writing step relies on the earlier
// checks.
constexpr const char* kNeedsIndexed = "ZORB needs an indexed result: turn on Reduce to a palette.";
constexpr const char* kSdfPaletteAlpha =
    "This texture has an SDF alpha plane, so its palette cannot hold a transparent or partly transparent entry "
    "— the plane is its alpha. Unlock the colours with alpha.";

std::string size_text(std::uint64_t w, std::uint64_t h) { return std::to_string(w) + "×" + std::to_string(h); }

std::uint8_t png_level(double setting) {
  // NaN would pass through the clamp, and converting it to an integer is undefined.
  if (std::isnan(setting)) return 9;
  // Clamped before the cast so the value fits: 6.9 gives 6, -1 gives 0 and 12 gives 9.
  return std::uint8_t(std::trunc(std::clamp(setting, 0.0, 9.0)));
}

// An empty palette counts as opaque.
bool all_opaque(std::span<const std::uint8_t> palette) {
  for (std::size_t i = 3; i < palette.size(); i += 4) {
    if (palette[i] != 255) return false;
  }
  return true;
}

// The writers would pad a short buffer or write an index past the palette into a file that
// does not read back, so a result that disagrees with itself is refused here, in every build.
Result<void> check_buffers(const EncodeInput& in) {
  // Widened before multiplying: 65536 × 65536 would wrap to 0 in 32 bits.
  const std::uint64_t pixels = std::uint64_t{in.width} * in.height;
  if (in.rgba.size() != pixels * 4) {
    return fail("The result holds " + std::to_string(in.rgba.size()) + " bytes of pixels; a " +
                size_text(in.width, in.height) + " image needs " + std::to_string(pixels * 4) + ".");
  }
  if (in.indexed()) {
    if (in.indices->size() != pixels) {
      return fail("The result holds " + std::to_string(in.indices->size()) + " palette indices; a " +
                  size_text(in.width, in.height) + " image needs " + std::to_string(pixels) + ".");
    }
    // Checked before the division below, which would silently drop a partial entry.
    if (in.palette->size() % 4 != 0) {
      return fail("The result's palette is " + std::to_string(in.palette->size()) +
                  " bytes, not a whole number of RGBA entries.");
    }
    const std::size_t entries = in.palette->size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
      // With 4 entries, index 3 passes and 4 is refused; an empty palette fails at the first
      // pixel.
      if ((*in.indices)[i] >= entries) {
        return fail("Pixel " + std::to_string(i) + " of the result uses palette index " +
                    std::to_string((*in.indices)[i]) + ", but the palette has " + std::to_string(entries) +
                    " entries.");
      }
    }
  }
  if (in.sdf && in.sdf->levels.size() != pixels) {
    return fail("The result's SDF alpha plane holds " + std::to_string(in.sdf->levels.size()) + " levels; a " +
                size_text(in.width, in.height) + " image needs " + std::to_string(pixels) + ".");
  }
  return ok();
}

// Reads the encoding back from byte 10 of the finished file, as the writer makes that choice
// itself. A shorter file, or a code other than the two tested, is reported as opstream.
std::string zorb_encoding_name(std::span<const std::uint8_t> file) {
  const std::uint8_t encoding = file.size() > 10 ? file[10] : 0xFF;
  if (encoding == zorb::kRaw) return "raw";
  if (encoding == zorb::kBitpacked) return "bitpacked";
  return "opstream";
}

// Carries the bytes together with whether the palette was written, which encode_result needs for
// the description.
struct Written {
  std::vector<std::uint8_t> bytes;
  bool palette_writer = false;
};

Result<Written> write(const EncodeInput& in, ImageFormat format, const OutputSettings& s, const ImageCodecs& codecs) {
  // With an SDF plane, PNG and TGA take the RGBA route, as their indexed writers are not given the
  // plane. ZORB ignores this flag.
  const bool indexed = in.indexed() && !in.sdf;
  auto plain = [](Result<std::vector<std::uint8_t>> r, bool palette_writer) -> Result<Written> {
    if (!r) return fail(r.error());
    return Written{std::move(*r), palette_writer};
  };
  switch (format) {
    case ImageFormat::Png:
      if (indexed)
        return plain(encodeIndexed(*in.indices, *in.palette, in.width, in.height, png_level(s.pngLevel)), true);
      return plain(encodeRgba8(in.rgba, in.width, in.height, png_level(s.pngLevel)), false);
    case ImageFormat::Tga:
      // One entry with alpha below 255 sends the image to the true-colour writer, and the false
      // flag makes the description say so.
      if (indexed && s.tgaColorMapped && all_opaque(*in.palette)) {
        return plain(encode_tga_colour_mapped(*in.indices, *in.palette, in.width, in.height, s.tgaRle), true);
      }
      return plain(encode_tga(in.rgba, in.width, in.height, s.tgaRle), false);
    case ImageFormat::Jpeg:
      return plain(codecs.encode(in.rgba, in.width, in.height, false, s.jpegQuality, false), false);
    case ImageFormat::Webp:
      return plain(codecs.encode(in.rgba, in.width, in.height, true, s.webpQuality, s.webpLossless), false);
    case ImageFormat::Zorb: {
      std::optional<zorb::SdfPlane> plane;
      if (in.sdf) plane = *in.sdf;
      // Dereferences the indices and palette without a test: encode_result has already refused a
      // ZORB request that is not indexed.
      return plain(zorb::encodeZorb(*in.indices, *in.palette, in.width, in.height, plane), false);
    }
  }
  return fail("Unknown output format.");
}

}  // namespace

// The palette and index spans and the SDF pointer borrow from the output, which must outlive the
// returned input.
EncodeInput encode_input_of(const PipelineOutput& output) {
  EncodeInput in;
  if (output.image) in.rgba = *output.image;
  // Set together or not at all, so a palette without indices counts as not indexed.
  if (output.palette && output.indices) {
    in.palette = std::span<const std::uint8_t>(output.palette->palette);
    in.indices = std::span<const std::uint8_t>(*output.indices);
  }
  in.sdf = output.sdf_plane.get();
  in.width = std::uint32_t(output.width);
  in.height = std::uint32_t(output.height);
  return in;
}

std::vector<std::string> check_output_size(const EncodeInput& input, std::uint32_t max, std::string_view format_name) {
  // Both ends are inclusive; a zero side is refused too.
  if (input.width >= 1 && input.width <= max && input.height >= 1 && input.height <= max) return {};
  return {size_text(input.width, input.height) + " is outside " + std::string(format_name) + "'s 1–" +
          std::to_string(max) + " range in each axis — resize first."};
}

std::vector<std::string> output_problems(ImageFormat format, const EncodeInput& input) {
  switch (format) {
    case ImageFormat::Png: return {};
    case ImageFormat::Tga: return tga_size_problems(input.width, input.height);
    case ImageFormat::Jpeg: {
      std::vector<std::string> out = check_output_size(input, 65535, "JPEG");
      std::uint64_t translucent = 0;
      // Runs before check_buffers, so it walks the bytes present rather than width × height. Each
      // comparison adds 0 or 1.
      for (std::size_t i = 3; i < input.rgba.size(); i += 4) translucent += input.rgba[i] != 255;
      if (translucent > 0) {
        out.push_back("JPEG has no alpha, and " + format_thousands(translucent) +
                      (translucent == 1 ? " pixel is" : " pixels are") +
                      " not fully opaque. Set the alpha mode to Opaque to composite them over the matte colour first.");
      }
      return out;
    }
    case ImageFormat::Webp: return check_output_size(input, 16383, "WebP");
    case ImageFormat::Zorb: return zorb::zorb_problems(input.width, input.height, input.palette);
  }
  return {};
}

Result<EncodedOutput> encode_result(const EncodeInput& input, ImageFormat format, const OutputSettings& settings,
                                    const ImageCodecs& codecs) {
  EncodedOutput out;
  // Problems end the call before any codec is used, leaving the bytes empty.
  out.problems = output_problems(format, input);
  if (!out.problems.empty()) return out;
  if (format == ImageFormat::Zorb) {
    // Must come before the palette is dereferenced here and in write.
    if (!input.indexed()) return fail(kNeedsIndexed);
    if (input.sdf && !all_opaque(*input.palette)) {
      out.problems.push_back(kSdfPaletteAlpha);
      return out;
    }
  }
  // Comes after the format's refusals, so an oversized image is reported as such first.
  if (Result<void> agreed = check_buffers(input); !agreed) return fail(agreed.error());
  Result<Written> written = write(input, format, settings, codecs);
  if (!written) return fail(written.error());
  if (format == ImageFormat::Zorb) {
    out.description =
        "ZORB, " + zorb_encoding_name(written->bytes) + ", " + std::to_string(input.palette->size() / 4) + " entries";
    // The level count is two to the power of the bits: 4 bits read as "16-level".
    if (input.sdf) out.description += ", " + std::to_string(1u << input.sdf->bits) + "-level SDF alpha";
  } else {
    out.description = describe_output(format, settings, written->palette_writer);
  }
  out.bytes = std::move(written->bytes);
  return out;
}

// Works on a copy of the settings, so the source can override one without changing the caller's.
ResolvedOutput resolve_output_format(const OutputSettings& settings, const SourceInfo& source) {
  ResolvedOutput out{ImageFormat::Png, settings};
  switch (settings.format) {
    case OutputFormat::Png: out.format = ImageFormat::Png; break;
    case OutputFormat::Tga: out.format = ImageFormat::Tga; break;
    case OutputFormat::Jpeg: out.format = ImageFormat::Jpeg; break;
    case OutputFormat::Webp: out.format = ImageFormat::Webp; break;
    case OutputFormat::Zorb: out.format = ImageFormat::Zorb; break;
    case OutputFormat::Source:
      out.format = source.format;
      // Keeps a lossless source lossless and a lossy one lossy, whatever the setting says; when
      // the source doesn't tell, the setting stands. Choosing WebP explicitly never comes here.
      if (source.format == ImageFormat::Webp && source.webp_lossless) out.settings.webpLossless = *source.webp_lossless;
      break;
  }
  return out;
}

}  // namespace vantolin::core
