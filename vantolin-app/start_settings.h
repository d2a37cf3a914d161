// Reading the start-up settings: the window size, environment value kinds and the script text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantolin::app {

struct WindowSize {
  float width = 1440.0f;
  float height = 900.0f;
  bool operator==(const WindowSize&) const = default;
};

// `VANTOLIN_SIZE`: "WIDTHxHEIGHT" (lower-case x, sides trimmed); anything else gives 1440x900.
WindowSize parse_window_size(std::optional<std::string_view> value);
// A side of the inner size as whole window points: the size is not range-checked, but a side
// the window system cannot take (not finite, below one, beyond 32767) is brought into range.
int window_extent(float side);

// A window's inner size in whole pixels.
struct WindowExtent {
  int width = 0;
  int height = 0;
  bool operator==(const WindowExtent&) const = default;
};

// Without a known display, no side goes past this (a window system aborts on far larger ones).
inline constexpr int kMaxUnknownDisplaySide = 8192;

// The size brought within the display's work area, as a window manager would keep a window on
// the screen: each side at most the display's, so the area is too. Without a display size,
// each side at most kMaxUnknownDisplaySide.
WindowExtent fit_window_to_display(WindowExtent wanted, std::optional<WindowExtent> display);

// The smallest window the screens are laid out for: the window cannot be made smaller than this,
// or than the size it opened at when that is smaller (a small display, or a small VANTOLIN_SIZE).
inline constexpr WindowExtent kLeastWindow{800, 600};
WindowExtent least_window_size(WindowExtent opened);

// An environment variable as text: nothing when unset or not valid UTF-8.
std::optional<std::string> env_text(const char* name);
// An environment variable as the platform gives it, unchecked.
std::optional<std::string> env_path(const char* name);
// "1" is on; anything else, and unset, is off.
bool env_flag(const char* name);

// Unsigned decimal: optional "+", then digits only; nothing on anything else or overflow.
std::optional<std::uint64_t> parse_index(std::string_view text);
// A decimal float with optional sign, fraction and exponent; no trimming.
std::optional<double> parse_number(std::string_view text);

// `VANTOLIN_COMMANDS`: split at every ";", trimmed, empty pieces dropped.
std::vector<std::string> split_script_commands(std::string_view text);

}  // namespace vantolin::app
