// Viewer start-up settings from the environment.
#include "vantolin-app/viewer_env.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "vantolin-app/start_settings.h"

namespace vantolin::app {

// Overlays settings from named variables onto a viewer, reading through the given function or,
// when that is empty, through env_text. Each variable is handled on its own, and an unknown word
// leaves its field alone.
void apply_viewer_env(ui::ViewerState& viewer, const EnvReader& given) {
  const EnvReader read = given ? given : EnvReader([](const char* name) { return env_text(name); });
  if (auto shader = read("VANTOLIN_SHADER")) {
    if (*shader == "pbr") viewer.shading = ui::ShadingModel::Pbr;
    if (*shader == "blinn-phong") viewer.shading = ui::ShadingModel::BlinnPhong;
  }
  if (auto word = read("VANTOLIN_FILTERING"))
    if (auto filtering = ui::TextureFiltering::parse(*word)) viewer.filtering = *filtering;
  if (auto mode = read("VANTOLIN_MODELS_MODE")) {
    std::string_view rest = *mode;
    // Takes one comma-separated word per round. With "grey,unlit,wireframe" grey is set and the
    // render mode ends as Wireframe, since the last mode word wins. Empty words match nothing.
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view word = rest.substr(0, comma);
      if (word == "grey") viewer.grey = 1;
      if (word == "unlit") viewer.render_mode = ui::RenderMode::Unlit;
      if (word == "wireframe") viewer.render_mode = ui::RenderMode::Wireframe;
      if (word == "overlay") viewer.render_mode = ui::RenderMode::Overlay;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (auto camera = read("VANTOLIN_CAMERA")) {
    for (const ui::CameraPreset& preset : ui::kCameraPresets)
      if (*camera == preset.word) viewer.set_camera(preset.eye);
  }
  if (auto compare = read("VANTOLIN_COMPARE"))
    if (*compare == "toggle") viewer.hold_mode = 1;
  // NaN is rejected first because std::clamp would let it through. Other numbers are limited: 0
  // becomes 0.02 and 1.5 becomes 0.98.
  if (auto split = read("VANTOLIN_SPLIT"))
    if (auto value = parse_number(*split); value && !std::isnan(*value))
      viewer.split = std::clamp(static_cast<float>(*value), 0.02f, 0.98f);
}

}  // namespace vantolin::app
