// Reading JSON text into a JsonValue, with the record of how every number, string and key
// was written so that the writer can keep unchanged places exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/scene/json.h"

namespace vantolin::core {

// One number or string token as written.
struct ScalarSource {
  std::string raw;                        // the token's characters (a string with its quotes)
  std::variant<double, JsString> parsed;  // what the token gave
};

struct JsonSourceKey;
struct JsonSourceValue;

// How one value was written: a node per value, the same shape as the value tree.
struct JsonSource {
  struct Plain {};  // null, true, false, or nothing recorded
  struct Array {
    std::vector<JsonSource> elements;
  };
  struct Object {
    // Both sorted by key (text bytes, then units); a key read twice holds its last reading.
    std::vector<JsonSourceKey> keys;
    std::vector<JsonSourceValue> values;

    const ScalarSource* find_key(const JsString& key) const;
    const JsonSource* find_value(const JsString& key) const;
  };

  std::variant<Plain, ScalarSource, Array, Object> node;

  const ScalarSource* if_scalar() const { return std::get_if<ScalarSource>(&node); }
  const Array* if_array() const { return std::get_if<Array>(&node); }
  const Object* if_object() const { return std::get_if<Object>(&node); }
};

struct JsonSourceKey {
  JsString key;
  ScalarSource source;
};

struct JsonSourceValue {
  JsString key;
  JsonSource source;
};

// A read document: the value and how it was written.
struct ParsedJson {
  JsonValue value;
  JsonSource source;
};

// The nesting limit of arrays and objects.
inline constexpr int kJsonMaxDepth = 512;

// Reads a whole JSON text; the first error gives "{what} at offset {n}" with n counted in
// UTF-16 units. Bytes that are not valid UTF-8 read as U+FFFD inside strings.
Result<ParsedJson> parse_json(std::string_view text);

// The UTF-16 offset of a byte position, as JavaScript would count it.
std::size_t utf16_offset(std::string_view text, std::size_t byte_position);

}  // namespace vantolin::core
