// The Unicode character properties the notation needs, with the UTF-8 reader.
#pragma once

#include "foundation/utf8.h"

namespace vantolin::core {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);
bool is_white_space(char32_t c);  // the Unicode White_Space property
// Other control characters, separators but U+0020, format, private-use, surrogate and
// unassigned code points; and Grapheme_Extend characters. Written as \u{…} in strings.
bool needs_unicode_escape(char32_t c);

}  // namespace vantolin::core
