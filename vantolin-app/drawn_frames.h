// Which frames the window draws: one that would put the same pixels on screen as the last drawn
// frame is skipped, so an unattended run or a waiting window does not keep the rasteriser busy.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct ImDrawData;

namespace vantolin::app {

class DrawnFrames {
 public:
  // Whether this frame must be drawn. The pixels follow from the draw data, the framebuffer size
  // and the textures (`texture_changes` counts every upload); a 3D view's paint callback may draw
  // anything, so a frame holding one is always drawn, as is a `forced` one (a picture asked, a
  // damaged window).
  bool must_draw(const ImDrawData& data, int framebuffer_width, int framebuffer_height, std::uint64_t texture_changes,
                 bool forced);
  std::uint64_t drawn() const { return drawn_; }
  std::uint64_t skipped() const { return skipped_; }

 private:
  std::vector<unsigned char> last_;  // the last drawn frame's inputs, flattened
  std::vector<unsigned char> next_;
  bool have_last_ = false;
  std::uint64_t drawn_ = 0;
  std::uint64_t skipped_ = 0;
};

// Whether the draw data holds a paint callback (a 3D view, a capture): such a frame is always drawn.
bool paints_through_callback(const ImDrawData& data);

// Which frames wait while the application only shows progress: a frame that brings no input, is
// not forced and paints no 3D view is left undrawn while the last drawn one is younger than the
// application's `every_ms`; the loop then comes back when that time is up, so the latest
// progress always reaches the screen.
class ProgressFrames {
 public:
  // Whether this frame may stay undrawn for now; remembers that one is owed.
  bool defer(double now_ms, std::optional<double> every_ms, bool input, bool forced, bool paints);
  // The frame went through the drawing test (drawn, or found equal to the last drawn one).
  void shown(double now_ms, bool drawn);
  // After a deferred frame: seconds until the owed one must be drawn; none when none is owed.
  std::optional<double> due_in_seconds(double now_ms) const;

 private:
  std::optional<double> last_drawn_ms_;
  std::optional<double> owed_every_ms_;
};

}  // namespace vantolin::app
