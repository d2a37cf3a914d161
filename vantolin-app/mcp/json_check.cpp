// The JSON grammar (RFC 8259) as nlohmann's reader takes it: a leading byte order mark, a NUL
// ending the input, well-formed UTF-8 and paired surrogate escapes in strings, numbers that read
// as finite doubles; with the reader's events counted as its callback would see them.
#include "vantolin-app/mcp/json_check.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "foundation/ascii.h"
#include "vantolin-app/mcp/endpoint.h"
#include "vantolin-app/mcp/request_memory.h"

namespace vantolin::app {

namespace {

// Judges a request body before any JSON value is built from it, and then feeds an accepted body to
// nlohmann's parser. Checker makes one forward pass without recursion and charges every value and
// member name through event(), so the first fault in reading order ends the pass. Its scanning
// methods share at_: on success string(), number() and literal() leave it just past the token they
// were called on. CollapsedText is the iterator that parse_checked_body reads through, and it uses
// JsonStringTracker to keep white space inside strings as it was sent.
bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Holds a view, so the text must outlive it. The position, stack and totals are not reset by
// run(), so one instance serves one run.
class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  JsonCheck run() {
    // A first byte of 0xEF can only begin a byte order mark here, as no JSON value starts with it.
    // A partial mark is refused.
    if (!text_.empty() && byte(0) == 0xEF) {
      if (text_.size() < 3 || byte(1) != 0xBB || byte(2) != 0xBF) return JsonCheck::NotJson;
      at_ = 3;
    }
    // The outer loop stands where a value must begin and the inner one where a value has just
    // ended. In "[1,]" the comma leads back here, and the "]" is then refused because it starts no
    // value.
    for (;;) {
      // A value is due here.
      skip_white_space();
      if (at_ >= text_.size()) return JsonCheck::NotJson;
      const char c = text_[at_];
      if (c == '{' || c == '[') {
        // Charged before the push, so the depth leaves out the container itself: in "[7]" the
        // array is at depth 0 and the 7 at depth 1.
        if (auto fault = event(open_.size(), false, 0, c == '[')) return *fault;
        open_.push_back(c);
        ++at_;
        skip_white_space();
        // Only right after the opening bracket may a container close without a value. It then
        // counts as a finished value and falls through to the loop below.
        if (at_ < text_.size() && text_[at_] == (c == '{' ? '}' : ']')) {
          ++at_;
          open_.pop_back();
        } else {
          // An object's first name and colon are consumed here, so the next turn finds a value
          // due, just as in an array.
          if (c == '{')
            if (auto fault = key()) return *fault;
          continue;
        }
      } else {
        std::optional<std::size_t> length;
        if (c == '"') {
          length = string();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
          length = number();
        } else {
          length = literal();
        }
        if (!length) return JsonCheck::NotJson;
        if (auto fault = event(open_.size(), false, *length, false)) return *fault;
      }
      // After a value: a separator, the end of its container, or the end of the text.
      for (;;) {
        skip_white_space();
        // With nothing open the top-level value is complete. What follows a NUL is not looked at,
        // while any other leftover, such as the second digit of "01", is refused.
        if (open_.empty()) return at_ >= text_.size() || text_[at_] == '\0' ? JsonCheck::Valid : JsonCheck::NotJson;
        if (at_ >= text_.size()) return JsonCheck::NotJson;
        const bool object = open_.back() == '{';
        if (text_[at_] == ',') {
          ++at_;
          if (object)
            if (auto fault = key()) return *fault;
          break;
        }
        // The closing bracket must match the innermost open container, so "[1}" fails. The
        // container closed is itself a finished value, hence another turn of this loop.
        if (text_[at_] != (object ? '}' : ']')) return JsonCheck::NotJson;
        ++at_;
        open_.pop_back();
      }
    }
  }

 private:
  unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(text_[at]); }

  void skip_white_space() {
    while (at_ < text_.size() && is_white_space(text_[at_])) ++at_;
  }

