// The typed-record JSON layer of the settings: value descriptions, messages, field readers.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/enum_text.h"

namespace vantolin::core {

namespace settings_json {

// What a message says was met: "null", "boolean `true`", "integer `3`", "floating point `1.5`",
// "string \"abc\"", "sequence" or "map".
std::string describe(const nlohmann::json& value);

Failure invalid_type(std::string_view found, std::string_view expected);
Failure invalid_value(std::string_view found, std::string_view expected);
Failure invalid_length(std::size_t length);
Failure duplicate_field(std::string_view key);
Failure missing_field(std::string_view key);

// A float as a JSON number; null when it is not finite.
nlohmann::json float_value(double x);

Result<bool> read_bool(const nlohmann::json& value);
Result<double> read_f64(const nlohmann::json& value);
Result<std::string> read_string(const nlohmann::json& value);
// An array of strings ("a sequence" of "a string" in the messages).
Result<std::vector<std::string>> read_string_list(const nlohmann::json& value);

// An integer field: a JSON integer within the range of T, named `type` in messages ("u32").
template <class T>
Result<T> read_integer(const nlohmann::json& value, std::string_view type) {
  const std::string found = describe(value);
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return invalid_value(found, type);
    return static_cast<T>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      return invalid_value(found, type);
    return static_cast<T>(n);
  }
  return invalid_type(found, type);
}

// An enumeration value taken apart: the variant name and the value that came with it
// (nullptr for the string form). Refuses every other shape with the layer's messages.
struct VariantAccess {
  std::string name;
  const nlohmann::json* payload = nullptr;
};
Result<VariantAccess> variant_access(const nlohmann::json& value);

// The payload of a variant without data: absent or null.
Result<void> unit_payload(const nlohmann::json* payload);

}  // namespace settings_json

// The JSON string of a variant's serialised name.
template <SettingsEnum E>
nlohmann::json to_json(E value) {
  return serial_name(value);
}

// The variant named `name` (exactly), with the value that came with it (none for a string).
template <SettingsEnum E>
Result<E> visit_variant_json(std::string_view name, const nlohmann::json* payload) {
  for (const auto& n : EnumText<E>::names) {
    if (n.serial != name) continue;
    if (auto unit = settings_json::unit_payload(payload); !unit) return fail(unit.error());
    return n.value;
  }
  return fail("unknown variant `" + std::string(name) + "`, expected " + expected_variant_names<E>());
}

// An enumeration field: its name as a string, or a one-key object {name: null}.
template <SettingsEnum E>
Result<E> enum_from_json(const nlohmann::json& value) {
  auto access = settings_json::variant_access(value);
  if (!access) return fail(access.error());
  return visit_variant_json<E>(access->name, access->payload);
}

}  // namespace vantolin::core
