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

// The float text of the notation: shortest round-trip digits, always with a fraction or an
// exponent ("32.0", "1e-5", "-0.0", "inf", "NaN").
std::string recipe_float_text(double value);

}  // namespace vantolin::core
