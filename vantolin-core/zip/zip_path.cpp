// Entry names of ZIP archives: UTF-8 decoding and refusal of names that leave the archive.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vantolin-core/scene/utf8.h"
#include "vantolin-core/zip/zip.h"

namespace vantolin::core {
namespace {

// Each maximal ill-formed subsequence becomes one U+FFFD (the Unicode practice).
std::string decode_utf8_lossy(std::span<const std::uint8_t> in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const std::uint8_t b = in[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    int need = 0;
    char32_t c = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1; c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2; c = b & 0x0F;
      // E0 needs A0 or above, since E0 80 80 would be an overlong form, and ED stops at 9F to keep
      // surrogates out. F0 and F4 below are narrowed likewise, against overlong forms and values
      // past U+10FFFF.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3; c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      append_utf8(out, 0xFFFD);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool good = true;
    for (int k = 0; k < need; ++k, ++j) {
      const std::uint8_t lo_k = k == 0 ? lo : 0x80, hi_k = k == 0 ? hi : 0xBF;
      if (j >= in.size() || in[j] < lo_k || in[j] > hi_k) {
        good = false;
        break;
      }
      c = (c << 6) | (in[j] & 0x3F);
    }
    append_utf8(out, good ? c : 0xFFFD);
    // After a failure j stands on the byte that did not fit, and that byte is read again as a new
    // lead: E2 82 41 gives one U+FFFD and then 'A'.
    i = j;
  }
  return out;
}

// Compares whole components, so "a/../b" is refused even though it resolves inside, while "a..b"
// passes. A colon anywhere is refused, which covers drive prefixes such as "C:".
bool leaves_archive(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find(':') != std::string_view::npos) return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// Backslashes turn into slashes before the check, so that "..\x" is split and refused. The byte
// 0x5C never occurs inside a multi-byte UTF-8 character, so replacing byte by byte cannot break
// one.
Result<std::string> normalize_zip_path(std::span<const std::uint8_t> raw_name) {
  std::string name = decode_utf8_lossy(raw_name);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (leaves_archive(name)) return fail("the entry '" + name + "' points outside the archive");
  return name;
}

}  // namespace vantolin::core
