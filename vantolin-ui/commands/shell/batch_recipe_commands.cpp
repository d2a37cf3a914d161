// The rows and handlers of batch.run and the recipe commands.
#include "vantolin-ui/commands/shell/batch_recipe_commands.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/profile_ops.h"
#include "vantolin-ui/app/recipe_actions.h"
#include "vantolin-ui/batch/batch_run.h"
#include "vantolin-ui/commands/shell/profile_commands.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::ui {
namespace {

// A recipe command's file: by path or name, else the selection of the workspace shown.
core::Result<std::filesystem::path> recipe_target(const App& app, const CommandArgs& args) {
  return resolve_recipe_target(app, arg_str(args, "file"));
}

// The shared ending of recipe.save and recipe.folder: an error is passed on, and otherwise the
// path that was written is named.
CommandOutcome wrote(const core::Result<std::filesystem::path>& written) {
  if (!written) return failed(written.error());
  return done("Wrote " + written->string() + ".");
}

ArgSpec file_arg() { return ArgSpec{"An open file, by its path or name.", ArgKind::string(), "file", false, true}; }

}  // namespace

// Everything that can be refused early is checked here, before any file is processed. The run
// itself happens in the deferred part, one step per poll.
CommandOutcome batch_run_command(App& app, Host& host, const CommandArgs& args) {
  // Has to come before resolve_profile, which searches the list this call fills.
  load_profiles(app, host);
  core::Result<std::string> id = resolve_profile(app.profiles.profiles, arg_str(args, "profile").value_or(""));
  if (!id) return failed(id.error());
  // Takes a copy, because the run outlives this call and owns its profile. The id was resolved
  // from the same list, so the loop finds it.
  core::Profile profile;
  for (const core::Profile& p : app.profiles.profiles)
    if (p.id == *id) profile = p;

  // Stays empty when no format was asked for, which is different from "same": empty leaves the
  // choice to the profile, while "same" overrides it and keeps each file's own format.
  std::optional<BatchFormat> format;
  if (const std::optional<std::string_view> word = arg_str(args, "format")) {
    // Hubo is a batch format too, but not one of this command's choices, so it is refused like an
    // unknown word.
    format = parse_batch_format(*word);
    // The queue checks the word against the choices; this is reached only by a direct call.
    if (!format || *format == BatchFormat::Hubo)
      return failed("\"format\" must be one of: same, png, tga, jpeg, webp, zorb");
  }
  // Copied into a string of its own because the argument is only a view and the run lasts beyond
  // this call. When empty, the output goes to the default folder.
  std::optional<std::string> out_dir;
  if (const std::optional<std::string_view> given = arg_str(args, "outDir")) out_dir = std::string(*given);

  core::Result<BatchRun> run = BatchRun::create(host, std::string(arg_str(args, "folder").value_or("")),
                                                std::move(profile), std::move(out_dir), format);
  if (!run) return failed(run.error());
  // Set before the first step, so that every file in the run is treated alike.
  run->use_recipes = arg_bool(args, "recipes").value_or(false);

  // The closure is mutable because it owns the run and moves it forward on each poll. The codecs
  // are gathered again every time from the App passed in, so no reference to them is held between
  // polls.
  return deferred([run = std::move(*run)](App& app, Host& host) mutable -> CommandOutcome {
    const core::ImageCodecs& images = app.image_codecs();
    const BatchCodecs codecs{images, app.models.draco.get(), app.batch_models};
    // Logged before the done check, so the lines of the last step are not lost.
    for (const std::string& line : run.step(host, codecs)) app.log.push(core::LogLevel::Info, "  " + line);
    if (!run.done) return pending();
    // A skipped file is named and the rest still written; a failed file, or none at all, fails the run.
    if (run.failed > 0 || (run.written == 0 && run.skipped > 0)) return failed(batch_report_text(run));
    // Three written and two skipped counts as success, while none written and two skipped has
    // already failed above. A folder with nothing to process, with no files written, skipped or
    // failed, also ends here.
    return done(batch_report_text(run));
  });
}

