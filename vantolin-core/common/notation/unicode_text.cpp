// Unicode properties through ICU.
#include "vantolin-core/common/notation/unicode_text.h"

#include <unicode/uchar.h>

namespace vantolin::core {

// Answers questions about single code points from ICU's character data, for checking names and
// choosing string escapes.
bool is_xid_start(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_START); }

bool is_xid_continue(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_CONTINUE); }

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool needs_unicode_escape(char32_t c) {
  // U+0020 is itself a space separator and would otherwise be escaped in the switch.
  if (c == U' ') return false;
  UChar32 u = static_cast<UChar32>(c);
  switch (u_charType(u)) {
    case U_CONTROL_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED: return true;
    // Catches combining marks such as U+0301, which would visually join the character before them.
    default: return u_hasBinaryProperty(u, UCHAR_GRAPHEME_EXTEND);
  }
}

}  // namespace vantolin::core
