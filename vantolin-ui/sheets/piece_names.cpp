// Names of split pieces.
#include "vantolin-ui/sheets/piece_names.h"

#include <algorithm>

namespace vantolin::ui {

// Builds the file names of split pieces: the sheet's name is cut down to a stem, and an index is
// padded to a width that suits the number of pieces, so that the names of one split sort in index
// order.
std::string piece_stem(std::string_view name) {
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "sheet";
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string piece_index(std::size_t index, std::size_t digits) {
  std::string number = std::to_string(index);
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  return number;
}

std::string piece_name(std::string_view stem, std::size_t index, std::size_t count) {
  std::size_t digits = 1;
  // Counts the digits of the highest index, not of the count: 1000 pieces end at 999 and keep
  // three digits, 1001 need four.
  for (std::size_t last = count > 0 ? count - 1 : 0; last >= 10; last /= 10) ++digits;
  return std::string(stem) + "_" + piece_index(index, std::max<std::size_t>(digits, 3)) + ".png";
}

}  // namespace vantolin::ui
