// Profile ids: the key by which menus and commands find a profile, made from its name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vantolin::core {

struct Profile;

// The name lower-cased, every run of characters other than a-z and 0-9 one "-", the ends
// trimmed ("profile" when nothing is left); "-2", "-3"... added until no profile has it.
std::string unique_profile_id(std::string_view name, std::span<const Profile> profiles);
// The same over an empty list.
std::string profile_id_from_name(std::string_view name);

// The ids in use while a list is built: each `unique` answers as `unique_profile_id` over every id
// added so far, in constant time, so a list of many repeated names is numbered in n log n.
class ProfileIdSet {
 public:
  ProfileIdSet() = default;
  explicit ProfileIdSet(std::span<const Profile> profiles);
  bool contains(const std::string& id) const { return ids_.contains(id); }
  void add(std::string id) { ids_.insert(std::move(id)); }
  // The id `unique_profile_id` would give `name`; not added.
  std::string unique(std::string_view name);

 private:
  std::unordered_set<std::string> ids_;
  // Ids are only added, so the first free number of a base never goes down.
  std::unordered_map<std::string, unsigned long> next_number_;
};

}  // namespace vantolin::core
