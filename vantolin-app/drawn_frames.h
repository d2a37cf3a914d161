// Which frames the window draws: one that would put the same pixels on screen as the last drawn
// frame is skipped, so an unattended run or a waiting window does not keep the rasteriser busy.
#pragma once

#include <cstdint>
#include <vector>

struct ImDrawData;

namespace vantolin::app {

class DrawnFrames {
 public:
  // Whether this frame must be drawn. The pixels follow from the draw data, the framebuffer size
  // and the textures (`texture_changes` counts every upload); a 3D view's paint callback may draw
  // anything, so a frame holding one is always drawn, as is a `forced` one (a picture asked, a
  // damaged window).
  bool must_draw(const ImDrawData& data, int framebuffer_width, int framebuffer_height,
                 std::uint64_t texture_changes, bool forced);
  std::uint64_t drawn() const { return drawn_; }
  std::uint64_t skipped() const { return skipped_; }

 private:
  std::vector<unsigned char> last_;  // the last drawn frame's inputs, flattened
  std::vector<unsigned char> next_;
  bool have_last_ = false;
  std::uint64_t drawn_ = 0;
  std::uint64_t skipped_ = 0;
};

}  // namespace vantolin::app
