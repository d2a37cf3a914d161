// Reading recipe texts: one recipe, or the list of the profiles file.
#include "vantolin-core/common/recipe/recipe_reader.h"

#include <array>

#include "vantolin-core/common/notation/unicode_text.h"
#include "vantolin-core/common/recipe/profiles_json.h"
#include "vantolin-core/common/recipe/record_notation.h"

namespace vantolin::core {
namespace {

// Turns recipe notation into RecipeFile entries, and single recipes on into profiles. Both entry
// points open a NotationReader and call read_recipe_entry, which hands each known key to a
// callback that reads its value. One UnknownKeys collection is passed down through all the nested
// readers and checked at the very end, so a syntax error is reported ahead of unknown keys. The
// reader is shared and moves forward, so each helper must consume exactly its own value, closing
// what it opened.
constexpr std::string_view kEntry = "RecipeFile";
// The position of a key here is the index that read_recipe_entry switches on, so the order of the
// two must stay the same.
constexpr std::array<std::string_view, 5> kEntryKeys = {"name", "id", "mesh", "animation", "settings"};

// The first character is enough here because a single recipe in the notation is a struct. A
// profiles list also opens with "[" in the notation, so this test would not do for it.
bool looks_like_json(std::string_view text) {
  const std::string_view rest = trim_utf8_start(text, is_white_space);
  return !rest.empty() && (rest.front() == '[' || rest.front() == '{');
}

// The value may be None, wrapped in Some(…), or written bare. close_some is called for the wrapped
// form alone, since a bare value has no closing bracket to consume.
Result<void> read_optional_id(NotationReader& r, RecipeFile& entry) {
  Result<NotationReader::OptionForm> form = r.open_option();
  if (!form) return fail(form.error());
  if (*form == NotationReader::OptionForm::None) {
    entry.id.reset();
    return ok();
  }
  Result<std::string> id = r.read_string();
  if (!id) return fail(id.error());
  entry.id = std::move(*id);
  if (*form == NotationReader::OptionForm::Some) return r.close_some();
  return ok();
}

Result<void> read_optional_mesh(NotationReader& r, UnknownKeys& unknown, const KeyPath& path, RecipeFile& entry) {
  Result<NotationReader::OptionForm> form = r.open_option();
  if (!form) return fail(form.error());
  if (*form == NotationReader::OptionForm::None) {
    entry.mesh.reset();
    return ok();
  }
  const KeyPath inner = path.wrapper();
  if (Result<void> open = r.open_struct("MeshRecipe"); !open) return open;
  // Starts from the defaults, so keys the text leaves out keep them.
  OptimizeSettings mesh;
  if (Result<void> fields = recipe_notation::read_record_fields(r, unknown, inner, mesh, "MeshRecipe"); !fields) {
    return fields;
  }
  if (Result<void> close = r.close_struct("MeshRecipe"); !close) return close;
  // Stored only after the struct has closed, so a failure inside it leaves entry.mesh as it was.
  entry.mesh = std::move(mesh);
  if (*form == NotationReader::OptionForm::Some) return r.close_some();
  return ok();
}

Result<void> read_optional_animation(NotationReader& r, UnknownKeys& unknown, const KeyPath& path, RecipeFile& entry) {
  Result<NotationReader::OptionForm> form = r.open_option();
  if (!form) return fail(form.error());
  if (*form == NotationReader::OptionForm::None) {
    entry.animation.reset();
    return ok();
  }
  // Unlike the mesh, whose struct is opened and closed by hand above, this record is read in one
  // call.
  Result<AnimationOptimizeSettings> animation =
      recipe_notation::read_record<AnimationOptimizeSettings>(r, unknown, path.wrapper());
  if (!animation) return fail(animation.error());
  entry.animation = std::move(*animation);
  if (*form == NotationReader::OptionForm::Some) return r.close_some();
  return ok();
}

// Unknown keys are collected during reading rather than failing at the first one, so a single
// message can cover them all.
Result<void> check_unknown(const UnknownKeys& unknown) {
  if (!unknown.empty()) return fail(unknown_keys_message(unknown));
  return ok();
}

}  // namespace

// Reads the fields alone: the caller opens the struct before the call and closes it after, as
// read_recipe_entry does.
Result<Settings> settings_from_notation(NotationReader& reader, UnknownKeys& unknown, const KeyPath& path) {
  Settings settings;
  Result<void> fields = recipe_notation::read_record_fields(reader, unknown, path, settings);
  if (!fields) return fail(fields.error());
  return settings;
}

Result<RecipeFile> read_recipe_entry(NotationReader& r, UnknownKeys& unknown, const KeyPath& path) {
  if (Result<void> open = r.open_struct(kEntry); !open) return fail(open.error());
  RecipeFile entry;
  // Captures the entry by reference and fills it as keys turn up, in whatever order the reader
  // reports them. Keys that never turn up leave the entry's initial values in place.
  auto field = [&](std::size_t index, const KeyPath& key_path) -> Result<void> {
    switch (index) {
      case 0: {
        Result<std::string> name = r.read_string();
        if (!name) return fail(name.error());
        entry.name = std::move(*name);
        return ok();
      }
      case 1: return read_optional_id(r, entry);
      case 2: return read_optional_mesh(r, unknown, key_path, entry);
      case 3: return read_optional_animation(r, unknown, key_path, entry);
      // Index 4, "settings". A key added to kEntryKeys without a case of its own would land here
      // and be read as settings.
      default: {
        if (Result<void> open = r.open_struct("Settings"); !open) return fail(open.error());
        Result<Settings> settings = settings_from_notation(r, unknown, key_path);
        if (!settings) return fail(settings.error());
        entry.settings = std::move(*settings);
        return r.close_struct("Settings");
      }
    }
  };
  if (Result<void> fields = r.read_fields(kEntry, kEntryKeys, path, unknown, field); !fields) {
    return fail(fields.error());
  }
  if (Result<void> close = r.close_struct(kEntry); !close) return fail(close.error());
  return entry;
}

Result<Profile> RecipeFile::from_notation(std::string_view text) {
  if (looks_like_json(text)) {
    Result<std::vector<Profile>> profiles = read_profiles_json(text);
    if (!profiles) return fail(profiles.error());
    // read_profiles_json accepts "[]" as a valid empty list, so this check has to come before
    // front().
    if (profiles->empty()) return fail("Not a Vantolin profile: the list is empty.");
    // When a JSON list holds several profiles, the first one is the recipe and the rest are
    // ignored.
    return std::move(profiles->front());
  }
  Result<NotationReader> reader = NotationReader::open(text);
  if (!reader) return fail(reader.error());
  UnknownKeys unknown;
  if (Result<void> s = reader->skip_blank(); !s) return fail(s.error());
  Result<RecipeFile> entry = read_recipe_entry(*reader, unknown, KeyPath());
  if (!entry) return fail(entry.error());
  if (Result<void> end = reader->expect_end(); !end) return fail(end.error());
  if (Result<void> known = check_unknown(unknown); !known) return fail(known.error());
  return Profile::from_recipe_file(*entry);
}

Result<std::vector<RecipeFile>> RecipeFile::list_from_notation(std::string_view text) {
  Result<NotationReader> opened = NotationReader::open(text);
  if (!opened) return fail(opened.error());
  NotationReader& r = *opened;
  UnknownKeys unknown;
  if (Result<void> s = r.skip_blank(); !s) return fail(s.error());
  if (!r.eat('[')) return r.error("Expected `[` opening the list of profiles.");
  // Paired with leave() after the loop; both breaks lead there, while the error paths return and
  // abandon the reader.
  if (Result<void> e = r.enter(); !e) return fail(e.error());
  std::vector<RecipeFile> entries;
  while (true) {
    if (Result<void> s = r.skip_blank(); !s) return fail(s.error());
    // Tested before each entry, which allows both "[]" and a comma after the last entry.
    if (r.eat(']')) break;
    // The index in the key path counts from 0, so an unknown key can be traced to its entry.
    Result<RecipeFile> entry = read_recipe_entry(r, unknown, KeyPath().item(entries.size()));
    if (!entry) return fail(entry.error());
    entries.push_back(std::move(*entry));
    if (Result<void> s = r.skip_blank(); !s) return fail(s.error());
    if (r.eat(',')) continue;
    if (r.eat(']')) break;
    // Two entries with no comma between them end up here.
    return r.error("Expected `,` or `]`.");
  }
  r.leave();
  if (Result<void> end = r.expect_end(); !end) return fail(end.error());
  // One unknown key in one entry rejects the whole list. load_profiles then marks the file
  // unreadable and saving is refused, so the text with that key is not overwritten.
  if (Result<void> known = check_unknown(unknown); !known) return fail(known.error());
  return entries;
}

}  // namespace vantolin::core
