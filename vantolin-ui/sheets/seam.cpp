// The Sheets workspace's seam: its command family and panels.
#include "vantolin-ui/sheets/seam.h"

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/sheets/ui/panels.h"

namespace vantolin::ui {

// Fills in a seam's tab, word and two callbacks; the panels callback draws nothing while the app
// has no codecs, because the workspace takes them by reference.
WorkspaceSeam sheets_seam() {
  WorkspaceSeam seam;
  seam.tab = Workspace::Sheets;
  seam.word = "Sheets";
  seam.commands = [] { return sheet_commands(Workspace::Sheets); };
  seam.panels = [](App& app, Host&) {
    if (app.codecs) sheets_workspace_ui(app.sheets, app.images, *app.codecs, app.log, app.textures.get());
  };
  return seam;
}

}  // namespace vantolin::ui
