// Entry names of ZIP archives: UTF-8 decoding and refusal of names that leave the archive.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/utf8.h"
#include "vantolin-core/common/zip/zip.h"

namespace vantolin::core {
namespace {

// Turns raw entry names into checked, "/"-separated text. The check refuses empty names, a leading
// "/", any ":" and any whole segment equal to "..", so "a/../b" fails while "a..b" passes.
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

Result<std::string> normalize_zip_path(std::span<const std::uint8_t> raw_name) {
  std::string name = lossy_utf8({reinterpret_cast<const char*>(raw_name.data()), raw_name.size()});
  // This must come before the check, which splits at "/" only: "..\a" is refused because it has
  // become "../a".
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (leaves_archive(name)) return fail("the entry '" + name + "' points outside the archive");
  return name;
}

}  // namespace vantolin::core
