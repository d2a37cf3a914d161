// libFuzzer target: recipe layers from any bytes. The input is two recipe texts split at the first
// NUL, each read as UTF-8 with replacement; when both read as layers, their merge reads back.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fuzz_seeds.h"
#include "foundation/utf8.h"
#include "vantolin-core/common/recipe/recipe_layers.h"

using namespace vantolin::core;
using namespace std::string_literals;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv,
                   {"(settings: (palette: (size: 8)))\0(settings: (dither: (method: none)))"s,
                    "(mesh: Some((ratio: 0.25)))\0{\"id\": \"j\", \"name\": \"J\", \"settings\": {}}"s,
                    "RecipeFile(name: \"a\", animation: (loop: blend), settings: Settings(resize: (width: 64)))"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  std::vector<std::string> texts{lossy_utf8(input.substr(0, split))};
  if (split != std::string_view::npos) texts.push_back(lossy_utf8(input.substr(split + 1)));
  bool every_layer_reads = true;
  for (const std::string& text : texts) every_layer_reads = read_recipe_text(text).ok() && every_layer_reads;
  Result<Profile> merged = merge_recipe_texts(texts);
  if (every_layer_reads && !merged) std::abort();
  return 0;
}
