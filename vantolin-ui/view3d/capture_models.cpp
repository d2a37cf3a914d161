// The models the capture commands draw: what the current tab's before/after viewer shows.
#include "vantolin-ui/lib.h"
#include "vantolin-ui/view3d/capture.h"

namespace vantolin::ui {

ViewerModels current_viewer_models(const App& app) {
  // The Models pair as its viewer last drew it; the other viewers build no scenes yet.
  ViewerModels out;
  const auto& cache = app.models.scene_cache;
  const bool models = app.workspace == Workspace::Models && cache && cache->before;
  out.before = models ? cache->before : std::make_shared<const DrawAssets>();
  out.after = models ? (cache->after ? cache->after : cache->before) : std::make_shared<const DrawAssets>();
  out.before_lines = std::make_shared<const std::vector<LineVertex>>();
  out.after_lines = std::make_shared<const std::vector<LineVertex>>();
  return out;
}

}  // namespace vantolin::ui
