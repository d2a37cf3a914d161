// Limits shared by the notation reader and writer.
#pragma once

namespace vantolin::core {

// Collections nested deeper than this are refused by the reader and never written.
inline constexpr int kRecipeNestingLimit = 128;

}  // namespace vantolin::core
