// libFuzzer target: palette colour texts from any bytes, one a line. Each entry of a list that reads
// writes back to a text that reads to the same bytes, and every normalised text to the same colour.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/image/quantize/palette_text.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv,
                   {"#ff0000\n#00ff0080\n0000ff", " #AbCdEf \n#12345678", "#fff\n#gggggg\n#1234567", "#\n\n"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    texts.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  for (const std::string& text : texts) {
    const auto normal = normalize_hex_color(text);
    const auto one = parse_hex_colors(std::vector<std::string>{text});
    if (normal.has_value() != one.ok()) std::abort();
    if (!normal) continue;
    const auto again = parse_hex_colors(std::vector<std::string>{*normal});
    if (!again || *again != *one) std::abort();
  }
  const auto palette = parse_hex_colors(texts);
  if (!palette) return 0;
  if (palette->size() != texts.size() * 4) std::abort();
  for (std::size_t n = 0; n < texts.size(); ++n) {
    const auto back = parse_hex_colors(std::vector<std::string>{format_palette_hex(*palette, n)});
    if (!back || !std::equal(back->begin(), back->end(), palette->begin() + 4 * n)) std::abort();
  }
  return 0;
}
