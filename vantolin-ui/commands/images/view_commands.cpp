// The view commands: the before/after divider, zoom, framing, compare mode and backdrop of the view showing.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/number_text.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/images/image_commands.h"
#include "vantolin-ui/commands/viewers/viewer_commands.h"

namespace vantolin::ui {

namespace {

constexpr std::string_view kNoImage = "no image loaded — the view has nothing to show";

// Indexed by 0 or 1 from the compare flag, so swipe must stay first.
constexpr std::array<std::string_view, 2> kModeWords{"swipe", "toggle"};
// Indexed directly by the viewer's render_mode, so the order must match the values of that enum.
constexpr std::array<std::string_view, 4> kShadingWords{"shaded", "unlit", "wireframe", "overlay"};

std::string fixed(double v, std::uint32_t decimals) { return core::js_to_fixed(v, decimals); }

// Math.round of a pan coordinate: floor, plus 1 from a half up.
std::string rounded(float v) {
  // Differs from std::round for negative halves: -2.5 has floor -3 and a remainder of 0.5, which
  // gives -2, where std::round gives -3.
  const double f = std::floor(double(v));
  return core::js_number_to_string(double(v) - f >= 0.5 ? f + 1 : f);
}

}  // namespace

// Reports on the 3D viewer when one is showing, otherwise on the image view. Each has its own
// divider and compare mode, so the lines differ.
CommandOutcome view_get_command(App& app, Host&, const CommandArgs&) {
  if (const ViewerState* viewer = shown_viewer(app)) {
    if (!viewer_ready(app)) return failed(std::string(kViewerNotReady));
    return done("shading: " + std::string(kShadingWords[std::size_t(viewer->render_mode)]) +
                "\nmode:    " + std::string(kModeWords[viewer->hold_mode ? 1 : 0]) +
                "\nsplit:   " + fixed(viewer->split, 3) + "\ngrey:    " + (viewer->grey ? "on" : "off"));
  }
  const ImagesWorkspace& images = app.images;
  if (images.entries.empty()) return failed(std::string(kNoImage));
  return done("zoom:       " + fixed(double(images.view_zoom) * 100, 1) +
              "%\npan:        " + rounded(images.view_pan.x) + ", " + rounded(images.view_pan.y) + "\nsplit:      " +
              fixed(images.split, 3) + "\nmode:       " + std::string(kModeWords[images.toggle_compare ? 1 : 0]) +
              "\nbackground: " + std::string(backdrop_text(images.backdrop)));
}

// Moves the divider of whichever view is showing, or reports it when no fraction is given. A NaN
// counts as not given.
CommandOutcome view_split_command(App& app, Host&, const CommandArgs& args) {
  const std::optional<double> fraction = arg_number_unless_nan(args, "fraction");
  if (ViewerState* viewer = shown_viewer(app)) {
    if (!viewer_ready(app)) return failed(std::string(kViewerNotReady));
    if (!fraction) return done("Divider at " + fixed(viewer->split, 3) + ".");
    const double d = std::clamp(*fraction, 0.0, 1.0);
    // The viewer holds its divider between 0.02 and 0.98, while the reply repeats the request
    // clamped to 0 to 1: asking for 0 stores 0.02 and answers 0.000.
    viewer->split = std::clamp(float(d), 0.02f, 0.98f);
    return done("Divider at " + fixed(d, 3) + ".");
  }
  ImagesWorkspace& images = app.images;
  if (images.entries.empty()) return failed(std::string(kNoImage));
  if (fraction) images.split = float(std::clamp(*fraction, 0.0, 1.0));
  // Takes the requested double rather than the stored float, and falls back to the stored value
  // when only reporting.
  const double d = fraction ? std::clamp(*fraction, 0.0, 1.0) : double(images.split);
  return done("Divider at " + fixed(d, 3) + ".");
}

CommandOutcome view_zoom_command(App& app, Host&, const CommandArgs& args) {
  ImagesWorkspace& images = app.images;
  if (images.entries.empty()) return failed(std::string(kNoImage));
  const std::optional<double> zoom = arg_number_unless_nan(args, "zoom");
  if (!zoom) return done("Zoom " + fixed(double(images.view_zoom) * 100, 1) + "%.");
  // Limits the zoom to between 2% and 6400%.
  const float z = float(std::clamp(*zoom, 0.02, 64.0));
  // The image point under the stage's centre stays there.
  const float r = images.view_zoom > 0 ? z / images.view_zoom : 1.0f;
  const float cx = images.stage_size.x * 0.5f;
  const float cy = images.stage_size.y * 0.5f;
  // Scales the distance from the stage centre to the image origin by the zoom ratio. With a stage
  // 800 wide, pan 100 and zoom going from 1 to 2, the pan becomes 400 - 2 × 300 = -200, and image
  // point 300 stays at the centre.
  images.view_pan = ImVec2(cx - r * (cx - images.view_pan.x), cy - r * (cy - images.view_pan.y));
  // Stored last, because the ratio above needs the old zoom.
  images.view_zoom = z;
  return done("Zoom " + fixed(double(z) * 100, 1) + "%.");
}

// Only raises a flag; zoom and pan are still the old ones when the command returns.
CommandOutcome view_fit_command(App& app, Host&, const CommandArgs&) {
  if (app.images.entries.empty()) return failed(std::string(kNoImage));
  app.images.fit_pending = true;
  return done("Fitted.");
}

// Sets zoom 1 and centres the selected image. The pan goes negative when the image is larger than
// the stage: 800 against 1000 gives -100. Without a selected image the pan is left alone.
CommandOutcome view_actual_command(App& app, Host&, const CommandArgs&) {
  ImagesWorkspace& images = app.images;
  if (images.entries.empty()) return failed(std::string(kNoImage));
  images.view_zoom = 1;
  if (images.selection) {
    if (const ImageEntry* entry = find_image(images, *images.selection)) {
      images.view_pan = ImVec2((images.stage_size.x - float(entry->size.width)) * 0.5f,
                               (images.stage_size.y - float(entry->size.height)) * 0.5f);
    }
  }
  return done("1:1.");
}

CommandOutcome view_mode_command(App& app, Host&, const CommandArgs& args) {
  const std::optional<std::string_view> word = arg_str(args, "mode");
  // The word is checked before the view is chosen, so a wrong word gives the same error in either
  // view.
  if (!word || (*word != "swipe" && *word != "toggle")) return failed("mode must be swipe or toggle");
  const bool toggle = *word == "toggle";
  // The 3D viewer takes the mode even before anything is open in it.
  if (ViewerState* viewer = shown_viewer(app)) {
    viewer->hold_mode = toggle ? 1 : 0;
  } else {
    // The image view needs at least one open image, and without one the saved mode is not changed.
    if (app.images.entries.empty()) return failed(std::string(kNoImage));
    app.images.toggle_compare = toggle;
  }
  return done("Mode " + std::string(*word) + ".");
}

CommandOutcome view_background_command(App& app, Host&, const CommandArgs& args) {
  const std::optional<std::string_view> word = arg_str(args, "background");
  constexpr std::array<Backdrop, 4> kAll{Backdrop::Checker, Backdrop::Black, Backdrop::White, Backdrop::Magenta};
  // Matches the word against the text of each backdrop, so the accepted words are the ones
  // view_get_command prints. A missing word matches nothing and gets the same error as an unknown
  // one.
  const auto it = std::find_if(kAll.begin(), kAll.end(), [&](Backdrop b) { return word && backdrop_text(b) == *word; });
  if (it == kAll.end()) return failed("background must be checker, black, white or magenta");
  // Applies to the image view only, so open images are required even if the 3D viewer is showing.
  if (app.images.entries.empty()) return failed(std::string(kNoImage));
  app.images.backdrop = *it;
  return done("Backdrop " + std::string(*word) + ".");
}

}  // namespace vantolin::ui
