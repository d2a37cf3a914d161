// A block of a side panel whose height may change from one frame to the next (a note that comes
// and goes, a line that waits on a result) without moving the rows under the pointer.
#pragma once

#include <cstdint>

#include <imgui.h>

namespace vantolin::ui {

// Lives while the block is drawn, at the cursor, on lines of its own. While the pointer rests on
// the rows below it in a side scroll (begin_side_scroll), a change of its height takes effect one
// frame later together with as much scroll, so those rows stay where they are; a block that
// shrinks with too little scrolled to take up keeps its room until the pointer leaves the panel or
// `key` (what the block is about: the selected image, say) changes. Elsewhere, and with the pointer
// above or on it, the block is as high as what it holds.
class SteadyBlock {
 public:
  explicit SteadyBlock(const char* id, std::uint64_t key = 0);
  SteadyBlock(const SteadyBlock&) = delete;
  SteadyBlock& operator=(const SteadyBlock&) = delete;
  ~SteadyBlock();

 private:
  ImGuiID id_ = 0;
  ImVec2 top_;
  float width_ = 0;
  int key_ = 0;
  float room_ = -1;  // the height it was given last frame
  bool steady_ = false;
};

// Called by end_side_scroll before it ends the scroll area: the scroll its blocks asked for this
// frame, for the next one.
void settle_steady_blocks();

// Whether a block changes its height in the next frame, which must then be drawn.
bool steady_blocks_settling();

// Called by begin_side_scroll once its area has begun: blocks drawn in it this frame may hold.
void mark_steady_scroll();

}  // namespace vantolin::ui
