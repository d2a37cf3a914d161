// One description of a record's fields drives its JSON value, compact text, diagnostic text,
// recipe tree and JSON reader, so the forms cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/notation/recipe_value.h"
#include "vantolin-core/common/settings/diagnostic_text.h"
#include "vantolin-core/common/settings/enum_text.h"
#include "vantolin-core/common/settings/float_text.h"
#include "vantolin-core/common/settings/json_text_writer.h"
#include "vantolin-core/common/settings/typed_json.h"

namespace vantolin::core::settings_codec {

// Specialised per record: `name` (the type name), `expecting` ("struct X") and
// `template <class Self, class V> static void visit(Self& s, V& v)`, which calls
// v(key, diagnostic_name, field[, Write::UnlessDefault]) for each field in declaration order.
template <class T>
struct RecordFields;

// Turns a record into four output forms and reads it back from JSON by running small visitor
// objects over the fields that RecordFields<R>::visit lists. A record function makes a visitor and
// passes it to visit; writers and readers hand the fields they keep to FieldCodec, which converts
// leaf types itself and calls back into the record functions for a nested record. Readers fill a
// default-built record and carry the first error in a shared Result<void>. The order of calls in
// visit therefore fixes both the order of the text and the meaning of array positions.
template <class T>
concept Record = requires {
  RecordFields<T>::name;
  RecordFields<T>::expecting;
};

// A field left out of both JSON forms while it equals its default.
enum class Write { Always, UnlessDefault };

template <class T>
struct FieldCodec;

// Declared ahead because the recursion runs both ways: FieldCodec calls these for nested records,
// and their visitors call FieldCodec. Argument-dependent lookup would not search this namespace
// for records that live outside it.
template <Record R>
nlohmann::json record_to_json(const R& record);
template <Record R>
void record_to_text(std::string& out, const R& record);
template <Record R>
void record_diagnostic(std::string& out, const R& record);
template <Record R>
Result<R> record_from_json(const nlohmann::json& value);
template <Record R>
RecipeNode record_to_recipe_tree(const R& record);

// Enumerations and nested records.
template <class T>
struct FieldCodec {
  static nlohmann::json to_json(const T& v) {
    if constexpr (SettingsEnum<T>) return serial_name(v);
    else return record_to_json(v);
  }
  static void to_text(std::string& out, const T& v) {
    if constexpr (SettingsEnum<T>) append_json_string(out, serial_name(v));
    else record_to_text(out, v);
  }
  static void diagnostic(std::string& out, const T& v) {
    // Diagnostics name an enumerator by its variant name, whereas JSON, compact text and recipes
    // use the serial name.
    if constexpr (SettingsEnum<T>) out += variant_name(v);
    else record_diagnostic(out, v);
  }
  static Result<T> from_json(const nlohmann::json& j) {
    if constexpr (SettingsEnum<T>) return enum_from_json<T>(j);
    else return record_from_json<T>(j);
  }
  static RecipeNode to_recipe(const T& v) {
    if constexpr (SettingsEnum<T>) return RecipeNode::unit_variant(serial_name(v));
    else return record_to_recipe_tree(v);
  }
};

template <>
struct FieldCodec<bool> {
  static nlohmann::json to_json(bool v) { return v; }
  static void to_text(std::string& out, bool v) { out += v ? "true" : "false"; }
  static void diagnostic(std::string& out, bool v) { out += v ? "true" : "false"; }
  static Result<bool> from_json(const nlohmann::json& j) { return settings_json::read_bool(j); }
  static RecipeNode to_recipe(bool v) { return RecipeNode::boolean(v); }
};

template <>
struct FieldCodec<double> {
  static nlohmann::json to_json(double v) { return settings_json::float_value(v); }
  static void to_text(std::string& out, double v) { append_json_float(out, v); }
  static void diagnostic(std::string& out, double v) { out += diagnostic_float_text(v); }
  static Result<double> from_json(const nlohmann::json& j) { return settings_json::read_f64(j); }
  static RecipeNode to_recipe(double v) { return RecipeNode::float64(v); }
};

// Shared writing half for integers. Reading stays in the specialisations because each passes its
// own width name to read_integer.
template <class I>
struct IntegerCodec {
  static nlohmann::json to_json(I v) { return v; }
  // std::to_string promotes a std::uint8_t to int, so 65 gives "65"; appending the value itself
  // would add the character A.
  static void to_text(std::string& out, I v) { out += std::to_string(v); }
  static void diagnostic(std::string& out, I v) { out += std::to_string(v); }
  static RecipeNode to_recipe(I v) {
    if constexpr (std::is_signed_v<I>) return RecipeNode::signed_int(v);
    else return RecipeNode::unsigned_int(v);
  }
};

template <>
struct FieldCodec<std::uint8_t> : IntegerCodec<std::uint8_t> {
  static Result<std::uint8_t> from_json(const nlohmann::json& j) {
    return settings_json::read_integer<std::uint8_t>(j, "u8");
  }
};

template <>
struct FieldCodec<std::uint32_t> : IntegerCodec<std::uint32_t> {
  static Result<std::uint32_t> from_json(const nlohmann::json& j) {
    return settings_json::read_integer<std::uint32_t>(j, "u32");
  }
};

template <>
struct FieldCodec<std::int32_t> : IntegerCodec<std::int32_t> {
  static Result<std::int32_t> from_json(const nlohmann::json& j) {
    return settings_json::read_integer<std::int32_t>(j, "i32");
  }
};

template <>
struct FieldCodec<std::string> {
  static nlohmann::json to_json(const std::string& v) { return v; }
  static void to_text(std::string& out, const std::string& v) { append_json_string(out, v); }
  static void diagnostic(std::string& out, const std::string& v) { out += diagnostic_string_text(v); }
  static Result<std::string> from_json(const nlohmann::json& j) { return settings_json::read_string(j); }
  static RecipeNode to_recipe(const std::string& v) { return RecipeNode::string(v); }
};

template <>
struct FieldCodec<std::vector<std::string>> {
  static nlohmann::json to_json(const std::vector<std::string>& v) { return v; }
  static void to_text(std::string& out, const std::vector<std::string>& v) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      // No space after the comma here, unlike the diagnostic form below; an empty list gives [] in
      // both.
      if (i) out += ',';
      append_json_string(out, v[i]);
    }
    out += ']';
  }
  static void diagnostic(std::string& out, const std::vector<std::string>& v) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ", ";
      out += diagnostic_string_text(v[i]);
    }
    out += ']';
  }
  static Result<std::vector<std::string>> from_json(const nlohmann::json& j) {
    return settings_json::read_string_list(j);
  }
  static RecipeNode to_recipe(const std::vector<std::string>& v) {
    std::vector<RecipeNode> items;
    for (const auto& text : v) items.push_back(RecipeNode::string(text));
    return RecipeNode::list(std::move(items));
  }
};

