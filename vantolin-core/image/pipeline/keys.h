// Building the pipeline's stage keys: each field's text followed by "|".
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "vantolin-core/common/settings/dither_settings.h"
#include "vantolin-core/common/settings/enum_text.h"
#include "vantolin-core/common/settings/float_text.h"

namespace vantolin::core::pipeline_detail {

struct KeyText {
  std::string text;

  KeyText& raw(std::string_view s) {
    text += s;
    return *this;
  }
  KeyText& field(std::string_view s) {
    text += s;
    text += '|';
    return *this;
  }
  KeyText& flag(bool b) { return field(b ? "true" : "false"); }
  KeyText& number(std::uint64_t n) { return field(std::to_string(n)); }
  // Floats in the debug form ("3.0", "1e-5") unless a field asks for the plain form.
  KeyText& debug(double x) { return field(diagnostic_float_text(x)); }
  KeyText& plain(double x) { return field(plain_float_text(x)); }
  template <class E>
  KeyText& variant(E e) {
    return field(variant_name(e));
  }
};

// "[1.0, 1.0, 1.0, 1.0, 1.0, 1.0]"
inline std::string debug_list(const std::array<double, 6>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += diagnostic_float_text(values[i]);
  }
  return out + "]";
}

// The texts joined with ",".
inline std::string joined(std::span<const std::string> texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    out += texts[i];
  }
  return out;
}

}  // namespace vantolin::core::pipeline_detail
