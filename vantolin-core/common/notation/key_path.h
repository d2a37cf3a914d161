// KeyPath: where a value sits in a recipe text; the printed form names unrecognised keys.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vantolin::core {

// A chain from the top of the text: list items, keys and option or newtype wrappers.
class KeyPath {
 public:
  enum class Kind { Item, Key, Wrapper };
  struct Step {
    Kind kind = Kind::Key;
    std::size_t index = 0;  // list item
    std::string key;        // key
  };

  KeyPath() = default;  // the root
  KeyPath item(std::size_t index) const;
  KeyPath key(std::string name) const;
  KeyPath wrapper() const;

  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

// "" for the root, "[1].settings.palette.bogus" for a key in a list item.
std::string key_path_text(const KeyPath& path);

// The printed paths of the unrecognised keys met in one read, in the order met.
using UnknownKeys = std::vector<std::string>;

// Appends the printed path of a key that no record holds.
void record_unknown_key(UnknownKeys& unknown, const KeyPath& key_path);

// "Not a field Vantolin knows: `colour`, `settings.palette.bogus`."
std::string unknown_keys_message(const UnknownKeys& unknown);

}  // namespace vantolin::core
