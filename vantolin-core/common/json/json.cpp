// The program's own JSON tree: values, strings that may hold lone surrogates, and objects
// in JavaScript property order.
#include "vantolin-core/common/json/json.h"

#include <cmath>
#include <cstring>
#include <ostream>

#include "foundation/number_text.h"
#include "foundation/utf8.h"

namespace vantolin::core {

// ---- JsText and JsString ----

void JsText::assign(std::string_view text, const std::u16string* units) {
  // Writes over bytes_ without freeing a block, so it may be called only on a text that owns none:
  // a constructor's, or a fresh empty one as in from_utf16(). "abc" stores three bytes, a NUL and
  // 14 - 3 = 11 in the last byte.
  if (!units && text.size() <= kInline) {
    std::memcpy(bytes_, text.data(), text.size());
    set_inline_size(text.size());
    return;
  }
  // Held by the unique_ptr while the copies below may throw; ownership passes to bytes_ only when
  // the block is complete.
  auto block = std::make_unique<Heap>();
  block->text.assign(text);
  if (units) {
    block->units = *units;
    block->has_units = true;
  }
  Heap* h = block.release();
  // The pointer goes in by memcpy because bytes_ has no alignment for one; heap() reads it back
  // the same way.
  std::memcpy(bytes_, &h, sizeof h);
  // An inline text has 0 to 14 here, so the marker cannot be mistaken for a length.
  bytes_[kInline] = kOnHeap;
}

JsText::JsText(std::string&& text) {
  if (text.size() <= kInline) {
    assign(text, nullptr);
    return;
  }
  auto block = std::make_unique<Heap>();
  // A long string hands over its buffer instead of being copied; has_units stays false.
  block->text = std::move(text);
  Heap* h = block.release();
  std::memcpy(bytes_, &h, sizeof h);
  bytes_[kInline] = kOnHeap;
}

void JsText::release() noexcept {
  if (on_heap()) {
    std::unique_ptr<Heap> owned(heap());
    // Back to an empty inline text, so a second release() does not free the block again.
    set_inline_size(0);
  }
}

JsText::JsText(const JsText& other) {
  if (other.on_heap()) {
    // A block is never shared: the copy gets its own, with the units when there are any.
    assign(other.heap()->text, other.units());
  } else {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  }
}

JsText::JsText(JsText&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  // The bytes may hold the block's pointer, so the source must forget it or both would free it.
  other.set_inline_size(0);
}

JsText& JsText::operator=(const JsText& other) {
  if (this != &other) {
    JsText copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JsText& JsText::operator=(JsText&& other) noexcept {
  if (this != &other) {
    release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_inline_size(0);
  }
  return *this;
}

JsText& JsText::operator=(std::string_view text) {
  // The text may lie inside this one's own block.
  JsText fresh(text);
  // `fresh` already has its own copy, so releasing the old block inside the move cannot harm it.
  return *this = std::move(fresh);
}

std::ostream& operator<<(std::ostream& out, const JsText& text) { return out << text.view(); }

JsString JsString::from_utf16(std::u16string_view units) {
  std::string text;
  bool lone = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char16_t u = units[i];
    // A high surrogate followed by a low one is a single code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. The bound on i + 1 makes a high surrogate at the very end
    // count as lone.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      append_utf8(text, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(text, 0xFFFD);
      lone = true;
    } else {
      append_utf8(text, u);
    }
  }
  JsString out;
  // The text alone can no longer tell which surrogate stood where, so the whole unit sequence is
  // kept, not just the lone ones.
  if (lone) {
    const std::u16string kept(units);
    out.text.assign(text, &kept);
  } else {
    out.text.assign(text, nullptr);
  }
  return out;
}

bool operator==(const JsString& a, const JsString& b) {
  if (a.text.view() != b.text.view()) return false;
  const std::u16string* ua = a.utf16();
  const std::u16string* ub = b.utf16();
  // A real U+FFFD and a replaced lone surrogate have the same text; the units tell them apart.
  return ua ? ub && *ua == *ub : !ub;
}

std::strong_ordering operator<=>(const JsString& a, const JsString& b) {
  if (auto c = a.text.view() <=> b.text.view(); c != 0) return c;
  const std::u16string* ua = a.utf16();
  const std::u16string* ub = b.utf16();
  // At least one side has no units here: both without are equal, otherwise the one without comes
  // first. This agrees with operator==.
  if (!ua || !ub) return (ua != nullptr) <=> (ub != nullptr);
  return *ua <=> *ub;
}

std::optional<std::uint32_t> array_index_of(std::string_view key) {
  // The largest index has ten digits, so longer keys are out, and ten digits cannot overflow the
  // 64-bit sum.
  if (key.empty() || key.size() > 10) return std::nullopt;
  // "0" is an index but "01" is an ordinary key, since the number 1 would not be written that way.
  if (key[0] == '0' && key.size() > 1) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n > 4294967294u) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// ---- JsonObject ----

JsonObject JsonObject::from_pairs(std::initializer_list<std::pair<std::string_view, JsonValue>> pairs) {
  JsonObject out;
  for (const auto& [key, value] : pairs) out.insert(key, value);
  return out;
}

// The order is not checked. insert_key() stops at the first larger index or ordinary key, so a
// list out of order would get later index keys in the wrong place.
JsonObject JsonObject::adopt_ordered(CompactVector<JsonMember> members) {
  JsonObject out;
  out.members_ = std::move(members);
  return out;
}

JsonObject::Found JsonObject::find_key(const JsString& key) const {
  for (std::size_t i = 0; i < members_.size(); ++i) {
    // Compares units too, so a key with a lone surrogate is found here, while get() passes over
    // it.
    if (members_[i].key == key) return {true, i};
  }
  return {false, members_.size()};
}

const JsonValue* JsonObject::get(std::string_view name) const {
  for (const auto& m : members_) {
    if (!m.key.utf16() && m.key.text == name) return &m.value;
  }
  return nullptr;
}

JsonValue* JsonObject::get(std::string_view name) { return const_cast<JsonValue*>(std::as_const(*this).get(name)); }

std::optional<JsonValue> JsonObject::insert_key(JsString key, JsonValue value) {
  Found f = find_key(key);
  if (f.found) {
    // The old value is moved out before the new one overwrites it; key and position stay as they
    // are.
    std::optional<JsonValue> old(std::move(members_[f.position].value));
    members_[f.position].value = std::move(value);
    return old;
  }
  std::size_t at = members_.size();
  // An index key goes before the first larger index or ordinary key: "2" added to "1", "5", "a"
  // lands at position 1. Other keys go to the end.
  if (auto n = array_index_of(key.text)) {
    at = 0;
    while (at < members_.size()) {
      auto m = array_index_of(members_[at].key.text);
      if (!m || *m >= *n) break;
      ++at;
    }
  }
  members_.insert(members_.begin() + static_cast<std::ptrdiff_t>(at), JsonMember{std::move(key), std::move(value)});
  return std::nullopt;
}

std::optional<JsonValue> JsonObject::insert(std::string_view key, JsonValue value) {
  // A key given as plain text carries no units, so get() and remove() can find it again.
  return insert_key(JsString(std::string(key)), std::move(value));
}
std::optional<JsonValue> JsonObject::insert_str(std::string_view key, std::string_view value) {
  return insert(key, JsonValue(value));
}
std::optional<JsonValue> JsonObject::insert_string(std::string_view key, std::string value) {
  return insert(key, JsonValue(std::move(value)));
}
std::optional<JsonValue> JsonObject::insert_object(std::string_view key, JsonObject value) {
  return insert(key, JsonValue(std::move(value)));
}
std::optional<JsonValue> JsonObject::insert_array(std::string_view key, JsonArray value) {
  return insert(key, JsonValue(std::move(value)));
}
std::optional<JsonValue> JsonObject::insert_true(std::string_view key) { return insert(key, JsonValue(true)); }
std::optional<JsonValue> JsonObject::insert_number(std::string_view key, double value) {
  return insert(key, JsonValue(value));
}

std::optional<JsonValue> JsonObject::remove(std::string_view name) {
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (!it->key.utf16() && it->key.text == name) {
      // Saved first, because erase() overwrites this member with the ones after it.
      std::optional<JsonValue> old(std::move(it->value));
      members_.erase(it);
      return old;
    }
  }
  return std::nullopt;
}

