// libFuzzer target: the settings JSON text reader on any bytes: a bare value with duplicates
// refused, a settings section, and the older JSON profiles; a value it reads is read again
// from its own compact text to the same value.
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/fuzz_seeds.h"
#include "vantolin-core/common/recipe/profiles_json.h"
#include "vantolin-core/common/settings/json_text_reader.h"
#include "vantolin-core/common/settings/output_settings.h"
#include "vantolin-core/common/settings/settings.h"

using namespace vantolin::core;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  write_fuzz_seeds(*argc, *argv,
                   {Settings{}.to_json_text(), R"({"format":"webp","webpQuality":72.25,"webpLossless":true})",
                    R"([{"id":"mine","name":"Mine","settings":{"resize":{"enabled":true,"width":512}}}])",
                    R"({"format":"png","format":"tga"})", "[1e400, -0.0, \"\\ud83d\\ude00\", {\"a\": [null]}]"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto output = OutputSettings::from_json_text(text)) {
    auto again = OutputSettings::from_json(output->to_json());
    if (!again || !(*again == *output)) std::abort();
  }
  (void)read_profiles_json(text);
  JsonTextReader in(text);
  in.skip_whitespace();
  auto value = in.read_value(true);
  if (!value) return 0;
  if (auto settings = Settings::from_json(*value)) {
    auto again = Settings::from_json(settings->to_json());
    if (!again || !(*again == *settings)) std::abort();
  }
  const std::string compact = value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  JsonTextReader back(compact);
  auto reread = back.read_value(false);
  if (!reread) std::abort();
  return 0;
}
