// Reading recipe entries and the image settings from the notation.
#pragma once

#include "foundation/result.h"
#include "vantolin-core/common/notation/key_path.h"
#include "vantolin-core/common/notation/notation_reader.h"
#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::core {

// The entries of a "Settings" struct whose name and "(" the caller has taken, up to its ")".
Result<Settings> settings_from_notation(NotationReader& reader, UnknownKeys& unknown, const KeyPath& path);

// One recipe entry at the reader's position: "RecipeFile" (optional) and its parenthesised keys.
Result<RecipeFile> read_recipe_entry(NotationReader& reader, UnknownKeys& unknown, const KeyPath& path);

}  // namespace vantolin::core
