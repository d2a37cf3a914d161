// The file names of the pieces a split opens: "{stem}_{index}.png", the index zero-padded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantolin::ui {

// The name without its last extension ("walk.png" → "walk"; ".png" stays whole); "sheet" for a
// name with no file-name part.
std::string piece_stem(std::string_view name);

// The index with at least `digits` digits, zero-padded.
std::string piece_index(std::size_t index, std::size_t digits = 3);

// At least three digits, more when count − 1 needs them.
std::string piece_name(std::string_view stem, std::size_t index, std::size_t count);

}  // namespace vantolin::ui
