// Reading JSON text into a JsonValue, with the record of how every number, string and key
// was written so that the writer can keep unchanged places exactly.
#include "vantolin-core/common/json/json_reader.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "foundation/ascii.h"
#include "foundation/utf8.h"
#include "vantolin-core/common/json/json_writer.h"

namespace vantolin::core {

namespace {

auto member_at(const std::vector<JsonSourceMember>& members, const JsString& key) {
  return std::lower_bound(members.begin(), members.end(), key,
                          [](const JsonSourceMember& e, const JsString& k) { return e.key < k; });
}

}  // namespace

const std::vector<JsonSourceMember>& JsonSource::Object::members() const {
  static const std::vector<JsonSourceMember> kNone;
  return shared ? *shared : kNone;
}

const ScalarSource* JsonSource::Object::find_key(const JsString& key) const {
  const auto& list = members();
  auto it = member_at(list, key);
  return it != list.end() && it->key == key && !it->key_source.raw.empty() ? &it->key_source : nullptr;
}

const JsonSource* JsonSource::Object::find_value(const JsString& key) const {
  const auto& list = members();
  auto it = member_at(list, key);
  return it != list.end() && it->key == key ? &it->value : nullptr;
}

JsonSource& JsonSource::Object::value_record(const JsString& key) {
  if (!shared) {
    shared = std::make_shared<std::vector<JsonSourceMember>>();
  } else if (shared.use_count() > 1) {
    shared = std::make_shared<std::vector<JsonSourceMember>>(*shared);
  }
  auto& list = *shared;
  auto it = member_at(list, key);
  if (it == list.end() || it->key != key) it = list.insert(it, JsonSourceMember{key, {}, {}});
  return list[static_cast<std::size_t>(it - list.begin())].value;
}

std::size_t utf16_offset(std::string_view text, std::size_t byte_position) {
  std::size_t n = 0;
  byte_position = std::min(byte_position, text.size());
  for (std::size_t i = 0; i < byte_position; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || (b >= 0xC0 && b <= 0xEF)) {
      n += 1;
    } else if (b >= 0xF0) {
      n += 2;
    }
  }
  return n;
}

namespace {

struct Parsed {
  JsonValue value;
  JsonSource source;
};

struct JsStringHash {
  std::size_t operator()(const JsString& s) const {
    std::size_t h = std::hash<std::string_view>()(s.text);
    if (s.utf16()) h ^= std::hash<std::u16string_view>()(*s.utf16()) * 31 + 1;
    return h;
  }
};

// A member's key, looked up by its position in the members read so far.
struct MemberHash {
  const CompactVector<JsonMember>* members;
  std::size_t operator()(std::size_t i) const { return JsStringHash()((*members)[i].key); }
};
struct MemberEq {
  const CompactVector<JsonMember>* members;
  bool operator()(std::size_t a, std::size_t b) const { return (*members)[a].key == (*members)[b].key; }
};

// Objects up to this size find repeated keys by a scan; larger ones use a hash index.
constexpr std::size_t kScanLimit = 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a number text that from_chars found out of range is too large (else too small).
bool overflows(std::string_view raw) {
  std::size_t i = raw[0] == '-' ? 1 : 0;
  long long lead = 0;  // decimal exponent of the first non-zero digit, before the exponent part
  bool seen = false;
  long long int_digits = 0;
  for (; i < raw.size() && is_digit(raw[i]); ++i) {
    if (raw[i] != '0' || seen) {
      seen = true;
      ++int_digits;
    }
  }
  if (seen) {
    lead = int_digits - 1;
  } else if (i < raw.size() && raw[i] == '.') {
    ++i;
    long long k = 0;
    for (; i < raw.size() && is_digit(raw[i]); ++i) {
      ++k;
      if (raw[i] != '0') {
        seen = true;
        lead = -k;
        break;
      }
    }
  }
  if (!seen) return false;
  std::size_t e = raw.find_first_of("eE");
  long long exp = 0;
  if (e != std::string_view::npos) {
    std::size_t j = e + 1;
    bool negative = raw[j] == '-';
    if (raw[j] == '-' || raw[j] == '+') ++j;
    for (; j < raw.size(); ++j) exp = std::min(exp * 10 + (raw[j] - '0'), 1000000000LL);
    if (negative) exp = -exp;
  }
  return lead + exp >= 0;
}

// The value of a number token, or none when it is too large for a double.
std::optional<double> number_of_token(std::string_view raw) {
  double x = 0;
  auto res = std::from_chars(raw.data(), raw.data() + raw.size(), x);
  if (res.ec == std::errc::invalid_argument || res.ptr != raw.data() + raw.size()) return std::nullopt;
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unset for both directions.
    if (overflows(raw)) return std::nullopt;
    x = raw[0] == '-' ? -0.0 : 0.0;
  }
  return x;
}

