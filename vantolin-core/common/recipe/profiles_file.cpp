// Loading, saving, exporting and importing the profiles.
#include "vantolin-core/common/recipe/profiles_file.h"

#include "vantolin-core/common/notation/unicode_text.h"
#include "vantolin-core/common/recipe/builtin_profiles.h"
#include "vantolin-core/common/recipe/profile_id.h"
#include "vantolin-core/common/recipe/profile_notation.h"
#include "vantolin-core/common/recipe/profiles_json.h"
#include "vantolin-core/common/settings/json_text_reader.h"
#include "vantolin-core/common/settings/json_value_text.h"

namespace vantolin::core {

// Carries the profile list between memory, the storage callbacks and its two text forms. On load
// the text goes through parse_profiles_text, and profiles_with_builtins then puts the built-ins in
// front and settles clashing ids. Saving writes the notation, so a list that came from JSON
// changes form at its first save. A failed load sets file_unreadable, and from then on
// save_profiles refuses to write for that state. Export and import work on the lists they are
// given and leave the state alone, so the caller has to add imported profiles itself.
ProfilesState::ProfilesState() : profiles(builtin_profiles()) {}

bool text_looks_like_json(std::string_view text) {
  const std::string_view rest = trim_utf8_start(text, is_white_space);
  // Blank text therefore goes to the notation reader, which demands an opening "[" and fails.
  if (rest.empty()) return false;
  if (rest.front() == '{') return true;
  if (rest.front() != '[') return false;
  // A notation list opens with "[" as well, so the first character cannot decide. Reading the
  // whole text does: [(name: "Oak")] fails as JSON at the "(" and is left to the notation reader.
  JsonTextReader in(text);
  in.skip_whitespace();
  if (!in.read_value(false).ok()) return false;
  in.skip_whitespace();
  return in.at_end();
}

Result<std::vector<Profile>> parse_profiles_text(std::string_view text) {
  if (text_looks_like_json(text)) return read_profiles_json(text);
  Result<std::vector<RecipeFile>> entries = RecipeFile::list_from_notation(text);
  if (!entries) return fail(entries.error());
  std::vector<Profile> profiles;
  for (const RecipeFile& e : *entries) profiles.push_back(Profile::from_recipe_file(e));
  return profiles;
}

std::vector<Profile> profiles_with_builtins(std::span<const Profile> profiles) {
  std::vector<Profile> list = builtin_profiles();
  // Two sets, because they answer different questions: builtin_ids stays fixed and tells which
  // entries to drop, while taken grows with the list and tells which ids need a new number.
  const ProfileIdSet builtin_ids(list);
  ProfileIdSet taken(list);
  for (const Profile& p : profiles) {
    if (builtin_ids.contains(p.id)) continue;
    list.push_back(p);
    // Two id-less entries of one name would share an id, and one delete would take both.
    if (taken.contains(p.id)) list.back().id = taken.unique(p.name);
    // Adds the id as it was settled, not as it was given. Three entries named "Oak" that all carry
    // the id "oak" come out as "oak", "oak-2" and "oak-3".
    taken.add(list.back().id);
  }
  return list;
}

void load_profiles(ProfilesState& state, const ProfilesStorage& storage, MessageLog& log) {
  if (state.loaded) return;
  // Set before the read, so a failed load is not tried again and its error is logged once.
  state.loaded = true;
  Result<std::optional<std::string>> read = storage.read();
  if (!read) {
    state.profiles = builtin_profiles();
    state.file_unreadable = true;
    log.push(LogLevel::Error, "Could not read the profiles file: " + read.error());
    return;
  }
  const std::optional<std::string>& text = *read;
  // A missing file is no failure: file_unreadable stays false, and the first save may create the
  // file.
  if (!text) {
    state.profiles = profiles_with_builtins({});
    return;
  }
  Result<std::vector<Profile>> profiles = parse_profiles_text(*text);
  if (!profiles) {
    state.profiles = builtin_profiles();
    state.file_unreadable = true;
    log.push(LogLevel::Error, "Could not read the profiles file: " + profiles.error());
    return;
  }
  state.profiles = profiles_with_builtins(*profiles);
  bool user_profiles = false;
  for (const Profile& p : state.profiles) user_profiles = user_profiles || !p.built_in;
  // Profiles read from JSON are written back in the notation at once. Without user profiles there
  // is nothing to carry over, so no file is written. If the save fails, the loaded list is kept
  // and the error is only logged.
  if (text_looks_like_json(*text) && user_profiles) {
    if (Result<void> saved = save_profiles(state, storage); !saved) log.push(LogLevel::Error, saved.error());
  }
}

Result<void> save_profiles(const ProfilesState& state, const ProfilesStorage& storage) {
  if (state.file_unreadable) {
    // Saving now would replace the user's profiles with those left in memory.
    return fail(
        std::string("Could not save the profiles: the profiles file could not be read, so it is left "
                    "as it is. Mend or remove it, then start Vantolin again."));
  }
  Result<void> written = storage.write(profiles_to_notation(state.profiles));
  if (!written) return fail("Could not save the profiles: " + written.error());
  return ok();
}

std::string profiles_to_json(std::span<const Profile> profiles) {
  nlohmann::json list = nlohmann::json::array();
  for (const Profile& p : profiles) {
    if (p.built_in) continue;
    nlohmann::json object = nlohmann::json::object();
    // Written even when it follows from the name, unlike in the notation.
    object["id"] = p.id;
    object["name"] = p.name;
    object["settings"] = p.settings.to_json();
    if (p.mesh) object["mesh"] = *p.mesh;
    if (p.animation) object["animation"] = *p.animation;
    list.push_back(std::move(object));
  }
  return json_value_indented_text(list, 2);
}

ProfilesImport import_profiles_text(const nlohmann::json& value, std::span<const Profile> existing) {
  ProfilesImport out;
  if (!value.is_array()) {
    out.messages.push_back("Not a profiles file: expected a list of profiles.");
    return out;
  }
  ProfileIdSet taken(existing);
  // A key counts as set unless it is absent, null or false; an empty object or a zero counts.
  auto set = [](const nlohmann::json& e, const char* key) {
    auto it = e.find(key);
    return it != e.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>());
  };
  for (const nlohmann::json& e : value) {
    if (!e.is_object()) continue;
    auto name = e.find("name");
    // Entries without a name are passed over silently, as the messages below identify a profile by
    // its name.
    if (name == e.end() || !name->is_string()) continue;
    const std::string name_text = name->get<std::string>();
    auto settings = e.find("settings");
    if (settings != e.end() && settings->is_object()) {
      // Works on a copy so that the id from the file can be replaced. With "oak" already in the
      // list, two imported profiles named "Oak" get "oak-2" and "oak-3".
      nlohmann::json element = e;
      element["id"] = taken.unique(name_text);
      if (std::optional<Profile> p = Profile::from_json(element)) {
        // Added only after the element has read as a profile, so a refused one does not use up an
        // id.
        taken.add(p->id);
        out.profiles.push_back(std::move(*p));
      }
    } else if (set(e, "mesh") || set(e, "texture")) {
      out.messages.push_back("“" + name_text +
                             "”: a Vantolin 1.x profile, which 3.0 does not convert — skipped. "
                             "Import it with 2.x, then bring that file here.");
    } else {
      out.messages.push_back("“" + name_text + "”: not a profile either app wrote — skipped.");
    }
  }
  return out;
}

}  // namespace vantolin::core
