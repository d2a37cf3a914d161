// The short number texts of the panels and the readers of panel texts: sizes, percentages,
// step rounding, hex colours and comma lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantolin::ui {

// "—" for 0, else "{n} B", "{x.x} KB" or "{x.xx} MB" (toFixed rounding).
std::string format_size_or_dash(std::uint64_t bytes);

// The share of `before` that `after` saved: "−12%" for a reduction (U+2212), "+5%" for growth,
// "—" when either is missing or 0.
std::string format_percent_change(std::optional<double> before, std::optional<double> after);

// x as a whole signed percentage, halves rounded up: "+13%", "−12%", "0%".
std::string signed_percent_text(double fraction);

// x × 100 rounded to a whole number, halves up, as the percent read-outs write it: "46%".
std::string percent_readout(double fraction);

// v rounded to the nearest multiple of `step` (halves away from zero), then written with as many
// decimals as the step has and read back, so the result carries no binary noise.
double round_to_step(double value, double step);

// "#rrggbb" with any number of leading "#"; a channel that does not read is 255.
std::array<std::uint8_t, 3> parse_hex_colour(std::string_view text);

// The pieces between commas, trimmed, empty ones dropped.
std::vector<std::string> split_comma_list(std::string_view text);

// The shortest text that reads back as x, never with an exponent ("0.0000001"); "NaN", "inf", "-inf".
std::string shortest_plain_text(double x);

// A decimal float as a person types it: optional sign, digits with an optional fraction,
// optional exponent, or "inf"/"infinity"/"nan" in any case; nothing for anything else.
// Too large a magnitude reads as an infinity, too small as zero.
std::optional<double> parse_float_text(std::string_view text);

}  // namespace vantolin::ui
