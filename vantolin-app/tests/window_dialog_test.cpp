// The dialog arguments against the real zenity: a program that refuses one of them exits at once
// ("This option is not available"), and every dialog of that kind would come back cancelled.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "vantolin-app/native_dialog.h"

extern char** environ;

namespace vantolin::app {
namespace {

using Kind = ui::DialogSpec::Kind;

// Starts the program and reports whether it was still showing its dialog after a while.
bool stays_open(const std::string& program, const std::vector<std::string>& args, int& status) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    status = -1;
    return false;
  }
  for (int waited = 0; waited < 30; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
  return true;
}

TEST(NativeDialogWindow, ZenityTakesEveryDialogsArguments) {
  const std::vector<ui::FileFilter> filters{{"Images", {"png", "jpg"}}, {"All files", {"*"}}};
  const ui::DialogSpec specs[] = {
      {.kind = Kind::OpenFiles, .title = "Open", .filters = filters},
      {.kind = Kind::OpenFile, .title = "Pick a file", .filters = filters},
      {.kind = Kind::SaveFile, .title = "Save", .file_name = "out.webp", .filters = filters},
      {.kind = Kind::PickFolder, .title = "Choose a folder"},
      {.kind = Kind::Confirm, .title = "Replace?", .text = "<b>a & b</b>", .confirm_label = "Replace"},
      {.kind = Kind::Confirm, .title = "Quit?", .text = "a", .confirm_label = "Save", .other_label = "Discard"},
      {.kind = Kind::OpenFiles},
  };
  for (const auto& spec : specs) {
    int status = 0;
    EXPECT_TRUE(stays_open("zenity", dialog_arguments(DialogProgram::Zenity, spec), status))
        << "dialog kind " << static_cast<int>(spec.kind) << " ended at once, status " << status
        << (status == -1 ? " (zenity missing: run scripts/install-deps.sh)" : "");
  }
}

}  // namespace
}  // namespace vantolin::app
