// The application commands: status, wait, open, import, workspace, environment and verbose timing.
#pragma once

#include <string>
#include <vector>

#include "vantolin-ui/records/records.h"
#include "vantolin-ui/records/workspace_seam.h"

namespace vantolin::ui {

// The rows of app.status, app.wait, app.open, app.import, app.workspace, app.environment
// and perf.verbose, in this order; app.workspace takes the word of each of these workspaces.
std::vector<CommandSpec> app_commands(const std::vector<WorkspaceSeam>& seams);

CommandOutcome app_status_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome app_wait_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome app_open_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome app_import_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome app_workspace_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome app_environment_command(App& app, Host& host, const CommandArgs& args);
CommandOutcome perf_verbose_command(App& app, Host& host, const CommandArgs& args);

// What app.status reports: every workspace's holdings and whether it is working.
std::string app_status_report(const App& app);

// The nine lines of app.environment.
std::string app_environment_report(const App& app);

}  // namespace vantolin::ui
