// The typed-record JSON layer: how met values are described and fields are read.
#include "vantolin-core/common/settings/typed_json.h"

#include <cmath>

#include "vantolin-core/common/settings/diagnostic_text.h"
#include "vantolin-core/common/settings/float_text.h"

namespace vantolin::core::settings_json {

// Reads typed values out of JSON and words the failures when a value does not fit. Each reader
// tests the JSON type before it calls get, because nlohmann throws on a wrong type while callers
// here expect a Result. A refusal passes the text from describe to invalid_type or invalid_value,
// so messages share one wording. Enumerations take two steps: variant_access splits the value into
// name and payload, then unit_payload checks that the payload carries no data.
std::string describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case nlohmann::json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + diagnostic_float_text(value.get<double>()) + "`";
    case nlohmann::json::value_t::string:
      return "string " + diagnostic_string_text(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "byte array";
  }
}

Failure invalid_type(std::string_view found, std::string_view expected) {
  return fail("invalid type: " + std::string(found) + ", expected " + std::string(expected));
}

Failure invalid_value(std::string_view found, std::string_view expected) {
  return fail("invalid value: " + std::string(found) + ", expected " + std::string(expected));
}

Failure invalid_length(std::size_t length) {
  return fail("invalid length " + std::to_string(length) + ", expected fewer elements in array");
}

Failure duplicate_field(std::string_view key) { return fail("duplicate field `" + std::string(key) + "`"); }

Failure missing_field(std::string_view key) { return fail("missing field `" + std::string(key) + "`"); }

// JSON has no NaN or infinity, so these become null, which read_f64 refuses as not a number.
nlohmann::json float_value(double x) {
  if (!std::isfinite(x)) return nullptr;
  return x;
}

Result<bool> read_bool(const nlohmann::json& value) {
  if (!value.is_boolean()) return invalid_type(describe(value), "a boolean");
  return value.get<bool>();
}

Result<double> read_f64(const nlohmann::json& value) {
  // Integers pass too: 3 reads as 3.0, and integers beyond 2^53 may be rounded to the nearest
  // double.
  if (!value.is_number()) return invalid_type(describe(value), "f64");
  return value.get<double>();
}

Result<std::string> read_string(const nlohmann::json& value) {
  if (!value.is_string()) return invalid_type(describe(value), "a string");
  return value.get<std::string>();
}

Result<std::vector<std::string>> read_string_list(const nlohmann::json& value) {
  if (!value.is_array()) return invalid_type(describe(value), "a sequence");
  std::vector<std::string> list;
  list.reserve(value.size());
  for (const auto& element : value) {
    auto text = read_string(element);
    // The first element that is not a string ends the whole read, and its message describes that
    // element rather than the array.
    if (!text) return fail(text.error());
    list.push_back(std::move(*text));
  }
  return list;
}

Result<VariantAccess> variant_access(const nlohmann::json& value) {
  if (value.is_string()) return VariantAccess{value.get<std::string>(), nullptr};
  if (value.is_object()) {
    // An empty object and one with two keys are both refused, so begin() below always has an
    // entry.
    if (value.size() != 1) return invalid_value("map", "map with a single key");
    auto it = value.begin();
    // The payload points into the caller's value and is not a copy, so that value must outlive the
    // result.
    return VariantAccess{it.key(), &it.value()};
  }
  return invalid_type(describe(value), "string or map");
}

Result<void> unit_payload(const nlohmann::json* payload) {
  // A null pointer comes from the string form and a JSON null from {name: null}; both mean that
  // the variant has no data.
  if (payload && !payload->is_null()) return invalid_type(describe(*payload), "unit");
  return ok();
}

}  // namespace vantolin::core::settings_json
