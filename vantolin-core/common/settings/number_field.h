// A setting's number described once: its key, the range a command clamps to, the command argument's
// words and the panel control's range, step and tip. Defaults stay the record's own.
#pragma once

#include <string_view>

namespace vantolin::core {

struct NumberField {
  std::string_view key;  // as in JSON, after the section's key and a dot where there is one ("palette.size")
  double minimum = 0;    // a command clamps to minimum..maximum
  double maximum = 0;
  std::string_view words;           // the command argument's description; "{}" stands for the argument's name
  std::string_view tip = {};        // the panel row's hover
  double slider_minimum = minimum;  // where the panel's control starts
  double step = 0;                  // the panel slider's step; 0: not a slider
  double slider_maximum = maximum;  // where the panel's control ends
  bool rounded = false;             // a command rounds the clamped value half up
  std::string_view argument = {};   // the command's name for it, when not the field's own

  // The key within its section.
  constexpr std::string_view name() const {
    const std::size_t dot = key.rfind('.');
    return dot == std::string_view::npos ? key : key.substr(dot + 1);
  }
  // The command argument's name.
  constexpr std::string_view argument_name() const { return argument.empty() ? name() : argument; }
};

}  // namespace vantolin::core
