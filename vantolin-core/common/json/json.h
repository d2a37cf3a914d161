// The program's own JSON tree: values, strings that may hold lone surrogates, and objects
// in JavaScript property order.
#pragma once

#include <compare>
#include <cstring>
#include <iosfwd>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <new>
#include <utility>
#include <vector>

#include "vantolin-core/common/json/compact_vector.h"

namespace vantolin::core {

// The text of a string or key in 15 bytes: up to 14 bytes inline, longer text (or text whose
// exact UTF-16 units must be kept) in a block of its own. A large document holds millions of
// short strings and keys; this keeps most of them free of any allocation. Reads like a
// std::string; always NUL-terminated.
class JsText {
 public:
  JsText() noexcept { set_inline_size(0); }
  JsText(std::string_view text) { assign(text, nullptr); }
  JsText(const std::string& text) : JsText(std::string_view(text)) {}
  JsText(std::string&& text);
  JsText(const char* text) : JsText(std::string_view(text)) {}
  JsText(const JsText& other);
  JsText(JsText&& other) noexcept;
  JsText& operator=(const JsText& other);
  JsText& operator=(JsText&& other) noexcept;
  JsText& operator=(std::string_view text);
  JsText& operator=(const std::string& text) { return *this = std::string_view(text); }
  JsText& operator=(const char* text) { return *this = std::string_view(text); }
  ~JsText() { release(); }

  std::string_view view() const {
    return on_heap() ? std::string_view(heap()->text) : std::string_view(chars(), inline_size());
  }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }

  const char* data() const { return on_heap() ? heap()->text.c_str() : chars(); }
  const char* c_str() const { return data(); }
  std::size_t size() const { return on_heap() ? heap()->text.size() : inline_size(); }
  std::size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](std::size_t i) const { return data()[i]; }
  char front() const { return data()[0]; }
  char back() const { return data()[size() - 1]; }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const {
    return std::string(view().substr(pos, n));
  }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return view().find(s, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return view().find(c, pos); }
  std::size_t rfind(std::string_view s, std::size_t pos = std::string::npos) const { return view().rfind(s, pos); }
  std::size_t rfind(char c, std::size_t pos = std::string::npos) const { return view().rfind(c, pos); }
  std::size_t find_first_of(std::string_view s, std::size_t pos = 0) const { return view().find_first_of(s, pos); }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  bool starts_with(char c) const { return view().starts_with(c); }
  bool ends_with(std::string_view s) const { return view().ends_with(s); }
  bool ends_with(char c) const { return view().ends_with(c); }
  int compare(std::string_view s) const { return view().compare(s); }
  JsText& operator+=(std::string_view s) { return *this = std::string(view()) + std::string(s); }

  friend bool operator==(const JsText& a, const JsText& b) { return a.view() == b.view(); }
  friend bool operator==(const JsText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const JsText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const JsText& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const JsText& a, const JsText& b) { return a.view() <=> b.view(); }
  friend std::strong_ordering operator<=>(const JsText& a, std::string_view b) { return a.view() <=> b; }
  friend std::string operator+(const JsText& a, std::string_view b) { return std::string(a.view()) += b; }
  friend std::string operator+(std::string_view a, const JsText& b) { return std::string(a) += b.view(); }
  friend std::string operator+(const JsText& a, const std::string& b) { return std::string(a.view()) += b; }
  friend std::string operator+(const std::string& a, const JsText& b) { return std::string(a) += b.view(); }
  friend std::string operator+(const JsText& a, const char* b) { return std::string(a.view()) += b; }
  friend std::string operator+(const char* a, const JsText& b) { return std::string(a) += b.view(); }
  friend std::string operator+(std::string&& a, const JsText& b) { return std::move(a += b.view()); }
  friend std::string& operator+=(std::string& a, const JsText& b) { return a += b.view(); }
  friend std::ostream& operator<<(std::ostream& out, const JsText& text);

 private:
  friend struct JsString;
  struct Heap {
    std::string text;
    std::u16string units;
    bool has_units = false;
  };
  static constexpr std::size_t kInline = 14;
  static constexpr unsigned char kOnHeap = 0xFF;

  // Byte 14 holds 14 minus the inline length, so a full inline text ends in its NUL; or kOnHeap.
  bool on_heap() const { return bytes_[kInline] == kOnHeap; }
  std::size_t inline_size() const { return kInline - bytes_[kInline]; }
  const char* chars() const { return reinterpret_cast<const char*>(bytes_); }
  Heap* heap() const {
    Heap* h;
    std::memcpy(&h, bytes_, sizeof h);
    return h;
  }
  void set_inline_size(std::size_t n) {
    bytes_[n] = 0;
    bytes_[kInline] = static_cast<unsigned char>(kInline - n);
  }
  void assign(std::string_view text, const std::u16string* units);
  void release() noexcept;
  const std::u16string* units() const { return on_heap() && heap()->has_units ? &heap()->units : nullptr; }

  unsigned char bytes_[kInline + 1];
};

// A string of the tree or a key: UTF-8 text, and its exact UTF-16 units only when it holds a
// lone surrogate (then `text` has U+FFFD in its place).
struct JsString {
  JsText text;

  JsString() = default;
  explicit JsString(std::string_view t) : text(t) {}
  explicit JsString(const std::string& t) : text(t) {}
  explicit JsString(std::string&& t) : text(std::move(t)) {}
  // The characters only: units the text carries are not taken.
  explicit JsString(const JsText& t) : text(t.view()) {}
  explicit JsString(const char* t) : text(t) {}

