// RecipeValue: the recipe value tree through which every settings record reaches the notation text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantolin::core {

// The sixteen kinds of a recipe value.
enum class RecipeKind {
  Bool,
  Int,             // signed 64-bit
  UInt,            // unsigned 64-bit
  Float,           // 64-bit
  String,          // UTF-8 text
  Unit,            // ()
  None,            // an absent optional value
  Some,            // one owned value
  List,            // [a, b]
  Tuple,           // (a, b)
  Map,             // {key: value}, keys are values
  Struct,          // (name: value), names in insertion order
  UnitVariant,     // lanczos
  NewtypeVariant,  // texels(0.125)
  TupleVariant,    // name(a, b)
  StructVariant,   // rebuild(crease: 45.0)
};

struct RecipeEntry;  // a struct entry: name and value
struct RecipePair;   // a map entry: key value and value

// One value of the tree; it owns its children. Structs (and struct variants) keep their
// entries in insertion order, which is the written order; a name occurs at most once.
class RecipeValue {
 public:
  // The special members are defined below the entry types, and no member takes a default
  // vector argument: some compilers need the entry types complete wherever these are used.
  RecipeValue();  // unit
  RecipeValue(const RecipeValue&);
  RecipeValue(RecipeValue&&) noexcept;
  RecipeValue& operator=(const RecipeValue&);
  RecipeValue& operator=(RecipeValue&&) noexcept;
  ~RecipeValue();

  static RecipeValue boolean(bool value);
  static RecipeValue signed_int(std::int64_t value);
  static RecipeValue unsigned_int(std::uint64_t value);
  static RecipeValue float64(double value);
  static RecipeValue string(std::string text);
  static RecipeValue unit();
  static RecipeValue none();
  static RecipeValue some(RecipeValue inner);
  static RecipeValue list();
  static RecipeValue list(std::vector<RecipeValue> items);
  static RecipeValue tuple(std::vector<RecipeValue> items);
  static RecipeValue map();
  static RecipeValue map(std::vector<RecipePair> pairs);
  static RecipeValue structure();
  static RecipeValue structure(std::vector<RecipeEntry> entries);
  static RecipeValue unit_variant(std::string name);
  static RecipeValue newtype_variant(std::string name, RecipeValue inner);
  static RecipeValue tuple_variant(std::string name, std::vector<RecipeValue> items);
  static RecipeValue struct_variant(std::string name);
  static RecipeValue struct_variant(std::string name, std::vector<RecipeEntry> entries);

  RecipeKind kind() const { return kind_; }
  bool is_struct() const { return kind_ == RecipeKind::Struct; }

  bool as_bool() const { return bool_; }
  std::int64_t as_int() const { return int_; }
  std::uint64_t as_uint() const { return uint_; }
  double as_float() const { return float_; }
  // The text of a string, or the serial name of a variant.
  const std::string& text() const { return text_; }
  // Elements of a list, tuple or tuple variant; the one element of some or a newtype variant.
  const std::vector<RecipeValue>& items() const { return items_; }
  std::vector<RecipeValue>& items() { return items_; }
  // The inner value of some or a newtype variant.
  const RecipeValue& inner() const { return items_.front(); }
  // Entries of a struct or struct variant.
  const std::vector<RecipeEntry>& entries() const { return entries_; }
  std::vector<RecipeEntry>& entries() { return entries_; }
  // Entries of a map.
  const std::vector<RecipePair>& pairs() const { return pairs_; }
  std::vector<RecipePair>& pairs() { return pairs_; }

  // Appends an entry to a struct or struct variant.
  RecipeValue& push_entry(std::string name, RecipeValue value);
  // Appends an element to a list or tuple.
  RecipeValue& push_item(RecipeValue value);
  // The first entry of that name of a struct or struct variant, or null.
  const RecipeValue* find(std::string_view name) const;

  // Same kind and equal contents; floats numerically (0.0 == -0.0, NaN equals nothing).
  friend bool operator==(const RecipeValue& a, const RecipeValue& b);

 private:
  RecipeKind kind_ = RecipeKind::Unit;
  bool bool_ = false;
  std::int64_t int_ = 0;
  std::uint64_t uint_ = 0;
  double float_ = 0.0;
  std::string text_;
  std::vector<RecipeValue> items_;
  std::vector<RecipeEntry> entries_;
  std::vector<RecipePair> pairs_;
};

struct RecipeEntry {
  std::string name;
  RecipeValue value;
  friend bool operator==(const RecipeEntry&, const RecipeEntry&) = default;
};

struct RecipePair {
  RecipeValue key;
  RecipeValue value;
  friend bool operator==(const RecipePair&, const RecipePair&) = default;
};

inline RecipeValue::RecipeValue() = default;
inline RecipeValue::RecipeValue(const RecipeValue&) = default;
inline RecipeValue::RecipeValue(RecipeValue&&) noexcept = default;
inline RecipeValue& RecipeValue::operator=(const RecipeValue&) = default;
inline RecipeValue& RecipeValue::operator=(RecipeValue&&) noexcept = default;
inline RecipeValue::~RecipeValue() = default;

// The settings records name the same tree this way.
using RecipeNode = RecipeValue;

}  // namespace vantolin::core