  // As the reader's callback counted: the depth is the containers open around the value.
  std::optional<JsonCheck> event(std::size_t depth, bool is_key, std::size_t text_bytes, bool array_start) {
    if (depth == 0) batch_ = array_start;
    // Elements directly inside a top-level array are the messages. An object at the top leaves
    // batch_ false, so its members are not counted. This test precedes the size test, so it wins
    // when one value breaks both.
    if (depth == 1 && batch_ && !is_key && ++messages_ > kMaxBatchMessages) return JsonCheck::TooManyMessages;
    // A running total for the whole text: closing a container gives nothing back.
    held_ += kJsonValueBytes + text_bytes;
    if (held_ > kMaxParsedBytes || text_bytes > kMaxTokenBytes) return JsonCheck::TooLarge;
    return std::nullopt;
  }

  // A member name and its colon; the value is due next.
  std::optional<JsonCheck> key() {
    skip_white_space();
    if (at_ >= text_.size() || text_[at_] != '"') return JsonCheck::NotJson;
    const std::optional<std::size_t> length = string();
    if (!length) return JsonCheck::NotJson;
    if (auto fault = event(open_.size(), true, *length, false)) return *fault;
    skip_white_space();
    if (at_ >= text_.size() || text_[at_] != ':') return JsonCheck::NotJson;
    ++at_;
    return std::nullopt;
  }

  // Four hex digits after "\u", or nothing.
  std::optional<unsigned> code_unit() {
    // The subtraction cannot wrap, because at_ is never past the end when this is called.
    if (text_.size() - at_ < 4) return std::nullopt;
    unsigned unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = core::hex_digit_value(text_[at_++]);
      if (digit < 0) return std::nullopt;
      unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
  }

  // Takes one byte if it lies within the two bounds. The narrower bounds passed for some second
  // bytes carry the UTF-8 rules that the lead byte alone cannot express.
  bool continuation(unsigned char low, unsigned char high) {
    if (at_ >= text_.size() || byte(at_) < low || byte(at_) > high) return false;
    ++at_;
    return true;
  }

