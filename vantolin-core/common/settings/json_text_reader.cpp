// A small JSON text cursor: strings, numbers, literals and nested values with positions.
#include "vantolin-core/common/settings/json_text_reader.h"

#include <charconv>
#include <cstdint>

#include "foundation/utf8.h"

namespace vantolin::core {
namespace {

// Walks JSON text with a single cursor, pos_, that moves only forward, and builds nlohmann values
// on the way. read_value skips whitespace, looks at one character and hands over to read_string,
// read_literal or read_number, or calls itself for the contents of an array or object. The token
// readers expect the cursor on their first character and leave it just past the token; what
// follows is for the caller to judge. A failure leaves the cursor where reading stopped, and
// error() works out the line and column from there, so the message must be built before the cursor
// moves again.
constexpr int max_depth = 128;

}  // namespace

void JsonTextReader::skip_whitespace() {
  while (!at_end()) {
    char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

Failure JsonTextReader::error(std::string_view message) const {
  std::size_t line = 1, column = 0;
  for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return fail(std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column));
}

// The caller must have seen the quotation mark already, since the first character is skipped
// unchecked.
Result<std::string> JsonTextReader::read_string() {
  ++pos_;  // the opening quotation mark
  std::string out;
  for (;;) {
    if (at_end()) return error("EOF while parsing a string");
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return out;
    }
    if (c < 0x20) return error("control character (\\u0000-\\u001F) found while parsing a string");
    if (c >= 0x80) {
      // A multi-byte character is checked as a whole and copied unchanged, so the result holds
      // valid UTF-8.
      const Utf8Char ch = decode_utf8(text_, pos_);
      if (!ch.valid) return error("invalid unicode code point");
      out.append(text_.substr(pos_, ch.length));
      pos_ += ch.length;
      continue;
    }
    ++pos_;
    if (c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    if (at_end()) return error("EOF while parsing a string");
    const char e = text_[pos_++];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        auto hex4 = [&](std::uint32_t& code) -> bool {
          // All four digits must be there: from_chars stops early at a character that is not
          // hexadecimal, and the pointer check turns that into a failure. The cursor moves only on
          // success.
          if (pos_ + 4 > text_.size()) return false;
          auto r = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
          if (r.ptr != text_.data() + pos_ + 4) return false;
          pos_ += 4;
          return true;
        };
        std::uint32_t code = 0;
        if (!hex4(code)) return error("invalid escape");
        if (code >= 0xDC00 && code <= 0xDFFF) return error("lone leading surrogate in hex escape");
        // Characters above U+FFFF come as two escapes, a high surrogate and then a low one.
        if (code >= 0xD800 && code <= 0xDBFF) {
          std::uint32_t low = 0;
          if (pos_ + 2 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
            return error("unexpected end of hex escape");
          pos_ += 2;
          if (!hex4(low)) return error("invalid escape");
          if (low < 0xDC00 || low > 0xDFFF) return error("lone leading surrogate in hex escape");
          // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, code);
        break;
      }
      default: return error("invalid escape");
    }
  }
}

Result<void> JsonTextReader::read_literal(std::string_view word) {
  // substr shortens itself at the end of the text, so a cut-off "tr" compares unequal instead of
  // reading too far.
  if (text_.substr(pos_, word.size()) != word) return error("expected value");
  pos_ += word.size();
  return ok();
}

Result<nlohmann::json> JsonTextReader::read_number() {
  const std::size_t start = pos_;
  auto digit = [&] { return !at_end() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
  bool integral = true;
  if (peek() == '-') ++pos_;
  if (!digit()) return error("invalid number");
  // A leading zero stands alone: "01" yields 0 and leaves the 1 for the caller to refuse.
  if (text_[pos_] == '0') {
    ++pos_;
  } else {
    while (digit()) ++pos_;
  }
  if (peek() == '.') {
    integral = false;
    ++pos_;
    if (!digit()) return error("invalid number");
    while (digit()) ++pos_;
  }
  if (peek() == 'e' || peek() == 'E') {
    integral = false;
    ++pos_;
    if (peek() == '+' || peek() == '-') ++pos_;
    if (!digit()) return error("invalid number");
    while (digit()) ++pos_;
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  // The spelling decides the stored type: "1" stays an integer, "1.0" and "1e0" become doubles. An
  // integer too large for 64 bits, such as 18446744073709551616, falls through to the double
  // below.
  if (integral) {
    if (*first == '-') {
      std::int64_t n = 0;
      if (auto r = std::from_chars(first, last, n); r.ec == std::errc() && r.ptr == last) return nlohmann::json(n);
    } else {
      std::uint64_t n = 0;
      if (auto r = std::from_chars(first, last, n); r.ec == std::errc() && r.ptr == last) return nlohmann::json(n);
    }
  }
  double x = 0;
  auto r = std::from_chars(first, last, x);
  if (r.ec != std::errc() || r.ptr != last) return error("number out of range");
  return nlohmann::json(x);
}

Result<nlohmann::json> JsonTextReader::read_value(bool refuse_duplicates) { return read_value(refuse_duplicates, 0); }

Result<nlohmann::json> JsonTextReader::read_value(bool refuse_duplicates, int depth) {
  skip_whitespace();
  if (at_end()) return error("EOF while parsing a value");
  const char c = text_[pos_];
  if (c == '"') {
    auto s = read_string();
    if (!s) return fail(s.error());
    return nlohmann::json(std::move(*s));
  }
  if (c == 't' || c == 'f' || c == 'n') {
    std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
    if (auto r = read_literal(word); !r) return fail(r.error());
    if (c == 'n') return nlohmann::json(nullptr);
    return nlohmann::json(c == 't');
  }
  if (c == '-' || (c >= '0' && c <= '9')) return read_number();
  if (c != '[' && c != '{') return error("expected value");
  // The outermost container has depth 0, so 128 may nest and the 129th fails, which bounds the
  // recursion on the call stack.
  if (depth >= max_depth) return error("recursion limit exceeded");
  ++pos_;
  const bool array = c == '[';
  const char close = array ? ']' : '}';
  nlohmann::json out = array ? nlohmann::json::array() : nlohmann::json::object();
  skip_whitespace();
  // Only here may a container close without a value, so "[1,]" fails at the bracket with "expected
  // value".
  if (peek() == close) {
    ++pos_;
    return out;
  }
  for (;;) {
    skip_whitespace();
    if (array) {
      auto element = read_value(refuse_duplicates, depth + 1);
      if (!element) return fail(element.error());
      out.push_back(std::move(*element));
    } else {
      if (peek() != '"') return error(at_end() ? "EOF while parsing an object" : "key must be a string");
      auto key = read_string();
      if (!key) return fail(key.error());
      if (refuse_duplicates && out.contains(*key)) return error("duplicate field `" + *key + "`");
      skip_whitespace();
      if (peek() != ':') return error(at_end() ? "EOF while parsing an object" : "expected `:`");
      ++pos_;
      auto member = read_value(refuse_duplicates, depth + 1);
      if (!member) return fail(member.error());
      // When duplicates are allowed, the last value given for a key wins.
      out[*key] = std::move(*member);
    }
    skip_whitespace();
    if (peek() == ',') {
      ++pos_;
      continue;
    }
    if (peek() == close) {
      ++pos_;
      return out;
    }
    if (at_end()) return error(array ? "EOF while parsing a list" : "EOF while parsing an object");
    return error(array ? "expected `,` or `]`" : "expected `,` or `}`");
  }
}

}  // namespace vantolin::core
