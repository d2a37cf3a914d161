// The texts of the settings enumerations: serialised names, variant names, lookup.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantolin::core {

// One accepted text of an enumeration: the variant, its serialised name and its CamelCase name.
template <class E>
struct EnumName {
  E value;
  std::string_view serial;
  std::string_view variant;
};

// Specialised beside each enumeration: `type` (its type name) and `names` (declaration order;
// an alias follows the variant's own name).
template <class E>
struct EnumText;

template <class E>
concept SettingsEnum = requires {
  EnumText<E>::names;
  EnumText<E>::type;
};

// The serialised name of a variant ("lanczos", "medianCut").
template <SettingsEnum E>
std::string serial_name(E value) {
  for (const auto& n : EnumText<E>::names)
    if (n.value == value) return std::string(n.serial);
  return {};
}

// The CamelCase variant name of the diagnostic text ("Lanczos", "MedianCut").
template <SettingsEnum E>
std::string_view variant_name(E value) {
  for (const auto& n : EnumText<E>::names)
    if (n.value == value) return n.variant;
  return {};
}

// The variant whose serialised name equals `text` exactly, or nothing. The object-notation
// reader uses it for identifiers.
template <SettingsEnum E>
std::optional<E> visit_variant_notation(std::string_view text) {
  for (const auto& n : EnumText<E>::names)
    if (n.serial == text) return n.value;
  return std::nullopt;
}

// The accepted names for an unknown-variant message: "one of `a`, `b`, `c`" or "`a` or `b`".
template <SettingsEnum E>
std::string expected_variant_names() {
  const auto& names = EnumText<E>::names;
  std::string out;
  if (names.size() == 2) {
    out = "`" + std::string(names[0].serial) + "` or `" + std::string(names[1].serial) + "`";
    return out;
  }
  out = names.size() == 1 ? "" : "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += "`" + std::string(names[i].serial) + "`";
  }
  return out;
}

}  // namespace vantolin::core
