// NotationReader: the object-notation text reader under the recipe and settings readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/result.h"
#include "vantolin-core/common/notation/key_path.h"
#include "vantolin-core/common/notation/recipe_value.h"

namespace vantolin::core {

// A place in the text: 1-based line, and 1-based column counted in characters.
struct TextPosition {
  std::size_t offset = 0;
  int line = 1;
  int column = 1;
};

// Reads the notation at a moving position. Every failure is a message that begins with the
// position at which reading stopped ("3:14: ...", or a range "3:14-3:20: ...").
// White space (Unicode White_Space) and comments ("//" to the line end, nested "/* */")
// stand between tokens; optional values may be written bare; nesting is limited to 128.
class NotationReader {
 public:
  // Fails when the text is not UTF-8.
  static Result<NotationReader> open(std::string_view text);

  TextPosition position() const { return pos_; }
  void rewind(TextPosition to) { pos_ = to; }

  // Failures at the position, or covering the text from `from` to the position.
  Failure error(std::string_view message) const;
  Failure error_from(TextPosition from, std::string_view message) const;

  // Skips white space and comments; fails on a comment that is never closed.
  Result<void> skip_blank();
  bool at_end() const { return pos_.offset >= text_.size(); }
  // The character at the position (0 at the end).
  char32_t peek() const;
  // Consumes `c` when it stands at the position.
  bool eat(char c);
  // After blanks, `c` must follow; else fails with `message`.
  Result<void> expect(char c, std::string_view message);
  // Only blanks and comments may remain.
  Result<void> expect_end();

  // The identifier at the position (a raw "r#name" gives name), consumed; none when no
  // identifier stands there.
  std::optional<std::string> identifier();
  // Whether exactly this word stands at the position (not followed by an identifier character).
  bool at_word(std::string_view word) const;

  // Scalars at the position.
  Result<bool> read_bool();
  // Any number (with or without a fraction or exponent), inf, -inf, NaN and -NaN.
  Result<double> read_f64();
  // A whole number from 0 to `max`, without a fraction or exponent.
  Result<std::uint64_t> read_unsigned(std::uint64_t max);
  Result<std::string> read_string();

  // The optional forms: "None" gives None; "Some(" is consumed and gives Some (the caller
  // reads the value, then calls close_some); anything else is a value written bare.
  enum class OptionForm { None, Some, Bare };
  Result<OptionForm> open_option();
  Result<void> close_some();

  // A struct: the optional struct name, which must be `name`, then "(".
  Result<void> open_struct(std::string_view name);
  // The fields up to the ")" (not consumed). Each key of `keys` may occur once and is read
  // by `read_field` (given its index and path); other keys are recorded and skipped.
  Result<void> read_fields(std::string_view struct_name, std::span<const std::string_view> keys, const KeyPath& path,
                           UnknownKeys& unknown,
                           const std::function<Result<void>(std::size_t, const KeyPath&)>& read_field);
  // The ")" that closes a struct opened with open_struct.
  Result<void> close_struct(std::string_view name);

  // An identifier naming a variant of `enumeration`, one of `names` (matched exactly).
  Result<std::size_t> read_variant_name(std::string_view enumeration, std::span<const std::string_view> names);

  // Any well-formed value, as a generic value: "(key: v)" a struct, "name(key: v)" (also a
  // struct written with its name) a struct variant, "name(v)" a newtype variant, "name(a, b)"
  // a tuple variant, "name()" an empty struct variant, a bare name a unit variant, "()" unit,
  // "(a, b)" a tuple; whole numbers unsigned (signed when negative). Within one struct a
  // repeated field name keeps the last value.
  Result<RecipeValue> read_value();
  Result<void> skip_value();

  // Every nested collection counts against the limit of 128.
  Result<void> enter();
  void leave() { --depth_; }

 private:
  explicit NotationReader(std::string_view text) : text_(text) {}
  void advance();
  Result<RecipeValue> read_number_value();
  Result<RecipeValue> read_parenthesised(std::optional<std::string> name);
  Result<void> read_items(char close, std::vector<RecipeValue>& items);
  bool at_field_key();

  std::string_view text_;
  TextPosition pos_;
  int depth_ = 0;
};

}  // namespace vantolin::core
