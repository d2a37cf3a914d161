// The one-line description of an image's distance-field settings.
#include <algorithm>
#include <cmath>

#include "sdf/sdf.h"
#include "vantolin-core/common/settings/float_text.h"
#include "vantolin-ui/sdf/workspace.h"

namespace vantolin::ui {

namespace {

std::string real(double x) { return core::plain_float_text(x); }

std::string size_text(std::uint64_t w, std::uint64_t h) { return std::to_string(w) + "×" + std::to_string(h); }

// The other side follows the source's aspect, half away from zero, at least 1.
std::uint64_t follow(std::uint64_t other_source, std::uint64_t set, std::uint64_t set_source) {
  // The product is taken in double, so two large sides cannot wrap around as 64-bit integers
  // would. For a 400×300 source with the width set to 128, the height is 300 × 128 / 400 = 96.
  // set_source is the divisor and must not be 0; describe_sdf sees to that.
  const double side =
      std::round(static_cast<double>(other_source) * static_cast<double>(set) / static_cast<double>(set_source));
  return side < 1 ? 1 : static_cast<std::uint64_t>(side);
}

// A width or height of 0 counts as not set. Two set sides are taken as they are, even off the
// source's aspect; with one set, follow works out the other.
std::string output_size(const SdfSettings& s, std::uint64_t sw, std::uint64_t sh) {
  if (s.width && s.height) return size_text(s.width, s.height);
  if (s.width) return size_text(s.width, follow(sh, s.width, sw));
  if (s.height) return size_text(follow(sw, s.height, sh), s.height);
  return size_text(sw, sh) + " (the source's)";
}

std::string output_part(const SdfSettings& s, std::uint64_t sw, std::uint64_t sh) {
  if (s.output == SdfOutput::Plane) {
    // Clamped before the shift below, so a stored 0 reads as 1 bit, and a stored 9 as 3 bits with
    // 1 << 3 = 8 levels.
    const unsigned bits = std::clamp<unsigned>(s.plane_bits, 1, 3);
    return "ZORB SDF plane (" + std::to_string(bits) + " bits, " + std::to_string(1u << bits) +
           " levels, spread ±1 texel, at the size Images makes)";
  }
  const bool sixteen = s.output == SdfOutput::Grey16;
  const std::uint32_t all = sixteen ? 65536 : 256;
  // A count below 2 or above what the format holds stands for all its levels: 300 reads as 256 in
  // 8-bit but stays 300 in 16-bit. grey_field in refresh.cpp counts the same way.
  const std::uint32_t levels = s.levels < 2 || s.levels > all ? all : s.levels;
  return std::string(sixteen ? "PNG 16-bit" : "PNG 8-bit") + ", " + std::to_string(levels) + " levels, " +
         output_size(s, sw, sh) + " + " + std::to_string(s.padding) + " padding";
}

std::string_view downscale_word(SdfDownscale downscale) {
  switch (downscale) {
    case SdfDownscale::Box: return "box";
    case SdfDownscale::Tent: return "tent";
    default: return "centre";
  }
}

}  // namespace

std::string_view sdf_channel_word(SdfChannel channel) {
  switch (channel) {
    case SdfChannel::Red: return "red";
    case SdfChannel::Green: return "green";
    case SdfChannel::Blue: return "blue";
    case SdfChannel::Luma: return "luma";
    default: return "alpha";
  }
}

std::string describe_sdf(const SdfSettings& s, std::uint64_t source_width, std::uint64_t source_height) {
  // A side of 0 counts as 1, which keeps follow from dividing by zero.
  const std::uint64_t sw = std::max<std::uint64_t>(source_width, 1), sh = std::max<std::uint64_t>(source_height, 1);
  std::string line = s.enabled ? "shipped as its SDF" : "not shipped as an SDF";
  line += " · " + output_part(s, sw, sh);
  line += " · mask: " + std::string(sdf_channel_word(s.channel)) + (s.invert ? " inverted" : "") + ", ";
  // The threshold is printed as the mask uses it, which can differ from the stored number, for
  // instance when that is NaN.
  line +=
      std::string(s.mask == SdfMask::Hard ? "hard" : "smooth") + " edge at " + real(::sdf::threshold_used(s.threshold));
  line += " · ×" + std::to_string(s.upscale) + " upscale, ";
  line += std::string(s.method == SdfMethod::Antialiased ? "antialiased" : "exact") + " distance, ";
  line += std::string(downscale_word(s.downscale)) + " downscale";
  line += " · spread " + real(s.inside) + " in / " + real(s.outside) + " out, edge value " + real(s.edge);
  return line;
}

}  // namespace vantolin::ui
