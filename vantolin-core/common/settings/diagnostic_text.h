// Pieces of the one-line diagnostic text of settings records.
#pragma once

#include <string>
#include <string_view>

namespace vantolin::core {

// A text between double quotes, with \" \\ \t \r \n \0 and \u{..} for other control and
// non-printable characters; every other character unchanged.
std::string diagnostic_string_text(std::string_view text);

}  // namespace vantolin::core
