// The program's own JSON tree: values, strings that may hold lone surrogates, and objects
// in JavaScript property order.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vantolin::core {

// A string's exact UTF-16 units, when there are any, held apart: almost no string has them,
// and a large document holds millions of strings. Used like an optional.
class Utf16Units {
 public:
  Utf16Units() = default;
  Utf16Units(std::nullopt_t) {}
  Utf16Units(std::u16string units) : units_(std::make_unique<std::u16string>(std::move(units))) {}
  Utf16Units(const Utf16Units& other) : units_(other ? std::make_unique<std::u16string>(*other) : nullptr) {}
  Utf16Units(Utf16Units&&) noexcept = default;
  Utf16Units& operator=(const Utf16Units& other) {
    if (this != &other) units_ = other ? std::make_unique<std::u16string>(*other) : nullptr;
    return *this;
  }
  Utf16Units& operator=(Utf16Units&&) noexcept = default;

  explicit operator bool() const { return units_ != nullptr; }
  bool has_value() const { return units_ != nullptr; }
  const std::u16string& operator*() const { return *units_; }
  const std::u16string* operator->() const { return units_.get(); }

  friend bool operator==(const Utf16Units& a, const Utf16Units& b) { return a ? b && *a == *b : !b; }
  // None first, as for an optional.
  friend std::strong_ordering operator<=>(const Utf16Units& a, const Utf16Units& b) {
    if (!a || !b) return a.has_value() <=> b.has_value();
    return *a <=> *b;
  }

 private:
  std::unique_ptr<std::u16string> units_;
};

// A string of the tree or a key: UTF-8 text, and its exact UTF-16 units only when it
// holds a lone surrogate (then `text` has U+FFFD in its place).
struct JsString {
  std::string text;
  Utf16Units utf16;

  JsString() = default;
  explicit JsString(std::string t) : text(std::move(t)) {}

  // Decodes UTF-16 units; the units are kept only when some surrogate is unpaired.
  static JsString from_utf16(std::u16string_view units);

  // Key equality: same text bytes, and the same units or both without.
  friend bool operator==(const JsString&, const JsString&) = default;
  // Ordered by text bytes, then by units (a string without units first).
  friend auto operator<=>(const JsString&, const JsString&) = default;
};

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;

// A canonical array index key ("0" to "4294967294", no leading zero), or none.
std::optional<std::uint32_t> array_index_of(std::string_view key);

// Members in JavaScript property order: array-index keys ascending, then the others in the
// order they were first inserted. Lookups are linear scans from the first member.
class JsonObject {
 public:
  struct Found {
    bool found = false;
    std::size_t position = 0;  // the member count when not found
  };

  // The special members and the accessors below are defined after `JsonMember`: some
  // compilers need the member type complete wherever the vector's members are used.
  JsonObject();
  JsonObject(const JsonObject&);
  JsonObject(JsonObject&&) noexcept;
  JsonObject& operator=(const JsonObject&);
  JsonObject& operator=(JsonObject&&) noexcept;
  ~JsonObject();

  // Inserts the pairs in order: a repeated key keeps its first place and its last value.
  static JsonObject from_pairs(std::initializer_list<std::pair<std::string_view, JsonValue>> pairs);
  // Takes members that already have unique keys and stand in property order.
  static JsonObject adopt_ordered(std::vector<JsonMember> members);

  std::size_t size() const;
  bool empty() const;
  // Member access; keys must not be changed through it.
  const std::vector<JsonMember>& members() const { return members_; }
  std::vector<JsonMember>::iterator begin();
  std::vector<JsonMember>::iterator end();
  std::vector<JsonMember>::const_iterator begin() const;
  std::vector<JsonMember>::const_iterator end() const;

  Found find_key(const JsString& key) const;
  // The value of the key given as plain text; a key carrying UTF-16 units never matches.
  const JsonValue* get(std::string_view name) const;
  JsonValue* get(std::string_view name);
  bool contains_key(std::string_view name) const { return get(name) != nullptr; }

  // Each gives the previous value when the key was present (its member stays in place).
  std::optional<JsonValue> insert(std::string_view key, JsonValue value);
  std::optional<JsonValue> insert_key(JsString key, JsonValue value);
  std::optional<JsonValue> insert_str(std::string_view key, std::string_view value);
  std::optional<JsonValue> insert_string(std::string_view key, std::string value);
  std::optional<JsonValue> insert_object(std::string_view key, JsonObject value);
  std::optional<JsonValue> insert_array(std::string_view key, JsonArray value);
  std::optional<JsonValue> insert_true(std::string_view key);
  std::optional<JsonValue> insert_number(std::string_view key, double value);

