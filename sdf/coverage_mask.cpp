// The coverage of one image channel: 0 to 1 per pixel, single precision.
#include "sdf/sdf.h"

namespace sdf {

// Pixels are read as four packed bytes; trailing bytes short of a whole pixel are dropped by the
// division, and an empty span gives an empty mask.
std::vector<float> extract_mask(std::span<const std::uint8_t> rgba, SdfChannel channel, bool invert) {
  const std::size_t count = rgba.size() / 4;
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = rgba.data() + 4 * i;
    float c;
    switch (channel) {
      case SdfChannel::Red: c = float(p[0]) / 255.0f; break;
      case SdfChannel::Green: c = float(p[1]) / 255.0f; break;
      case SdfChannel::Blue: c = float(p[2]) / 255.0f; break;
      case SdfChannel::Luma:
        // The weights add up to 1, so a grey pixel keeps its level: 51, 51, 51 gives about 0.2.
        c = (0.2126f * float(p[0]) + 0.7152f * float(p[1]) + 0.0722f * float(p[2])) / 255.0f;
        break;
      case SdfChannel::Alpha:
      default: c = float(p[3]) / 255.0f; break;
    }
    out[i] = invert ? 1.0f - c : c;
  }
  return out;
}

}  // namespace sdf
