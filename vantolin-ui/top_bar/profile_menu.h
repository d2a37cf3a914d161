// The body of the Profiles menu: apply, rename, delete after a confirmation, save as new.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "vantolin-core/common/recipe/profile.h"

namespace vantolin::ui {

// What the user chose this frame, for the caller to carry out after the menu.
struct ProfileMenuRequests {
  std::optional<std::size_t> apply;                           // index into the profiles
  std::optional<std::string> save_as_new;                     // the name, as typed
  std::optional<std::pair<std::string, std::string>> rename;  // profile id, new name
  std::optional<std::string> remove;                          // profile id
};

// The menu's edits between frames (fields of the `App`).
struct ProfileMenuEdits {
  std::string& new_name;
  std::optional<std::pair<std::string, std::string>>& rename;  // profile id, edited text
  std::optional<std::string>& delete_pending;                  // profile id
};

// Draws the body inside the open popup; applying and saving as new close the popup.
void profile_menu(std::span<const core::Profile> profiles, ProfileMenuEdits edits, ProfileMenuRequests& requests);

// The new name counts once something other than white space is left.
bool profile_name_present(std::string_view name);

}  // namespace vantolin::ui
