// Profile ids: the key by which menus and commands find a profile, made from its name.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vantolin::core {

struct Profile;

// The name lower-cased, every run of characters other than a-z and 0-9 one "-", the ends
// trimmed ("profile" when nothing is left); "-2", "-3"... added until no profile has it.
std::string unique_profile_id(std::string_view name, std::span<const Profile> profiles);
// The same over an empty list.
std::string profile_id_from_name(std::string_view name);

}  // namespace vantolin::core
