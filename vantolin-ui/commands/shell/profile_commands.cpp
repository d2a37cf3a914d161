// The rows and handlers of the profile commands.
#include "vantolin-ui/commands/shell/profile_commands.h"

#include <filesystem>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/utf8.h"
#include "vantolin-core/common/recipe/profile_id.h"
#include "vantolin-core/common/recipe/profile_notation.h"
#include "vantolin-core/common/recipe/profiles_file.h"
#include "vantolin-core/common/recipe/recipe_layers.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/profile_ops.h"
#include "vantolin-ui/commands/registry/describe_profile.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/text/text.h"

namespace vantolin::ui {
namespace {

// Looks up, prints, reads, writes and edits the profiles held in app.profiles, with one handler
// per command. Each handler calls load_profiles first, because what follows searches or changes
// that list. A profile named by the user goes through resolve_profile, and the operations then
// work on the id it returns. Import splits into a JSON and a notation route that meet again in
// import_reply; export picks its format from the path.
constexpr std::size_t kIdColumn = 14;

std::string plural(std::size_t n) { return n == 1 ? "" : "s"; }

// A missing argument becomes an empty string, so a handler that must tell absent from empty asks
// arg_str itself, as profile_export_command does.
std::string string_arg(const CommandArgs& args, std::string_view key) {
  return std::string(arg_str(args, key).value_or(""));
}

// The reference points into app.profiles.profiles and holds only until that list changes. The id
// has to come from resolve_profile over the same list, which also means there is a first element
// to fall back on.
const core::Profile& profile_by_id(const App& app, std::string_view id) {
  for (const core::Profile& p : app.profiles.profiles)
    if (p.id == id) return p;
  return app.profiles.profiles.front();  // resolve_profile gave an id of the list
}

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é", two bytes long, adds
  // 1.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The text after the last "." of the last component; none for ".json" alone.
std::string extension_of(const std::string& path) {
  // The folders are dropped first, so a dot in a folder name is not taken for an extension:
  // "/a.json/list" has none.
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

ArgSpec profile_arg(bool required, std::string description = "Profile id or name.") {
  return ArgSpec{std::move(description), ArgKind::string(), "profile", required, false};
}

// "Imported {n}: {names}." or "Nothing imported.", then a line per note.
CommandOutcome import_reply(const core::Result<ImportedProfiles>& imported) {
  if (!imported) return failed(imported.error());
  std::string reply;
  if (imported->names.empty()) {
    reply = "Nothing imported.";
  } else {
    reply = "Imported " + std::to_string(imported->names.size()) + ": ";
    for (std::size_t i = 0; i < imported->names.size(); ++i) reply += (i ? ", " : "") + imported->names[i];
    reply += ".";
  }
  // Notes follow either opening, so an import that brought in some profiles succeeds and still
  // lists them. An empty import without notes is a success as well.
  for (const std::string& note : imported->notes) reply += "\n  - " + note;
  // Every profile the file held was refused: nothing reached the profiles file.
  if (imported->names.empty() && !imported->notes.empty()) return failed(reply);
  return done(reply);
}

CommandOutcome import_json(App& app, Host& host, const std::string& text, const std::string& display) {
  // With exceptions turned off, a syntax error yields a discarded value instead of a throw, and
  // the next line turns that into a reply.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return failed(display + " is not JSON.");
  core::ProfilesImport incoming = core::import_profiles_text(value, app.profiles.profiles);
  return import_reply(import_profiles(app, host, std::move(incoming.profiles), std::move(incoming.messages)));
}

}  // namespace

core::Result<std::string> resolve_profile(std::span<const core::Profile> profiles, std::string_view query) {
  // Ids are searched before names, so a profile whose name equals another's id cannot hide that
  // other one.
  for (const core::Profile& p : profiles)
    if (p.id == query) return p.id;
  const std::string lowered = lower_case(query);
  const core::Profile* whole = nullptr;
  std::size_t whole_count = 0;
  std::vector<const core::Profile*> beginning;
  for (const core::Profile& p : profiles) {
    const std::string name = lower_case(p.name);
    if (name == lowered) {
      whole = &p;
      ++whole_count;
    }
    if (name.starts_with(lowered)) beginning.push_back(&p);
  }
  // A whole name also begins itself, so it is in both counts. With "Stone" and "Stone Wall",
  // "stone" has two beginnings but one whole name and finds "Stone"; "stone w" has a single
  // beginning; "sto" is refused with 2 matches. Two profiles both named "Stone" end in that
  // refusal too.
  if (whole_count == 1) return whole->id;
  if (beginning.size() == 1) return beginning.front()->id;
  if (beginning.empty()) return core::fail("no profile matching \"" + std::string(query) + "\". Try profile.list.");
  return core::fail("\"" + std::string(query) + "\" matches " + std::to_string(beginning.size()) +
                    " profiles — be more specific");
}

std::string profile_list_text(std::span<const core::Profile> profiles) {
  std::string out;
  for (const core::Profile& p : profiles) {
    if (!out.empty()) out += '\n';
    out += "  " + p.id;
    // Counting code points instead of bytes keeps ids with non-ASCII letters from being padded
    // short. An id of 5 gets 9 spaces plus the one before the name; an id of 14 or more gets just
    // that one.
    for (std::size_t n = code_points(p.id); n < kIdColumn; ++n) out += ' ';
    out += " " + p.name;
    if (p.built_in) out += "  (built in)";
  }
  return out;
}

std::vector<core::Profile> fresh_profile_records(std::span<const core::Profile> existing,
                                                 std::vector<core::Profile> incoming) {
  core::ProfileIdSet taken(existing);
  std::vector<core::Profile> accepted;
  for (core::Profile& p : incoming) {
    // The set starts with the existing ids and grows with each accepted one. Of two incoming
    // profiles that share a free id, the first keeps it and the second gets a new one.
    if (taken.contains(p.id)) p.id = taken.unique(p.name);
    p.built_in = false;
    taken.add(p.id);
    accepted.push_back(std::move(p));
  }
  return accepted;
}

CommandOutcome profile_list_command(App& app, Host& host, const CommandArgs&) {
  load_profiles(app, host);
  return done(profile_list_text(app.profiles.profiles));
}

CommandOutcome profile_load_command(App& app, Host& host, const CommandArgs& args) {
  load_profiles(app, host);
  core::Result<std::string> id = resolve_profile(app.profiles.profiles, string_arg(args, "profile"));
  if (!id) return failed(id.error());
  core::Result<std::uint64_t> applied = apply_profile(app, *id);
  if (!applied) return failed(applied.error());
  // Zero is a success: the profile is in place but there was no image to count, so this reply
  // leaves out the advice to wait.
  if (*applied == 0) return done("Loaded. No images open yet — these are the settings anything you open will land in.");
  return done("Loaded, and applied to " + std::to_string(*applied) + " image" + plural(*applied) +
              ". Call app.wait before reading the result.");
}

CommandOutcome profile_show_command(App& app, Host& host, const CommandArgs& args) {
  load_profiles(app, host);
  core::Result<std::string> id = resolve_profile(app.profiles.profiles, string_arg(args, "profile"));
  if (!id) return failed(id.error());
  return done(describe_profile(profile_by_id(app, *id)));
}

CommandOutcome profile_save_command(App& app, Host& host, const CommandArgs& args) {
  load_profiles(app, host);
  core::Result<std::string> id = save_profile(app, host, string_arg(args, "name"));
  if (!id) return failed(id.error());
  return done("Saved profile \"" + *id + "\".");
}

CommandOutcome profile_import_command(App& app, Host& host, const CommandArgs& args) {
  load_profiles(app, host);
  const std::string path = string_arg(args, "path");
  core::Result<Bytes> bytes = host.read_file(path);
  if (!bytes) return failed(bytes.error());
  const std::string display = core::file_display_name(path);
  const std::string text =
      core::lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  // The choice is final: text that opens with a brace but does not parse is reported as not JSON,
  // without a try as notation.
  if (core::text_looks_like_json(text) || trim_unicode_space_start(text).starts_with('{'))
    return import_json(app, host, text, display);

  std::vector<core::Profile> incoming;
  core::Result<std::vector<core::Profile>> file = core::parse_profiles_text(text);
  // A whole profiles file is tried first and a single recipe second, since exporting one profile
  // writes the latter. If both fail, the message carries the error of the first try.
  if (file) {
    incoming = std::move(*file);
  } else {
    core::Result<core::Profile> one = core::RecipeFile::from_notation(text);
    if (!one) return failed(display + ": " + file.error());
    incoming.push_back(std::move(*one));
  }
  // The parsers were not given the current profiles, so clashing ids are settled here, before the
  // import.
  std::vector<core::Profile> accepted = fresh_profile_records(app.profiles.profiles, std::move(incoming));
  return import_reply(import_profiles(app, host, std::move(accepted), {}));
}

CommandOutcome profile_export_command(App& app, Host& host, const CommandArgs& args) {
  load_profiles(app, host);
  const std::string path = string_arg(args, "path");
  std::vector<core::Profile> entries;
  // Presence counts, not content: an empty profile argument still goes to resolve_profile and does
  // not widen the export to the whole list.
  const bool single = arg_str(args, "profile").has_value();
  if (single) {
    core::Result<std::string> id = resolve_profile(app.profiles.profiles, string_arg(args, "profile"));
    if (!id) return failed(id.error());
    entries.push_back(profile_by_id(app, *id));
    // The entry is a copy, so the app's own profile keeps its flag. A built-in can thus be
    // exported by naming it, while the other branch skips them.
    entries.back().built_in = false;
  } else {
    for (const core::Profile& p : app.profiles.profiles)
      if (!p.built_in) entries.push_back(p);
  }
  // Only the last extension decides, in any letter case: "out.JSON" gives JSON, "out.json.bak"
  // gives RON.
  const bool json = core::ascii_lower(extension_of(path)) == "json";
  // front() relies on the single branch having pushed exactly one entry. Without a named profile
  // the list may be empty; the file is then still written and reported as 0 profiles.
  const std::string text = json     ? core::profiles_to_json(entries)
                           : single ? core::profile_to_notation(entries.front())
                                    : core::profiles_to_notation(entries);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (core::Result<void> written = host.write_file(path, bytes); !written)
    return failed("Could not write " + path + ": " + written.error());
  return done("Wrote " + std::to_string(entries.size()) + " profile" + plural(entries.size()) + " to " + path +
              (json ? " as JSON" : "") + ".");
}

CommandOutcome profile_rename_command(App& app, Host& host, const CommandArgs& args) {
  load_profiles(app, host);
  core::Result<std::string> id = resolve_profile(app.profiles.profiles, string_arg(args, "profile"));
  if (!id) return failed(id.error());
  const std::string name = string_arg(args, "name");
  if (core::Result<void> renamed = rename_profile(app, host, *id, name); !renamed) return failed(renamed.error());
  // The trimming here shapes the reply alone; rename_profile was given the name as typed.
  return done("Renamed \"" + *id + "\" to “" + std::string(core::trim_ascii(name)) + "”.");
}

CommandOutcome profile_delete_command(App& app, Host& host, const CommandArgs& args) {
  load_profiles(app, host);
  core::Result<std::string> id = resolve_profile(app.profiles.profiles, string_arg(args, "profile"));
  if (!id) return failed(id.error());
  if (core::Result<void> deleted = delete_profile(app, host, *id); !deleted) return failed(deleted.error());
  return done("Deleted \"" + *id + "\".");
}

// The argument names in these rows must match the keys the handlers read, or string_arg would hand
// them an empty string. The last field, which console_commands() sets to true for its console-only
// rows, is left at its default.
std::vector<CommandSpec> profile_commands() {
  std::vector<CommandSpec> rows;
  rows.push_back(CommandSpec{"List the available settings profiles.", {}, "profile.list", profile_list_command});
  rows.push_back(CommandSpec{
      "Put a profile’s settings into the app. They become the settings — applied to every loaded image, and to "
      "anything opened afterwards. A profile is a complete settings set, and because the pipeline is deterministic "
      "it is a reproducible description of how a texture was made.",
      {profile_arg(true)},
      "profile.load",
      profile_load_command});
  rows.push_back(
      CommandSpec{"Print every setting a profile carries — the image settings, and the mesh and animation "
                  "ones when it has them.",
                  {profile_arg(true)},
                  "profile.show",
                  profile_show_command});
  rows.push_back(
      CommandSpec{"Save the current settings as a named profile. Saving over one of your own by name replaces it.",
                  {ArgSpec{"Profile name.", ArgKind::string(), "name", true, true}},
                  "profile.save",
                  profile_save_command});
  rows.push_back(CommandSpec{
      "Add the profiles from a profiles file: Vantolin's own (vantolin-profiles.ron), a recipe (.recipe.ron), or a "
      "2.x / 3.x profiles.json. Nothing of yours is replaced; anything that does not carry across (a Vantolin 1.x "
      "profile) is named.",
      {ArgSpec{"Absolute path to the profiles file.", ArgKind::string(), "path", true, true}},
      "profile.import",
      profile_import_command});
  rows.push_back(CommandSpec{
      "Write your profiles to a file — in RON, as Vantolin keeps them (vantolin-profiles.ron), or as JSON for "
      "Vantolin 2.x when the path ends in .json. With --profile, only that one (as a recipe, in RON). Built-ins ship "
      "with the app and are not written.",
      {ArgSpec{"Absolute path to write.", ArgKind::string(), "path", true, false},
       profile_arg(false, "Only this profile (id or name).")},
      "profile.export",
      profile_export_command});
  rows.push_back(
      CommandSpec{"Rename one of your own profiles. The id does not change, so a batch.run line that names "
                  "it keeps working.",
                  {profile_arg(true), ArgSpec{"The new name.", ArgKind::string(), "name", true, true}},
                  "profile.rename",
                  profile_rename_command});
  rows.push_back(
      CommandSpec{"Delete one of your own profiles. Built-ins ship with the app and stay. The current "
                  "settings are not touched — deleting the recipe does not undo the meal.",
                  {profile_arg(true)},
                  "profile.delete",
                  profile_delete_command});
  return rows;
}

}  // namespace vantolin::ui
