// Making profile ids from names.
#include "vantolin-core/common/recipe/profile_id.h"

#include "vantolin-core/common/notation/unicode_text.h"
#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::core {
namespace {

// Appends the Unicode lower-case form of one character, reduced to what survives in an id:
// only ASCII letters and digits are kept, everything else is written as a "-" placeholder.
// Of all non-ASCII characters only U+0130 (to "i" and U+0307) and U+212A (to "k") lower-case
// to ASCII letters.
void append_lowered(std::string& out, char32_t c) {
  if (c >= U'A' && c <= U'Z') {
    out.push_back(static_cast<char>(c - U'A' + U'a'));
  } else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
    out.push_back(static_cast<char>(c));
  } else if (c == U'\u0130') {
    out += "i-";
  } else if (c == U'\u212A') {
    out.push_back('k');
  } else {
    out.push_back('-');
  }
}

}  // namespace

std::string profile_id_from_name(std::string_view name) {
  std::string lowered;
  std::size_t i = 0;
  while (i < name.size()) {
    Utf8Char ch = decode_utf8(name, i);
    append_lowered(lowered, ch.valid ? ch.code_point : U'\uFFFD');
    i += ch.length;
  }
  std::string id;
  for (char c : lowered) {
    if (c == '-') {
      if (!id.empty() && id.back() != '-') id.push_back('-');
    } else {
      id.push_back(c);
    }
  }
  while (!id.empty() && id.back() == '-') id.pop_back();
  return id.empty() ? "profile" : id;
}

ProfileIdSet::ProfileIdSet(std::span<const Profile> profiles) {
  ids_.reserve(profiles.size());
  for (const Profile& p : profiles) ids_.insert(p.id);
}

std::string ProfileIdSet::unique(std::string_view name) {
  std::string base = profile_id_from_name(name);
  if (!contains(base)) return base;
  unsigned long& n = next_number_.try_emplace(base, 2).first->second;
  for (;; ++n) {
    std::string candidate = base + "-" + std::to_string(n);
    if (!contains(candidate)) return candidate;
  }
}

std::string unique_profile_id(std::string_view name, std::span<const Profile> profiles) {
  return ProfileIdSet(profiles).unique(name);
}

}  // namespace vantolin::core