void JsonObject::set_or_remove(std::string_view key, JsonValue value, bool remove_it) {
  if (remove_it) {
    remove(key);
  } else {
    insert(key, std::move(value));
  }
}

void JsonObject::remap_index(std::string_view key,
                             const std::function<std::optional<std::uint64_t>(std::uint64_t)>& remap) {
  JsonValue* value = get(key);
  if (!value) return;
  const double* x = value->if_number();
  // A missing member and one that is not a number are both left as they are.
  if (!x) return;
  // NaN fails every comparison here; -0 passes as index 0.
  if (!(*x >= 0 && *x < 9007199254740992.0) || *x - std::trunc(*x) != 0) return;
  // With a remap that drops 3 and lowers what follows, a member holding 5 becomes 4, and one
  // holding 3 is removed. 2.5 never gets here, as its fraction is not 0.
  if (auto m = remap(static_cast<std::uint64_t>(*x))) {
    *value = JsonValue(static_cast<double>(*m));
  } else {
    remove(key);
  }
}

// ---- JsonValue ----

JsonValue::JsonValue(JsonArray a) : kind_(JsonKind::Array) { new (bytes_) JsonArray(std::move(a)); }

JsonValue::JsonValue(JsonObject o) : kind_(JsonKind::Object) { new (bytes_) JsonObject(std::move(o)); }

