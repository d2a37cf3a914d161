// libFuzzer target: the object-notation reader on any bytes, as a generic value and as a
// profile; a value it reads is written and read back to the same value.
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/common/notation/notation_reader.h"
#include "vantolin-core/common/notation/notation_writer.h"
#include "vantolin-core/common/recipe/profile.h"
#include "vantolin-core/common/recipe/profiles_file.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv,
                   {R"((id: "texture-256", name: "Texture 256", settings: (resize: (enabled: true, width: 256))))",
                    "[(a: Some(1.5), b: None, c: r#type), Variant(-3, \"x\\u{1F600}\"), (), (1, 2.0e-3, inf, -NaN)]",
                    "/* a /* nested */ comment */ // line\n(x: [true, false], y: Name(k: 'c'))", "(name: \"unclosed"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_profiles_text(text);
  (void)RecipeFile::from_notation(text);
  (void)RecipeFile::list_from_notation(text);
  auto reader = NotationReader::open(text);
  if (!reader) return 0;
  auto value = reader->read_value();
  if (!value || !reader->expect_end()) return 0;
  const std::string written = write_recipe_notation(*value);
  auto again = NotationReader::open(written);
  if (!again) std::abort();
  auto back = again->read_value();
  if (!back || !again->expect_end()) std::abort();
  // The writer's text is its own fixed point.
  if (write_recipe_notation(*back) != written) std::abort();
  return 0;
}
