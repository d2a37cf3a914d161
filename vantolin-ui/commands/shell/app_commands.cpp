// The rows and handlers of the application commands.
#include "vantolin-ui/commands/shell/app_commands.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include <imgui.h>

#include "foundation/memory_budget.h"
#include "foundation/number_text.h"
#include "foundation/version.h"
#include "vantolin-ui/app/idle.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/app/open_paths.h"
#include "vantolin-ui/images/open_image.h"
#include "vantolin-ui/host/host.h"
#include "vantolin-ui/host/zip_host.h"
#include "vantolin-ui/text/logged_warnings.h"

namespace vantolin::ui {

namespace {

// The app.workspace words, in tab order.
std::vector<std::string> workspace_words(const std::vector<WorkspaceSeam>& seams) {
  std::vector<std::string> words;
  // app_workspace_command compares against this same workspace_command_word, so the words offered
  // in the help and the words it accepts cannot drift apart.
  for (const WorkspaceSeam& seam : seams) words.push_back(workspace_command_word(seam));
  return words;
}

// "a, b or c".
std::string word_choices(const std::vector<std::string>& words) {
  std::string text;
  // One word gives "a", two give "a or b" and three give "a, b or c". The first position is tested
  // before the last, so a single word gets no " or " in front of it.
  for (std::size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return text;
}

// Decided when the program is compiled, so it names the architecture the build targets and not the
// machine it runs on: a 32-bit x86 build on a 64-bit system still says x86. RISC-V is recognised
// only at 64 bits; its other widths come out as unknown.
std::string_view platform_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

// Follows NDEBUG, the macro that removes assert, so "release" says that asserts are compiled out
// and nothing about the optimisation level.
std::string_view build_kind() {
#ifdef NDEBUG
  return "release";
#else
  return "debug";
#endif
}

std::string env_line(std::string_view key, std::string_view value) {
  std::string line(key);
  // Pads the key to 20 columns, and one more space follows, so values line up: "version" gets 13
  // spaces of padding plus that one. The length test is needed because resize would cut off a
  // longer key.
  if (line.size() < 20) line.resize(20, ' ');
  line += ' ';
  line += value;
  return line;
}

// The file name: after the last "/" or "\".
std::string_view file_name_of(std::string_view path) {
  // Both separators count, whatever the platform. A path that ends in a separator gives an empty
  // name, which has_no_extension accepts, so app.import treats such a path as a scene folder.
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// No ".", or a last "." that ends the name: a folder or another scene path.
bool has_no_extension(std::string_view name) {
  // "castle" and "castle." have no extension, while "castle.v2" and ".hidden" do.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot + 1 == name.size();
}

// What the scene route knows when it starts waiting: the scene count, and why it failed at once.
struct SceneImport {
  std::string path;
  // The value of scene_generation before opening. If it is unchanged afterwards no new scene
  // arrived, even though an earlier one may still be loaded.
  std::uint64_t opened_before = 0;
  std::optional<std::string> refused;
  std::uint64_t log_mark = 0;  // where the opening's lines begin
};

// Polled until Scenes is no longer busy, then judges the result by the scene itself and not by
// what the opening call returned.
CommandOutcome scene_import_finish(App& app, const SceneImport& import) {
  if (scenes_busy(app.scenes)) return pending();
  // Checking that a scene exists is not enough: after a failed import the previous one can still
  // be there, and only the generation tells the two apart.
  if (!app.scenes.scene || app.scenes.scene_generation == import.opened_before) {
    // A failure recorded by Scenes takes precedence over the error logged while the opening call
    // ran.
    const std::optional<std::string>& why = app.scenes.open_failure ? app.scenes.open_failure : import.refused;
    return failed("no scene bundle opened from " + import.path + (why ? ": " + *why : " — the console says why"));
  }
  const OpenScene& scene = *app.scenes.scene;
  return done("Opened " + scene_display_name(scene) + ": " + std::to_string(scene.bundle.meshes.size()) +
              " mesh(es), " + std::to_string(scene.bundle.textures.size()) + " texture(s), " +
              std::to_string(scene.bundle.document.manifest.nodes.size()) +
              " node(s). The Scenes workspace is showing." +
              warning_lines(warnings_logged_since(app.log, import.log_mark, scene_display_name(scene))));
}

// Opens the path as a scene and waits for the Scenes workspace to finish with it.
CommandOutcome import_scene(App& app, Host& host, const std::string& path) {
  // The log mark, the scene generation and the cleared failure must all be in place before
  // open_paths runs. Taken later, they could miss what the opening itself logs or changes.
  const std::uint64_t mark = app.log.pushed();
  SceneImport import{path, app.scenes.scene_generation, std::nullopt, mark};
  // Without this, the reason for an earlier failed import could be given as the reason for this
  // one.
  app.scenes.open_failure.reset();
  const std::filesystem::path paths[] = {std::filesystem::path(path)};
  // The returned count is not used, because scene_import_finish decides success later. Only an
  // error logged during this call is kept, for use in the failure message.
  open_paths(app, host, paths);
  import.refused = error_logged_since(app.log, mark);
  // The import record moves into the closure because it has to outlive this function. App is
  // passed in again at each poll.
  return deferred([import = std::move(import)](App& app, Host&) { return scene_import_finish(app, import); });
}

// A model opened in Models loads on the models worker: the answer waits for its "Before".
struct ModelImport {
  std::uint64_t model = 0;
  std::string name;
  std::string opened;          // the answer once it has loaded
  bool with_clip = false;      // it opened in Animations, its mesh in Models too
  std::uint64_t log_mark = 0;  // where the opening's lines begin; loading warns there too
};

// Polled until the model has its before_scene. An entry that no longer exists counts as finished,
// so closing the model while it loads ends the wait with the normal answer. A load error fails the
// command only when no clip was opened, since otherwise the animation is still usable.
CommandOutcome model_import_finish(App& app, const ModelImport& import) {
  const ModelEntry* entry = find_model(app.models, import.model);
  if (entry && !entry->before_scene) return pending();
  // Collected only once the wait is over, so that warnings logged by the loading are included
  // along with those from the opening.
  const std::string warnings = warning_lines(warnings_logged_since(app.log, import.log_mark, import.name));
  if (!entry || !entry->load_error) return done(import.opened + warnings);
  if (!import.with_clip) return failed("Failed to load " + import.name + ": " + *entry->load_error);
  // The clip is open; only its mesh did not load in Models.
  return done(import.opened + " Its mesh did not load in Models: " + *entry->load_error + warnings);
}

ArgSpec workspace_arg(const std::vector<WorkspaceSeam>& seams) {
  return ArgSpec{"Which to show.", ArgKind::one_of(workspace_words(seams)), "workspace", true, false};
}

}  // namespace

// The seams affect only the app.workspace row, whose words are fixed when the rows are built. The
// handler goes through app.workspaces on each call, so both must describe the same workspaces.
std::vector<CommandSpec> app_commands(const std::vector<WorkspaceSeam>& seams) {
  std::vector<CommandSpec> rows;
  rows.push_back(CommandSpec{"Report what is loaded in each workspace and whether anything is still working.",
                             {},
                             "app.status",
                             app_status_command});
  rows.push_back(CommandSpec{"Block until the pipeline has settled. Call this before reading results or capturing.",
                             {},
                             "app.wait",
                             app_wait_command});
  rows.push_back(
      CommandSpec{"Open files via the native dialog — images, .glb models, scene bundles (scene.json) and "
                  "QESH .qesh files, each to its workspace.",
                  {},
                  "app.open",
                  app_open_command});
  rows.push_back(CommandSpec{
      "Open a file by absolute path in the workspace that handles it — images (PNG, TGA, JPEG, WebP, .zorb) in "
      "Images, a .glb with animation in it in Animations (its mesh, if it has one, is the rig), any other .glb in "
      "Models, a scene bundle (its scene.json, or its folder) or a lone QESH .qesh in Scenes — and show that "
      "workspace.",
      {ArgSpec{"Absolute file path.", ArgKind::string(), "path", true, true}},
      "app.import",
      app_import_command});
  rows.push_back(CommandSpec{"Show a workspace: " + word_choices(workspace_words(seams)) +
                                 ". Each keeps what it has loaded while another is showing.",
                             {workspace_arg(seams)},
                             "app.workspace",
                             app_workspace_command});
  rows.push_back(CommandSpec{
      "Report the version, a debug or release build, the OS and architecture, the OpenGL renderer and its version, "
      "the Dear ImGui version, pixels per point and the window size. None of these are visible from a screenshot — "
      "paste this into a bug report.",
      {},
      "app.environment",
      app_environment_command});
  rows.push_back(CommandSpec{
      "Time every step and report it. Off by default. Steps are labelled UI-thread or worker — a slow worker is not "
      "a frozen app, and confusing the two sends you looking in the wrong place.",
      {ArgSpec{"Turn it on or off.", ArgKind::boolean(), "on", false, false}},
      "perf.verbose",
      perf_verbose_command});
  return rows;
}

// Answers at once even while work is running, unlike app.wait.
CommandOutcome app_status_command(App& app, Host&, const CommandArgs&) { return done(app_status_report(app)); }

CommandOutcome app_wait_command(App&, Host&, const CommandArgs&) {
  // The answer comes on the second consecutive settled poll; an unsettled poll starts again.
  return deferred([settled_polls = std::int32_t{0}](App& app, Host&) mutable -> CommandOutcome {
    // Polls that are settled, unsettled, settled, settled count 1, 0, 1, 2, so the answer comes on
    // the fourth. The counter lives in the closure, so each app.wait counts for itself.
    settled_polls = is_settled(app) ? settled_polls + 1 : 0;
    if (settled_polls < 2) return pending();
    return done("Idle.");
  });
}

CommandOutcome app_open_command(App& app, Host& host, const CommandArgs&) {
  // The flags are set before the dialog is shown. A leftover open_answered from an earlier dialog
  // would end the wait at once, and clearing it after show_dialog could wipe out an answer that
  // had already arrived.
  app.dialogs.awaiting_open = true;
  app.dialogs.open_answered = false;
  host.show_dialog(dialog::Open{});
  return deferred([](App& app, Host&) -> CommandOutcome {
    if (!app.dialogs.open_answered) return pending();
    app.dialogs.awaiting_open = false;
    app.dialogs.open_answered = false;
    // Says only that the dialog was answered, not that a file was chosen or has finished loading;
    // app.wait covers the latter.
    return done("Open dialog closed.");
  });
}

// Takes one of three routes: scene files and names without an extension go to import_scene,
// archives and other folders go through open_paths, and any other file is read here and then
// opened. The answer is deferred when a scene or a model still has to load.
CommandOutcome app_import_command(App& app, Host& host, const CommandArgs& args) {
  const std::string path(arg_str(args, "path").value_or(""));
  const std::string name(file_name_of(path));
  const std::filesystem::path paths[] = {std::filesystem::path(path)};
  if (file_kind(name) == FileKind::Scene || has_no_extension(name)) return import_scene(app, host, path);
  bool opened = false;
  // The id the next model would get, noted before opening so that a new model can be recognised
  // afterwards.
  const std::uint64_t first_model = app.models.next_model_id;
  const std::uint64_t mark = app.log.pushed();
  app.scenes.open_failure.reset();
  core::forget_memory_need();
  try {
    if (is_archive_name(name) || host.is_dir(paths[0])) {
      // Noted before open_paths, since scene_import_finish needs the earlier value to see that a
      // new scene arrived.
      const std::uint64_t opened_before = app.scenes.scene_generation;
      opened = open_paths(app, host, paths) > 0;
      // A scene bundle's archive reports the scene, as its folder does.
      if (opened && app.workspace == app.openers.scene_tab)
        return deferred([import = SceneImport{path, opened_before, std::nullopt, mark}](App& app, Host&) {
          return scene_import_finish(app, import);
        });
    } else {
      // Read once: the bytes that tell a read failure are the ones opened.
      core::Result<Bytes> bytes = host.read_file(paths[0]);
      if (!bytes) return failed(bytes.error());
      opened = open_read_file(app, host, paths[0], std::move(bytes));
    }
  } catch (const std::bad_alloc&) {
    // Covers only the reading and opening done in this call. The deferred answers run later, after
    // the try block has been left.
    app.log.push(core::LogLevel::Error, out_of_memory_text(name));
    return failed(out_of_memory_text(name));
  }
  if (!opened) {
    // Looks for a reason under the file's name in the log, and points to the console when there is
    // none.
    const std::optional<std::string> why = refusal_reason(app.log, name);
    return failed(name + " did not open" + (why ? ": " + *why : " — the console says why"));
  }
  // Reads app.workspace after opening, so it names the workspace showing now and not the one that
  // was showing before.
  std::string answer =
      "Opened " + name + ". The " + std::string(app.workspace_name(app.workspace)) + " workspace is showing.";
  // An unchanged next id means no model was added and the answer can go out now. If the id was 7
  // and is now 8, model 7 is new and the answer waits for it. When several were added, only the
  // first is waited for.
  if (app.models.next_model_id == first_model)
    return done(std::move(answer) + warning_lines(warnings_logged_since(app.log, mark, name)));
  return deferred([import = ModelImport{first_model, name, std::move(answer), app.workspace == app.openers.clip_tab,
                                        mark}](App& app, Host&) { return model_import_finish(app, import); });
}

// The list of choices grows during the search, so it is complete by the time no word has matched.
// A match returns early and changes only which tab is showing.
CommandOutcome app_workspace_command(App& app, Host&, const CommandArgs& args) {
  const std::string_view word = arg_str(args, "workspace").value_or("");
  std::string choices;
  for (const WorkspaceSeam& seam : app.workspaces) {
    const std::string seam_word = workspace_command_word(seam);
    choices += (choices.empty() ? "" : ", ") + seam_word;
    if (word != seam_word) continue;
    app.workspace = seam.tab;
    return done("Showing " + std::string(seam.word) + ".");
  }
  // The queue checks the word against the choices; this is reached only by a direct call.
  return failed("\"workspace\" must be one of: " + choices);
}

// A missing gpu or screen is reported as headless instead of being dereferenced. Each newline is
// written before its line, so the report has none at the end.
std::string app_environment_report(const App& app) {
  std::string out = env_line("version", core::kVersion);
  out += '\n' + env_line("build", build_kind());
  out += '\n' + env_line("os", "linux");
  out += '\n' + env_line("arch", platform_arch());
  out += '\n' + env_line("gpuBackend", app.gpu ? std::string_view(app.gpu->backend) : "none");
  out += '\n' + env_line("gpuAdapter", app.gpu ? std::string_view(app.gpu->adapter) : "none (headless)");
  out += '\n' + env_line("guiToolkit", std::string("Dear ImGui ") + ImGui::GetVersion());
  // Both branches write the same two keys, which keeps the number of lines the same with or
  // without a screen.
  if (app.screen) {
    out +=
        '\n' + env_line("pixelsPerPoint", core::js_number_to_string(static_cast<double>(app.screen->pixels_per_point)));
    out +=
        '\n' + env_line("window", core::js_number_to_string(static_cast<double>(app.screen->width)) + "×" +
                                      core::js_number_to_string(static_cast<double>(app.screen->height)) + " points");
  } else {
    out += '\n' + env_line("pixelsPerPoint", "unknown (headless)");
    out += '\n' + env_line("window", "none (headless)");
  }
  return out;
}

CommandOutcome app_environment_command(App& app, Host&, const CommandArgs&) {
  return done(app_environment_report(app));
}

CommandOutcome perf_verbose_command(App& app, Host&, const CommandArgs& args) {
  // Without the argument nothing changes and the answer just reports the current state.
  if (const std::optional<bool> on = arg_bool(args, "on")) app.images.verbose_timings = *on;
  return done(std::string("Verbose timing ") + (app.images.verbose_timings ? "on" : "off") + ".");
}

}  // namespace vantolin::ui
