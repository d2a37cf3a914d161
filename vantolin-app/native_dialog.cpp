// Native dialogs through zenity or kdialog, run as child processes with an argument vector.
#include "vantolin-app/native_dialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/ascii.h"

// Shows a dialog by running an external program and reading its exit code and standard output.
// NativeDialogs::show finds zenity or kdialog, has dialog_arguments translate the spec into that
// program's options, lets run_child run it to its end, and turns what came back into a
// DialogAnswer. The two programs differ in options, filter syntax and exit codes, so the
// DialogProgram found first must go along to both the translation and the reading of the answer.
// The calling thread blocks until the dialog closes.
extern char** environ;

namespace vantolin::app {

namespace {

using Kind = ui::DialogSpec::Kind;

// For a filter "Images" with png and gif this gives "--file-filter=Images | *.[pP][nN][gG]
// *.[gG][iI][fF]".
std::string zenity_filter(const ui::FileFilter& filter) {
  std::string text = "--file-filter=" + filter.name + " |";
  for (const auto& ext : filter.extensions) text += " " + case_insensitive_glob(ext);
  return text;
}

// All filters go into one argument, a line for each, such as "Images (*.[pP][nN][gG]
// *.[gG][iI][fF])". No filters give an empty text.
std::string kdialog_filters(const std::vector<ui::FileFilter>& filters) {
  std::string text;
  for (const auto& filter : filters) {
    if (!text.empty()) text += "\n";
    text += filter.name + " (";
    bool first = true;
    for (const auto& ext : filter.extensions) {
      text += (first ? "" : " ") + case_insensitive_glob(ext);
      first = false;
    }
    text += ")";
  }
  return text;
}

bool is_executable(const std::string& path) {
  struct stat st {};
  // The regular-file test matters because a folder can also pass the X_OK check.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

struct ChildOutput {
  int status = -1;
  std::string out;
};

// Runs the program without a shell, so spaces and quotes in titles or file names reach it
// unchanged. Empty when the pipe or the process could not be made; a program that ran and failed
// still gives a ChildOutput.
std::optional<ChildOutput> run_child(const std::string& program, const std::vector<std::string>& args) {
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child, except for the copy that dup2 makes as
  // its standard output.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // These pointers borrow from program and args, which must stay unchanged until posix_spawn
  // returns. The null at the end marks where the list stops.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The program blocks its termination signals for the thread that waits on them; the dialog
  // must not inherit that mask, or it could not be stopped.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return std::nullopt;
  }
  ChildOutput result;
  char buffer[4096];
  // Reads to the end of the output before waiting: a child that fills the pipe would block in its
  // write and never exit. The end is seen only because the parent has closed its own write end.
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.out.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // This is the raw wait status, not the exit code; show takes it apart with WIFEXITED and
  // WEXITSTATUS.
  result.status = status;
  return result;
}

// Splits the output at newlines and skips empty pieces, so "/a\n/b\n" gives two paths and a lone
// newline gives none.
std::vector<std::filesystem::path> output_paths(const std::string& out) {
  std::vector<std::filesystem::path> paths;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    if (end > start) paths.emplace_back(out.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

}  // namespace

// Spells each ASCII letter in both cases and keeps other characters as they are: "png" becomes
// "*.[pP][nN][gG]" and "7z" becomes "*.7[zZ]".
std::string case_insensitive_glob(const std::string& extension) {
  std::string glob = "*.";
  for (char c : extension) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    if (!upper && !lower) {
      glob += c;
      continue;
    }
    const char lo = core::ascii_lower(c);
    const char up = static_cast<char>(lo - 'a' + 'A');
    glob += std::string("[") + lo + up + "]";
  }
  return glob;
}

// Builds the arguments without the program's own name, which run_child puts in front.
std::vector<std::string> dialog_arguments(DialogProgram program, const ui::DialogSpec& spec) {
  std::vector<std::string> args;
  if (program == DialogProgram::Zenity) {
    if (spec.kind == Kind::Confirm) {
      args = {"--question", "--no-markup", "--icon-name=dialog-warning"};
      if (spec.title) args.push_back("--title=" + *spec.title);
      args.push_back("--text=" + spec.text);
      args.push_back("--ok-label=" + spec.confirm_label);
      args.push_back("--cancel-label=Cancel");
      // zenity prints an extra button's label and exits 1, as Cancel does without printing.
      if (!spec.other_label.empty()) args.push_back("--extra-button=" + spec.other_label);
      return args;
    }
    args = {"--file-selection", "--no-markup"};
    if (spec.title) args.push_back("--title=" + *spec.title);
    // Confirm has already returned, so the default is OpenFile, which needs no further option.
    switch (spec.kind) {
      case Kind::OpenFiles:
        args.push_back("--multiple");
        // The newline is what output_paths splits on; on the kdialog side --separate-output does
        // the same job.
        args.push_back("--separator=\n");
        break;
      case Kind::SaveFile:
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
        break;
      case Kind::PickFolder: args.push_back("--directory"); break;
      default: break;
    }
    if (spec.file_name) args.push_back("--filename=" + *spec.file_name);
    for (const auto& filter : spec.filters) args.push_back(zenity_filter(filter));
    return args;
  }
  // kdialog reads a value option's next argument as its value whatever it starts with, but a
  // free argument (start folder, file name, filter) that starts with "-" would be taken for an
  // option: those come after "--", which ends the options.
  std::vector<std::string> free;
  switch (spec.kind) {
    case Kind::Confirm:
      // With a third button: yes (0), no (1) and cancel (2).
      if (spec.other_label.empty())
        args = {"--warningcontinuecancel", spec.text, "--continue-label", spec.confirm_label};
      else
        args = {"--warningyesnocancel", spec.text,        "--yes-label",    spec.confirm_label,
                "--no-label",           spec.other_label, "--cancel-label", "Cancel"};
      break;
    case Kind::OpenFiles:
      args = {"--getopenfilename", "--multiple", "--separate-output"};
      free = {".", kdialog_filters(spec.filters)};
      break;
    case Kind::OpenFile:
      args = {"--getopenfilename"};
      free = {".", kdialog_filters(spec.filters)};
      break;
    case Kind::SaveFile:
      args = {"--getsavefilename"};
      // Without a suggested name the dialog starts in the working folder. The start place has to
      // be given, since the filter is the second free argument.
      free = {spec.file_name.value_or("."), kdialog_filters(spec.filters)};
      break;
    case Kind::PickFolder:
      args = {"--getexistingdirectory"};
      free = {"."};
      break;
  }
  if (spec.title) {
    args.push_back("--title");
    args.push_back(*spec.title);
  }
  if (!free.empty()) {
    args.push_back("--");
    args.insert(args.end(), free.begin(), free.end());
  }
  return args;
}

NativeDialogs::NativeDialogs(std::string search_path, std::function<void(const std::string&)> notice)
    : search_path_(std::move(search_path)), notice_(std::move(notice)) {}

std::optional<std::pair<DialogProgram, std::string>> NativeDialogs::find_program() const {
  const std::pair<DialogProgram, const char*> candidates[] = {{DialogProgram::Zenity, "zenity"},
                                                              {DialogProgram::KDialog, "kdialog"}};
  // The whole search path is tried for zenity before kdialog is looked for, so zenity in the last
  // folder wins over kdialog in the first.
  for (const auto& [program, name] : candidates) {
    size_t start = 0;
    // The last entry sets start to one past the size, which ends the loop; with < a trailing empty
    // entry would merely go unvisited.
    while (start <= search_path_.size()) {
      size_t end = search_path_.find(':', start);
      if (end == std::string::npos) end = search_path_.size();
      const std::string dir = search_path_.substr(start, end - start);
      // An empty entry would mean the working folder: never run a program from there.
      if (!dir.empty() && dir.front() == '/') {
        const std::string candidate = dir + "/" + name;
        if (is_executable(candidate)) return std::make_pair(program, candidate);
      }
      start = end + 1;
    }
  }
  return std::nullopt;
}

std::optional<DialogAnswer> NativeDialogs::show(const ui::DialogSpec& spec) {
  auto program = find_program();
  if (!program) {
    if (notice_) notice_("No dialog program found (zenity or kdialog); the dialog was cancelled.");
    return std::nullopt;
  }
  auto child = run_child(program->second, dialog_arguments(program->first, spec));
  // A dialog that was killed by a signal has no exit code, and counts as no answer.
  if (!child || !WIFEXITED(child->status)) return std::nullopt;
  const int code = WEXITSTATUS(child->status);
  if (spec.kind == Kind::Confirm) {
    DialogAnswer answer{{}, code == 0, false};
    // Exit code 1 is ambiguous in zenity, so the first printed line must equal the extra label;
    // Cancel prints nothing and leaves both flags false. In kdialog 1 is the "no" button, which
    // carries the other label, and cancel is 2.
    if (!spec.other_label.empty() && code == 1) {
      const std::string printed = child->out.substr(0, child->out.find('\n'));
      answer.other = program->first == DialogProgram::KDialog || printed == spec.other_label;
    }
    return answer;
  }
  if (code != 0) return std::nullopt;
  auto paths = output_paths(child->out);
  // Success without a path is treated like a cancelled dialog, so a file answer holds at least one
  // path.
  if (paths.empty()) return std::nullopt;
  return DialogAnswer{std::move(paths), false};
}

}  // namespace vantolin::app