void JsonValue::reset() noexcept {
  // Only these three kinds own memory; the others need no destructor. Ending as Null makes a
  // repeated call do nothing.
  switch (kind_) {
    case JsonKind::String: as<JsString>()->~JsString(); break;
    case JsonKind::Array: as<JsonArray>()->~JsonArray(); break;
    case JsonKind::Object: as<JsonObject>()->~JsonObject(); break;
    default: break;
  }
  kind_ = JsonKind::Null;
}

// Every kind is moved by its bytes: a string's text, a number or a block's pointer; the source is left
// null without running its destructor.
void JsonValue::take(JsonValue&& other) noexcept {
  // The old contents are overwritten, not destroyed, so this value must hold nothing that owns
  // memory: callers pass a new value or call reset() first.
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  kind_ = other.kind_;
  other.kind_ = JsonKind::Null;
}

void JsonValue::copy_from(const JsonValue& other) {
  // Used only by the copy constructor, on a value that is still Null. Arrays and objects copy
  // their elements through this same path, so the copy is deep.
  switch (other.kind_) {
    case JsonKind::Null: break;
    case JsonKind::Bool: new (bytes_) bool(*other.as<bool>()); break;
    case JsonKind::Number: new (bytes_) double(*other.as<double>()); break;
    case JsonKind::String: new (bytes_) JsString(*other.as<JsString>()); break;
    case JsonKind::Array: new (bytes_) JsonArray(*other.if_array()); break;
    case JsonKind::Object: new (bytes_) JsonObject(*other.if_object()); break;
  }
  // Set last, once the contents exist.
  kind_ = other.kind_;
}

JsonValue::JsonValue(const JsonValue& other) { copy_from(other); }
JsonValue::JsonValue(JsonValue&& other) noexcept { take(std::move(other)); }

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) {
    // Copied first: `other` may live inside this value.
    JsonValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this != &other) {
    // Taken first: `other` may live inside this value, which reset() frees.
    JsonValue held;
    // In v = std::move(child), with child inside v's own array, reset() destroys child, but by
    // then its contents are in `held`.
    held.take(std::move(other));
    reset();
    take(std::move(held));
  }
  return *this;
}

const JsonValue* JsonValue::get(std::string_view name) const {
  const JsonObject* o = if_object();
  return o ? o->get(name) : nullptr;
}

JsonValue* JsonValue::get(std::string_view name) {
  JsonObject* o = if_object();
  return o ? o->get(name) : nullptr;
}

