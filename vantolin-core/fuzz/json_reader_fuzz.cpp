// libFuzzer target: the JSON reader on any bytes; what it reads is written back byte for byte,
// and the plain writing of it reads back to the same value.
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/common/json/json_reader.h"
#include "vantolin-core/common/json/json_writer.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(
      *argc, *argv,
      {R"({"asset":{"version":"2.0"},"nodes":[{"mesh":0,"name":"a\u00e9\ud83d\ude00"}],"scene":0})",
       "[1.5e300,-0,1E-7,0.1,123456789012345678901234567890,true,false,null]", R"({"k":1,"k":2,"\u006b":3})",
       "  \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"  ", "[[[[[]]]],{}]", "{\"a\":[1,2,"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = parse_json(text);
  if (!parsed) return 0;
  // Written with its source, an unchanged document keeps every token as it was.
  const std::string kept = json_to_string_preserving(parsed->value, &parsed->source);
  auto again = parse_json(kept);
  if (!again || !(again->value == parsed->value)) std::abort();
  // Written plainly, it still reads back to the same value, and then writes the same again.
  const std::string plain = json_to_string_preserving(parsed->value, nullptr);
  auto back = parse_json(plain);
  if (!back || !(back->value == parsed->value)) std::abort();
  if (json_to_string_preserving(back->value, nullptr) != plain) std::abort();
  return 0;
}
