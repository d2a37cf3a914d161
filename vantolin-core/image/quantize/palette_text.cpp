// Reading and writing palette colour texts.
#include "vantolin-core/image/quantize/palette_text.h"

#include <cassert>

#include "foundation/ascii.h"
#include "vantolin-core/common/js_space.h"

namespace vantolin::core {

namespace {

// The 6 or 8 hex digits of a colour text, or nothing.
std::optional<std::string_view> colour_digits(std::string_view text) {
  std::string_view t = js_trim(text);
  if (t.empty()) return std::nullopt;
  // The leading # is optional and only one is removed; a second one fails the length or digit
  // check.
  if (t.front() == '#') t.remove_prefix(1);
  if (t.size() != 6 && t.size() != 8) return std::nullopt;
  for (char c : t) {
    if (hex_digit_value(c) < 0) return std::nullopt;
  }
  return t;
}

}  // namespace

Result<std::vector<std::uint8_t>> parse_hex_colors(std::span<const std::string> texts) {
  std::vector<std::uint8_t> out;
  out.reserve(texts.size() * 4);
  for (const std::string& text : texts) {
    const auto digits = colour_digits(text);
    if (!digits) return fail(text);
    // Four bytes are written even for six digits: the last round starts at 6, past the end, and
    // stores alpha 255. "#ff8000" gives 255, 128, 0, 255.
    for (std::size_t i = 0; i < 8; i += 2) {
      out.push_back(i < digits->size()
                        ? std::uint8_t(hex_digit_value((*digits)[i]) << 4 | hex_digit_value((*digits)[i + 1]))
                        : std::uint8_t(255));
    }
  }
  return out;
}

std::optional<std::string> normalize_hex_color(std::string_view text) {
  const auto digits = colour_digits(text);
  if (!digits) return std::nullopt;
  std::string out = "#";
  for (char c : *digits) out.push_back(ascii_lower(c));
  // Six digits mean an opaque colour, so "AABBCC" and "#aabbccff" normalise to the same text.
  if (digits->size() == 6) out += "ff";
  return out;
}

std::string format_palette_hex(std::span<const std::uint8_t> palette, std::size_t n) {
  assert(n * 4 + 4 <= palette.size());
  // The assert is gone in builds with NDEBUG; an index past the end then gives an empty string
  // instead of a read outside the palette.
  if (n * 4 + 4 > palette.size()) return {};
  std::string out = "#";
  // Alpha is written only when it is not 255: (255, 0, 0, 128) becomes "#ff000080".
  const std::size_t bytes = palette[n * 4 + 3] == 255 ? 3 : 4;
  for (std::size_t k = 0; k < bytes; ++k) {
    const std::uint8_t v = palette[n * 4 + k];
    out.push_back(hex_digit(v >> 4));
    out.push_back(hex_digit(v));
  }
  return out;
}

}  // namespace vantolin::core
