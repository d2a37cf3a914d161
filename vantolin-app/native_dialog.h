// Native dialogs through zenity or kdialog, run as child processes.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vantolin-ui/host/dialog.h"

namespace vantolin::app {

// What a dialog program answered: the chosen paths, or for a confirmation whether it was yes
// or its third button.
struct DialogAnswer {
  std::vector<std::filesystem::path> paths;
  bool confirmed = false;
  bool other = false;
};

enum class DialogProgram { Zenity, KDialog };

// The program and its argument vector for one dialog (never run through a shell).
std::vector<std::string> dialog_arguments(DialogProgram program, const ui::DialogSpec& spec);

// "png" becomes "*.[pP][nN][gG]": filters match in any letter case.
std::string case_insensitive_glob(const std::string& extension);

class NativeDialogs {
 public:
  // `search_path` is a PATH-style list of folders; `notice` receives one line when no program exists.
  NativeDialogs(std::string search_path, std::function<void(const std::string&)> notice);

  // Blocks until the dialog closes; nothing when it was cancelled or could not be shown.
  std::optional<DialogAnswer> show(const ui::DialogSpec& spec);

 private:
  std::optional<std::pair<DialogProgram, std::string>> find_program() const;

  std::string search_path_;
  std::function<void(const std::string&)> notice_;
};

}  // namespace vantolin::app