  // Decodes UTF-16 units; the units are kept only when some surrogate is unpaired.
  static JsString from_utf16(std::u16string_view units);

  // The exact units, or null when the text says it all.
  const std::u16string* utf16() const { return text.units(); }

  // Key equality: same text bytes, and the same units or both without.
  friend bool operator==(const JsString& a, const JsString& b);
  // Ordered by text bytes, then by units (a string without units first).
  friend std::strong_ordering operator<=>(const JsString& a, const JsString& b);
};

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

class JsonValue;
struct JsonMember;
using JsonArray = CompactVector<JsonValue>;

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
  static JsonObject adopt_ordered(CompactVector<JsonMember> members);

  std::size_t size() const;
  bool empty() const;
  // Member access; keys must not be changed through it.
  const CompactVector<JsonMember>& members() const { return members_; }
  JsonMember* begin();
  JsonMember* end();
  const JsonMember* begin() const;
  const JsonMember* end() const;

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
  void remap_index(std::string_view key, const std::function<std::optional<std::uint64_t>(std::uint64_t)>& remap);
  template <class Tag, class Fn>
  void remap_index(std::string_view key, Tag tag, Fn&& remap) {
    remap_index(key, [&](std::uint64_t n) -> std::optional<std::uint64_t> { return remap(tag, n); });
  }

 private:
  CompactVector<JsonMember> members_;
};

// A JSON value: null, boolean, number (any 64-bit float), string, array or object, in 16
// bytes: the scalar, the short string or the pointer to the elements or members inline.
// Copies are deep; nothing is shared between trees.
class JsonValue {
 public:
  JsonValue() noexcept = default;
  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue() { reset(); }

  JsonValue(std::nullptr_t) noexcept {}
  JsonValue(bool b) noexcept : kind_(JsonKind::Bool) { new (bytes_) bool(b); }
  template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) JsonValue(T n)
  noexcept : kind_(JsonKind::Number) { new (bytes_) double(static_cast<double>(n)); }
  JsonValue(JsString s) noexcept : kind_(JsonKind::String) { new (bytes_) JsString(std::move(s)); }
  JsonValue(const std::string& s) : JsonValue(JsString(s)) {}
  JsonValue(std::string&& s) : JsonValue(JsString(std::move(s))) {}
  JsonValue(std::string_view s) : JsonValue(JsString(s)) {}
  JsonValue(const char* s) : JsonValue(JsString(s)) {}
  JsonValue(JsonArray a);
  JsonValue(JsonObject o);

  JsonKind kind() const { return kind_; }
  bool is_null() const { return kind_ == JsonKind::Null; }

  const bool* if_bool() const { return kind_ == JsonKind::Bool ? as<bool>() : nullptr; }
  const double* if_number() const { return kind_ == JsonKind::Number ? as<double>() : nullptr; }
  double* if_number() { return kind_ == JsonKind::Number ? as<double>() : nullptr; }
  const JsString* if_string() const { return kind_ == JsonKind::String ? as<JsString>() : nullptr; }
  JsString* if_string() { return kind_ == JsonKind::String ? as<JsString>() : nullptr; }
  const JsonArray* if_array() const { return kind_ == JsonKind::Array ? as<JsonArray>() : nullptr; }
  JsonArray* if_array() { return kind_ == JsonKind::Array ? as<JsonArray>() : nullptr; }
  const JsonObject* if_object() const { return kind_ == JsonKind::Object ? as<JsonObject>() : nullptr; }
  JsonObject* if_object() { return kind_ == JsonKind::Object ? as<JsonObject>() : nullptr; }

  // The value as T (bool, double, JsString, JsonArray or JsonObject), or null.
  template <class T>
  const T* get_if() const;
  template <class T>
  T* get_if() {
    return const_cast<T*>(std::as_const(*this).get_if<T>());
  }

  // The member's value when this is an object.
  const JsonValue* get(std::string_view name) const;
  JsonValue* get(std::string_view name);

  JsonValue clone() const { return *this; }
  // Deep equality: numbers by IEEE equality (NaN never equal), object member order ignored.
  bool eq(const JsonValue& other) const;
  friend bool operator==(const JsonValue& a, const JsonValue& b) { return a.eq(b); }

 private:
  template <class T>
  const T* as() const {
    return std::launder(reinterpret_cast<const T*>(bytes_));
  }
  template <class T>
  T* as() {
    return std::launder(reinterpret_cast<T*>(bytes_));
  }
  void reset() noexcept;
  void take(JsonValue&& other) noexcept;
  void copy_from(const JsonValue& other);

  alignas(8) unsigned char bytes_[15]{};
  JsonKind kind_ = JsonKind::Null;
};

template <class T>
const T* JsonValue::get_if() const {
  if constexpr (std::is_same_v<T, bool>) return if_bool();
  else if constexpr (std::is_same_v<T, double>) return if_number();
  else if constexpr (std::is_same_v<T, JsString>) return if_string();
  else if constexpr (std::is_same_v<T, JsonArray>) return if_array();
  else if constexpr (std::is_same_v<T, JsonObject>) return if_object();
  else static_assert(sizeof(T) == 0, "not a JSON value type");
}

static_assert(sizeof(JsonValue) == 16);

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
inline JsonMember* JsonObject::begin() { return members_.begin(); }
inline JsonMember* JsonObject::end() { return members_.end(); }
inline const JsonMember* JsonObject::begin() const { return members_.begin(); }
inline const JsonMember* JsonObject::end() const { return members_.end(); }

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