bool JsonValue::eq(const JsonValue& other) const {
  // Different kinds are never equal: the number 1 is not the string "1", and a null is not false.
  if (kind_ != other.kind_) return false;
  switch (kind()) {
    case JsonKind::Null: return true;
    case JsonKind::Bool: return *if_bool() == *other.if_bool();
    case JsonKind::Number: return *if_number() == *other.if_number();
    case JsonKind::String: return *if_string() == *other.if_string();
    case JsonKind::Array: {
      const JsonArray& a = *if_array();
      const JsonArray& b = *other.if_array();
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].eq(b[i])) return false;
      }
      return true;
    }
    case JsonKind::Object: {
      const JsonObject& a = *if_object();
      const JsonObject& b = *other.if_object();
      if (a.size() != b.size()) return false;
      // Keys are unique and the sizes match, so finding each member of `a` in `b` is enough. Each
      // search is a linear scan, so the cost grows with the square of the member count.
      for (const auto& m : a) {
        JsonObject::Found f = b.find_key(m.key);
        if (!f.found || !m.value.eq(b.members()[f.position].value)) return false;
      }
      return true;
    }
  }
  return false;
}

// ---- walks, coercion and comparators ----

void json_for_each_object(JsonValue& value, const std::function<void(JsonObject&)>& visit) {
  if (JsonObject* o = value.if_object()) {
    visit(*o);
    // The loop runs on pointers into the member block, taken after visit() returns. The callback
    // may change the object it is given, but adding to or removing from an enclosing one would
    // break the loop above it.
    for (auto& m : *o) json_for_each_object(m.value, visit);
  } else if (JsonArray* a = value.if_array()) {
    for (auto& e : *a) json_for_each_object(e, visit);
  }
}

namespace {

void append_js_string(const JsonValue& v, bool in_array, std::string& out) {
  switch (v.kind()) {
    case JsonKind::Null:
      // Inside an array a null adds nothing, but its comma stays: [1, null, [2, 3]] gives
      // "1,,2,3". A null on its own gives "null".
      if (!in_array) out += "null";
      break;
    case JsonKind::Bool: out += *v.if_bool() ? "true" : "false"; break;
    case JsonKind::Number: out += js_number_to_string(*v.if_number()); break;
    case JsonKind::String: out += v.if_string()->text; break;
    case JsonKind::Array: {
      bool first = true;
      for (const auto& e : *v.if_array()) {
        if (!first) out.push_back(',');
        first = false;
        // Nested arrays write straight into the same output, so their brackets vanish.
        append_js_string(e, true, out);
      }
      break;
    }
    case JsonKind::Object: out += "[object Object]"; break;
  }
}

// The first UTF-16 unit of a code point, and the second (0 when there is none).
std::pair<char16_t, char16_t> utf16_units(char32_t cp) {
  if (cp < 0x10000) return {static_cast<char16_t>(cp), 0};
  cp -= 0x10000;
  // The upper ten bits go to the first unit, the lower ten to the second: 0x1F600 less 0x10000 is
  // 0xF600, giving D83D and DE00.
  return {static_cast<char16_t>(0xD800 + (cp >> 10)), static_cast<char16_t>(0xDC00 + (cp & 0x3FF))};
}

}  // namespace

std::string js_to_string(const JsonValue* value) {
  // A null pointer is an absent value, distinct from a JSON null, which gives "null".
  if (!value) return "undefined";
  std::string out;
  append_js_string(*value, false, out);
  return out;
}

std::strong_ordering js_string_cmp(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    Utf8Char ca = decode_utf8(a, i);
    Utf8Char cb = decode_utf8(b, j);
    // Code points alone would order wrongly: U+1F600 is greater than U+FF61, but its first unit
    // D83D is less than FF61, so it comes first. Only two code points that share a first unit need
    // the second.
    if (ca.code_point != cb.code_point) {
      auto ua = utf16_units(ca.code_point);
      auto ub = utf16_units(cb.code_point);
      if (ua.first != ub.first) return ua.first <=> ub.first;
      return ua.second <=> ub.second;
    }
    i += ca.length;
    j += cb.length;
  }
  // All characters so far were equal, so the shorter text is a prefix and comes first: "ab" before
  // "abc".
  if (i < a.size()) return std::strong_ordering::greater;
  if (j < b.size()) return std::strong_ordering::less;
  return std::strong_ordering::equal;
}

bool js_key_cmp(std::string_view a, std::string_view b) {
  auto ia = array_index_of(a);
  auto ib = array_index_of(b);
  // Indices compare as numbers, so "2" stands before "10". Two non-indices give false both ways,
  // so a sort treats them as equal; "a" against "1" gives true.
  return ib && (!ia || *ia < *ib);
}

}  // namespace vantolin::core