  // The text between the quotes, its length as sent; nothing when the reader would fail on it.
  std::optional<std::size_t> string() {
    const std::size_t start = ++at_;
    for (;;) {
      if (at_ >= text_.size()) return std::nullopt;
      const unsigned char c = byte(at_);
      if (c == '"') {
        ++at_;
        return at_ - 1 - start;
      }
      // Raw control characters, NUL among them, must be escaped inside a string.
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        if (++at_ >= text_.size()) return std::nullopt;
        const char escaped = text_[at_++];
        if (escaped == 'u') {
          const std::optional<unsigned> unit = code_unit();
          // A low surrogate is valid only as the second half of a pair, so meeting one first is a
          // fault.
          if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) return std::nullopt;
          if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            if (text_.size() - at_ < 2 || text_[at_] != '\\' || text_[at_ + 1] != 'u') return std::nullopt;
            at_ += 2;
            const std::optional<unsigned> low = code_unit();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          }
        } else if (escaped != '"' && escaped != '\\' && escaped != '/' && escaped != 'b' && escaped != 'f' &&
                   escaped != 'n' && escaped != 'r' && escaped != 't') {
          return std::nullopt;
        }
        continue;
      }
      ++at_;
      if (c < 0x80) continue;
      // Stays false for lead bytes that no branch takes: stray continuation bytes, 0xC0, 0xC1 and
      // those above 0xF4.
      bool ok = false;
      if (c >= 0xC2 && c <= 0xDF) {
        ok = continuation(0x80, 0xBF);
      } else if (c == 0xE0) {
        // After 0xE0 a second byte below 0xA0 would be an overlong form; 0xF0 with one below 0x90
        // is the same case.
        ok = continuation(0xA0, 0xBF) && continuation(0x80, 0xBF);
      } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        ok = continuation(0x80, 0xBF) && continuation(0x80, 0xBF);
      } else if (c == 0xED) {
        // Second bytes from 0xA0 would encode surrogates, which UTF-8 forbids.
        ok = continuation(0x80, 0x9F) && continuation(0x80, 0xBF);
      } else if (c == 0xF0) {
        ok = continuation(0x90, 0xBF) && continuation(0x80, 0xBF) && continuation(0x80, 0xBF);
      } else if (c >= 0xF1 && c <= 0xF3) {
        ok = continuation(0x80, 0xBF) && continuation(0x80, 0xBF) && continuation(0x80, 0xBF);
      } else if (c == 0xF4) {
        // Second bytes above 0x8F would pass U+10FFFF.
        ok = continuation(0x80, 0x8F) && continuation(0x80, 0xBF) && continuation(0x80, 0xBF);
      }
      if (!ok) return std::nullopt;
    }
  }

  std::size_t digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ - start;
  }

  // The number's length; nothing when it is not one, or reads as an infinite double (the reader
  // fails on those; one that underflows reads as zero or a subnormal).
  std::optional<std::size_t> number() {
    const std::size_t start = at_;
    if (text_[at_] == '-') ++at_;
    if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return std::nullopt;
    // Where the first digit that is not zero stands against the decimal point.
    std::int64_t magnitude = 0;
    bool nonzero = false;
    if (text_[at_] == '0') {
      ++at_;
    } else {
      // Digits before the point give the magnitude directly: "123" gives 3. A leading zero is
      // taken alone, so a digit after it is left for run() to refuse.
      const std::size_t count = digits();
      magnitude = static_cast<std::int64_t>(count);
      nonzero = true;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      const std::size_t fraction = at_;
      if (digits() == 0) return std::nullopt;
      // Each zero after the point lowers the magnitude until the first other digit: "0.05" gives
      // -1.
      if (!nonzero)
        for (std::size_t i = fraction; i < at_ && !nonzero; ++i) {
          nonzero = text_[i] != '0';
          if (!nonzero) --magnitude;
        }
    }
    std::int64_t exponent = 0;
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      bool negative = false;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) negative = text_[at_++] == '-';
      const std::size_t first = at_;
      if (digits() == 0) return std::nullopt;
      // Stops adding digits once the value reaches a thousand million, so a very long exponent
      // cannot overflow. digits() has already checked and passed them all.
      for (std::size_t i = first; i < at_ && exponent < 1'000'000'000; ++i) exponent = exponent * 10 + (text_[i] - '0');
      if (negative) exponent = -exponent;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, value);
    // from_chars gives the same error for too large and too small, so the magnitude tells them
    // apart: "1e400" gives 1 + 400 and is refused, "0.001e-400" gives -2 - 400 and is kept.
    if (error == std::errc::result_out_of_range && nonzero && magnitude + exponent > 0) return std::nullopt;
    if (error != std::errc() && error != std::errc::result_out_of_range) return std::nullopt;
    return at_ - start;
  }

  // Returns a length of 0, so a literal is charged as a bare value. Letters running on, as in
  // "nullx", are caught by run() afterwards.
  std::optional<std::size_t> literal() {
    for (std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
      if (text_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return 0;
      }
    }
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  // The opening brackets not yet closed, innermost last. Nesting grows this vector and not the
  // call stack.
  std::vector<char> open_;
  bool batch_ = false;
  std::size_t messages_ = 0;
  std::size_t held_ = 0;
};

// The text as the reader reads it: each run of white space outside strings one space.
class CollapsedText {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  CollapsedText() = default;
  CollapsedText(const char* at, const char* end) : at_(at), end_(end) {}

  char operator*() const { return !strings_.inside() && is_white_space(*at_) ? ' ' : *at_; }
  CollapsedText& operator++() {
    const char c = *at_++;
    // The tracker must see the character before the test, as this moves its state on. The white
    // space skipped lies outside strings and could not change that state.
    if (!strings_.in_string(c) && is_white_space(c))
      while (at_ != end_ && is_white_space(*at_)) ++at_;
    return *this;
  }
  CollapsedText operator++(int) {
    CollapsedText before = *this;
    ++*this;
    return before;
  }
  // Compares positions only, so the end iterator matches although its tracker has seen nothing.
  bool operator==(const CollapsedText& other) const { return at_ == other.at_; }

 private:
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  // Copied with the iterator, so a copy made inside a string still knows that it is in one.
  JsonStringTracker strings_;
};

}  // namespace

JsonCheck check_json_body(std::string_view text) { return Checker(text).run(); }

nlohmann::json parse_checked_body(std::string_view text) {
  const char* end = text.data() + text.size();
  // No callback, and exceptions off: a failure comes back as a discarded value, which the caller
  // can test for.
  return nlohmann::json::parse(CollapsedText(text.data(), end), CollapsedText(end, end), nullptr, false);
}

}  // namespace vantolin::app
