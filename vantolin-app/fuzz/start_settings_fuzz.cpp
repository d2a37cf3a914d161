// libFuzzer target: the start-up texts from any bytes: VANTOLIN_SIZE and the VANTOLIN_COMMANDS
// script. A size always comes back in the window's range; script commands are trimmed and never
// empty and never hold the ";" they were split at.
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/fuzz_seeds.h"
#include "vantolin-app/start_settings.h"

using namespace vantolin::app;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vantolin::core::write_fuzz_seeds(*argc, *argv,
                                   {"1440x900", " 800 x 600 ", "1e3x2e2", "0x0", "99999999999x1", "nanxinf",
                                    "help; echo hi ;; app.wait;", "image.import /a;b.png"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const WindowSize window = parse_window_size(text);
  for (float side : {window.width, window.height}) {
    const int extent = window_extent(side);
    if (extent < 1 || extent > 32767) std::abort();
  }
  for (const std::string& command : split_script_commands(text)) {
    if (command.empty() || command.find(';') != std::string::npos) std::abort();
    if (command.front() == ' ' || command.back() == ' ') std::abort();
  }
  return 0;
}
