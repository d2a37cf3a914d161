// libFuzzer target: the start-up texts from any bytes: VANTOLIN_SIZE, the VANTOLIN_COMMANDS
// script and the numbers and indices read from the environment. A size always comes back in the
// window's range; script commands are trimmed and never empty and never hold the ";" they were
// split at; an index is read exactly when the text is "+" or nothing, then digits that fit; a number
// is what C's strtod reads from it.
#include <cmath>
#include <cstdint>
#include <optional>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/fuzz_seeds.h"
#include "vantolin-app/start_settings.h"

using namespace vantolin::app;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vantolin::core::write_fuzz_seeds(
      *argc, *argv,
      {"1440x900", " 800 x 600 ", "1e3x2e2", "0x0", "99999999999x1", "nanxinf", "help; echo hi ;; app.wait;",
       "image.import /a;b.png", "+0042", "18446744073709551616", "-1.5e-3", "1e999", ".5", "1.", "+inf",
       "0." + std::string(400, '0') + "1"});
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
  const std::optional<std::uint64_t> index = parse_index(text);
  std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  const bool all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (index.has_value() && !all_digits) std::abort();
  if (all_digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    const std::string max = std::to_string(UINT64_MAX);
    const bool fits = digits.size() < max.size() || (digits.size() == max.size() && digits <= max);
    if (index.has_value() != fits || (index && std::to_string(*index) != digits)) std::abort();
  }
  const std::optional<double> number = parse_number(text);
  if (number && (text.empty() || text.front() == ' ' || text.back() == ' ')) std::abort();
  // An accepted number is the value C's reader gives the same text, rounded the same way.
  if (number) {
    const double expected = std::strtod(std::string(text).c_str(), nullptr);
    if (!(*number == expected) || std::signbit(*number) != std::signbit(expected)) std::abort();
  }
  return 0;
}
