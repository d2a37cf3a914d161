// The models the capture commands draw: what the current tab's before/after viewer shows.
#include "vantolin-ui/commands/viewers/capture_models.h"

#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/viewers/viewer_commands.h"

namespace vantolin::ui {

ViewerModels current_viewer_models(App& app) {
  ViewerModels out;
  if (const WorkspaceSeam* seam = shown_viewer_seam(app); seam && seam->viewer_models) out = seam->viewer_models(app);
  if (!out.before_lines) out.before_lines = std::make_shared<const std::vector<LineVertex>>();
  if (!out.after_lines) out.after_lines = std::make_shared<const std::vector<LineVertex>>();
  if (!out.before) out.before = std::make_shared<const DrawAssets>();
  if (!out.after) out.after = std::make_shared<const DrawAssets>();
  return out;
}

}  // namespace vantolin::ui