// Field visitors.

struct JsonWriter {
  nlohmann::json& out;
  template <class T>
  void operator()(std::string_view key, std::string_view, const T& v, Write w = Write::Always) {
    // The test is against T{}, not the record's own initialiser. Use UnlessDefault only where the
    // two agree: a bool that starts as true would be dropped when false and read back as true.
    if (w == Write::UnlessDefault && v == T{}) return;
    // nlohmann::json keeps object keys sorted, so this form loses declaration order; TextWriter
    // preserves it.
    out[std::string(key)] = FieldCodec<T>::to_json(v);
  }
};

struct TextWriter {
  std::string& out;
  bool first = true;
  template <class T>
  void operator()(std::string_view key, std::string_view, const T& v, Write w = Write::Always) {
    if (w == Write::UnlessDefault && v == T{}) return;
    if (!first) out += ',';
    // Cleared only after the skip test, so a leading field left out at its default does not cause
    // a stray comma.
    first = false;
    append_json_string(out, key);
    out += ':';
    FieldCodec<T>::to_text(out, v);
  }
};

// Leaves out default fields by the same test as the JSON writers.
struct RecipeWriter {
  RecipeNode& out;
  template <class T>
  void operator()(std::string_view key, std::string_view, const T& v, Write w = Write::Always) {
    if (w == Write::UnlessDefault && v == T{}) return;
    out.push_entry(std::string(key), FieldCodec<T>::to_recipe(v));
  }
};

// Ignores the Write argument, so fields that JSON omits still appear and a change to one always
// alters the text.
struct DiagnosticWriter {
  std::string& out;
  bool first = true;
  template <class T>
  void operator()(std::string_view, std::string_view name, const T& v, Write = Write::Always) {
    // The first field opens the brace and later ones add a comma: a record X with a = 1 and b = 2
    // becomes "X { a: 1, b: 2 }" once record_diagnostic closes it.
    out += first ? " { " : ", ";
    first = false;
    out += name;
    out += ": ";
    FieldCodec<T>::diagnostic(out, v);
  }
};