  // Takes out the first member matching as `get` does; later members move up.
  std::optional<JsonValue> remove(std::string_view name);
  void set_or_remove(std::string_view key, JsonValue value, bool remove);

  // Rewrites an index-valued member: a whole number in [0, 2^53) is handed to `remap`,
  // whose answer replaces it, or removes the member when none. Other values stay.
  void remap_index(std::string_view key,
                   const std::function<std::optional<std::uint64_t>(std::uint64_t)>& remap);
  template <class Tag, class Fn>
  void remap_index(std::string_view key, Tag tag, Fn&& remap) {
    remap_index(key, [&](std::uint64_t n) -> std::optional<std::uint64_t> { return remap(tag, n); });
  }

 private:
  std::vector<JsonMember> members_;
};

// A JSON value: null, boolean, number (any 64-bit float), string, array or object.
// Copies are deep; nothing is shared between trees.
class JsonValue {
 public:
  using Storage = std::variant<std::monostate, bool, double, JsString, JsonArray, JsonObject>;

  JsonValue() = default;
  // Out of line: inlined variant moves draw false "maybe uninitialized" warnings from g++.
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue();

  JsonValue(std::nullptr_t) {}
  JsonValue(bool b) : v_(b) {}
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  JsonValue(T n) : v_(static_cast<double>(n)) {}
  JsonValue(JsString s) : v_(std::move(s)) {}
  JsonValue(std::string s) : v_(JsString(std::move(s))) {}
  JsonValue(std::string_view s) : v_(JsString(std::string(s))) {}
  JsonValue(const char* s) : v_(JsString(std::string(s))) {}
  JsonValue(JsonArray a) : v_(std::move(a)) {}
  JsonValue(JsonObject o) : v_(std::move(o)) {}

  JsonKind kind() const { return static_cast<JsonKind>(v_.index()); }
  bool is_null() const { return kind() == JsonKind::Null; }

  const bool* if_bool() const { return std::get_if<bool>(&v_); }
  const double* if_number() const { return std::get_if<double>(&v_); }
  double* if_number() { return std::get_if<double>(&v_); }
  const JsString* if_string() const { return std::get_if<JsString>(&v_); }
  JsString* if_string() { return std::get_if<JsString>(&v_); }
  const JsonArray* if_array() const { return std::get_if<JsonArray>(&v_); }
  JsonArray* if_array() { return std::get_if<JsonArray>(&v_); }
  const JsonObject* if_object() const { return std::get_if<JsonObject>(&v_); }
  JsonObject* if_object() { return std::get_if<JsonObject>(&v_); }

  const Storage& storage() const { return v_; }
  Storage& storage() { return v_; }

  // The member's value when this is an object.
  const JsonValue* get(std::string_view name) const;
  JsonValue* get(std::string_view name);

  JsonValue clone() const { return *this; }
  // Deep equality: numbers by IEEE equality (NaN never equal), object member order ignored.
  bool eq(const JsonValue& other) const;
  friend bool operator==(const JsonValue& a, const JsonValue& b) { return a.eq(b); }

 private:
  Storage v_;
};

struct JsonMember {
  JsString key;
  JsonValue value;
};

inline JsonObject::JsonObject() = default;
inline JsonObject::JsonObject(const JsonObject&) = default;
inline JsonObject::JsonObject(JsonObject&&) noexcept = default;
inline JsonObject& JsonObject::operator=(const JsonObject&) = default;
inline JsonObject& JsonObject::operator=(JsonObject&&) noexcept = default;
inline JsonObject::~JsonObject() = default;
inline std::size_t JsonObject::size() const { return members_.size(); }
inline bool JsonObject::empty() const { return members_.empty(); }
inline std::vector<JsonMember>::iterator JsonObject::begin() { return members_.begin(); }
inline std::vector<JsonMember>::iterator JsonObject::end() { return members_.end(); }
inline std::vector<JsonMember>::const_iterator JsonObject::begin() const { return members_.begin(); }
inline std::vector<JsonMember>::const_iterator JsonObject::end() const { return members_.end(); }

// Calls `visit` on every object under `value`, depth first, parents before their members;
// the walk descends into the members as the callback left them.
void json_for_each_object(JsonValue& value, const std::function<void(JsonObject&)>& visit);

// JavaScript's String() of a value; an absent value gives "undefined".
std::string js_to_string(const JsonValue* value);

// JavaScript's default string order: by UTF-16 code units.
std::strong_ordering js_string_cmp(std::string_view a, std::string_view b);

// True when key a stands before key b among array indices (non-indices count as least).
bool js_key_cmp(std::string_view a, std::string_view b);

}  // namespace vantolin::core
