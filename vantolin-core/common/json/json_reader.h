// Reading JSON text into a JsonValue, with the record of how every number, string and key
// was written so that the writer can keep unchanged places exactly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/result.h"
#include "vantolin-core/common/json/json.h"

namespace vantolin::core {

// One number or string token as written, kept where the writer would not write it so.
struct ScalarSource {
  std::string raw;  // the token's characters (a string with its quotes)

  // What the token gives, read again from `raw`: a number, or else a string.
  std::variant<double, JsString> parsed() const;
};

struct JsonSourceMember;

// How one value was written, the same shape as the value tree; only what the writer would
// not bring back by itself is recorded, so most values have no node at all (`Plain`).
struct JsonSource {
  struct Plain {};  // null, true, false, a token the writer writes alike, or nothing recorded
  struct Array {
    std::vector<JsonSource> elements;  // by position; plain elements at the end left out
    // The first `pointed` elements are numbers written as `pointed_number_text` writes them
    // (elements then holds none): arrays of coordinates need no record per number.
    std::size_t pointed = 0;
  };
  struct Object {
    // Sorted by key (text bytes, then units); a key read twice holds its last reading. Only
    // members whose key or value has a record are listed.
    const std::vector<JsonSourceMember>& members() const;

    const ScalarSource* find_key(const JsString& key) const;
    const JsonSource* find_value(const JsString& key) const;
    // The member's record, made (with plain key and value) when there is none.
    JsonSource& value_record(const JsString& key);

    // The list, shared between objects written alike (a file of many nodes holds one record
    // for them all) and copied before a change when shared.
    std::shared_ptr<std::vector<JsonSourceMember>> shared;
  };

  std::variant<Plain, ScalarSource, Array, Object> node;

  bool is_plain() const { return std::holds_alternative<Plain>(node); }
  const ScalarSource* if_scalar() const { return std::get_if<ScalarSource>(&node); }
  const Array* if_array() const { return std::get_if<Array>(&node); }
  const Object* if_object() const { return std::get_if<Object>(&node); }
  Array* if_array() { return std::get_if<Array>(&node); }
  Object* if_object() { return std::get_if<Object>(&node); }
};

struct JsonSourceMember {
  JsString key;
  ScalarSource key_source;  // no characters: the key was written as the writer writes it
  JsonSource value;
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