// Parses into a temporary first, so a failed read leaves the field as it was.
template <class T>
Result<void> read_into(T& field, const nlohmann::json& j) {
  auto r = FieldCodec<T>::from_json(j);
  if (!r) return fail(r.error());
  field = std::move(*r);
  return ok();
}

// Handles one object entry by visiting the whole record and filling the field whose key matches. A
// key that matches none changes nothing and reports no error.
struct ObjectEntryReader {
  std::string_view key;
  const nlohmann::json& value;
  Result<void>& result;
  template <class T>
  void operator()(std::string_view k, std::string_view, T& field, Write = Write::Always) {
    if (k == key && result) result = read_into(field, value);
  }
};

// Matches by position, so inserting or reordering fields changes what an existing array means.
struct ArrayReader {
  const nlohmann::json& array;
  Result<void>& result;
  std::size_t index = 0;
  template <class T>
  void operator()(std::string_view, std::string_view, T& field, Write = Write::Always) {
    // Checking result keeps the first error from being overwritten, since visit still runs through
    // the remaining fields after a failure.
    if (index < array.size() && result) result = read_into(field, array[index]);
    // Advances for each field, read or not, to keep positions aligned with the visit order.
    ++index;
  }
};

struct FieldCounter {
  std::size_t count = 0;
  template <class T>
  void operator()(std::string_view, std::string_view, const T&, Write = Write::Always) {
    ++count;
  }
};

// Counts the calls visit makes, including fields marked UnlessDefault, because the array form has
// a place for those too. A nested record counts as one.
template <Record R>
std::size_t field_count() {
  R record{};
  FieldCounter counter;
  RecordFields<R>::visit(std::as_const(record), counter);
  return counter.count;
}

template <Record R>
nlohmann::json record_to_json(const R& record) {
  // Starting from object() makes a record with no written fields {} rather than null.
  nlohmann::json out = nlohmann::json::object();
  JsonWriter writer{out};
  RecordFields<R>::visit(record, writer);
  return out;
}

// Appends to the caller's string, so nested records are written in place without temporary
// strings.
template <Record R>
void record_to_text(std::string& out, const R& record) {
  out += '{';
  TextWriter writer{out};
  RecordFields<R>::visit(record, writer);
  out += '}';
}

// A map with text keys, entries in declaration order.
template <Record R>
RecipeNode record_to_recipe_tree(const R& record) {
  RecipeNode out = RecipeNode::structure();
  RecipeWriter writer{out};
  RecordFields<R>::visit(record, writer);
  return out;
}

template <Record R>
void record_diagnostic(std::string& out, const R& record) {
  out += RecordFields<R>::name;
  DiagnosticWriter writer{out};
  RecordFields<R>::visit(record, writer);
  // If first is still set, no field was visited and no brace was opened, so both braces are added
  // here.
  out += writer.first ? " {}" : " }";
}

// Object form (entries in the object's order, unknown keys skipped) or array form (fields
// in declaration order, missing trailing ones at their defaults); the first failure ends it.
template <Record R>
Result<R> record_from_json(const nlohmann::json& value) {
  // Starts from the defaults, which is how absent keys and missing trailing elements get their
  // values.
  R record{};
  Result<void> result;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end() && result; ++it) {
      ObjectEntryReader reader{it.key(), it.value(), result};
      RecordFields<R>::visit(record, reader);
    }
  } else if (value.is_array()) {
    // Checked before any element is read. For the five fields of QuantizationBits, [11, 8] sets
    // position and normal and leaves the other three at 12, 10 and 12, while six elements fail.
    if (value.size() > field_count<R>()) return settings_json::invalid_length(value.size());
    ArrayReader reader{value, result};
    RecordFields<R>::visit(record, reader);
  } else {
    // Null lands here too, so a nested record given as null is an error, not a request for
    // defaults.
    return settings_json::invalid_type(settings_json::describe(value), RecordFields<R>::expecting);
  }
  if (!result) return fail(result.error());
  return record;
}

template <Record R>
std::string record_text(const R& record) {
  std::string out;
  record_to_text(out, record);
  return out;
}

template <Record R>
std::string record_diagnostic_text(const R& record) {
  std::string out;
  record_diagnostic(out, record);
  return out;
}

}  // namespace vantolin::core::settings_codec
