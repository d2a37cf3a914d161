// The ZORB writer: checks, the sorted palette and the shortest encoding of each plane.
#include <algorithm>
#include <numeric>
#include <string>

#include "zorb/plane_codec.h"
#include "zorb/zorb.h"

namespace zorb {

using vantolin::core::fail;

// Checks the whole input first, then sorts the palette by colour, renumbers the pixels to match,
// encodes the planes and writes header, palette and planes in that order. The checks must stay
// ahead of the renumbering, which looks up each pixel's index without testing it again. Indices or
// levels beyond width * height are ignored.
Result<std::vector<uint8_t>> encodeZorb(std::span<const uint8_t> indices, std::span<const uint8_t> palette,
                                        uint32_t width, uint32_t height, const std::optional<SdfPlane>& plane) {
  const std::vector<std::string> problems = zorb_problems(width, height, palette);
  if (!problems.empty()) {
    std::string joined;
    for (const std::string& p : problems) joined += (joined.empty() ? "" : " ") + p;
    return fail(joined);
  }
  if (palette.size() % 4 != 0) {
    return fail("encodeZorb: palette is " + std::to_string(palette.size()) +
                " bytes, not a whole number of RGBA entries.");
  }
  const size_t entries = palette.size() / 4;
  const size_t count = size_t{width} * height;
  if (indices.size() < count) {
    return fail("encodeZorb: got " + std::to_string(indices.size()) + " indices, need " + std::to_string(count) + ".");
  }
  for (size_t i = 0; i < count; ++i) {
    if (indices[i] >= entries) {
      return fail("encodeZorb: pixel " + std::to_string(i) + " uses index " + std::to_string(indices[i]) +
                  ", but the palette has " + std::to_string(entries) + " entries.");
    }
  }
  // Only an alpha of exactly 0 counts, and the search stops at the first, as the header has room
  // for one index.
  std::optional<size_t> transparent;
  for (size_t e = 0; e < entries && !transparent; ++e) {
    if (palette[4 * e + 3] == 0) transparent = e;
  }
  if (plane) {
    if (plane->bits < 1 || plane->bits > 3) {
      return fail("encodeZorb: an SDF plane has 1–3 bits per value, not " + std::to_string(plane->bits) + ".");
    }
    if (transparent) {
      return fail(
          "encodeZorb: a texture with an SDF plane cannot also have a transparent palette entry "
          "— its coverage is the plane's (spec §13.2).");
    }
    if (plane->levels.size() < count) {
      return fail("encodeZorb: got " + std::to_string(plane->levels.size()) + " SDF levels, need " +
                  std::to_string(count) + ".");
    }
    // With 2 bits there are 4 levels, so 3 is the highest accepted.
    const uint32_t levels = 1u << plane->bits;
    for (size_t i = 0; i < count; ++i) {
      if (plane->levels[i] >= levels) {
        return fail("encodeZorb: SDF texel " + std::to_string(i) + " has level " + std::to_string(plane->levels[i]) +
                    ", but the plane has " + std::to_string(levels) + " levels.");
      }
    }
  }

  // The same texture gives the same file whatever order its palette came in.
  std::vector<size_t> order(entries);
  std::iota(order.begin(), order.end(), size_t{0});
  // Packs a colour into one number with red weighing most: 1, 2, 3 becomes 0x010203. Alpha takes
  // no part in the order.
  auto rgb = [&](size_t e) {
    return (uint32_t{palette[4 * e]} << 16) | (uint32_t{palette[4 * e + 1]} << 8) | palette[4 * e + 2];
  };
  // Stable, so entries of equal colour keep their incoming order and stay separate.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rgb(a) < rgb(b); });
  std::vector<uint8_t> position(entries);
  // Inverts `order`, from new place to old index, into old index to new place. White, black, red
  // sort to black, red, white: `order` is 1, 2, 0 and `position` is 2, 0, 1, so a white pixel
  // changes from 0 to 2.
  for (size_t i = 0; i < entries; ++i) position[order[i]] = static_cast<uint8_t>(i);
  std::vector<uint8_t> mapped(count);
  for (size_t i = 0; i < count; ++i) mapped[i] = position[indices[i]];

  const EncodedPlane pixels = encode_zorb_plane(mapped, static_cast<uint32_t>(entries), width);
  std::optional<EncodedPlane> sdf;
  if (plane) sdf = encode_zorb_sdf_plane(*plane, width, height);

  std::vector<uint8_t> out = {'Z', 'O', 'R', 'B'};
  // Version 2 is written only for a file with an SDF plane.
  out.push_back(plane ? 2 : 1);
  out.push_back(static_cast<uint8_t>(width - 1));
  out.push_back(static_cast<uint8_t>(height - 1));
  out.push_back(static_cast<uint8_t>(entries - 1));
  out.push_back(plane ? 2 : (transparent ? 1 : 0));
  // The index must follow the sort, since the palette below is written in sorted order.
  out.push_back(transparent ? position[*transparent] : 0);
  out.push_back(pixels.encoding);
  out.push_back(plane ? plane->bits : 0);
  for (size_t e : order) {
    for (int c = 0; c < 3; ++c) out.push_back(palette[4 * e + c]);
  }
  out.insert(out.end(), pixels.bytes.begin(), pixels.bytes.end());
  if (sdf) {
    // The header holds the pixel plane's encoding only, so this one goes directly before its own
    // data.
    out.push_back(sdf->encoding);
    out.insert(out.end(), sdf->bytes.begin(), sdf->bytes.end());
  }
  return out;
}

}  // namespace zorb
