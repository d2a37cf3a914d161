// Reading a settings record from JSON text, with duplicate keys refused and positions given.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/result.h"
#include "vantolin-core/common/settings/record_codec.h"

namespace vantolin::core {

// A cursor over JSON text. Its failures end with " at line {line} column {column}".
class JsonTextReader {
 public:
  explicit JsonTextReader(std::string_view text) : text_(text) {}

  void skip_whitespace();
  bool at_end() const { return pos_ >= text_.size(); }
  // The next character, or -1 at the end.
  int peek() const { return at_end() ? -1 : static_cast<unsigned char>(text_[pos_]); }
  void advance() { ++pos_; }
  // A string token at the cursor.
  Result<std::string> read_string();
  // Any value at the cursor; with `refuse_duplicates`, an object naming a key twice fails.
  Result<nlohmann::json> read_value(bool refuse_duplicates);
  // A failure at the cursor's position.
  Failure error(std::string_view message) const;

 private:
  Result<nlohmann::json> read_value(bool refuse_duplicates, int depth);
  Result<nlohmann::json> read_number();
  Result<void> read_literal(std::string_view word);

  std::string_view text_;
  std::size_t pos_ = 0;
};

namespace settings_codec {

struct FieldKeys {
  std::set<std::string, std::less<>> keys;
  template <class T>
  void operator()(std::string_view key, std::string_view, const T&, Write = Write::Always) {
    keys.emplace(key);
  }
};

// A record from JSON text: the object form refuses a field given twice, skips the values of
// unknown keys whole, and nothing but whitespace may follow the record.
template <Record R>
Result<R> record_from_json_text(std::string_view text) {
  JsonTextReader in(text);
  FieldKeys fields;
  {
    const R defaults{};
    RecordFields<R>::visit(defaults, fields);
  }
  auto checked = [&](const nlohmann::json& partial) -> Result<void> {
    auto r = record_from_json<R>(partial);
    if (!r) return in.error(r.error());
    return ok();
  };
  nlohmann::json collected;
  in.skip_whitespace();
  if (in.peek() == '[') {
    in.advance();
    collected = nlohmann::json::array();
    in.skip_whitespace();
    if (in.peek() == ']') {
      in.advance();
    } else {
      for (;;) {
        in.skip_whitespace();
        auto value = in.read_value(true);
        if (!value) return fail(value.error());
        collected.push_back(std::move(*value));
        // Elements beyond the record's fields are only counted, for the length message.
        if (collected.size() <= field_count<R>()) {
          if (auto c = checked(collected); !c) return fail(c.error());
        }
        in.skip_whitespace();
        if (in.peek() == ',') {
          in.advance();
          continue;
        }
        if (in.peek() == ']') {
          in.advance();
          break;
        }
        return in.error(in.at_end() ? "EOF while parsing a list" : "expected `,` or `]`");
      }
      if (collected.size() > field_count<R>()) return in.error(settings_json::invalid_length(collected.size()).message);
    }
  } else if (in.peek() == '{') {
    in.advance();
    collected = nlohmann::json::object();
    std::set<std::string, std::less<>> seen;
    in.skip_whitespace();
    if (in.peek() == '}') {
      in.advance();
    } else {
      for (;;) {
        in.skip_whitespace();
        if (in.peek() != '"') return in.error(in.at_end() ? "EOF while parsing an object" : "key must be a string");
        auto key = in.read_string();
        if (!key) return fail(key.error());
        const bool known = fields.keys.count(*key) > 0;
        if (known && !seen.insert(*key).second) return in.error(settings_json::duplicate_field(*key).message);
        in.skip_whitespace();
        if (in.peek() != ':') return in.error(in.at_end() ? "EOF while parsing an object" : "expected `:`");
        in.advance();
        in.skip_whitespace();
        auto value = in.read_value(known);
        if (!value) return fail(value.error());
        if (known) {
          nlohmann::json single = nlohmann::json::object();
          single[*key] = *value;
          if (auto c = checked(single); !c) return fail(c.error());
          collected[*key] = std::move(*value);
        }
        in.skip_whitespace();
        if (in.peek() == ',') {
          in.advance();
          continue;
        }
        if (in.peek() == '}') {
          in.advance();
          break;
        }
        return in.error(in.at_end() ? "EOF while parsing an object" : "expected `,` or `}`");
      }
    }
  } else {
    auto value = in.read_value(false);
    if (!value) return fail(value.error());
    return in.error(settings_json::invalid_type(settings_json::describe(*value), RecordFields<R>::expecting).message);
  }
  in.skip_whitespace();
  if (!in.at_end()) return in.error("trailing characters");
  auto record = record_from_json<R>(collected);
  if (!record) return in.error(record.error());
  return record;
}

}  // namespace settings_codec
}  // namespace vantolin::core
