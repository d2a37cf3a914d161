// The Radiance RGBE reader: header and resolution line, flat, old and new run-length scanlines.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string_view>

#include "foundation/memory_budget.h"
#include "foundation/utf8.h"
#include "vantolin-core/image/io/hdr.h"
#include "vantolin-core/image/io/image_limits.h"
#include "vantolin-core/common/notation/unicode_text.h"

namespace vantolin::core {
namespace {

// Decodes a Radiance file in stages: header lines up to a blank one, the resolution line, the
// scanlines as four-byte RGBE pixels, and last the floats, placed so that rows run top to bottom.
// One byte position passes through the stages, each starting where the one before stopped, so
// their order is fixed. All scanlines append to one buffer, which lets an old-style run repeat the
// last pixel of the line before. Bad input ends in a single message, and so does running out of
// memory, caught in read_hdr.
constexpr std::string_view kEndsInside = "The .hdr ends inside its pixels.";
constexpr std::string_view kRunPastEnd = "A .hdr run goes past the end of its scanline.";
constexpr std::string_view kLiteralPastEnd = "A .hdr literal goes past the end of its scanline.";

bool starts_with(std::span<const uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Splits at white space, and runs of it give no empty words. The words are views into the text,
// which must outlive them. While no word is open, the start position is npos.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t start = std::string_view::npos;
  while (pos < text.size()) {
    const Utf8Char ch = decode_utf8(text, pos);
    // Bytes that are not valid UTF-8 count as part of a word, never as space.
    const bool space = ch.valid && is_white_space(ch.code_point);
    if (space && start != std::string_view::npos) {
      words.push_back(text.substr(start, pos - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = pos;
    }
    pos += ch.length;
  }
  // The last word has no space after it to close it.
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

// Digits with an optional leading "+"; no other sign, nothing past 32 bits.
std::optional<uint32_t> parse_count(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so the value is at most UINT32_MAX before the next multiplication
    // and the 64-bit sum cannot overflow.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// The resolution line in file order: "-Y 600 +X 800" gives a "-Y", n 600, b "+X" and m 800. Both
// words are views into the line held by decode, which must stay alive while they are used.
struct Resolution {
  std::string_view a, b;  // the direction words
  uint32_t n = 0;         // scanlines
  uint32_t m = 0;         // pixels per scanline
};

// The four component passes of a new-style scanline, appended to `rgbe` as whole pixels.
Result<void> read_new_scanline(std::span<const uint8_t> b, std::size_t& pos, uint32_t m, std::vector<uint8_t>& rgbe) {
  const std::size_t base = rgbe.size();
  // The caller takes this path only for widths up to 32767, so a line adds at most 131,068 bytes
  // before its data is checked.
  rgbe.resize(base + std::size_t{m} * 4);
  // Taken after the resize, which may move the buffer.
  uint8_t* line = rgbe.data() + base;
  // The file stores a line as all red bytes, then green, blue and exponent; the index x × 4 +
  // component weaves them back into pixels.
  for (int component = 0; component < 4; ++component) {
    uint32_t x = 0;
    while (x < m) {
      if (pos >= b.size()) return fail(std::string(kEndsInside));
      const uint32_t code = b[pos++];
      // A code above 128 is a run: 131 repeats the next byte three times. Codes 1 to 128 announce
      // that many literal bytes.
      if (code > 128) {
        if (pos >= b.size()) return fail(std::string(kEndsInside));
        const uint32_t count = code - 128;
        if (x + count > m) return fail(std::string(kRunPastEnd));
        const uint8_t value = b[pos++];
        for (uint32_t i = 0; i < count; ++i) line[std::size_t{x + i} * 4 + component] = value;
        x += count;
      } else {
        if (code == 0 || x + code > m) return fail(std::string(kLiteralPastEnd));
        if (b.size() - pos < code) return fail(std::string(kEndsInside));
        for (uint32_t i = 0; i < code; ++i) line[std::size_t{x + i} * 4 + component] = b[pos + i];
        pos += code;
        x += code;
      }
    }
  }
  return ok();
}

// Flat pixels with old-style repeat markers (1, 1, 1, n), appended to `rgbe`. The list grows with
// what the bytes hold, never with what the header claims.
Result<void> read_old_scanline(std::span<const uint8_t> b, std::size_t& pos, uint32_t m, std::vector<uint8_t>& rgbe) {
  uint32_t x = 0;
  unsigned shift = 0;
  while (x < m) {
    // The position only moves past bytes already checked, so it never exceeds the size and this
    // subtraction cannot wrap.
    if (b.size() - pos < 4) return fail(std::string(kEndsInside));
    const uint8_t* px = b.data() + pos;
    pos += 4;
    if (px[0] == 1 && px[1] == 1 && px[2] == 1) {
      // Fails only at the very first pixel of the file. A marker that opens a later scanline
      // repeats the last pixel of the previous one.
      if (rgbe.empty()) return fail("A .hdr run repeats nothing.");
      // Any non-zero count shifted by 32 or more is past every scanline the size limit allows.
      uint64_t count = 0;
      // Markers in a row build one count, lowest byte first: counts of 2 and then 1 repeat the
      // pixel 2 + 256 = 258 times.
      if (px[3] != 0) count = shift >= 32 ? UINT64_MAX : uint64_t{px[3]} << shift;
      if (shift < 32) shift += 8;
      // Compared with the space left instead of added to x, because a count of UINT64_MAX would
      // wrap the sum.
      if (count > m - x) return fail(std::string(kRunPastEnd));
      const std::size_t base = rgbe.size();
      rgbe.resize(base + count * 4);  // grows geometrically, so long files stay linear
      // The pointers are fetched again after the resize. The four bytes before base are the pixel
      // being repeated.
      for (std::size_t i = base; i < rgbe.size(); i += 4) std::copy_n(rgbe.data() + base - 4, 4, rgbe.data() + i);
      x += static_cast<uint32_t>(count);
    } else {
      rgbe.insert(rgbe.end(), px, px + 4);
      // A plain pixel ends the series, so the next marker counts from the lowest byte again.
      shift = 0;
      ++x;
    }
  }
  return ok();
}

Result<std::vector<uint8_t>> read_scanlines(std::span<const uint8_t> b, std::size_t pos, const Resolution& res) {
  std::vector<uint8_t> rgbe;
  for (uint32_t s = 0; s < res.n; ++s) {
    // Decided for each scanline on its own, so one file may mix both styles. The four-byte check
    // must precede the indexing, and anything that does not match is read as old-style pixels.
    const bool new_style =
        res.m >= 8 && res.m <= 32767 && b.size() - pos >= 4 && b[pos] == 2 && b[pos + 1] == 2 && b[pos + 2] < 128;
    Result<void> line = ok();
    if (new_style) {
      // The width is stored high byte first: 7 and 128 give 7 × 256 + 128 = 1920.
      const uint32_t stored = uint32_t{b[pos + 2]} * 256 + b[pos + 3];
      if (stored != res.m)
        return fail("A .hdr scanline says it is " + std::to_string(stored) + " wide, not " + std::to_string(res.m) +
                    ".");
      pos += 4;
      line = read_new_scanline(b, pos, res.m, rgbe);
    } else {
      line = read_old_scanline(b, pos, res.m, rgbe);
    }
    if (!line) return fail(line.error());
  }
  return rgbe;
}

// (byte + 0.5) × 2^(e − 136): the scale of each exponent, 0 for e = 0.
const std::array<float, 256>& exponent_scales() {
  // Built once, on the first call. Exponent 129 gives 2^−7, so a byte of 128 becomes 128.5 / 128,
  // about 1.004. The lowest, 2^−135, is below the normal floats but still held as a subnormal one.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int e = 1; e < 256; ++e) t[e] = static_cast<float>(std::ldexp(1.0, e - 136));
    return t;
  }();
  return table;
}

Result<HdrImage> decode(std::span<const uint8_t> bytes) {
  if (!starts_with(bytes, "#?RADIANCE") && !starts_with(bytes, "#?RGBE")) return fail("Not a Radiance .hdr file.");

  std::size_t pos = 0;
  // A header without a FORMAT line is taken as RGBE; with several, the last one decides.
  bool rgbe_format = true;
  for (;;) {
    const std::optional<std::string> line = read_header_line(bytes, pos);
    if (!line) return fail("The .hdr header has no end.");
    // Carriage returns are already stripped, so a blank line ending in "\r\n" also ends the
    // header.
    if (line->empty()) break;
    constexpr std::string_view kFormat = "FORMAT=";
    if (line->starts_with(kFormat))
      rgbe_format = trim_utf8(std::string_view(*line).substr(kFormat.size()), is_white_space) == "32-bit_rle_rgbe";
  }
  if (!rgbe_format) return fail("Only RGBE .hdr files are read (not XYZE).");

  const std::optional<std::string> line = read_header_line(bytes, pos);
  if (!line) return fail("The .hdr has no resolution line.");
  const std::vector<std::string_view> words = split_words(*line);
  const std::optional<uint32_t> n = words.size() == 4 ? parse_count(words[1]) : std::nullopt;
  const std::optional<uint32_t> m = words.size() == 4 ? parse_count(words[3]) : std::nullopt;
  if (!n || !m) return fail("The .hdr resolution line is not understood: " + *line);
  // The product of two 32-bit counts fits in 64 bits, so a huge claimed size is refused here
  // before anything is allocated for it.
  if (*n == 0 || *m == 0 || uint64_t{*n} * *m > kMaxDecodedPixels)
    return fail("A .hdr of " + std::to_string(*m) + "×" + std::to_string(*n) + " is not read.");
  const Resolution res{words[0], words[2], *n, *m};
  // The RGBE bytes and the float pixels live at once.
  if (auto room =
          check_memory_for(uint64_t{*n} * *m * (4 + 16), "A .hdr of " + std::to_string(*m) + "×" + std::to_string(*n));
      !room)
    return fail(room.error());

  Result<std::vector<uint8_t>> rgbe = read_scanlines(bytes, pos, res);
  if (!rgbe) return fail(rgbe.error());

  // The first word's last letter tells whether scanlines are rows. For "+X 800 -Y 600" they are
  // columns, so n is the width, 800. Words from split_words are never empty, which back and front
  // rely on.
  const bool y_major = res.a.back() == 'Y';
  HdrImage image;
  image.width = y_major ? res.m : res.n;
  image.height = y_major ? res.n : res.m;
  image.data.resize(std::size_t{image.width} * image.height * 4);
  const std::array<float, 256>& scale = exponent_scales();
  const bool a_plus = res.a.front() == '+';
  const bool a_minus = res.a.front() == '-';
  const bool b_plus = res.b.front() == '+';
  const bool b_minus = res.b.front() == '-';
  const uint8_t* src = rgbe->data();
  for (uint32_t s = 0; s < res.n; ++s) {
    for (uint32_t p = 0; p < res.m; ++p, src += 4) {
      uint32_t row, col;
      if (y_major) {
        // With "+Y" the file runs bottom to top, so in an image 600 high scanline 0 lands in row
        // 599.
        row = a_plus ? image.height - 1 - s : s;
        col = b_minus ? image.width - 1 - p : p;
      } else {
        // Here the scanline picks the column and the position along it the row, so the flips swap
        // their roles.
        col = a_minus ? image.width - 1 - s : s;
        row = b_plus ? image.height - 1 - p : p;
      }
      float* out = image.data.data() + (std::size_t{row} * image.width + col) * 4;
      const float f = scale[src[3]];
      for (int c = 0; c < 3; ++c) out[c] = src[3] == 0 ? 0.0f : (static_cast<float>(src[c]) + 0.5f) * f;
      out[3] = 1.0f;
    }
  }
  return image;
}

}  // namespace

std::optional<std::string> read_header_line(std::span<const uint8_t> bytes, std::size_t& position) {
  // Also ensures that begin can be dereferenced below.
  if (position >= bytes.size()) return std::nullopt;
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(position);
  const auto newline = std::find(begin, bytes.end(), uint8_t{'\n'});
  if (newline == bytes.end()) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(&*begin), static_cast<std::size_t>(newline - begin));
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // Moved only on success; a failed call leaves the position as it was.
  position = static_cast<std::size_t>(newline - bytes.begin()) + 1;
  return lossy_utf8(text);
}

Result<HdrImage> read_hdr(std::span<const uint8_t> bytes) {
  // The memory check in decode comes ahead of the allocations, but a vector can still throw as it
  // grows; this turns that into an ordinary failure.
  try {
    return decode(bytes);
  } catch (const std::bad_alloc&) {
    return fail("There is not enough memory to read this .hdr.");
  }
}

}  // namespace vantolin::core