// Whether the writer gives back a number token as it stands: a whole number of at most 15
// digits (exact in a double, written without point or exponent), but not "-0".
bool writes_alike(std::string_view raw) {
  const std::size_t digits = raw.size() - (raw[0] == '-' ? 1 : 0);
  if (digits == 0 || digits > 15 || raw == "-0") return false;
  for (std::size_t i = raw.size() - digits; i < raw.size(); ++i)
    if (!is_digit(raw[i])) return false;
  return true;
}

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  Result<ParsedJson> parse_whole() {
    auto root = parse_value();
    if (!root) return Failure{root.error()};
    skip_whitespace();
    if (pos_ < text_.size()) {
      return fail("unexpected trailing content at offset " + std::to_string(utf16_offset(text_, pos_)));
    }
    return ParsedJson{std::move(root->value), std::move(root->source)};
  }

 private:
  Failure error_at(std::string what, std::size_t pos) const {
    return fail(std::move(what) + " at offset " + std::to_string(utf16_offset(text_, pos)));
  }

  bool at_end() const { return pos_ >= text_.size(); }

  // The whole character at a position, for messages.
  std::string character_at(std::size_t pos) const {
    std::string out;
    append_utf8(out, decode_utf8(text_, pos).code_point);
    return out;
  }

  void skip_whitespace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  Result<void> expect_char(char expected) {
    if (!at_end() && text_[pos_] == expected) {
      ++pos_;
      return ok();
    }
    std::string found = at_end() ? "<end>" : character_at(pos_);
    return error_at(std::string("expected '") + expected + "' but found '" + found + "'", pos_);
  }

  Result<void> expect_literal(std::string_view literal) {
    if (text_.substr(pos_, literal.size()) == literal) {
      pos_ += literal.size();
      return ok();
    }
    return error_at("expected '" + std::string(literal) + "'", pos_);
  }

  Result<Parsed> parse_value() {
    skip_whitespace();
    if (at_end()) return error_at("expected a value", pos_);
    switch (text_[pos_]) {
      case '"': {
        std::size_t start = pos_;
        auto s = parse_string();
        if (!s) return Failure{s.error()};
        return Parsed{JsonValue(std::move(*s)), string_source(start)};
      }
      case '[': return parse_nested(&JsonParser::parse_array);
      case '{': return parse_nested(&JsonParser::parse_object);
      case 't':
        if (auto r = expect_literal("true"); !r) return Failure{r.error()};
        return Parsed{JsonValue(true), JsonSource{}};
      case 'f':
        if (auto r = expect_literal("false"); !r) return Failure{r.error()};
        return Parsed{JsonValue(false), JsonSource{}};
      case 'n':
        if (auto r = expect_literal("null"); !r) return Failure{r.error()};
        return Parsed{JsonValue(), JsonSource{}};
      default: return parse_number();
    }
  }

  Result<Parsed> parse_number() {
    const std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    if (at_end() || !is_digit(text_[pos_])) return error_at("expected a value", pos_);
    if (text_[pos_] == '0') {
      ++pos_;
    } else {
      while (!at_end() && is_digit(text_[pos_])) ++pos_;
    }
    if (!at_end() && text_[pos_] == '.') {
      ++pos_;
      if (at_end() || !is_digit(text_[pos_])) return error_at("expected a digit after \".\"", pos_);
      while (!at_end() && is_digit(text_[pos_])) ++pos_;
    }
    if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (at_end() || !is_digit(text_[pos_])) return error_at("expected a digit in the exponent", pos_);
      while (!at_end() && is_digit(text_[pos_])) ++pos_;
    }
    std::string_view raw = text_.substr(start, pos_ - start);
    const auto x = number_of_token(raw);
    if (!x) return error_at("number " + std::string(raw) + " is out of range", pos_);
    if (writes_alike(raw)) return Parsed{JsonValue(*x), JsonSource{}};
    return Parsed{JsonValue(*x), JsonSource{ScalarSource{std::string(raw)}}};
  }

  // The record of the string token that ended at the position: none when it holds no escape
  // and no ill-formed UTF-8, as the writer then writes it alike.
  JsonSource string_source(std::size_t start) const {
    if (plain_string_) return JsonSource{};
    return JsonSource{ScalarSource{std::string(text_.substr(start, pos_ - start))}};
  }

 public:
  Result<JsString> parse_string() {
    plain_string_ = true;
    if (auto r = expect_char('"'); !r) return Failure{r.error()};
    std::string text;
    std::u16string units;
    bool unit_mode = false;
    auto append = [&](char32_t cp) {
      if (unit_mode) {
        append_utf16(units, cp);
      } else {
        append_utf8(text, cp);
      }
    };
    for (;;) {
      if (at_end()) return error_at("unterminated string", text_.size());
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return unit_mode ? JsString::from_utf16(units) : JsString(std::move(text));
      }
      if (c < 0x20) return error_at("unescaped control character in string", pos_);
      if (c == '\\') {
        plain_string_ = false;
        ++pos_;
        if (at_end()) return error_at("unknown escape '\\undefined'", text_.size());
        const char e = text_[pos_];
        switch (e) {
          case '"':
          case '\\':
          case '/':
            append(static_cast<char32_t>(e));
            ++pos_;
            break;
          case 'b':
            append(0x08);
            ++pos_;
            break;
          case 'f':
            append(0x0C);
            ++pos_;
            break;
          case 'n':
            append(0x0A);
            ++pos_;
            break;
          case 'r':
            append(0x0D);
            ++pos_;
            break;
          case 't':
            append(0x09);
            ++pos_;
            break;
          case 'u': {
            ++pos_;
            if (text_.size() - pos_ < 4) return error_at("malformed \\u escape", pos_);
            char16_t unit = 0;
            for (std::size_t i = 0; i < 4; ++i) {
              int h = hex_digit_value(text_[pos_ + i]);
              if (h < 0) return error_at("malformed \\u escape", pos_);
              unit = static_cast<char16_t>(unit * 16 + h);
            }
            pos_ += 4;
            if (unit >= 0xD800 && unit <= 0xDFFF) {
              if (!unit_mode) {
                units = utf8_to_utf16(text);
                text.clear();
                unit_mode = true;
              }
              units.push_back(unit);
            } else {
              append(unit);
            }
            break;
          }
          default: return error_at("unknown escape '\\" + character_at(pos_) + "'", pos_);
        }
        continue;
      }
      if (c < 0x80) {
        // A run of plain ASCII in one step.
        std::size_t end = pos_ + 1;
        while (end < text_.size()) {
          auto d = static_cast<unsigned char>(text_[end]);
          if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
          ++end;
        }
        if (unit_mode) {
          for (std::size_t i = pos_; i < end; ++i) units.push_back(static_cast<char16_t>(text_[i]));
        } else {
          text.append(text_.substr(pos_, end - pos_));
        }
        pos_ = end;
        continue;
      }
      Utf8Char ch = decode_utf8(text_, pos_);
      if (!ch.valid) plain_string_ = false;
      if (ch.valid && !unit_mode) {
        text.append(text_.substr(pos_, ch.length));
      } else {
        append(ch.code_point);
      }
      pos_ += ch.length;
    }
  }

 private:
  Result<Parsed> parse_nested(Result<Parsed> (JsonParser::*parse)()) {
    if (depth_ >= kJsonMaxDepth) {
      return error_at("nested deeper than " + std::to_string(kJsonMaxDepth) + " levels", pos_);
    }
    ++depth_;
    auto r = (this->*parse)();
    --depth_;
    return r;
  }

  Result<Parsed> parse_array() {
    if (auto r = expect_char('['); !r) return Failure{r.error()};
    JsonArray elements;
    JsonSource::Array nodes;
    skip_whitespace();
    if (!at_end() && text_[pos_] == ']') {
      ++pos_;
      return Parsed{JsonValue(std::move(elements)), JsonSource{}};
    }
    bool pointed = true;  // every element so far a number written as pointed_number_text writes it
    for (;;) {
      auto element = parse_value();
      if (!element) return Failure{element.error()};
      if (pointed) {
        const double* x = element->value.if_number();
        const ScalarSource* token = element->source.if_scalar();
        pointed = x && token && token->raw == pointed_number_text(*x);
      }
      elements.push_back(std::move(element->value));
      if (!element->source.is_plain()) {
        nodes.elements.resize(elements.size() - 1);
        nodes.elements.push_back(std::move(element->source));
      }
      skip_whitespace();
      if (!at_end() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (auto r = expect_char(']'); !r) return Failure{r.error()};
      break;
    }
    fit(elements);
    if (pointed) {
      const std::size_t count = elements.size();
      return Parsed{JsonValue(std::move(elements)), JsonSource{JsonSource::Array{{}, count}}};
    }
    if (nodes.elements.empty()) return Parsed{JsonValue(std::move(elements)), JsonSource{}};
    fit(nodes.elements);
    return Parsed{JsonValue(std::move(elements)), JsonSource{std::move(nodes)}};
  }

  Result<Parsed> parse_object() {
    if (auto r = expect_char('{'); !r) return Failure{r.error()};
    CompactVector<JsonMember> members;
    skip_whitespace();
    if (!at_end() && text_[pos_] == '}') {
      ++pos_;
      return Parsed{JsonValue(JsonObject()), JsonSource{}};
    }
    // How each member's key and value were written, beside `members`; a repeated key
    // keeps its first place and takes what its last occurrence gave.
    std::vector<ScalarSource> key_sources;
    std::vector<JsonSource> value_sources;
    std::unordered_set<std::size_t, MemberHash, MemberEq> index(0, MemberHash{&members}, MemberEq{&members});
    bool has_index_key = false;
    for (;;) {
      skip_whitespace();
      const std::size_t key_start = pos_;
      auto key = parse_string();
      if (!key) return Failure{key.error()};
      ScalarSource key_source;
      if (!plain_string_) key_source.raw = text_.substr(key_start, pos_ - key_start);
      skip_whitespace();
      if (auto r = expect_char(':'); !r) return Failure{r.error()};
      auto value = parse_value();
      if (!value) return Failure{value.error()};

      members.push_back({std::move(*key), std::move(value->value)});
      const std::size_t last = members.size() - 1;
      std::size_t found = last;
      if (last <= kScanLimit) {
        for (std::size_t i = 0; i < last; ++i) {
          if (members[i].key == members[last].key) {
            found = i;
            break;
          }
        }
      } else {
        if (index.empty()) {
          for (std::size_t i = 0; i < last; ++i) index.insert(i);
        }
        auto [it, inserted] = index.insert(last);
        if (!inserted) found = *it;
      }
      if (found < last) {
        members[found].value = std::move(members[last].value);
        members.pop_back();
        key_sources[found] = std::move(key_source);
        value_sources[found] = std::move(value->source);
      } else {
        if (array_index_of(members[last].key.text)) has_index_key = true;
        key_sources.push_back(std::move(key_source));
        value_sources.push_back(std::move(value->source));
      }

      skip_whitespace();
      if (!at_end() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (auto r = expect_char('}'); !r) return Failure{r.error()};
      break;
    }

    std::vector<std::size_t> by_key;
    for (std::size_t i = 0; i < members.size(); ++i)
      if (!key_sources[i].raw.empty() || !value_sources[i].is_plain()) by_key.push_back(i);
    std::sort(by_key.begin(), by_key.end(),
              [&](std::size_t a, std::size_t b) { return members[a].key < members[b].key; });
    std::vector<JsonSourceMember> records;
    records.reserve(by_key.size());
    for (std::size_t i : by_key)
      records.push_back({members[i].key, std::move(key_sources[i]), std::move(value_sources[i])});
    fit(members);

    if (has_index_key) {
      auto split = std::stable_partition(members.begin(), members.end(),
                                         [](const JsonMember& m) { return array_index_of(m.key.text).has_value(); });
      std::stable_sort(members.begin(), split,
                       [](const JsonMember& a, const JsonMember& b) { return js_key_cmp(a.key.text, b.key.text); });
    }
    JsonSource source;
    if (!records.empty()) source.node = JsonSource::Object{shared_records(std::move(records))};
    return Parsed{JsonValue(JsonObject::adopt_ordered(std::move(members))), std::move(source)};
  }

  // The records of an object, shared with an earlier object's when both are flat (no
  // nested object or array element has a record) and alike.
  std::shared_ptr<std::vector<JsonSourceMember>> shared_records(std::vector<JsonSourceMember> records) {
    std::size_t hash = records.size();
    auto mix = [&hash](std::size_t h) { hash ^= h + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
    for (const JsonSourceMember& m : records) {
      const JsonSource::Array* array = m.value.if_array();
      const ScalarSource* scalar = m.value.if_scalar();
      const bool flat = m.value.is_plain() || scalar || (array && array->elements.empty());
      if (!flat) return std::make_shared<std::vector<JsonSourceMember>>(std::move(records));
      mix(JsStringHash()(m.key));
      mix(std::hash<std::string_view>()(m.key_source.raw));
      mix(m.value.node.index());
      if (scalar) mix(std::hash<std::string_view>()(scalar->raw));
      if (array) mix(array->pointed);
    }
    auto alike = [](const std::vector<JsonSourceMember>& a, const std::vector<JsonSourceMember>& b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        const JsonSource& x = a[i].value;
        const JsonSource& y = b[i].value;
        if (a[i].key != b[i].key || a[i].key_source.raw != b[i].key_source.raw || x.node.index() != y.node.index())
          return false;
        if (x.if_scalar() && x.if_scalar()->raw != y.if_scalar()->raw) return false;
        if (x.if_array() && x.if_array()->pointed != y.if_array()->pointed) return false;
      }
      return true;
    };
    auto [first, last] = flat_records_.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (alike(*it->second, records)) return it->second;
    auto made = std::make_shared<std::vector<JsonSourceMember>>(std::move(records));
    flat_records_.emplace(hash, made);
    return made;
  }

  // Growth leaves up to half a vector unused: a large document keeps none of it.
  template <class Vector>
  static void fit(Vector& v) {
    if (v.capacity() > v.size()) v.shrink_to_fit();
  }

  std::string_view text_;
  std::unordered_multimap<std::size_t, std::shared_ptr<std::vector<JsonSourceMember>>> flat_records_;
  bool plain_string_ = true;  // the last string read had no escape and no ill-formed UTF-8
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

Result<ParsedJson> parse_json(std::string_view text) { return JsonParser(text).parse_whole(); }

std::variant<double, JsString> ScalarSource::parsed() const {
  if (!raw.empty() && raw[0] == '"') {
    auto text = JsonParser(raw).parse_string();
    return text ? std::move(*text) : JsString();
  }
  // A text that is no number ("null" for a value that had none) matches no value.
  return raw.empty() ? std::numeric_limits<double>::quiet_NaN()
                     : number_of_token(raw).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace vantolin::core
