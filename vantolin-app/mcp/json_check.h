// What the JSON reader would make of a request body, found before it reads a byte: the reader
// keeps two copies of a string or number while it reads it, and on an error writes the text since
// its last one out several times more, so a bound checked on what it made came too late.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace vantolin::app {

enum class JsonCheck {
  Valid,
  NotJson,
  // A batch of more than kMaxBatchMessages, found at its first message past that.
  TooManyMessages,
  // Past kMaxParsedBytes (every value and member name as kJsonValueBytes, a string's or
  // number's text as sent besides), or one text past kMaxTokenBytes.
  TooLarge,
};

// Follows a JSON text one character at a time: whether each lies in a string, its quotes included.
class JsonStringTracker {
 public:
  [[gnu::always_inline]] bool in_string(char c) {
    if (inside_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        inside_ = false;
      }
      return true;
    }
    inside_ = c == '"';
    return inside_;
  }
  // Whether the next character lies in a string.
  bool inside() const { return inside_; }

 private:
  bool inside_ = false;
  bool escaped_ = false;
};

// The first of the three faults in reading order, or Valid; exactly the texts the reader takes.
JsonCheck check_json_body(std::string_view text);

// The JSON value of a text check_json_body found Valid, each run of white space outside strings
// read as one space (the reader keeps the white space it skips until its next string or number).
// Discarded when the reader fails after all.
nlohmann::json parse_checked_body(std::string_view text);

}  // namespace vantolin::app
