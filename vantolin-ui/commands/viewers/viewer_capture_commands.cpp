// capture.single and capture.split: one side, or both side by side, of the Models or Animations 3D
// viewer rendered off screen into a PNG over the next frames.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/number_text.h"
#include "vantolin-ui/app/lib.h"
#include "vantolin-ui/commands/viewers/capture_models.h"
#include "vantolin-ui/commands/viewers/viewer_commands.h"
#include "vantolin-ui/view3d/capture.h"
#include "vantolin-ui/view3d/port.h"

namespace vantolin::ui {

namespace {

// A capture past this many pixels would hold gigabytes before it is encoded.
constexpr std::uint64_t kMostCapturePixels = std::uint64_t{1} << 28;
// Polls a capture without a size waits for the view to be drawn once.
constexpr std::uint32_t kFramesToWait = 30;

struct CaptureCommandState {
  std::optional<double> width;
  std::optional<double> height;
  std::string side_word = "after";
  std::uint8_t kind = 0;                                                    // 0 after, 1 before, 2 split
  std::optional<std::vector<std::pair<std::uint64_t, std::uint8_t>>> jobs;  // id, side (1 before)
  std::uint32_t frames_waited = 0;
  std::uint32_t final_width = 0;
  std::uint32_t final_height = 0;
};

// Rounded half up, then 1 ..= 2^32 − 1.
std::uint32_t pixels(double x) {
  const double f = std::floor(x);
  const double r = x - f >= 0.5 ? f + 1 : f;
  if (!(r >= 1)) return 1;
  return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}

std::string size_text(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + "\xC3\x97" + std::to_string(height);
}

// Why the renderer cannot draw a capture of this size, asked before anything is queued or allocated.
std::optional<std::string> oversized(const App& app, std::uint32_t width, std::uint32_t height,
                                     const std::vector<std::pair<std::uint32_t, std::uint8_t>>& job_widths) {
  if (!app.view3d) return std::nullopt;  // nothing renders it: the queue refuses the jobs
  const auto limit = app.view3d->largest_capture();
  if (!limit) return std::nullopt;
  // A side past the limit gets the renderer's own words for the job it would have been.
  for (const auto& [job_width, side] : job_widths) {
    if (job_width > limit->first) return capture_size_error(job_width, height, limit->first);
    if (height > limit->second) return capture_size_error(job_width, height, limit->second);
  }
  if (std::uint64_t{width} * height <= kMostCapturePixels) return std::nullopt;
  return "a capture of " + size_text(width, height) + " is more than this GPU renders (" +
         size_text(limit->first, limit->second) + " at most)";
}

CommandOutcome capture_poll(App& app, CaptureCommandState& state) {
  if (!state.jobs) {
    ViewerState* viewer = ready_viewer(app);
    if (!viewer) return failed(std::string(kViewerNotReady));
    double width = 0, height = 0;
    if (viewer->pixel_size) {
      width = state.width.value_or(viewer->pixel_size->first);
      height = state.height.value_or(viewer->pixel_size->second);
    } else if (state.width && state.height) {
      width = *state.width;
      height = *state.height;
    } else {
      if (++state.frames_waited > kFramesToWait)
        return failed("the 3D view has not been on screen yet \xE2\x80\x94 show it, or give --width and --height");
      return pending();
    }
    const std::uint32_t w = pixels(width);
    const std::uint32_t h = pixels(height);
    std::vector<std::pair<std::uint32_t, std::uint8_t>> widths;  // per job, with its side
    if (state.kind == 2) {
      const std::uint32_t left = w < 2 ? 1 : w / 2;
      widths.emplace_back(left, 1);
      if (w > left) widths.emplace_back(w - left, 0);
    } else {
      widths.emplace_back(w, state.kind == 1 ? 1 : 0);
    }
    if (std::optional<std::string> refused = oversized(app, w, h, widths)) return failed(std::move(*refused));
    const ViewerModels models = current_viewer_models(app);
    std::vector<std::pair<std::uint64_t, std::uint8_t>> jobs;
    for (const auto& [job_width, side] : widths) {
      ViewFrame frame = build_capture_frame(*viewer, job_width, h, side, models.before, models.after,
                                            models.before_lines, models.after_lines);
      jobs.emplace_back(app.captures->push(std::move(frame), job_width, h), side);
    }
    state.jobs = std::move(jobs);
    state.final_width = w;
    state.final_height = h;
  }
  for (const auto& [id, side] : *state.jobs)
    if (!app.captures->is_done(id)) return pending();

  std::optional<CaptureImage> before, after;
  for (const auto& [id, side] : *state.jobs) {
    std::optional<CaptureResult> result = app.captures->take(id);
    const std::string* error = result ? std::get_if<std::string>(&*result) : nullptr;
    if (!result || error) {
      const std::string message = error ? *error : std::string(kDrewNothingError);
      for (const auto& job : *state.jobs) app.captures->cancel(job.first);
      return failed(message);
    }
    std::optional<CaptureImage>& slot = side == 1 ? before : after;
    slot = std::move(std::get<CaptureImage>(*result));
  }
  CaptureImage image;
  if (state.kind == 2) {
    image = compose_split_capture(*before, after ? &*after : nullptr, state.final_width, state.final_height);
  } else {
    image = std::move(state.kind == 1 ? *before : *after);
  }
  const std::string side_word = state.side_word;
  const bool split = state.kind == 2;
  core::Result<CommandOutput> out = encode_capture_png(std::move(image), [&](const CaptureImage& made) {
    const std::string size = size_text(made.width, made.height);
    if (split) return std::pair<std::string, std::string>("Captured split " + size + ".", "capture-split.png");
    return std::pair<std::string, std::string>("Captured " + side_word + " " + size + ".",
                                               "capture-" + side_word + ".png");
  });
  if (!out) return failed(out.error());
  return done(std::move(*out));
}

// A side that rounds below one pixel is no size to render at; making it 1 would capture something else.
std::optional<std::string> side_refused(std::string_view name, const std::optional<double>& side) {
  if (!side || *side >= 0.5) return std::nullopt;
  return "\"" + std::string(name) + "\" must be at least 1 pixel; got " + core::js_number_to_string(*side);
}

CommandOutcome start_capture(App& app, const CommandArgs& args, CaptureCommandState state) {
  state.width = arg_number_unless_nan(args, "width");
  state.height = arg_number_unless_nan(args, "height");
  if (auto refused = side_refused("width", state.width)) return failed(std::move(*refused));
  if (auto refused = side_refused("height", state.height)) return failed(std::move(*refused));
  if (!ready_viewer(app)) return failed(std::string(kViewerNotReady));
  return deferred([state = std::move(state)](App& app, Host&) mutable { return capture_poll(app, state); });
}

}  // namespace

CommandOutcome capture_single_command(App& app, Host&, const CommandArgs& args) {
  CaptureCommandState state;
  if (const std::optional<std::string_view> side = arg_str(args, "side")) {
    state.side_word = std::string(*side);
    state.kind = *side == "before" ? 1 : 0;
  }
  return start_capture(app, args, std::move(state));
}

CommandOutcome capture_split_command(App& app, Host&, const CommandArgs& args) {
  CaptureCommandState state;
  state.kind = 2;
  return start_capture(app, args, std::move(state));
}

}  // namespace vantolin::ui
