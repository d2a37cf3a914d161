// The unattended command script of VANTOLIN_COMMANDS.
#include "vantolin-app/script.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vantolin-app/disk_file_system.h"
#include "vantolin-ui/records/command_queue.h"
#include "vantolin-ui/commands/registry/parse.h"
#include "vantolin-ui/commands/registry/queue.h"

namespace vantolin::app {

namespace fs = std::filesystem;

// Only the last component of the given name is kept, so "../../x/shot.png" becomes "shot.png". A
// name ending in a slash has an empty last component, and joining that or a dot name would give a
// folder instead of a file, hence the fallback.
fs::path script_image_path(const fs::path& out_dir, const std::optional<std::string>& file_name) {
  std::string name = file_name ? fs::path(*file_name).filename().string() : std::string();
  if (name.empty() || name == "." || name == "..") name = "capture.png";
  return out_dir / name;
}

namespace {

// Why `folder` is no folder to write into, in the system's words; none when it is one.
std::optional<std::string> not_a_folder(const fs::path& folder) {
  struct stat st {};
  // `stat` follows symbolic links, so a link to a folder counts as one.
  if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  return std::nullopt;
}

// Adds exactly one entry to `pending` for its line, carrying either a command id or an immediate
// refusal. `script_step` relies on this to print the answers in script order.
void start_line(UnattendedScript& script, ui::App& app, ui::Host& host, const std::string& line) {
  const std::vector<ui::CommandWord> words = ui::split_command_words(line);
  const ui::CommandSpec* spec = words.empty() ? nullptr : ui::find_command(app.commands.registry, words.front().text);
  if (!spec) {
    script.pending.push_back({line, std::nullopt, "Unknown command.", std::nullopt});
    return;
  }
  // The first word is the command's name, so only the words after it are parsed. `spec` is set
  // only when there is a first word, which makes `begin() + 1` valid.
  auto args = ui::parse_command_words(*spec, std::vector<ui::CommandWord>(words.begin() + 1, words.end()));
  // Refused arguments are answered in their turn, like any other failure.
  const std::uint64_t id = args ? ui::queue_command_json(app, host, spec->name, *args)
                                : ui::queue_refused_command(app, host, spec->name, args.error());
  script.pending.push_back({line, id, std::nullopt, std::nullopt});
}

void report(UnattendedScript& script, const std::string& line, const ui::CommandOutput& output, std::ostream& out) {
  out << "> " << line << "\n" << (output.ok ? "" : "ERROR ") << output.text << "\n";
  if (!output.ok) script.failed = true;
  if (!output.image) return;
  const fs::path path = script_image_path(script.out_dir, output.file_name);
  // The folder must exist: a missing one is reported, never made.
  const std::optional<std::string> no_folder =
      not_a_folder(path.parent_path().empty() ? fs::path(".") : path.parent_path());
  core::Result<void> written =
      no_folder ? core::Result<void>(core::fail(*no_folder)) : DiskFileSystem().write(path, output.image->png);
  if (written) {
    out << "  image " << output.image->width << "\xC3\x97" << output.image->height << " \xE2\x86\x92 " << path.string()
        << "\n";
  } else {
    out << "  image not written to " << path.string() << ": " << written.error() << "\n";
    script.failed = true;
  }
}

}  // namespace

bool script_step(UnattendedScript& script, ui::App& app, ui::Host& host, bool app_idle,
                 const std::vector<ui::CommandResult>& finished, std::ostream& out) {
  ++script.frames;
  // The counter has already gone up, so the lines start on the 30th call at the earliest, and only
  // on an idle one. Once they have started the list is empty and this test lets later calls
  // through; an empty script never waits.
  if (!script.commands.empty() && (script.frames < UnattendedScript::kStartDelayFrames || !app_idle)) return false;
  // The exchange empties the list, so each refusal is printed once although this runs every frame.
  for (const std::string& refused : std::exchange(script.refused_paths, {})) {
    out << "ERROR " << refused << "\n";
    script.failed = true;
  }
  if (!script.commands.empty()) {
    const std::vector<std::string> lines = std::exchange(script.commands, {});
    for (const auto& line : lines) start_line(script, app, host, line);
  }
  // `finished` holds this frame's results only, so an output is stored now even if its line cannot
  // print yet. Entries refused at once have no id and match nothing here.
  for (const auto& result : finished) {
    auto it = std::find_if(script.pending.begin(), script.pending.end(),
                           [&](const UnattendedScript::Started& started) { return started.id == result.id; });
    if (it == script.pending.end()) continue;  // the console's or an MCP caller's
    it->output = result.output;
  }
  // In script order, whichever line's answer came first.
  while (!script.pending.empty() && (script.pending.front().refused || script.pending.front().output)) {
    const UnattendedScript::Started& front = script.pending.front();
    if (front.refused) {
      out << "> " << front.line << "\n" << *front.refused << "\n";
      script.failed = true;
    } else {
      report(script, front.line, *front.output, out);
    }
    // `front` refers into the deque, so the entry is removed only after its last use.
    script.pending.pop_front();
  }
  out.flush();
  return script.pending.empty();
}

}  // namespace vantolin::app
