// The object-notation writer: one recipe value tree as the fixed text layout of recipes.
#pragma once

#include <string>

#include "vantolin-core/common/notation/recipe_value.h"

namespace vantolin::core {

// The text of one value, without a final new line: line feeds, four-space indentation, the
// outer two levels of lists, maps and structs one entry a line with trailing commas, deeper
// levels on one line, no type names. A name that cannot be written or nesting deeper than
// 128 levels is an internal fault and stops the program.
std::string write_recipe_notation(const RecipeValue& tree);

}  // namespace vantolin::core