// Settles the target first, so a file that cannot be resolved is reported before anything is
// written.
CommandOutcome recipe_save_command(App& app, Host& host, const CommandArgs& args) {
  core::Result<std::filesystem::path> target = recipe_target(app, args);
  if (!target) return failed(target.error());
  return wrote(save_asset_recipe(app, host, *target));
}

// The target is still an open file and not a folder; save_folder_recipe works out where the
// folder's recipe goes from it.
CommandOutcome recipe_folder_command(App& app, Host& host, const CommandArgs& args) {
  core::Result<std::filesystem::path> target = recipe_target(app, args);
  if (!target) return failed(target.error());
  return wrote(save_folder_recipe(app, host, *target));
}

// Works in the opposite direction to recipe.save: it changes the open file's settings and answers
// with the report from apply_asset_recipe.
CommandOutcome recipe_load_command(App& app, Host& host, const CommandArgs& args) {
  core::Result<std::filesystem::path> target = recipe_target(app, args);
  if (!target) return failed(target.error());
  core::Result<std::string> report = apply_asset_recipe(app, host, *target);
  if (!report) return failed(report.error());
  return done(*report);
}

std::vector<CommandSpec> batch_recipe_commands() {
  std::vector<CommandSpec> rows;
  // The format words given here are repeated in the error text of batch_run_command, so a new
  // format has to be added in both places. It must also be one that parse_batch_format knows.
  rows.push_back(CommandSpec{
      "Run every PNG, TGA, JPEG, WebP, .zorb and .glb in a folder through a profile, into <folder>/optimized/. A .glb "
      "gets the profile's mesh settings (defaults when it has none), and its colour textures the image settings only "
      "when the profile has a mesh section; one with animation in it then gets the profile's animation settings over "
      "that (a bare clip only those). Same format in, same format out unless --format (or the profile's own output "
      "format) says otherwise; a file that cannot be written in the asked-for format is reported and skipped, never "
      "silently written as something else. With --recipes, each file goes through its own recipe (<file>.recipe.ron, "
      "or <file>.vantolin.json) and through the profile only where it has none.",
      {ArgSpec{"Absolute folder path.", ArgKind::string(), "folder", true, false},
       ArgSpec{"Profile id or name.", ArgKind::string(), "profile", true, false},
       format_choice_arg({"same", "png", "tga", "jpeg", "webp", "zorb"},
                         "Output format. \"same\" keeps each file in the format it arrived as. Omitted, the profile's "
                         "output format decides — \"same\" for every built-in."),
       ArgSpec{"Where to write. Defaults to <folder>/optimized.", ArgKind::string(), "outDir", false, false},
       ArgSpec{"Each file through the recipe beside it, where it has one; the profile for the rest.",
               ArgKind::boolean(), "recipes", false, false}},
      "batch.run",
      batch_run_command});
  rows.push_back(CommandSpec{
      "Write an open file's current settings as the recipe beside it (<file>.recipe.ron): how a build makes what "
      "ships from it. Only what differs from what its folders' recipes (folder.recipe.ron) give it is written, or "
      "from the defaults where it has none. A model's recipe has its mesh settings, its textures' image settings and, "
      "when the file is open in Animations too, its animation settings; an image's has the image settings. Without "
      "a file, the one selected in the workspace shown.",
      {file_arg()},
      "recipe.save",
      recipe_save_command});
  // Takes the same optional file argument as recipe.save and recipe.load, so all three fall back
  // to the selection in the workspace shown.
  rows.push_back(CommandSpec{
      "Write an open file's current settings as its folder's recipe (folder.recipe.ron, in the folder the file is "
      "in): what every file in that folder and the folders below starts from, their own recipes saying only what "
      "differs. Only what differs from the folder recipes above it is written. Without a file, the one selected in "
      "the workspace shown.",
      {file_arg()},
      "recipe.folder",
      recipe_folder_command});
  rows.push_back(CommandSpec{
      "Put the recipe an open file is made with into its settings, as a build would run it: the one beside it "
      "(<file>.recipe.ron, or the older <file>.vantolin.json) over its folders' (folder.recipe.ron, from the widest "
      "down). Opening a file that has one does this by itself. Without a file, the one selected in the workspace "
      "shown.",
      {file_arg()},
      "recipe.load",
      recipe_load_command});
  return rows;
}

}  // namespace vantolin::ui
