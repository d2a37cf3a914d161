// The models the capture commands draw: what the current tab's before/after viewer shows.
#include "vantolin-ui/commands/viewers/capture_models.h"

#include "vantolin-ui/animations/preview_draw.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/view3d/capture.h"

namespace vantolin::ui {

ViewerModels current_viewer_models(App& app) {
  ViewerModels out;
  out.before_lines = std::make_shared<const std::vector<LineVertex>>();
  out.after_lines = std::make_shared<const std::vector<LineVertex>>();
  if (app.workspace == Workspace::Animations) {
    // The clip preview's pair, posed at the playhead as the viewer draws it.
    if (std::optional<ClipDraw> draw = prepare_clip_draw(app.animations, &app.images)) {
      out.before = draw->before;
      out.after = draw->after;
      if (draw->before_lines) out.before_lines = draw->before_lines;
      if (draw->after_lines) out.after_lines = draw->after_lines;
    }
  } else if (app.workspace == Workspace::Models) {
    // The Models pair as its viewer last drew it.
    const auto& cache = app.models.scene_cache;
    if (cache && cache->before) {
      out.before = cache->before;
      out.after = cache->after ? cache->after : cache->before;
    }
  }
  if (!out.before) out.before = std::make_shared<const DrawAssets>();
  if (!out.after) out.after = std::make_shared<const DrawAssets>();
  return out;
}

}  // namespace vantolin::ui
