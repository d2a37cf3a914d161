// The models the capture commands draw: what the current tab's before/after viewer shows.
#include "vantolin-ui/lib.h"
#include "vantolin-ui/view3d/capture.h"

namespace vantolin::ui {

ViewerModels current_viewer_models(const App&) {
  // Neither workspace builds its viewer's scenes yet: both sides are empty until they do.
  ViewerModels out;
  out.before = std::make_shared<const DrawAssets>();
  out.after = std::make_shared<const DrawAssets>();
  out.before_lines = std::make_shared<const std::vector<LineVertex>>();
  out.after_lines = std::make_shared<const std::vector<LineVertex>>();
  return out;
}

}  // namespace vantolin::ui
