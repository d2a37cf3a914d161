// Printing key paths and the unrecognised-keys message.
#include "vantolin-core/common/notation/key_path.h"

#include <utility>

namespace vantolin::core {

// Builds paths by copying: item, key and wrapper leave the path they are called on unchanged and
// return a longer one, so a parent path can serve several children. key_path_text flattens the
// steps to text, and record_unknown_key stores that text, so the list of unknown keys does not
// depend on the paths afterwards.
KeyPath KeyPath::item(std::size_t index) const {
  KeyPath p = *this;
  p.steps_.push_back(Step{Kind::Item, index, {}});
  return p;
}

KeyPath KeyPath::key(std::string name) const {
  KeyPath p = *this;
  p.steps_.push_back(Step{Kind::Key, 0, std::move(name)});
  return p;
}

KeyPath KeyPath::wrapper() const {
  KeyPath p = *this;
  p.steps_.push_back(Step{Kind::Wrapper, 0, {}});
  return p;
}

std::string key_path_text(const KeyPath& path) {
  std::string text;
  for (const KeyPath::Step& s : path.steps()) {
    switch (s.kind) {
      case KeyPath::Kind::Item: text += "[" + std::to_string(s.index) + "]"; break;
      case KeyPath::Kind::Key:
        // The dot depends on the text so far, not on the step count, so a leading wrapper adds
        // none: key a, item 2, key b gives "a[2].b".
        if (!text.empty()) text += ".";
        text += s.key;
        break;
      case KeyPath::Kind::Wrapper: break;
    }
  }
  return text;
}

void record_unknown_key(UnknownKeys& unknown, const KeyPath& key_path) { unknown.push_back(key_path_text(key_path)); }

std::string unknown_keys_message(const UnknownKeys& unknown) {
  std::string message = "Not a field Vantolin knows: ";
  for (std::size_t i = 0; i < unknown.size(); ++i) {
    if (i > 0) message += ", ";
    message += "`" + unknown[i] + "`";
  }
  message += ".";
  return message;
}

}  // namespace vantolin::core
