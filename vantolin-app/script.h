// The unattended command script of VANTOLIN_COMMANDS: starts its lines once the application is idle,
// prints each outcome and saves returned images.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/records/records.h"
#include "vantolin-ui/host/host.h"

namespace vantolin::app {

// The exit status of a run whose script had a failure; 1 stays for a run that could not do what
// it was started for (no window, a script that is not UTF-8, a screenshot not written).
inline constexpr int kScriptFailedStatus = 3;

struct UnattendedScript {
  static constexpr std::uint64_t kStartDelayFrames = 30;

  // A started line: the command it queued, or the answer it had at once; its result waits here
  // until every line before it has printed.
  struct Started {
    std::string line;
    std::optional<std::uint64_t> id;
    std::optional<std::string> refused;  // printed as it is
    std::optional<ui::CommandOutput> output;
  };

  std::vector<std::string> commands;  // not started yet, in script order
  // Why each command-line path that did not open failed, in command-line order; printed, and the
  // script failed, before its first line starts.
  std::vector<std::string> refused_paths;
  std::filesystem::path out_dir = ".";
  std::deque<Started> pending;  // started, not yet reported, in script order
  std::uint64_t frames = 0;
  // A path did not open, a line named no command, a command failed or an image it returned was not
  // written.
  bool failed = false;
};

// One frame of the script with this frame's finished commands. Answers true when the script
// has ended (every line reported).
bool script_step(UnattendedScript& script, ui::App& app, ui::Host& host, bool app_idle,
                 const std::vector<ui::CommandResult>& finished, std::ostream& out);

// Where a returned image is written: its own file name (only the last component, so a result
// can never write outside the folder) or "capture.png", inside `out_dir`.
std::filesystem::path script_image_path(const std::filesystem::path& out_dir,
                                        const std::optional<std::string>& file_name);

}  // namespace vantolin::app
