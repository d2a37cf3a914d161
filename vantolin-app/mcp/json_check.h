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

// The first of the three faults in reading order, or Valid; exactly the texts the reader takes.
JsonCheck check_json_body(std::string_view text);

// The JSON value of a text check_json_body found Valid, each run of white space outside strings
// read as one space (the reader keeps the white space it skips until its next string or number).
// Discarded when the reader fails after all.
nlohmann::json parse_checked_body(std::string_view text);

}  // namespace vantolin::app
