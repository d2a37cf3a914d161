// The keys a recipe layer holds, as "section.key" paths in tree order, for tests that say what a
// recipe text writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vantolin-core/common/recipe/recipe_layers.h"

namespace vantolin::core::testing {

inline void collect_recipe_keys(const RecipeValue& tree, const std::string& prefix, std::vector<std::string>& out) {
  for (const RecipeEntry& e : tree.entries()) {
    const std::string key = prefix.empty() ? e.name : prefix + "." + e.name;
    if (e.value.is_struct() && !e.value.entries().empty()) {
      collect_recipe_keys(e.value, key, out);
    } else {
      out.push_back(key);
    }
  }
}

inline std::vector<std::string> recipe_keys(std::string_view text) {
  Result<RecipeValue> tree = read_recipe_text(text);
  EXPECT_TRUE(tree.ok()) << (tree.ok() ? "" : tree.error());
  std::vector<std::string> keys;
  if (tree) collect_recipe_keys(*tree, "", keys);
  return keys;
}

}  // namespace vantolin::core::testing
