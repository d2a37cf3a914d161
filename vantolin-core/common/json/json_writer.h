// Writing a JsonValue as compact JSON text, keeping every unchanged number, string and key
// as it stood in the text it was read from.
#pragma once

#include <cstdint>
#include <string>

#include "vantolin-core/common/json/json.h"
#include "vantolin-core/common/json/json_reader.h"

namespace vantolin::core {

// Each appends to `out`; `source` may be null (nothing recorded), as may a node of the
// wrong kind, and everything is then written as JavaScript's JSON.stringify writes it.
void write_json_value(const JsonValue& value, const JsonSource* source, std::string& out);
void write_json_object(const JsonObject& object, const JsonSource* source, std::string& out);
void write_json_string(const JsString& string, const ScalarSource* source, std::string& out);

// The string in quotes with the escapes JSON.stringify uses; lone surrogates as \udxxx.
void escape_json_string(const JsString& string, std::string& out);
void write_escaped_char(char32_t code_point, std::string& out);
void write_unicode_escape(std::uint16_t unit, std::string& out);

// How a changed number is written where the file wrote it with a fraction or an exponent:
// JavaScript's text, with ".0" when that has neither ("-0.0" for −0); "null" when not finite.
std::string pointed_number_text(double x);

// The value's text, written against its source tree (which may be null).
std::string json_to_string_preserving(const JsonValue& value, const JsonSource* source);

}  // namespace vantolin::core
