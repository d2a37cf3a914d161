// Building, looking up and comparing recipe values.
#include "vantolin-core/common/notation/recipe_value.h"

#include <cassert>
#include <utility>

namespace vantolin::core {

// Builds recipe values through named factories, extends them in place and compares them. A factory
// starts from a default value, sets the kind and fills only the fields which that kind uses; the
// others keep their defaults. Names and strings share text_, while wrapped values, list elements
// and tuple elements share items_, so the kind must be known before a field is read. Equality
// follows the same mapping from kind to fields.
RecipeValue RecipeValue::boolean(bool value) {
  RecipeValue v;
  v.kind_ = RecipeKind::Bool;
  v.bool_ = value;
  return v;
}

// Int and UInt remain separate kinds, so signed_int(1) and unsigned_int(1) are unequal although
// both are written as 1.
RecipeValue RecipeValue::signed_int(std::int64_t value) {
  RecipeValue v;
  v.kind_ = RecipeKind::Int;
  v.int_ = value;
  return v;
}

RecipeValue RecipeValue::unsigned_int(std::uint64_t value) {
  RecipeValue v;
  v.kind_ = RecipeKind::UInt;
  v.uint_ = value;
  return v;
}

RecipeValue RecipeValue::float64(double value) {
  RecipeValue v;
  v.kind_ = RecipeKind::Float;
  v.float_ = value;
  return v;
}

RecipeValue RecipeValue::string(std::string text) {
  RecipeValue v;
  v.kind_ = RecipeKind::String;
  v.text_ = std::move(text);
  return v;
}

// A default-constructed value already has the kind Unit.
RecipeValue RecipeValue::unit() { return RecipeValue(); }

RecipeValue RecipeValue::none() {
  RecipeValue v;
  v.kind_ = RecipeKind::None;
  return v;
}

// The wrapped value becomes the single element of items_, which is what inner() reads with
// front().
RecipeValue RecipeValue::some(RecipeValue inner) {
  RecipeValue v;
  v.kind_ = RecipeKind::Some;
  v.items_.push_back(std::move(inner));
  return v;
}

RecipeValue RecipeValue::list() { return list({}); }
RecipeValue RecipeValue::map() { return map({}); }
RecipeValue RecipeValue::structure() { return structure({}); }
RecipeValue RecipeValue::struct_variant(std::string name) { return struct_variant(std::move(name), {}); }

RecipeValue RecipeValue::list(std::vector<RecipeValue> items) {
  RecipeValue v;
  v.kind_ = RecipeKind::List;
  v.items_ = std::move(items);
  return v;
}

RecipeValue RecipeValue::tuple(std::vector<RecipeValue> items) {
  RecipeValue v;
  v.kind_ = RecipeKind::Tuple;
  v.items_ = std::move(items);
  return v;
}

// Pairs keep the order given, and repeated keys are not looked for.
RecipeValue RecipeValue::map(std::vector<RecipePair> pairs) {
  RecipeValue v;
  v.kind_ = RecipeKind::Map;
  v.pairs_ = std::move(pairs);
  return v;
}

RecipeValue RecipeValue::structure(std::vector<RecipeEntry> entries) {
  RecipeValue v;
  v.kind_ = RecipeKind::Struct;
  v.entries_ = std::move(entries);
  return v;
}

RecipeValue RecipeValue::unit_variant(std::string name) {
  RecipeValue v;
  v.kind_ = RecipeKind::UnitVariant;
  v.text_ = std::move(name);
  return v;
}

// Fills two fields: the name in text_ and the one wrapped value in items_, so inner() works here
// as it does for Some.
RecipeValue RecipeValue::newtype_variant(std::string name, RecipeValue inner) {
  RecipeValue v;
  v.kind_ = RecipeKind::NewtypeVariant;
  v.text_ = std::move(name);
  v.items_.push_back(std::move(inner));
  return v;
}

RecipeValue RecipeValue::tuple_variant(std::string name, std::vector<RecipeValue> items) {
  RecipeValue v;
  v.kind_ = RecipeKind::TupleVariant;
  v.text_ = std::move(name);
  v.items_ = std::move(items);
  return v;
}

RecipeValue RecipeValue::struct_variant(std::string name, std::vector<RecipeEntry> entries) {
  RecipeValue v;
  v.kind_ = RecipeKind::StructVariant;
  v.text_ = std::move(name);
  v.entries_ = std::move(entries);
  return v;
}

// Appends without looking for an entry of the same name, so a caller that cannot be sure must ask
// find first. The kind is checked by assert only, which disappears when NDEBUG is defined.
// Returning the value itself lets calls be chained.
RecipeValue& RecipeValue::push_entry(std::string name, RecipeValue value) {
  assert(kind_ == RecipeKind::Struct || kind_ == RecipeKind::StructVariant);
  entries_.push_back(RecipeEntry{std::move(name), std::move(value)});
  return *this;
}

// Some and NewtypeVariant are excluded although they use items_ too, because they hold exactly one
// value.
RecipeValue& RecipeValue::push_item(RecipeValue value) {
  assert(kind_ == RecipeKind::List || kind_ == RecipeKind::Tuple || kind_ == RecipeKind::TupleVariant);
  items_.push_back(std::move(value));
  return *this;
}

// Scans in insertion order. The pointer refers into entries_, so a later push_entry may leave it
// dangling.
const RecipeValue* RecipeValue::find(std::string_view name) const {
  for (const RecipeEntry& e : entries_) {
    if (e.name == name) return &e.value;
  }
  return nullptr;
}

bool operator==(const RecipeValue& a, const RecipeValue& b) {
  // Values of different kinds are unequal before any field is compared, so an empty list never
  // equals an empty map.
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case RecipeKind::Bool: return a.bool_ == b.bool_;
    case RecipeKind::Int: return a.int_ == b.int_;
    case RecipeKind::UInt: return a.uint_ == b.uint_;
    // A tree that contains NaN is therefore unequal even to its own copy.
    case RecipeKind::Float: return a.float_ == b.float_;
    case RecipeKind::String:
    case RecipeKind::UnitVariant: return a.text_ == b.text_;
    case RecipeKind::Unit:
    case RecipeKind::None: return true;
    case RecipeKind::Some:
    case RecipeKind::List:
    case RecipeKind::Tuple: return a.items_ == b.items_;
    case RecipeKind::NewtypeVariant:
    case RecipeKind::TupleVariant: return a.text_ == b.text_ && a.items_ == b.items_;
    // Vectors compare position by position, so order counts for maps and structs as well: {1: 2,
    // 3: 4} differs from {3: 4, 1: 2}.
    case RecipeKind::Map: return a.pairs_ == b.pairs_;
    case RecipeKind::Struct: return a.entries_ == b.entries_;
    case RecipeKind::StructVariant: return a.text_ == b.text_ && a.entries_ == b.entries_;
  }
  return false;
}

}  // namespace vantolin::core
